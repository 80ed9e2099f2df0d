#pragma once
// The brain in the armed character templates until the officer and gang-member brains exist: a
// guard that stands where it was placed, hunts its target (the player) once hostile, and
// otherwise only turns toward noises. Hostile means: always for a kind that attacks on sight,
// else after it was hurt or heard a gunshot within its alert radius. Hunting: turn to the
// target, raise the weapon, shoot when the target is in sight and range (after a short aiming
// pause), close in with a melee weapon or when the target is out of sight or range, and keep
// hunting for a few seconds after losing sight. It stops when the target dies, and a dead NPC
// does nothing at all. Distances in metres, angles in degrees, times in seconds.
#include <string>

#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "game/NPC/INpcZoneResident.h"
#include "game/NPC/IPlayerCompanionBrain.h"
#include "game/NPC/NpcBehaviorProfile.h"
#include "game/NPC/NpcCombatControllerBase.h"

namespace game {
struct StimulusEvent;
}

namespace content {

class ArmedNpcBehaviorProfile : public game::NpcBehaviorProfile {
public:
    bool hostileOnSight = true;
    float viewDistance = 35.0f;
    float viewAngle = 140.0f;
    int losMask = 0;           // 0: the weapon's hit mask, else all layers
    float turnSpeed = 300.0f;  // degrees per second
    float fireRange = 26.0f;
    float fireInterval = 0.45f;       // at least this between two shots
    float aimDelay = 0.6f;            // from first sight to the first shot
    float accuracyMultiplier = 1.5f;  // spread factor of its guns
    float meleeRange = 1.6f;
    float memorySeconds = 5.0f;  // keeps hunting after losing sight
    float repathInterval = 0.35f;
    float alertSeconds = 3.0f;  // looks toward a noise this long
    bool useOneHandPistol = false;
};

class ArmedNpcBrain : public game::NpcCombatControllerBase,
                      public game::INpcZoneResident,
                      public game::IPlayerCompanionBrain {
public:
    enum class State { Idle, Alert, Combat };

    bool logState = false;

    // --- INpcBrain ---
    const game::NpcProfile* Profile() const override { return profile_.get(); }
    void Initialize(game::NpcProfilePtr profile, game::NpcBehaviorProfilePtr behaviorProfile) override;

    // --- INpcZoneResident ---
    void SetOwnerZone(game::ZoneAnchor* zone) override;
    bool ProtectFromZoneDespawn() const override { return protectFromZoneDespawn_; }
    void SetProtectFromZoneDespawn(bool protect) { protectFromZoneDespawn_ = protect; }
    game::ZoneAnchor* OwnerZone() const { return ownerZone_.Get(); }

    // --- IPlayerCompanionBrain: hiring comes with the faction brains; this guard never joins ---
    bool IsPlayerCompanion() const override { return false; }
    game::PlayerState* CompanionOwner() const override { return nullptr; }
    game::NpcFaction CompanionFaction() const override;
    bool TryBecomeCompanion(game::PlayerState& owner, const game::FactionHireConfig* config) override;
    void BreakCompanionAndTurnHostile(game::PlayerState* offender) override;

    State CurrentState() const { return state_; }
    bool IsHostile() const;
    const ArmedNpcBehaviorProfile* Behavior() const { return behavior_.get(); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    void OnSpawnedStateReset() override;
    void OnSpawnedEnterIdle() override;
    void OnDespawnedStateReset() override;
    void OnWeaponChanged() override;
    void OnRecovered() override { OnWeaponChanged(); }

private:
    void OnStimulus(const game::StimulusEvent& e);
    void Enter(State next);
    void UpdateCombat(engine::Transform& target, bool canSee, float now);
    void ChaseTo(const engine::Vec3& point, float now);
    void StopMoving();
    void TurnToward(const engine::Vec3& point, float turnSpeed);
    void SetMoving(bool moving);

    game::NpcProfilePtr profile_;
    std::shared_ptr<const ArmedNpcBehaviorProfile> behavior_;
    engine::Ref<game::ZoneAnchor> ownerZone_;
    bool protectFromZoneDespawn_ = false;
    State state_ = State::Idle;
    bool provoked_ = false;
    float lastSeenTime_ = -1000.0f;
    float firstSeenTime_ = -1000.0f;
    bool sawLastFrame_ = false;
    float alertUntil_ = -1000.0f;
    engine::Vec3 alertPoint_{0.0f};
    float nextRepathTime_ = 0.0f;
    engine::EventHandle stimulusHandle_ = 0;
};

const char* ArmedNpcStateName(ArmedNpcBrain::State state);

}  // namespace content
