#pragma once
// Tuning of a police officer on foot: patrol, sight, reaction, chase, arrest and firing.
// Units: metres, metres per second, degrees, seconds. Fields keep what the content wrote; the
// accessors clamp them (and turn non-finite values into the defaults) where the brain reads them.
#include <memory>

#include "game/NPC/NpcBehaviorProfile.h"

namespace game {

class NpcProfile;

class CopBehaviorProfile : public NpcBehaviorProfile {
public:
    CopBehaviorProfile() { name = "CopBehaviorProfile"; }

    float patrolSpeed = 1.6f;     // 0 or less: the profile's walkSpeed
    float patrolRadius = 18.0f;   // at least 2
    float viewAngle = 110.0f;     // full cone width
    float viewDistance = 24.0f;
    int losMask = 0;              // 0: all layers (for weapons without a hit mask)
    float sightMemoryDuration = 2.5f;
    float searchDuration = 5.0f;  // radio order length when none is given; at least 0.1
    float alertRadius = 12.0f;    // the larger of this and the profile's applies
    float chaseSpeed = 3.8f;      // 0 or less: runSpeed, then walkSpeed
    float chaseDuration = 8.0f;   // at least 0.5
    float arrestRange = 2.6f;
    float chaseRepathCooldown = 0.35f;  // at least 0.05
    float chaseVoiceIntervalMin = 1.0f;
    float chaseVoiceIntervalMax = 5.0f;  // 0 or less: no repeated shouts
    float fireInterval = 0.25f;          // without a weapon fire rate; at least 0.05
    float fireRange = 18.0f;             // 0 or less: 18

    float PatrolSpeed(const NpcProfile* profile) const;
    float PatrolRadius() const;
    float ViewAngle() const;     // 0..360
    float ViewDistance() const;  // 0..500
    float SightMemoryDuration() const;
    float SearchDuration() const;
    float AlertRadius(const NpcProfile* profile) const;
    float ChaseSpeed(const NpcProfile* profile) const;
    float ChaseDuration() const;
    float ArrestRange() const;
    float ChaseRepathCooldown() const;
    float ChaseVoiceIntervalMin() const;
    float ChaseVoiceIntervalMax() const;
    float FireInterval() const;
    float FireRange() const;
};

using CopBehaviorProfilePtr = std::shared_ptr<const CopBehaviorProfile>;

}  // namespace game
