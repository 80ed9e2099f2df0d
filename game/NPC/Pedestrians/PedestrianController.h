#pragma once
// A pedestrian's brain: idles, wanders to random places or to its zone's points of interest on
// the navmesh, and flees from any stimulus (gunshot, blow, impact, explosion...) within its
// alert radius to a reachable spot away from the threat. States cycle Idle -> Wander -> Idle;
// Flee is entered from any state and left for Idle when its timer runs out. A dead pedestrian
// (its NpcHealth) neither thinks nor hears until it is spawned again. Wander destinations keep
// the scene's PedestrianSystem clearance from the player, and one that finds the player inside
// that clearance while idling or wandering steps a few metres away.
//
// Path planning for flights shares a per-frame budget across all pedestrians (a burst of fire
// in a crowd would otherwise plan hundreds of paths in one frame): by default one full search
// a frame, each of its path searches bounded, so a shot in a crowd spreads its planning over
// the frames after it. A pedestrian that finds the budget spent runs straight away from the
// threat (a smaller per-frame allowance of those, too) and plans its proper destination in a
// later frame; past both it starts running next frame. Units: metres, seconds of game time,
// metres per second.
#include <cstdint>
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/NPC/Pedestrians/NpcBrainContract.h"
#include "game/NPC/Pedestrians/PedestrianBehaviorProfile.h"
#include "game/Core/IHitStimulusTarget.h"
#include "game/Core/StimulusEvent.h"

namespace engine {
class NavMeshAgent;
}

namespace game {

class Health;
class NpcHealth;
class ZoneAnchor;

class PedestrianController : public engine::Component, public INpcBrain, public INpcZoneResident,
                             public IHitStimulusTarget {
public:
    enum class State : std::int32_t { Idle = 0, Wander = 1, Flee = 2 };

    float fleeRepathCooldown = 0.25f;
    bool logStimulus = false;
    bool logState = false;

    // INpcBrain
    const NpcProfile* Profile() const override { return profile_.get(); }
    void Initialize(std::shared_ptr<const NpcProfile> profile,
                    std::shared_ptr<const NpcBehaviorProfile> behavior) override;
    void Initialize(std::shared_ptr<const NpcProfile> profile, std::shared_ptr<const PedestrianBehaviorProfile> behavior);
    void OnSpawned() override;
    void OnDespawned() override;
    // INpcZoneResident
    void SetOwnerZone(ZoneAnchor* zone) override;
    bool ProtectFromZoneDespawn() const override { return protectFromZoneDespawn_; }

    State CurrentState() const { return state_; }
    // Dead (its NPC health says so): it neither thinks, moves nor hears until it spawns again.
    bool IsDead() const;
    ZoneAnchor* OwnerZone() const { return ownerZone_.Get(); }
    const PedestrianBehaviorProfile* Behavior() const { return behavior_.get(); }
    bool HasSpawned() const { return hasSpawned_; }
    float StateTimer() const { return stateTimer_; }
    engine::Vec3 FleeFrom() const { return fleeFrom_; }
    engine::Vec3 LastFleeDestination() const { return lastFleeDestination_; }
    bool FleePlanPending() const { return fleePlanPending_; }

    // Voice lines: "Flee" when a scare starts the flight (not again while it runs).
    engine::Event<const char*> VoiceEvent;

    // Leaves the owner zone, then goes back to the pool (or is destroyed without one).
    void DespawnImmediate();
    // Enters Flee from the threat at once (also what a stimulus in range does).
    void Flee(const engine::Vec3& threat);
    void OnStimulus(const StimulusEvent& e);

    // Flee destination from a threat: a reachable mesh point away from it; the own position
    // when nothing is found. Spends path-planning budget; `planned` says whether the full
    // search ran (false: budget spent, a straight-away point was taken instead).
    engine::Vec3 FindFleeDestination(const engine::Vec3& threat, bool& planned);

    // Path plans allowed per frame for all pedestrians together (at least 1).
    static void SetPathBudgetPerFrame(int plans);
    static int PathBudgetPerFrame();
    static int PathPlansThisFrame();
    // Back to the default budget with nothing spent (a new engine restarts the frame count).
    static void ResetDomainState();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ResetVitals();
    void EnterIdle();
    void EnterWander();
    void EnterFlee(const engine::Vec3& threat);
    void SetFleeDestination();
    engine::Vec3 WanderDestination();
    // A mesh point near the centre that keeps clear of the player (the centre after 8 misses).
    engine::Vec3 RandomMeshPoint(const engine::Vec3& centre, float radius);
    // Idle or wandering inside the player's clearance: walks a few metres away from him.
    bool StepAsideFromPlayer();
    void WarpToMeshIfOff();
    void LeaveOwnerZone();

    std::shared_ptr<const NpcProfile> profile_;
    std::shared_ptr<const PedestrianBehaviorProfile> behavior_;
    engine::Ref<engine::NavMeshAgent> agent_;
    engine::Ref<Health> health_;
    engine::Ref<NpcHealth> npcHealth_;
    engine::Ref<ZoneAnchor> ownerZone_;
    State state_ = State::Idle;
    float stateTimer_ = 0;
    engine::Vec3 fleeFrom_{0};
    engine::Vec3 lastFleeDestination_{0};
    float baseSpeed_ = 1.2f;
    bool protectFromZoneDespawn_ = false;
    bool hasSpawned_ = false;
    int poiIndex_ = -1;
    bool useRoundRobinPoi_ = false;
    float nextFleeRepathTime_ = 0;
    bool fleePlanPending_ = false;
    float nextClearanceCheckTime_ = 0;
    engine::EventHandle stimulusHandle_{};
    bool subscribed_ = false;
};

}  // namespace game
