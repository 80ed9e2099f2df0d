#pragma once
// The companion role shared by hired officers and gang members: whom the companion follows, the
// settings it follows and fights by (its hire config, or the defaults without one), the enemy it
// holds and when it next scans and repaths. The controllers own one each and run their own
// combat step against the enemy; this holds the rules both share: the enemy scan around the
// owner, whether an enemy is still worth fighting, and the follow step.
//
// Units: metres, game seconds ("game time at which"). Invariants: an enemy is only held while
// active; Clear() leaves nothing of the owner or the enemy behind; the collider buffer of the
// scan is shared by every companion and empty between calls.
#include <array>
#include <cstdint>
#include <functional>

#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Core/NpcFaction.h"
#include "game/NPC/FactionHireConfig.h"

namespace engine {
class Collider;
class NavMeshAgent;
class Object;
class Transform;
}  // namespace engine

namespace game {

class NpcCombatControllerBase;
class NpcHealth;
class PlayerState;
struct DamageInfo;

class NpcCompanionMode {
public:
    static constexpr int ScanBufferSize = 64;
    // An enemy stays valid this much farther from the owner than the radius it is found in.
    static constexpr float KeepFactor = 1.35f;

    bool Active() const { return active_; }
    PlayerState* Owner() const { return owner_.Get(); }
    const FactionHireConfig* Config() const { return config_.get(); }
    engine::Transform* Enemy() const;
    bool EnemyIsVehicle() const { return enemyIsVehicle_; }
    float NextScanTime() const { return nextScanTime_; }

    // --- settings, from the config with their bounds, or the defaults without one ---
    float StopDistance() const;
    float FollowDistance() const;
    float RunDistance() const;
    float DefendRadius() const;
    float VehicleDefendRadius() const;  // the defend radius without a config
    float ScanInterval() const;
    float RepathInterval() const;
    bool AttackHostileVehicles() const;
    bool RequireVehiclePursuitThreat() const;
    bool BetrayOnOwnerDamage() const;
    float ScanRadius() const;

    void Begin(PlayerState& owner, FactionHireConfigPtr config);
    // Companion mode off: no owner, config or enemy; times back to 0.
    void Clear();
    void ClearEnemy();

    // The owner is present and alive.
    bool OwnerAlive() const;
    // Scans when its interval is due (true when it scanned).
    bool ScanIfDue(const engine::Transform& self, float now);
    // Drops the held enemy and looks for the nearest one around the owner.
    void FindEnemy(const engine::Transform& self);
    bool IsEnemyValid() const;
    // Whether the object among whose parents a PlayerState sits is this companion's owner.
    bool IsOwner(const engine::Object* offender) const;
    // True (and the next repath scheduled) when the repath interval is due.
    bool TakeRepath(float now);
    // Moves the agent after the owner: stops within the stop distance, runs from the run
    // distance, repaths from the follow distance at most every repath interval.
    void Follow(engine::NavMeshAgent* agent, const engine::Vec3& self, float walkSpeed, float runSpeed,
                bool rotateWhileMoving, float now);

    // --- the steps both controllers run in companion mode ---
    // With a living owner: arms the NPC if it holds nothing, scans when due, and returns the
    // enemy to fight this frame (made the NPC's target), or null when it is to follow.
    engine::Transform* EnemyStep(NpcCombatControllerBase& npc, float now);
    // In a fight: the destination follows the enemy, at most every repath interval.
    void ChaseEnemy(NpcCombatControllerBase& npc, const engine::Transform& enemy, float now);
    // No enemy: the owner is the target and the agent follows him; the pose is out of combat.
    void FollowStep(NpcCombatControllerBase& npc, float walkSpeed, float runSpeed, bool rotateWhileMoving,
                    bool oneHandedPose, float now);
    // Hears the NPC's Damaged event while enabled (the controller judges each hit).
    void ListenForHits(NpcHealth* health, std::function<void(const DamageInfo&)> onDamaged);
    void StopListeningForHits();
    // The hit was the owner's, on a living companion whose config turns it on a betrayer.
    bool IsBetrayalBy(const engine::Object* offender, bool companionDead) const;

    // Gang for a Police owner, Police for a Gang owner, Civilian otherwise.
    static NpcFaction HostileFactionOf(NpcFaction ownerFaction);
    // The side of a character: a player's faction, an officer's or gang member's, a
    // pedestrian's profile faction; Civilian for anything else.
    static NpcFaction CharacterFaction(const engine::Object& object);
    // The car among the object's parents and its side when it carries a faction marker.
    static engine::Transform* FactionVehicle(engine::Object& object, NpcFaction* faction);
    static const engine::Transform* FactionVehicle(const engine::Object& object, NpcFaction* faction);

private:
    bool IsVehicleThreat(const engine::Transform& car, NpcFaction carFaction) const;
    NpcFaction HostileFaction() const;

    bool active_ = false;
    engine::Ref<PlayerState> owner_;
    FactionHireConfigPtr config_;
    engine::Ref<engine::Object> enemy_;  // the enemy's object (a character or a car)
    bool enemyIsVehicle_ = false;
    float nextScanTime_ = 0.0f;
    float nextRepathTime_ = 0.0f;
    engine::Ref<NpcHealth> hitSource_;
    std::uint64_t hitHandle_ = 0;

    static std::array<engine::Collider*, ScanBufferSize> buffer_;
};

}  // namespace game
