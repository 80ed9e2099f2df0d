/*
 * Keeps the weapon model in a character's hands in step with the weapon passed to Show. Show picks
 * a holder, ends with empty hands when there is no holder or template, reuses the instance when
 * the data pointer is unchanged, and otherwise destroys it and builds a new one. BindInstance then
 * hands the ammunition record, camera and owner to the weapon component and remembers them, which
 * is what the next Show compares against. DestroyInstance clears those remembered values together
 * with the instance.
 */
#include "game/Weapons/WeaponView.h"

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Template.h"
#include "engine/Rendering/Camera.h"
#include "game/Weapons/WeaponBase.h"
#include "game/Weapons/WeaponVisual.h"

namespace game {

void WeaponView::Awake() {
    if (engine::Object* h = holder.Get()) {
        engine::Transform* p = h->GetTransform().Parent();
        parentHolder_ = p ? &p->GetObject() : nullptr;
    }
}

void WeaponView::Initialize(engine::Object* newHolder) {
    holder = newHolder;
    engine::Transform* p = newHolder ? newHolder->GetTransform().Parent() : nullptr;
    parentHolder_ = p ? &p->GetObject() : nullptr;
}

engine::Object* WeaponView::HolderFor(const WeaponData* data) const {
    engine::Object* specific = nullptr;
    if (data) {
        switch (data->weaponType) {
            case WeaponType::Shotgun:
            case WeaponType::TommyGun: specific = rifleHolder.Get(); break;
            case WeaponType::Pistol: specific = pistolHolder.Get(); break;
            case WeaponType::Bat: specific = batHolder.Get(); break;
            case WeaponType::Fist: break;
        }
    }
    // A Fist, null data or an unassigned specific holder all end here with the default holder,
    // which may itself be null; Show checks for that.
    return specific ? specific : holder.Get();
}

void WeaponView::Show(const WeaponDataPtr& data, engine::Camera* camera, const WeaponRuntimeStatePtr& runtime,
                      engine::Transform* owner, bool isPlayer, RangedWeapon::AmmoChanged ammoChanged) {
    engine::Object* h = HolderFor(data.get());
    if (!h) {
        engine::Log::Warning("WeaponView", "Holder is not assigned.");
        Hide();
        return;
    }
    const engine::Template* tmpl = data ? data->GetViewPrefab(isPlayer) : nullptr;
    if (!tmpl) {
        if (logSwitches) engine::Log::Info("WeaponView", "Empty hands (no data or prefab).");
        Hide();
        return;
    }

    if (currentInstance_ && currentData_ == data) {
        if (logSwitches) engine::Log::Info("WeaponView", "Same weapon '" + data->displayName + "', skip reinstantiate.");
        // A different ammunition record (a loaded save), camera or owner: bind the instance we
        // have to it, so it spends the rounds everyone else sees.
        if (boundRuntime_ != runtime || boundCamera_.Get() != camera ||
            boundOwner_.Get() != (owner ? &owner->GetObject() : nullptr)) {
            BindInstance(data, camera, runtime, owner, std::move(ammoChanged));
        }
        return;
    }

    // The old instance goes before the new one is built, so a failed Instantiate leaves empty
    // hands, and currentData_ is cleared to match.
    DestroyInstance();
    engine::Object* instance = engine::Instantiate(*tmpl, &h->GetTransform());
    if (!instance) {
        currentData_.reset();
        return;
    }
    engine::Transform& t = instance->GetTransform();
    t.SetLocalPose(engine::Vec3(0.0f), engine::QuatIdentity());
    t.SetLocalScale(engine::Vec3(1.0f));
    instance->SetLayerRecursively(h->Layer());
    engine::Transform* p = h->GetTransform().Parent();
    parentHolder_ = p ? &p->GetObject() : nullptr;
    // Must be set before BindInstance, which reads the instance from here and returns without
    // binding when it is empty.
    currentInstance_ = instance;
    WeaponVisual* visual = instance->GetComponentInChildren<WeaponVisual>(true);
    if (visual) visual->Setup();
    currentVisual_ = visual;

    BindInstance(data, camera, runtime, owner, std::move(ammoChanged));
    currentData_ = data;
    if (logSwitches) engine::Log::Info("WeaponView", "Equipped: " + data->displayName);
}

void WeaponView::BindInstance(const WeaponDataPtr& data, engine::Camera* camera, const WeaponRuntimeStatePtr& runtime,
                              engine::Transform* owner, RangedWeapon::AmmoChanged ammoChanged) {
    engine::Object* instance = currentInstance_.Get();
    if (!instance) return;
    boundRuntime_ = runtime;
    boundCamera_ = camera;
    boundOwner_ = owner ? &owner->GetObject() : nullptr;
    // RangedWeapon is looked for first because its Bind also takes the ammunition record and the
    // callback; other weapons get only data, camera and owner.
    if (RangedWeapon* ranged = instance->GetComponentInChildren<RangedWeapon>(true)) {
        ranged->Bind(data, camera, runtime, owner, std::move(ammoChanged));
    } else if (WeaponBase* weapon = instance->GetComponentInChildren<WeaponBase>(true)) {
        weapon->Bind(data, camera, owner);
    }
}

void WeaponView::DestroyInstance() {
    if (engine::Object* o = currentInstance_.Get()) {
        // Off at once, so its timers and a running reload stop this frame.
        o->SetActive(false);
        engine::Destroy(o);
    }
    currentInstance_.Reset();
    currentVisual_.Reset();
    boundRuntime_.reset();
    boundCamera_.Reset();
    boundOwner_.Reset();
}

void WeaponView::Hide() {
    DestroyInstance();
    currentData_.reset();
}

// Unlike Hide, this keeps currentData_, so CurrentData still gives the weapon. The next Show of it
// builds a new instance, since currentInstance_ is empty.
void WeaponView::OnDisable() { DestroyInstance(); }

}  // namespace game
