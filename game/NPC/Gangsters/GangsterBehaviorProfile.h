#pragma once
// Tuning of a gang member on foot: reaction radius, sight, how long a fight lasts, patrol spread
// and firing. Units: metres, metres per second, degrees, seconds. Fields keep what the content
// wrote; the accessors clamp them (and turn non-finite values into the defaults) where the brain
// reads them.
#include <memory>

#include "game/NPC/NpcBehaviorProfile.h"

namespace game {

class NpcProfile;

class GangsterBehaviorProfile : public NpcBehaviorProfile {
public:
    GangsterBehaviorProfile() { name = "GangsterBehaviorProfile"; }

    float aggressionRadius = 10.0f;  // the larger of this and the profile's alertRadius applies
    float viewAngle = 110.0f;        // full cone width
    float viewDistance = 22.0f;
    int losMask = 0;                    // 0: all layers (for weapons without a hit mask)
    float sightMemoryDuration = 10.0f;  // unperceived this long after the hold: the fight ends
    float combatSpeed = 3.2f;           // 0 or less: runSpeed, then walkSpeed
    float strafeRadius = 6.0f;          // patrol spread around the zone; at least 2
    float fireInterval = 0.3f;          // without a weapon fire rate; at least 0.05
    float fireRange = 16.0f;            // 0 or less: 16
    float combatHoldDuration = 4.0f;    // a fight is not given up before this; negative: 0

    // The stimulus reaction radius: the larger of aggressionRadius and the profile's alertRadius.
    float ReactionRadius(const NpcProfile* profile) const;
    float AggressionRadius() const;
    float ViewAngle() const;     // 0..360
    float ViewDistance() const;  // 0..500
    float SightMemoryDuration() const;
    float CombatSpeed(const NpcProfile* profile) const;
    float StrafeRadius() const;
    float FireInterval() const;
    float FireRange() const;
    float CombatHoldDuration() const;
};

using GangsterBehaviorProfilePtr = std::shared_ptr<const GangsterBehaviorProfile>;

}  // namespace game
