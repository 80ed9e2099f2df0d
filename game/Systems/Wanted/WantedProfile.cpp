#include "game/Systems/Wanted/WantedProfile.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
float NonNegative(float v, float fallback) { return std::isfinite(v) ? std::max(v, 0.0f) : fallback; }
}  // namespace

WantedLevel WantedProfile::GetLevelForCrime(CrimeType type) const {
    for (const CrimeRule& r : rules) {
        if (r.type != type) continue;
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
int WantedProfile::Star3Threshold() const { return std::max(Star2Threshold(), eliminateStar3Threshold); }
float WantedProfile::HeatPerCopKill() const { return NonNegative(eliminateHeatPerCopKill, 1.0f); }
float WantedProfile::HeatDecayDelay() const { return NonNegative(eliminateHeatDecayDelay, 6.0f); }
float WantedProfile::HeatDecayRate() const { return std::isfinite(eliminateHeatDecayRate) ? eliminateHeatDecayRate : 0.5f; }
float WantedProfile::EliminateToArrestDelay() const { return NonNegative(eliminateToArrestDelay, 30.0f); }
float WantedProfile::ArrestToNoneDelay() const { return NonNegative(arrestToNoneDelay, 15.0f); }
float WantedProfile::ForgetRadius() const { return NonNegative(forgetRadius, 40.0f); }
float WantedProfile::LevelUpVolume() const {
    return std::isfinite(wantedLevelUpVolume) ? std::clamp(wantedLevelUpVolume, 0.0f, 1.0f) : 1.0f;
}

}  // namespace game
