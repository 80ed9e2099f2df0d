/*
 * Gives the brain bounded tuning values: each accessor reads its field through ReadTuning, and
 * ReactionRadius and CombatSpeed also draw on the NpcProfile handed in, which may be null.
 */
#include "game/NPC/Gangsters/GangsterBehaviorProfile.h"

#include <algorithm>

#include "engine/Core/Math.h"
#include "game/NPC/NpcProfile.h"

namespace game {

namespace {

constexpr float MaxSpeed = 20.0f;
constexpr float MaxTime = 3600.0f;

}  // namespace

float GangsterBehaviorProfile::AggressionRadius() const {
    return ReadTuning(aggressionRadius, 10.0f, 0.0f, 500.0f);
}

// With an aggressionRadius of 10 and an alert radius of 25 the result is 25; without a profile it
// is 10.
float GangsterBehaviorProfile::ReactionRadius(const NpcProfile* profile) const {
    const float own = AggressionRadius();
    return profile ? std::max(own, profile->AlertRadius()) : own;
}

float GangsterBehaviorProfile::ViewAngle() const {
    return ReadTuning(viewAngle, 110.0f, 0.0f, 360.0f);
}

float GangsterBehaviorProfile::ViewDistance() const {
    return ReadTuning(viewDistance, 22.0f, 0.0f, 500.0f);
}

float GangsterBehaviorProfile::SightMemoryDuration() const {
    return ReadTuning(sightMemoryDuration, 10.0f, 0.0f, MaxTime);
}

float GangsterBehaviorProfile::CombatSpeed(const NpcProfile* profile) const {
    // The minimum of -1 keeps "0 or less" recognisable after clamping: -5 becomes -1 and still
    // leads to the profile's speeds.
    const float own = ReadTuning(combatSpeed, 3.2f, -1.0f, MaxSpeed);
    if (own > 0.0f) return own;
    // A default-built profile supplies the speeds when the caller has none.
    const NpcProfile fallback;
    const NpcProfile& p = profile ? *profile : fallback;
    return p.RunSpeed() > 0.0f ? p.RunSpeed() : p.WalkSpeed();
}

float GangsterBehaviorProfile::StrafeRadius() const {
    return ReadTuning(strafeRadius, 6.0f, 2.0f, 1000.0f);
}

float GangsterBehaviorProfile::FireInterval() const {
    return ReadTuning(fireInterval, 0.3f, 0.05f, 60.0f);
}

float GangsterBehaviorProfile::FireRange() const {
    // As with combatSpeed, a negative setting survives the clamp as a negative and then selects
    // 16.
    const float own = ReadTuning(fireRange, 16.0f, -1.0f, 1000.0f);
    return own > 0.0f ? own : 16.0f;
}

float GangsterBehaviorProfile::CombatHoldDuration() const {
    return ReadTuning(combatHoldDuration, 4.0f, 0.0f, MaxTime);
}

}  // namespace game
