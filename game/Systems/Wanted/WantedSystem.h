#pragma once
// The scene's single authority on crime and police attention. Crime sources report CrimeEvents;
// the system turns them into a wanted level per offender (the player and NPCs alike), keeps the
// eliminate heat that grows with every officer killed, lets levels decay while the offender is
// hidden from every observer, turns officers' arrest pressure into arrest progress, raises
// WantedLevelChanged on every change and publishes the player's stars, decay and arrest bar
// (events::WantedStatus) for the HUD.
// Units: seconds of game time, metres. Invariants: a crime never lowers a level; arrest progress
// stays in 0..1 and exists only while the level is Arrest; per-offender state is keyed by object
// id with a weak reference and dropped once the offender is gone.
//
// While the player is wanted the system also brings pursuit officers on foot in behind him
// (WantedPursuit.cpp): it spawns them out of his sight, keeps one handle per officer, sends them
// to where he was last seen while he hides at Arrest, retires them when the chase is over, too
// long or lost, radios officers already in the scene to the player's crimes, and spawns the
// officer who escapes from a burning police car. The handle list holds only live officers.
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Random.h"
#include "engine/Core/Ref.h"
#include "game/Core/IWantedLevels.h"
#include "game/Core/NpcFaction.h"
#include "game/Core/CrimeEvent.h"
#include "game/Core/WantedLevel.h"
#include "game/Core/WantedObserver.h"
#include "game/Systems/Wanted/WantedProfile.h"

namespace engine {
class AudioSource;
class Template;
}

namespace game {

class CopController;

// One pursuit officer the wanted system spawned and keeps track of.
struct PursuitCopHandle {
    engine::Ref<CopController> cop;
    std::uint64_t lease = 0;  // the pool's lease when it came from the pool: a reuse ends the handle
    float spawnTime = 0.0f;
    float lastSeenTime = 0.0f;  // when this officer last had line of sight to the player
    float maxDistanceTimer = 0.0f;
    float vehicleDistanceTimer = 0.0f;
    engine::Vec3 lastSeenPosition{0.0f};  // where to search; valid once hasLastSeenPosition
    bool hasLastSeenPosition = false;
    float lastDispatchTime = -999.0f;  // last search order
};

class WantedSystem : public engine::Component, public IWantedLevels {
public:
    static constexpr float SightGrace = 0.5f;
    static constexpr float CopVisibleCrimeCooldown = 0.5f;
    static constexpr float EyeHeight = 1.6f;
    static constexpr float TargetHeight = 1.2f;
    // Whether any officer sees an offender is worked out again every this many frames, each
    // offender in its own slot so the rays spread over the frames, and at once after a sighting.
    // The sight checks cost a ray per officer per offender; hiding counts in tens of seconds.
    static constexpr std::uint64_t SightRefreshFrames = 8;

    // Tuning and references.
    WantedProfilePtr profile;  // without it crimes are ignored and nothing decays
    engine::Ref<engine::Object> playerArrestPoint;  // "ArrestPoint", else "PoliceArrestPoint"
    bool logCrimes = false;

    // Raised on every level change, for NPC offenders too: listeners that mean the player filter.
    engine::Event<engine::Object*, WantedLevel> WantedLevelChanged;
    // The player's arrest completed; the recovery flow takes him to the marker (may be null).
    engine::Event<engine::Object*, engine::Object*> PlayerArrested;  // (player, marker)

    static WantedSystem* Instance();
    // Hands the crime to Instance, or to the first wanted system of the active scene.
    static void ReportCrime(const CrimeEvent& crime);
    static engine::Object* ResolveOffender(engine::Object* source);
    static bool IsValidOffender(engine::Object* object);
    static bool IsPlayer(engine::Object* object);
    static NpcFaction ResolveFaction(engine::Object* object);

    void HandleCrime(const CrimeEvent& crime);
    void ForceWantedLevel(const CrimeEvent& crime, WantedLevel level);
    void ForceWantedForPlayer(WantedLevel level) override;
    void ReportSight(engine::Object* offender);
    // An officer's pressure on the offender this frame; full progress arrests him in LateUpdate,
    // after every officer's update.
    void ReportArrestPressure(engine::Object* offender, float deltaTime);
    void ClearWanted(engine::Object* offender) override;
    // The player's level rose from previous to next: the profile's level-up sound, once.
    void TryPlayWantedLevelUp(engine::Object* offender, WantedLevel previous, WantedLevel next);
    // The two-dimensional source the level-up sound plays on (null until first needed).
    engine::AudioSource* WantedAudio() const { return wantedAudio_.Get(); }
    // Drops everything known about the offender at once, without events (a pooled NPC handed
    // back: its next life is somebody else).
    void ForgetOffender(engine::Object* offender);
    void ArrestTarget(engine::Object* offender) override;
    engine::Object* PlayerArrestPoint() const override { return playerArrestPoint.Get(); }
    // Where an arrested player is released: the scene's "ArrestPoint", else "PoliceArrestPoint".
    static engine::Object* FindArrestPoint(engine::Scene& scene);
    // Debug (the console's `wanted`): puts the player at exactly this level. A rise works as a
    // crime's would (event, HUD, level-up sound, radio dispatch, then pursuit spawns); a drop as
    // hiding's would (the hunters keep chasing); None clears; the same level changes nothing.
    // Returns whether the level changed.
    bool SetPlayerLevelForDebug(WantedLevel level);

    WantedLevel GetWantedLevelFor(engine::Object* offender) const override;
    float GetArrestProgress(engine::Object* offender) const;
    float GetEliminateHeat(engine::Object* offender) const;
    std::optional<float> GetWantedClearedTime(engine::Object* offender) const;
    bool IsDecayActive(engine::Object* offender);
    WantedLevel ResolveEliminateLevelFromHeat(float heat) const;
    engine::Object* Player();

