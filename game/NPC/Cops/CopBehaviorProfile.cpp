/*
 * Turns the raw tuning numbers of an officer into values the brain can use. Each accessor passes
 * its field through ReadTuning with a default, a minimum and a maximum, and the field itself stays
 * as written. Speeds and the fire range also treat 0 or less as "not set" and then fall back to
 * another source.
 */
#include "game/NPC/Cops/CopBehaviorProfile.h"

#include <algorithm>

#include "engine/Core/Math.h"
#include "game/NPC/NpcProfile.h"

namespace game {

namespace {

constexpr float MaxSpeed = 20.0f;
constexpr float MaxTime = 3600.0f;

}  // namespace

float CopBehaviorProfile::PatrolSpeed(const NpcProfile* profile) const {
    const float own = ReadTuning(patrolSpeed, 1.6f, -1.0f, MaxSpeed);
    // An entry of -5 is clamped to -1, fails this test and selects the walk speed, as does 0.
    if (own > 0.0f) return own;
    return profile ? profile->WalkSpeed() : NpcProfile{}.WalkSpeed();
}

float CopBehaviorProfile::PatrolRadius() const {
    return ReadTuning(patrolRadius, 18.0f, 2.0f, 1000.0f);
}

float CopBehaviorProfile::ViewAngle() const {
    return ReadTuning(viewAngle, 110.0f, 0.0f, 360.0f);
}

float CopBehaviorProfile::ViewDistance() const {
    return ReadTuning(viewDistance, 24.0f, 0.0f, 500.0f);
}

float CopBehaviorProfile::SightMemoryDuration() const {
    return ReadTuning(sightMemoryDuration, 2.5f, 0.0f, MaxTime);
}

float CopBehaviorProfile::SearchDuration() const {
    return ReadTuning(searchDuration, 5.0f, 0.1f, MaxTime);
}

float CopBehaviorProfile::AlertRadius(const NpcProfile* profile) const {
    const float own = ReadTuning(alertRadius, 12.0f, 0.0f, 500.0f);
    // The NPC profile can widen the radius but not shrink it: 12 here and 20 there give 20, 12 and
    // 8 give 12.
    return profile ? std::max(own, profile->AlertRadius()) : own;
}

float CopBehaviorProfile::ChaseSpeed(const NpcProfile* profile) const {
    const float own = ReadTuning(chaseSpeed, 3.8f, -1.0f, MaxSpeed);
    if (own > 0.0f) return own;
    const NpcProfile fallback;
    const NpcProfile& p = profile ? *profile : fallback;
    // Without a profile, a default-built NpcProfile supplies both speeds, so callers may pass
    // null.
    return p.RunSpeed() > 0.0f ? p.RunSpeed() : p.WalkSpeed();
}

float CopBehaviorProfile::ChaseDuration() const {
    return ReadTuning(chaseDuration, 8.0f, 0.5f, MaxTime);
}

float CopBehaviorProfile::ArrestRange() const {
    return ReadTuning(arrestRange, 2.6f, 0.0f, 100.0f);
}

float CopBehaviorProfile::ChaseRepathCooldown() const {
    return ReadTuning(chaseRepathCooldown, 0.35f, 0.05f, 60.0f);
}

float CopBehaviorProfile::ChaseVoiceIntervalMin() const {
    return ReadTuning(chaseVoiceIntervalMin, 1.0f, 0.0f, MaxTime);
}

float CopBehaviorProfile::ChaseVoiceIntervalMax() const {
    // May come out below the minimum; ScheduleNextChaseVoice settles that case.
    return ReadTuning(chaseVoiceIntervalMax, 5.0f, 0.0f, MaxTime);
}

float CopBehaviorProfile::FireInterval() const {
    return ReadTuning(fireInterval, 0.25f, 0.05f, 60.0f);
}

float CopBehaviorProfile::FireRange() const {
    const float own = ReadTuning(fireRange, 18.0f, -1.0f, 1000.0f);
    return own > 0.0f ? own : 18.0f;
}

}  // namespace game
