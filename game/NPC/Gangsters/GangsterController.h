#pragma once
// The brain of a gang member on foot. It idles and walks about its zone and turns on whoever it
// takes for its enemy: the player once a noise of violence reaches it (a shot, a blow, a hit
// on itself), a player of the Police as soon as it sees him or he comes close; and when the player
// belongs to the Gang, never the player but any living police officer near it (gang war). A
// fight lasts at least its hold time and ends only after a long time without perceiving the
// target. Weapons, sight tests, aiming and arming come from the base.
//
// Units: metres, degrees, game seconds (times stored as "game time at which"). Invariants: the
// state changes only through the Enter* functions; once it entered Combat it is no longer in
// its zone's list until SetOwnerZone gives it a zone again; a stimulus that arrives while it
// lies on the ground is kept (pendingStimulus) and acted on when it is back on its feet, and
// spawning or despawning forgets it; nothing here runs while it is dead or limp.
#include <array>
#include <cstdint>

#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/NPC/Gangsters/GangsterBehaviorProfile.h"
#include "game/NPC/Gangsters/GangsterProfile.h"
#include "game/NPC/INpcZoneResident.h"
#include "game/NPC/IPlayerCompanionBrain.h"
#include "game/NPC/NpcCombatControllerBase.h"
#include "game/NPC/NpcCompanionMode.h"
#include "game/NPC/Pedestrians/NpcBrainContract.h"

namespace engine {
class Collider;
}

