#pragma once
// The scene's single authority on crime and police attention. Crime sources report CrimeEvents;
// the system turns them into a wanted level per offender (the player and NPCs alike), keeps the
// eliminate heat that grows with every officer killed, lets levels decay while the offender is
// hidden from every observer, turns officers' arrest pressure into arrest progress, raises
// WantedLevelChanged on every change and pushes the player's stars and arrest bar to the HUD.
// Units: seconds of game time, metres. Invariants: a crime never lowers a level; arrest progress
// stays in 0..1 and exists only while the level is Arrest; per-offender state is keyed by object
// id with a weak reference and dropped once the offender is gone.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"
#include "game/NPC/NpcFaction.h"
#include "game/Systems/Wanted/CrimeEvent.h"
#include "game/Systems/Wanted/WantedLevel.h"
#include "game/Systems/Wanted/WantedObserver.h"
#include "game/Systems/Wanted/WantedProfile.h"

namespace game {

class HUDController;
struct WeaponCrimeReport;

class WantedSystem : public engine::Component {
public:
    static constexpr float SightGrace = 0.5f;
    static constexpr float CopVisibleCrimeCooldown = 0.5f;
    static constexpr float EyeHeight = 1.6f;
    static constexpr float TargetHeight = 1.2f;

    // Tuning and references.
    WantedProfilePtr profile;  // without it crimes are ignored and nothing decays
    engine::Ref<engine::Object> playerArrestPoint;  // "ArrestPoint", else "PoliceArrestPoint"
    engine::Ref<HUDController> hud;                 // the scene's first HUD when unset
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
    void ForceWantedForPlayer(WantedLevel level);
    void ReportSight(engine::Object* offender);
    void ReportArrestPressure(engine::Object* offender, float deltaTime);
    void ClearWanted(engine::Object* offender);
    void ArrestTarget(engine::Object* offender);
    // Debug: puts the player at exactly this level (None clears).
    void SetPlayerLevelForDebug(WantedLevel level);

    WantedLevel GetWantedLevelFor(engine::Object* offender) const;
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

    void UpdateHudForPlayer();
    size_t TrackedOffenderCount() const { return offenders_.size(); }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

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
        // Visibility with the forget radius, worked out at most once per frame.
        std::uint64_t visibleFrame = ~std::uint64_t{0};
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
    void OnWeaponCrime(const WeaponCrimeReport& report);
    const std::vector<IWantedObserver*>* Observers() const;

    std::unordered_map<std::uint64_t, OffenderState> offenders_;
    std::vector<std::uint64_t> keys_;  // reused snapshot for the passes
    engine::Ref<engine::Object> cachedPlayer_;
    bool duplicate_ = false;
    engine::EventHandle weaponCrimeHandle_ = 0;
    bool weaponCrimeSubscribed_ = false;
    int consoleWanted_ = 0;
    int consoleClear_ = 0;
    int dumpProvider_ = 0;
};

}  // namespace game
