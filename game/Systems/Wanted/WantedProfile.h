#pragma once
// Tuning of the wanted system: arrest timing, eliminate heat and stars, hiding delays and the
// crime table. Values are clamped where they are read (the accessors below); non-finite numbers
// fall back to the defaults.
#include <memory>
#include <vector>

#include "game/Systems/Wanted/CrimeEvent.h"
#include "game/Systems/Wanted/WantedLevel.h"

namespace game {

struct CrimeRule {
    CrimeType type = CrimeType::MeleeHit;
    WantedLevel level = WantedLevel::None;
};

struct WantedProfile {
    float arrestTimeToComplete = 2.5f;
    float arrestDecayRate = 0.6f;
    float arrestDecayDelay = 0.25f;
    bool eliminateProgressionEnabled = true;
    int eliminateMaxStars = 3;
    int eliminateStar2Threshold = 3;
    int eliminateStar3Threshold = 6;
    float eliminateHeatPerCopKill = 1.0f;
    float eliminateHeatDecayDelay = 6.0f;
    float eliminateHeatDecayRate = 0.5f;
    bool eliminateHeatDecayRequiresHidden = true;
    bool eliminateHeatResetOnArrest = true;
    bool eliminateHeatResetOnClear = true;
    float eliminateToArrestDelay = 30.0f;
    float arrestToNoneDelay = 15.0f;
    float forgetRadius = 40.0f;
    float wantedLevelUpVolume = 1.0f;
    std::vector<CrimeRule> rules;

    // The level of the first rule for the type; None without one.
    WantedLevel GetLevelForCrime(CrimeType type) const;

    float ArrestTimeToComplete() const;
    float ArrestDecayRate() const;
    float ArrestDecayDelay() const;
    int MaxStars() const;
    int Star2Threshold() const;
    int Star3Threshold() const;
    float HeatPerCopKill() const;
    float HeatDecayDelay() const;
    float HeatDecayRate() const;  // 0 or less stops decay
    float EliminateToArrestDelay() const;
    float ArrestToNoneDelay() const;
    float ForgetRadius() const;  // 0: any distance
    float LevelUpVolume() const;
};

using WantedProfilePtr = std::shared_ptr<const WantedProfile>;

}  // namespace game
