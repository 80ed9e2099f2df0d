#pragma once
// The melee weapon an NPC swings (bare hands, bat) until the shared melee weapon component
// exists: on the weapon's view instance, bound by the weapon view like any weapon. A swing
// sweeps a sphere from the aim camera along its forward axis over the weapon's range and hands
// a Melee DamageInfo to the first damageable it meets that is not the holder himself; swings
// are spaced by the weapon's fire interval (1 / fireRate).
#include "game/Weapons/WeaponBase.h"

namespace game {

class NpcMeleeWeapon : public WeaponBase {
public:
    float hitRadius = 0.3f;  // metres, clamped to 0.05..1

    void OnPrimary(bool held) override;
    // Has data and the swing interval has passed.
    bool CanUse() const override;
    float NextSwingTime() const { return nextSwingTime_; }

private:
    void Swing();

    float nextSwingTime_ = 0.0f;
};

}  // namespace game
