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
// The pursuit officers on foot are the pursuit director's (game/Systems/Pursuit/WantedPursuit.h),
// which hears CrimeApplied; the console commands and the state dump are WantedConsole's, which
// the system adds to its object when it has none.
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
#include "game/Systems/Wanted/IPursuitDirector.h"
#include "game/Systems/Wanted/WantedProfile.h"

namespace engine {
class AudioSource;
class Template;
}

namespace game {

class CopController;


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
    // A crime was applied at this level, raised or not (after the level-up sound): the pursuit
    // director radios officers to it.
    engine::Event<const CrimeEvent&, WantedLevel> CrimeApplied;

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

    // The officers watching for crimes in this scene (null before the first registers).
    const std::vector<IWantedObserver*>* Observers() const;
    // Where the offender was last seen while wanted; empty before any sighting or when unknown.
    std::optional<engine::Vec3> LastSeenPosition(engine::Object* offender) const;
    // Every living officer that chases the player drops the chase.
    void ResetCopsForPlayer();

    // ---- the pursuit director, when one is registered ----
    // Registers the director (null unregisters `current`, if it is still the one).
    void SetPursuitDirector(IPursuitDirector* director, IPursuitDirector* current = nullptr);
    IPursuitDirector* PursuitDirector() const { return pursuit_.Get(); }
    // The officer escaping from a burning police car (the director's); false without one.
    bool TrySpawnVehicleEscapeCop(const engine::Vec3& preferredPosition, CopController*& cop);
    int LivePursuitCopCount() const { return pursuit_ ? pursuit_->LivePursuitCopCount() : 0; }
    float LastPursuitSpawnTime() const { return pursuit_ ? pursuit_->LastPursuitSpawnTime() : 0.0f; }
    size_t ObserverCount() const;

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

    std::unordered_map<std::uint64_t, OffenderState> offenders_;
    std::vector<std::uint64_t> keys_;  // reused snapshot for the passes
    engine::Ref<engine::Object> cachedPlayer_;
    engine::Ref<engine::AudioSource> wantedAudio_;
    std::vector<engine::Ref<engine::Object>> pendingArrests_;  // full progress, arrested in LateUpdate
    bool duplicate_ = false;
    engine::EventHandle crimeHandle_ = 0;
    bool crimeSubscribed_ = false;
    engine::EventHandle recycledHandle_ = 0;  // events::NpcRecycled: a pooled NPC's next life
    engine::Ref<IPursuitDirector> pursuit_;  // registered while the director is enabled
};

}  // namespace game
