#pragma once
// Tuning of the wanted system: arrest timing, eliminate heat and stars, hiding delays, the
// crime table, and the pursuit officers on foot (spawning, per-level tiers, despawning, radio
// dispatch). Values are clamped where they are read (the accessors below); non-finite numbers
// fall back to the defaults.
#include <memory>
#include <optional>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "game/Core/CrimeEvent.h"
#include "game/Core/WantedLevel.h"
#include "game/Systems/Wanted/WantedPursuitDespawnCriteria.h"

namespace game {

class CopProfile;
struct NpcLoadoutProfile;

// Officers on foot that the wanted system brings in behind the player while he is wanted.
struct PursuitSpawnSettings {
    bool enabled = false;  // spawning and tracking
    std::shared_ptr<const CopProfile> copProfile;  // nothing spawns without it or its template
    WantedLevel minWantedLevel = WantedLevel::Eliminate;
    int defaultMaxActive = 2;  // 0 or less: no limit
    float spawnCooldown = 8.0f;
    float spawnDistance = 15.0f;
    float spawnRadius = 4.0f;  // horizontal scatter around the point
    float sampleRadius = 6.0f;  // navmesh search around the candidate
    float behindAngle = 90.0f;  // width of the sector behind the player
    int spawnAttempts = 8;
    bool avoidVisibleSpawn = true;
    float minVisibleSpawnDistance = 6.0f;  // only nearer points can count as seen
    float visibleAngle = 120.0f;
    // Missing: officers are tracked but never retired by the despawn test.
    std::optional<WantedPursuitDespawnCriteria> despawnCriteria = WantedPursuitDespawnCriteria{};

    float SpawnCooldown() const;            // >= 0
    float SpawnDistance() const;            // >= 0.1
    float SpawnRadius() const;              // >= 0
    float SampleRadius() const;             // >= 0.1
    float BehindAngle() const;              // 0..360
    int SpawnAttempts() const;              // below 2 counts as 1; at most MaxSpawnAttempts
    float MinVisibleSpawnDistance() const;  // >= 0
    float VisibleAngle() const;             // 0..360
    static constexpr int MaxSpawnAttempts = 64;  // the search runs inside one frame
};

// Per eliminate level: the loadout, limit, accuracy and cooldown of the officers spawned at it.
struct EliminateTierSettings {
    WantedLevel level = WantedLevel::Eliminate;
    std::shared_ptr<const NpcLoadoutProfile> loadoutOverride;  // none: the kind's own loadout
    int maxActive = -1;                                        // replaces defaultMaxActive when >= 0
    float accuracyMultiplier = 1.0f;
    float spawnCooldown = -1.0f;  // replaces the spawn cooldown when >= 0

    float AccuracyMultiplier() const;  // non-finite: 1
};

// Officers already in the scene radioed to the place of the player's crime.
struct RadioDispatchSettings {
    bool enabled = false;
    int copsToDispatch = 0;        // 0 or less disables
    float dispatchRadius = 0.0f;   // 0 or less disables
    float dispatchCooldown = 0.0f;
    float dispatchDuration = 0.0f;  // 0 or less: the officer's own search duration

    float DispatchRadius() const;    // non-finite: 0
    float DispatchCooldown() const;  // >= 0
    float DispatchDuration() const;  // non-finite: 0
};

struct CrimeRule {
    CrimeType type = CrimeType::MeleeHit;
    WantedLevel level = WantedLevel::None;
};

// The tuning of the combat rewards and the gang progression; defined with those services.
struct MissionCombatRewardProfile;
struct GangsterSpawnProgressionProfile;

// What a wanted system hands on to the mission services when it is created (events::MissionProfiles).
struct MissionProfileHandOff {
    std::shared_ptr<const MissionCombatRewardProfile> combatRewardProfile;
    std::shared_ptr<const GangsterSpawnProgressionProfile> gangsterSpawnProgressionProfile;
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
    engine::AudioClipPtr wantedLevelUpSfx;  // played when the player's level rises; none: silent
    float wantedLevelUpVolume = 1.0f;
    // Handed on at creation to the combat rewards and the gang progression (none: off).
    std::shared_ptr<const MissionCombatRewardProfile> combatRewardProfile;
    std::shared_ptr<const GangsterSpawnProgressionProfile> gangsterSpawnProgressionProfile;
    std::vector<CrimeRule> rules;
    RadioDispatchSettings radioDispatch;
    PursuitSpawnSettings pursuitSpawn;
    std::vector<EliminateTierSettings> eliminateTiers;

    // The level of the first rule for the type; None without one.
    WantedLevel GetLevelForCrime(CrimeType type) const;
    // The first tier whose level is this one; none below Eliminate or without a match.
    const EliminateTierSettings* GetTier(WantedLevel level) const;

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