namespace game {

class CopController;
class PlayerState;
class ZoneAnchor;
struct StimulusEvent;

class GangsterController : public NpcCombatControllerBase,
                           public INpcZoneResident,
                           public IPlayerCompanionBrain,
                           public INpcCalmState {
public:
    enum class State : std::int32_t { Idle = 0, Patrol = 1, Combat = 2, CompanionFollow = 3 };

    // Gang-war scans look at most this many colliders (one shared buffer, filled and emptied
    // within one call).
    static constexpr int GangWarBufferSize = 48;
    // How often a gang member without a valid gang-war target looks for one.
    static constexpr float GangWarScanInterval = 0.3f;

    float turnSpeed = 360.0f;           // degrees per second in Combat
    float closeRange = 3.0f;            // this close counts as perceived even unseen
    float chaseRepathCooldown = 0.35f;  // at least 0.05
    // Layers the gang-war scan looks at; 0: the "Character" and "Vehicle" layers (all layers in
    // a scene whose layers have no names).
    int gangWarScanMask = 0;
    bool logState = false;

    // Voice lines until the NPC voices exist: "Aggro".
    engine::Event<const char*> VoiceEvent;

    // --- INpcBrain ---
    const NpcProfile* Profile() const override { return profile_.get(); }
    // The behaviour must be a GangsterBehaviorProfile; anything else leaves the gang member inactive.
    void Initialize(NpcProfilePtr profile, NpcBehaviorProfilePtr behaviorProfile) override;

    // --- INpcZoneResident ---
    void SetOwnerZone(ZoneAnchor* zone) override;
    bool ProtectFromZoneDespawn() const override { return protectFromZoneDespawn_; }
    ZoneAnchor* OwnerZone() const;
    // --- INpcCalmState: Idle or Patrol ---
    bool IsCalm() const override;

    // --- IPlayerCompanionBrain: a hired gang member follows its owner and fights the police near him ---
    bool IsPlayerCompanion() const override { return companion_.Active(); }
    PlayerState* CompanionOwner() const override { return companion_.Owner(); }
    NpcFaction CompanionFaction() const override { return NpcFaction::Gang; }
    bool TryBecomeCompanion(PlayerState& owner, std::shared_ptr<const FactionHireConfig> config) override;
    // Ends companion mode, lifts the faction gate and fights the offender (the owner when null)
    // like any provoked gang member.
    void BreakCompanionAndTurnHostile(PlayerState* offender) override;
    // Ends companion mode; a following gang member is Idle again (the next frame decides).
    void ClearCompanionState();
    const NpcCompanionMode& Companion() const { return companion_; }
    bool IgnoresPlayerFaction() const { return ignorePlayerFactionGate_; }

    // After the player's death or arrest: forget the trouble, and a fight goes back to Patrol.
    // A companion only forgets its current enemy.
    void ResetAggroState();

    // --- read-only state ---
    State CurrentState() const { return state_; }
    const GangsterBehaviorProfile* Behavior() const { return behavior_.get(); }
    engine::Vec3 LastStimulusPosition() const { return lastStimulusPosition_; }
    float StateTimer() const { return stateTimer_; }
    bool PendingStimulus() const { return pendingStimulus_; }
    bool WasIncapacitated() const { return wasIncapacitated_; }
    bool GangWarTargetIsVehicle() const { return gangWarTargetIsVehicle_; }
    // The player belongs to the Gang and the faction gate holds: officers, not the player, are fought.
    bool IsGangWarMode();
    float DebugLostSight() const { return lostSightTimer_; }
    float DebugCombatHold() const;
    float DebugFireRange() const;
    float DebugViewDistance() const;
    float DebugViewAngle() const;
    // max(10, alertRadius), then the largest of that, aggressionRadius and fireRange; at least 2.
    float GangWarRadius() const;
    // A living officer (or a police car) within 1.35 x the gang-war radius.
    bool IsValidGangWarTarget(const engine::Transform* t) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    void OnSpawnedStateReset() override;
    void OnSpawnedEnterIdle() override;
    void OnDespawnedStateReset() override;
    void OnWeaponChanged() override;
    void OnRecovered() override { RefreshUpperBodyPose(); }

private:
    void OnStimulus(const StimulusEvent& e);
    void OnDamaged(const DamageInfo& info);
    void UpdateCompanion(float now);
    bool StimulusInReach(const StimulusEvent& e) const;
    void EnterIdle();
    void EnterPatrol();
    void EnterCombat(const engine::Vec3& point);
    engine::Vec3 PickPatrolDestination();
    void DetachFromZoneForCombat();
    void UpdateGangWarTarget(float now);
    void TickPerception(float step, bool gangWar);
    void TickCombat(float now, bool gangWar);
    void Chase(float now);
    bool CanSeeCurrentTarget(bool gangWar);
    float FireIntervalFor() const;
    void RefreshUpperBodyPose();
    PlayerState* ResolvePlayerState();
    void ResetCommonState();
    int ScanMask() const;

    NpcProfilePtr profile_;
    GangsterBehaviorProfilePtr behavior_;
    engine::Ref<ZoneAnchor> ownerZone_;
    bool protectFromZoneDespawn_ = false;
    State state_ = State::Idle;
    float stateTimer_ = 0.0f;
    engine::Vec3 lastStimulusPosition_{0.0f};
    float lostSightTimer_ = 0.0f;
    float nextChaseRepathTime_ = 0.0f;
    float combatHoldUntil_ = 0.0f;
    bool pendingStimulus_ = false;
    engine::Vec3 pendingStimulusPosition_{0.0f};
    bool wasIncapacitated_ = false;
    float nextGangWarScanTime_ = 0.0f;
    bool gangWarTargetIsVehicle_ = false;
    float nextFireTime_ = 0.0f;
    bool ignorePlayerFactionGate_ = false;
    engine::Ref<PlayerState> targetPlayerState_;
    engine::EventHandle stimulusHandle_ = 0;
    bool stimulusSubscribed_ = false;
    engine::EventHandle aggroResetHandle_ = 0;  // events::NpcAggroReset while enabled
    NpcCompanionMode companion_;

    static std::array<engine::Collider*, GangWarBufferSize> gangWarBuffer_;
};

const char* GangsterStateName(GangsterController::State state);

}  // namespace game
