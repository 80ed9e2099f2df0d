/*
 * Finds and hands out the parts of a weapon model, with null for a part that is not there.
 */
#include "game/Weapons/WeaponVisual.h"

#include "engine/Animation/Animator.h"
#include "engine/Core/Object.h"

namespace game {

namespace {
engine::Object* FindDescendant(engine::Object& root, std::string_view name) {
    engine::Object* found = nullptr;
    root.VisitSubtree(true, [&](const engine::Object& o) {
        // The root is skipped even when its own name matches. The walk goes on only while nothing
        // is found, so the first match wins when names repeat.
        if (&o != &root && o.Name() == name) found = const_cast<engine::Object*>(&o);
        return found == nullptr;
    });
    return found;
}
}  // namespace

engine::Animator* WeaponVisual::GetAnimator() const { return animator.Get(); }

engine::Transform* WeaponVisual::MuzzlePoint() const {
    engine::Object* o = muzzlePoint.Get();
    return o ? &o->GetTransform() : nullptr;
}

engine::Transform* WeaponVisual::ShellEjectPoint() const {
    engine::Object* o = shellEjectPoint.Get();
    return o ? &o->GetTransform() : nullptr;
}

void WeaponVisual::Setup() {
    // A part is looked up only while unset, so an assigned reference or an earlier call's result
    // is kept.
    if (!muzzlePoint) muzzlePoint = FindDescendant(GetObject(), "MuzzlePoint");
    if (!shellEjectPoint) shellEjectPoint = FindDescendant(GetObject(), "ShellEjectPoint");
    if (!animator) animator = GetComponentInChildren<engine::Animator>(true);
}

void WeaponVisual::Awake() { Setup(); }

}  // namespace game
