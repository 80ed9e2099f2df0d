#pragma once
// The damage receiver of every NPC on foot. It turns a DamageInfo into lost hit points on the
// Health beside it (after the damage profile's multiplier), tells listeners, knocks the body
// over on a heavy hit, raises an Attack stimulus for the neighbourhood and, at death, runs the
// chain of consequences in a fixed order: Died, money drop, kill rewards, death voice, the kill
// reported to the law, the body (limp; without a ragdoll the dead pose, with the agent stopped
// and out of the crowd and the standing capsule off), the weapon drops, and the removal of the
// body after deathDespawnDelay. The brains check IsDead: a dead NPC thinks and hears no more.
//
// Invariants:
// - The hit is stored as LastDamage before health is lowered: the death chain runs inside the
//   lethal ApplyDamage and reads it.
// - Once dead, nothing reacts: further hits change nothing and raise nothing until ResetToFull.
// - The body is removed at the earliest on the frame after the lethal hit, never inside it, so
//   the death chain and the caller of ApplyDamage never see a removed NPC.
// - Money drops, kill rewards and kill reports go out through the static hooks below, which the
//   economy, mission and wanted systems listen to; a hook without listeners does nothing.
// Units: hit points, newton-seconds for impulses, metres, game seconds.
#include <optional>
#include <string>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"
#include "game/Core/Damage/DamageProfile.h"
#include "game/Core/IDamageable.h"
#include "game/Core/NpcFaction.h"

namespace engine {
class Animator;
class CharacterController;
class MeshRenderer;
class NavMeshAgent;
}  // namespace engine

namespace game {

class Health;
class INpcRagdoll;
class NpcCombatControllerBase;
class INpcDeathAnimator;

// A kill, for the combat rewards and the gang progression (they decide whether the player did it).
struct NpcKillNotice {
    DamageInfo lastDamage;
    NpcFaction victimFaction = NpcFaction::Civilian;
    engine::Vec3 position{0.0f};
    engine::Ref<engine::Object> victim;
};

class NpcHealth : public engine::Component, public IDamageable {
public:
    // --- tuning ---
    std::optional<DamageProfile> profile;  // none: every multiplier is 1
    bool ragdollOnDeath = true;
    bool ragdollOnHeavyHit = true;
    float ragdollImpulseThreshold = 12.0f;  // Bullet, Melee, Explosion, Fall (inclusive)
    bool ragdollOnAttackHit = true;         // Bullet and Melee may knock over
    bool ragdollOnCollision = true;
    float collisionRagdollImpulseThreshold = 8.0f;  // Collision (inclusive)
    bool despawnOnDeath = true;
    float deathDespawnDelay = 15.0f;  // 0 or less: the next frame
    float damageStimulusRadius = 0.0f;
    float damageStimulusCooldown = 0.15f;
    bool logDamageStimulus = false;
    // The animator flag of the dead pose, played when the NPC has no ragdoll to go limp.
    std::string deadParam = "IsDead";

    // --- events, synchronous in subscription order ---
    engine::Event<const DamageInfo&, float, float> Damaged;  // (info, applied, maxHealth)
    engine::Event<const DamageInfo&> Died;                   // (lastDamage)
    engine::Event<float, float> HealthChanged;               // (current, max)
    // Voice lines until the NPC voices exist: "Hurt" and "Death".
    engine::Event<const char*> VoiceEvent;

    // --- hooks of the systems that act on a kill ---
    // The money drop of the dead NPC (its profile's money-drop profile).
    static engine::Event<NpcHealth&, const DamageInfo&>& MoneyDropRequested();
    // Combat rewards and gang progression.
    static engine::Event<const NpcKillNotice&>& NpcKilled();
    // Drops every hook listener (tests, a fresh start).
    static void ResetDomainState();

    float CurrentHealth() const;
    float MaxHealth() const;
    bool IsDead() const { return isDead_; }
    const DamageInfo& LastDamage() const { return lastDamage_; }
    Health* GetHealth() const { return health_.Get(); }
    INpcRagdoll* Ragdoll() const { return ragdoll_.Get(); }
    // The ragdoll component (one implementing INpcRagdoll); found on the object when not set.
    void SetRagdoll(engine::Component* ragdoll);
    // The faction the kill hooks are told: the brain's profile faction, Civilian without one.
    NpcFaction VictimFaction() const;
    bool IsDespawnPending() const { return despawnRoutine_ != 0; }

    void ApplyDamage(const DamageInfo& info) override;
    // Full health, alive, no last hit, drop latch cleared, ragdoll reset, renderers on.
    void ResetToFull();
    // Takes the NPC out of the world now: it leaves its zone and goes back to the pool that
    // handed it out, or is destroyed. Used for removed bodies and NPCs that fell out of the city.
    void RemoveBody();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float RagdollThreshold(const DamageInfo& info) const;
    bool HeavyHitTest(const DamageInfo& info) const;
    void RaiseDamageStimulus(const DamageInfo& info);
    void HandleDied();
    void SetDeadPose(bool dead);
    engine::Routine DespawnRoutine(float delay);
    NpcCombatControllerBase* CombatController() const;
    engine::Vec3 PointOr(const engine::Vec3& p) const;

    engine::Ref<Health> health_;
    engine::Ref<INpcRagdoll> ragdoll_;
    engine::Ref<engine::Animator> animator_;
    engine::Ref<INpcDeathAnimator> pedestrianAnimator_;
    engine::Ref<engine::NavMeshAgent> agent_;
    engine::Ref<engine::CharacterController> capsule_;
    std::vector<engine::Ref<engine::MeshRenderer>> renderers_;
    DamageInfo lastDamage_{};
    bool isDead_ = false;
    bool agentTakenAtDeath_ = false;  // the dead pose took the agent out of the crowd
    float nextDamageStimulusTime_ = 0.0f;
    engine::EventHandle diedHandle_ = 0;
    engine::RoutineId despawnRoutine_ = 0;
};

}  // namespace game
