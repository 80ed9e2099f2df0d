#pragma once
// The brain of a police officer on foot. It idles and patrols around its zone, runs to noises of
// violence, watches its target (the player), chases and presses an arrest while the target's
// offender is wanted at Arrest, and shoots to kill at the eliminate levels. It leaves a player
// of the Police alone and fights a player of the Gang on sight. The wanted system orders it
// about: forced pursuit (pursuit officers), radio orders to a place for a time, and a reset when
// the wanted level is cleared. Weapons, sight tests, aiming and arming come from the base.
//
// Officers are the wanted system's observers: each joins the scene's WantedObserverRegistry while
// enabled, so sight checks never search the scene.
//
// Units: metres, degrees, game seconds (times stored as "game time at which"). Invariants: the
// state changes only through the Enter* functions; once the officer entered Chase or Combat it is
// no longer in its zone's list until SetOwnerZone gives it a zone again, and protected from the
// zone's despawn while it hunts; back on its rounds without a zone it drops the protection, so
// the zone's clean-up of strays can take it back instead of refilling behind it for ever;
// nothing here runs while the officer is dead or limp.
#include <cstdint>
#include <memory>

#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/NPC/Cops/CopBehaviorProfile.h"
#include "game/NPC/Cops/CopProfile.h"
#include "game/NPC/INpcZoneResident.h"
#include "game/NPC/IPlayerCompanionBrain.h"
#include "game/NPC/NpcCombatControllerBase.h"
#include "game/NPC/NpcCompanionMode.h"
#include "game/NPC/Pedestrians/NpcBrainContract.h"
#include "game/Core/WantedObserver.h"

