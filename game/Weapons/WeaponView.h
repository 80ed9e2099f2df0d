#pragma once
// Shows the weapon a character holds: it builds the weapon's view template under the hand
// holder that fits its type (rifle, pistol or bat holder, else the default holder) and binds the
// weapon component in it to the definition, the aim camera, the ammunition record and the owner.
// Showing the weapon that is already shown keeps the instance (only a different ammunition
// record, camera or owner is bound again); showing nothing, Hide and disabling the
// view destroy the instance. Used by the player and by every armed NPC.
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Weapons/RangedWeapon.h"
#include "game/Weapons/WeaponData.h"
#include "game/Weapons/WeaponRuntimeState.h"

namespace engine {
class Camera;
class Object;
class Transform;
}  // namespace engine

namespace game {

class WeaponVisual;

class WeaponView : public engine::Component {
public:
    engine::Ref<engine::Object> holder;        // the default hand holder
    engine::Ref<engine::Object> rifleHolder;   // Shotgun, TommyGun
    engine::Ref<engine::Object> pistolHolder;  // Pistol
    engine::Ref<engine::Object> batHolder;     // Bat
    bool logSwitches = false;

    const WeaponDataPtr& CurrentData() const { return currentData_; }
    engine::Object* CurrentInstance() const { return currentInstance_.Get(); }
    WeaponVisual* CurrentVisual() const { return currentVisual_.Get(); }
    engine::Object* Holder() const { return holder.Get(); }
    // The parent of the holder in use (the transform the switch animation moves).
    engine::Object* ParentHolder() const { return parentHolder_.Get(); }

    // NPCs: takes the holder and its parent.
    void Initialize(engine::Object* newHolder);
    // The holder the weapon type is shown on (a missing specific holder falls back to holder).
    engine::Object* HolderFor(const WeaponData* data) const;
    void Show(const WeaponDataPtr& data, engine::Camera* camera, const WeaponRuntimeStatePtr& runtime,
              engine::Transform* owner, bool isPlayer, RangedWeapon::AmmoChanged ammoChanged);
    void Hide();

    void Awake() override;
    void OnDisable() override;

private:
    void DestroyInstance();
    void BindInstance(const WeaponDataPtr& data, engine::Camera* camera, const WeaponRuntimeStatePtr& runtime,
                      engine::Transform* owner, RangedWeapon::AmmoChanged ammoChanged);

    engine::Ref<engine::Object> parentHolder_;
    WeaponDataPtr currentData_;
    engine::Ref<engine::Object> currentInstance_;
    engine::Ref<WeaponVisual> currentVisual_;
    // What the shown instance was bound with, to tell whether a Show must bind it again.
    WeaponRuntimeStatePtr boundRuntime_;
    engine::Ref<engine::Camera> boundCamera_;
    engine::Ref<engine::Object> boundOwner_;
};

}  // namespace game
