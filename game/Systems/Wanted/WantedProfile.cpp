/*
 * Turns the raw tuning numbers into values that the wanted system can use, at each read and
 * without changing the stored fields. Three small helpers replace non-finite numbers by a fallback
 * and bring finite ones into range, and the accessors supply the limits and fallbacks. Settings
 * where 0 or less has a meaning of its own pass finite values through unclamped. The tier and
 * crime tables are searched from the front, so an earlier entry hides a later one for the same
 * key.
 */
#include "game/Systems/Wanted/WantedProfile.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
// The finite test is needed because std::max(NaN, 0) returns NaN. Here -3 becomes 0 and NaN
// becomes the fallback.
float NonNegative(float v, float fallback) { return std::isfinite(v) ? std::max(v, 0.0f) : fallback; }
float AtLeast(float v, float low, float fallback) { return std::isfinite(v) ? std::max(v, low) : fallback; }
float Angle(float v, float fallback) { return std::isfinite(v) ? std::clamp(v, 0.0f, 360.0f) : fallback; }
}  // namespace

float PursuitSpawnSettings::SpawnCooldown() const { return NonNegative(spawnCooldown, 8.0f); }
float PursuitSpawnSettings::SpawnDistance() const { return AtLeast(spawnDistance, 0.1f, 15.0f); }
float PursuitSpawnSettings::SpawnRadius() const { return NonNegative(spawnRadius, 4.0f); }
float PursuitSpawnSettings::SampleRadius() const { return AtLeast(sampleRadius, 0.1f, 6.0f); }
float PursuitSpawnSettings::BehindAngle() const { return Angle(behindAngle, 90.0f); }
int PursuitSpawnSettings::SpawnAttempts() const {
    // The result lies between 1 and 64: -5 gives 1, 8 stays 8 and 500 gives 64.
    return spawnAttempts < 2 ? 1 : std::min(spawnAttempts, MaxSpawnAttempts);
}
float PursuitSpawnSettings::MinVisibleSpawnDistance() const {
    return NonNegative(minVisibleSpawnDistance, 6.0f);
}
float PursuitSpawnSettings::VisibleAngle() const { return Angle(visibleAngle, 120.0f); }

float EliminateTierSettings::AccuracyMultiplier() const {
    return std::isfinite(accuracyMultiplier) ? accuracyMultiplier : 1.0f;
}

float RadioDispatchSettings::DispatchRadius() const {
    // Negative values are kept, since 0 or less switches dispatch off.
    return std::isfinite(dispatchRadius) ? dispatchRadius : 0.0f;
}
float RadioDispatchSettings::DispatchCooldown() const { return NonNegative(dispatchCooldown, 0.0f); }
float RadioDispatchSettings::DispatchDuration() const {
    // Negative values are kept, since 0 or less selects the officer's own search duration.
    return std::isfinite(dispatchDuration) ? dispatchDuration : 0.0f;
}

const EliminateTierSettings* WantedProfile::GetTier(WantedLevel level) const {
    if (!IsEliminateLevel(level)) return nullptr;
    for (const EliminateTierSettings& t : eliminateTiers) {
        // The pointer leads into eliminateTiers and holds only while that vector is unchanged.
        if (t.level == level) return &t;
    }
    return nullptr;
}

WantedLevel WantedProfile::GetLevelForCrime(CrimeType type) const {
    for (const CrimeRule& r : rules) {
        if (r.type != type) continue;
        // A matching rule with a level outside the enum ends the search with None; later rules for
        // the type are not tried.
        if (r.level < WantedLevel::None || r.level > WantedLevel::Eliminate3) return WantedLevel::None;
        return r.level;
    }
    return WantedLevel::None;
}

float WantedProfile::ArrestTimeToComplete() const {
    return std::isfinite(arrestTimeToComplete) ? std::max(arrestTimeToComplete, 0.1f) : 2.5f;
}
float WantedProfile::ArrestDecayRate() const { return NonNegative(arrestDecayRate, 0.6f); }
float WantedProfile::ArrestDecayDelay() const { return NonNegative(arrestDecayDelay, 0.25f); }
int WantedProfile::MaxStars() const { return std::clamp(eliminateMaxStars, 1, 3); }
int WantedProfile::Star2Threshold() const { return std::max(1, eliminateStar2Threshold); }
// The third star never needs less heat than the second: thresholds of 5 and 2 are read as 5 and 5.
int WantedProfile::Star3Threshold() const { return std::max(Star2Threshold(), eliminateStar3Threshold); }
float WantedProfile::HeatPerCopKill() const { return NonNegative(eliminateHeatPerCopKill, 1.0f); }
float WantedProfile::HeatDecayDelay() const { return NonNegative(eliminateHeatDecayDelay, 6.0f); }
// Zero and negative rates pass through because they stop the decay.
float WantedProfile::HeatDecayRate() const { return std::isfinite(eliminateHeatDecayRate) ? eliminateHeatDecayRate : 0.5f; }
float WantedProfile::EliminateToArrestDelay() const { return NonNegative(eliminateToArrestDelay, 30.0f); }
float WantedProfile::ArrestToNoneDelay() const { return NonNegative(arrestToNoneDelay, 15.0f); }
float WantedProfile::ForgetRadius() const { return NonNegative(forgetRadius, 40.0f); }
float WantedProfile::LevelUpVolume() const {
    return std::isfinite(wantedLevelUpVolume) ? std::clamp(wantedLevelUpVolume, 0.0f, 1.0f) : 1.0f;
}

}  // namespace game