    // Sight tests against the observers of this scene.
    bool CanCopSeeOffense(const IWantedObserver& observer, engine::Object* offender, const engine::Vec3& position) const;
    bool IsCrimeVisibleToAnyCop(engine::Object* offender, const engine::Vec3& position);
    bool IsOffenderVisibleToAnyCop(engine::Object* offender, float maxDistanceSqr) const;

    // Raises events::WantedStatus with the player's level, stars, decay and arrest progress.
    void PublishPlayerStatus();
    size_t TrackedOffenderCount() const { return offenders_.size(); }

    // ---- pursuit officers on foot ----
    // A point on the navmesh behind the player that his camera does not see; false when none
    // of the attempts found one.
    bool TryFindPursuitSpawnPoint(engine::Object* player, const PursuitSpawnSettings& settings,
                                  engine::Vec3& point);
    // An officer of the kind at the position, from the pool when there is one, else built from
    // the kind's template; null when the object carries no officer brain (it is then released
    // or destroyed, with one warning per template).
    CopController* SpawnPursuitCop(const std::shared_ptr<const CopProfile>& copProfile,
                                   const engine::Vec3& position);
    // The despawn test for one officer at this distance from the player at this level.
    bool ShouldDespawnPursuit(const PursuitCopHandle& handle, const WantedPursuitDespawnCriteria* criteria,
                              WantedLevel level, float distance, engine::Object* player) const;
    // Back to the pool, else destroyed (at the end of the frame).
    void DespawnPursuitCop(CopController* cop);
    // Sends the nearest officers who are not chasing the player to a crime of his.
    void TryDispatchRadio(const CrimeEvent& crime, WantedLevel level);
    // Every living officer that chases the player drops the chase.
    void ResetCopsForPlayer();
    // The officer escaping from a burning police car: only above Arrest, ignores the limit, the
    // cooldown and the visibility test; restarts the cooldown of normal spawning.
    bool TrySpawnVehicleEscapeCop(const engine::Vec3& preferredPosition, CopController*& cop);

    const std::vector<PursuitCopHandle>& PursuitCops() const { return pursuitCops_; }
    int LivePursuitCopCount() const;
    float LastPursuitSpawnTime() const { return lastPursuitSpawnTime_; }
    float LastRadioDispatchTime() const { return lastRadioDispatchTime_; }
    void SeedPursuit(std::uint64_t seed) { pursuitRandom_.Seed(seed); }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

private:
    struct OffenderState {
        engine::Ref<engine::Object> object;
        bool hasLevel = false;
        WantedLevel level = WantedLevel::None;
        std::optional<float> arrestProgress;
        std::optional<float> arrestLastPressureTime;
        std::optional<float> lastSeenTime;
        engine::Vec3 lastSeenPosition{0.0f};
        std::optional<float> decayTimer;
        float heat = 0.0f;
        std::optional<float> clearedTime;
        float copVisibleCooldownUntil = -1.0f;
        // Visibility with the forget radius, worked out at most once per SightRefreshFrames.
        std::uint64_t visibleFrame = ~std::uint64_t{0};  // ~0: to be worked out at the next query
        std::uint64_t visibleNextFrame = 0;
        bool visibleCached = false;
    };

    OffenderState* Find(engine::Object* offender);
    const OffenderState* Find(engine::Object* offender) const;
    OffenderState& Touch(engine::Object* offender);
    WantedLevel AdjustLevel(WantedLevel requested, float heat, bool heatAdded) const;
    void ApplyLevel(const CrimeEvent& crime, WantedLevel level);
    void RecordSighting(OffenderState& s, const engine::Vec3& position);
    bool IsHidden(OffenderState& s);
    bool VisibleWithForgetRadius(OffenderState& s);
    void UpdateArrestDecay(float step);
    void UpdateWantedDecay(float step);
    void UpdateHeatDecay(OffenderState& s, bool hidden, float step);
    void OnCrimeCommitted(const CrimeEvent& crime);
    void CompletePendingArrests();
    const std::vector<IWantedObserver*>* Observers() const;
    void UpdatePursuitSpawning();
    void UpdatePursuitCops(float step);
    CopController* LiveHandleCop(const PursuitCopHandle& handle) const;
    void PrunePursuitCops();
    void StartPursuit(CopController& cop, WantedLevel level, engine::Object& player);
    void WarnNoOfficerBrain(const engine::Template* tmpl);

    std::unordered_map<std::uint64_t, OffenderState> offenders_;
    std::vector<std::uint64_t> keys_;  // reused snapshot for the passes
    engine::Ref<engine::Object> cachedPlayer_;
    engine::Ref<engine::AudioSource> wantedAudio_;
    std::vector<engine::Ref<engine::Object>> pendingArrests_;  // full progress, arrested in LateUpdate
    bool duplicate_ = false;
    engine::EventHandle crimeHandle_ = 0;
    bool crimeSubscribed_ = false;
    engine::EventHandle recycledHandle_ = 0;  // events::NpcRecycled: a pooled NPC's next life
    int consoleWanted_ = 0;
    int consoleClear_ = 0;
    int dumpProvider_ = 0;

    std::vector<PursuitCopHandle> pursuitCops_;
    float lastPursuitSpawnTime_ = 0.0f;
    float lastRadioDispatchTime_ = 0.0f;
    engine::Random pursuitRandom_;
    std::set<const engine::Template*> warnedBrainlessTemplates_;
    std::vector<std::pair<float, CopController*>> dispatchCandidates_;  // reused per dispatch
};

}  // namespace game
