#pragma once
// Marks the parts of a weapon's view template that the weapon code uses: the weapon's animator
// (triggers "Fire" and "Reload"), the muzzle point (flash, tracer start, barrel smoke) and the
// shell-eject point. Unset points default to the children named "MuzzlePoint" and
// "ShellEjectPoint"; an unset animator to the first one among the children (inactive ones
// included). Missing points switch the matching effect off.
#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {
class Animator;
class Object;
class Transform;
}  // namespace engine

namespace game {

class WeaponVisual : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Object> muzzlePoint;
    engine::Ref<engine::Object> shellEjectPoint;

    engine::Animator* GetAnimator() const;
    engine::Transform* MuzzlePoint() const;
    engine::Transform* ShellEjectPoint() const;

    // Fills what is unset from the children; safe to call more than once.
    void Setup();

    void Awake() override;
};

}  // namespace game