namespace game {

class PlayerState;
class ZoneAnchor;
struct StimulusEvent;

class CopController : public NpcCombatControllerBase,
                      public INpcZoneResident,
                      public IPlayerCompanionBrain,
                      public IWantedObserver,
                      public INpcCalmState {
public:
    enum class State : std::int32_t { Idle = 0, Patrol = 1, Chase = 2, Combat = 3, CompanionFollow = 4 };

    float combatTurnSpeed = 360.0f;  // degrees per second before a shot
    float maxFireAngle = 15.0f;      // fires only when facing the target within this
    bool logState = false;

    // Voice lines until the NPC voices exist: "Arrest" (chase shouts) and "Aggro".
    engine::Event<const char*> VoiceEvent;

    // --- INpcBrain ---
    const NpcProfile* Profile() const override { return profile_.get(); }
    // The behaviour must be a CopBehaviorProfile; anything else leaves the officer inactive.
    void Initialize(NpcProfilePtr profile, NpcBehaviorProfilePtr behaviorProfile) override;

    // --- INpcZoneResident ---
    void SetOwnerZone(ZoneAnchor* zone) override;
    bool ProtectFromZoneDespawn() const override { return protectFromZoneDespawn_; }
    ZoneAnchor* OwnerZone() const;
    // --- INpcCalmState: Idle or Patrol, no forced pursuit, no radio order ---
    bool IsCalm() const override;

    // --- IPlayerCompanionBrain: a hired officer follows its owner and fights the Gang near him ---
    bool IsPlayerCompanion() const override { return companion_.Active(); }
    PlayerState* CompanionOwner() const override { return companion_.Owner(); }
    NpcFaction CompanionFaction() const override { return NpcFaction::Police; }
    bool TryBecomeCompanion(PlayerState& owner, std::shared_ptr<const FactionHireConfig> config) override;
    // Hunts the offender (the owner when null) regardless of wanted level and faction.
    void BreakCompanionAndTurnHostile(PlayerState* offender) override;
    // Ends companion mode; a following officer is Idle again (the next frame's logic takes over).
    void ClearCompanionState();
    const NpcCompanionMode& Companion() const { return companion_; }
    bool IgnoresPlayerFaction() const { return ignorePlayerFactionGate_; }

    // --- IWantedObserver ---
    bool IsObserverAlive() const override { return IsAlive(); }
    const engine::Transform& ObserverTransform() const override;
    float ViewDistance() const override;  // 0 without a behaviour profile
    float ViewAngle() const override;     // 0 without a behaviour profile
    int LosMask() const override;
    // A target is set and the state is Chase or Combat (the target is not checked to be the player).
    bool IsChasingPlayer() const override;
    // Ends a wanted chase: forced pursuit and radio order off, back to Patrol from Chase/Combat.
    // A companion only forgets its current enemy.
    void ResetWantedState() override;

    // --- orders from the wanted system ---
    // Hunt this target (the current one when null) regardless of wanted level and faction.
    void EnableWantedPursuit(engine::Transform* pursuitTarget);
    // Go to the position for durationOverride seconds (0 or less: the search duration).
    void ReceiveRadioDispatch(const engine::Vec3& position, float durationOverride);

    // --- read-only state ---
    State CurrentState() const { return state_; }
    const CopBehaviorProfile* Behavior() const { return behavior_.get(); }
    bool ForcePursuit() const { return forcePursuit_; }
    bool RadioActive() const;
    engine::Vec3 RadioDispatchPosition() const { return radioDispatchPosition_; }
    engine::Vec3 LastStimulusPosition() const { return lastStimulusPosition_; }
    float StateTimer() const { return stateTimer_; }
    float DebugLostSight() const { return lostSightTimer_; }
    float DebugCombatHold() const { return 0.0f; }
    float DebugFireRange() const;
    float DebugViewDistance() const { return ViewDistance(); }
    float DebugViewAngle() const { return ViewAngle(); }
    // The object whose wanted level counts for the target: the offender the wanted system
    // resolves from it, else the target's own object; null without a target.
    engine::Object* ResolveTargetOffender() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    void OnSpawnedStateReset() override;
    void OnSpawnedEnterIdle() override;
    void OnDespawnedStateReset() override;
    void OnWeaponChanged() override;

private:
    void OnStimulus(const StimulusEvent& e);
    void OnDamaged(const DamageInfo& info);
    void UpdateCompanion(float step, float now);
    void EnterIdle();
    void EnterPatrol();
    void EnterChase(const engine::Vec3& point);
    void EnterCombat(const engine::Vec3& point);
    void EnterHunt(State state, const engine::Vec3& point);
    bool EnsureAgentOnNavMesh();
    engine::Vec3 PickPatrolDestination();
    void DetachFromZoneForCombat();
    void ScheduleNextChaseVoice(float now);
    void UpdatePursuitMode(float now);
    void TickPerception(float step);
    void TickCombat(float step, float now);
    bool IsFacingTarget(const engine::Vec3& point) const;
    float FireIntervalFor() const;
    void RefreshUpperBodyPose();
    void OnRecovered() override { RefreshUpperBodyPose(); }
    PlayerState* TargetPlayerState() const;
    void ResetCommonState();

    NpcProfilePtr profile_;
    CopBehaviorProfilePtr behavior_;
    engine::Ref<ZoneAnchor> ownerZone_;
    bool protectFromZoneDespawn_ = false;
    State state_ = State::Idle;
    float stateTimer_ = 0.0f;
    engine::Vec3 lastStimulusPosition_{0.0f};
    float lostSightTimer_ = 0.0f;
    float nextChaseRepathTime_ = 0.0f;
    bool radioDispatched_ = false;
    float radioDispatchUntil_ = 0.0f;
    engine::Vec3 radioDispatchPosition_{0.0f};
    bool forcePursuit_ = false;
    float nextChaseVoiceTime_ = 0.0f;
    float nextFireTime_ = 0.0f;
    bool ignorePlayerFactionGate_ = false;
    engine::EventHandle stimulusHandle_ = 0;
    bool stimulusSubscribed_ = false;
    NpcCompanionMode companion_;
};

const char* CopStateName(CopController::State state);

}  // namespace game
