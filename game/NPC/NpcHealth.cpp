#include "game/NPC/NpcHealth.h"

#include <algorithm>

#include "engine/Animation/Animator.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/Core/Damage/Health.h"
#include "game/Core/GameEvents.h"
#include "game/NPC/INpcBrain.h"
#include "game/NPC/INpcRagdoll.h"
#include "game/NPC/INpcZoneResident.h"
#include "game/NPC/NpcCombatControllerBase.h"
#include "game/NPC/INpcDeathAnimator.h"
#include "game/NPC/INpcPool.h"
#include "game/Core/StimulusBus.h"
#include "game/Core/CrimeEvent.h"

namespace game {

namespace {

using engine::Vec3;

// Replaces NaN and infinity, so a bad tuning value or damage amount cannot spread through the
// comparisons and sums below.
float Finite(float v, float fallback) {
    return engine::IsFinite(v) ? v : fallback;
}

// Explosions and falls are not attack hits, so ragdollOnAttackHit does not hold them back.
bool IsAttackHit(DamageType t) {
    return t == DamageType::Bullet || t == DamageType::Melee;
}

const char* DamageTypeName(DamageType t) {
    switch (t) {
        case DamageType::Bullet:
            return "Bullet";
        case DamageType::Melee:
            return "Melee";
        case DamageType::Collision:
            return "Collision";
        case DamageType::Explosion:
            return "Explosion";
        case DamageType::Fall:
            return "Fall";
    }
    return "Unknown";
}

std::string VecText(const Vec3& v) {
    return engine::Str("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

}  // namespace

// Both hooks are faces on the world's events.
engine::Event<NpcHealth&, const DamageInfo&>& NpcHealth::MoneyDropRequested() { return events::MoneyDrops(); }

engine::Event<const NpcKillNotice&>& NpcHealth::NpcKilled() { return events::NpcKills(); }


void NpcHealth::ResetDomainState() {
    MoneyDropRequested().Clear();
    NpcKilled().Clear();
}

// Without a Health both this and MaxHealth give 0, which the health bar shows as empty.
float NpcHealth::CurrentHealth() const {
    const Health* h = health_.Get();
    return h ? h->CurrentHealth() : 0.0f;
}

float NpcHealth::MaxHealth() const {
    const Health* h = health_.Get();
    return h ? h->MaxHealth() : 0.0f;
}

void NpcHealth::SetRagdoll(engine::Component* ragdoll) {
    ragdoll_ = engine::RefToInterface<INpcRagdoll>(ragdoll);
}

void NpcHealth::Awake() {
    health_ = GetComponent<Health>();
    if (!ragdoll_) {
        for (size_t i = 0; i < GetObject().ComponentCount(); ++i) {
            engine::Component* c = GetObject().ComponentAt(i);
            if (dynamic_cast<INpcRagdoll*>(c)) {
                SetRagdoll(c);
                break;
            }
        }
    }
    animator_ = GetComponentInChildren<engine::Animator>(true);
    pedestrianAnimator_ = GetComponentInChildren<INpcDeathAnimator>(true);
    agent_ = GetComponent<engine::NavMeshAgent>();
    capsule_ = GetComponent<engine::CharacterController>();
    renderers_.clear();
    for (engine::MeshRenderer* r : GetComponentsInChildren<engine::MeshRenderer>(true))
        renderers_.emplace_back(r);
}

void NpcHealth::OnEnable() {
    if (Health* h = health_.Get()) diedHandle_ = h->Died.Subscribe([this] { HandleDied(); });
    if (NpcCombatControllerBase* c = CombatController()) c->ResetDropState();
}

// The Died callback captures this, so it must not outlive the enabled state. Stopping the routine
// also cancels a removal that is still waiting.
void NpcHealth::OnDisable() {
    if (Health* h = health_.Get(); h && diedHandle_) h->Died.Unsubscribe(diedHandle_);
    diedHandle_ = 0;
    if (despawnRoutine_) StopRoutine(despawnRoutine_);
    despawnRoutine_ = 0;
}

NpcCombatControllerBase* NpcHealth::CombatController() const {
    return GetComponentInParent<NpcCombatControllerBase>(true);
}

// A point shorter than 0.00001 m counts as not set: (0, 0, 0) gives the NPC's own position, while
// (0, 0, 0.001) has a squared length of 0.000001 and is kept.
Vec3 NpcHealth::PointOr(const Vec3& p) const {
    return glm::dot(p, p) < 1e-10f ? GetTransform().Position() : p;
}

NpcFaction NpcHealth::VictimFaction() const {
    if (const INpcBrain* brain = GetComponentInParent<INpcBrain>(true)) {
        if (const NpcProfile* p = brain->Profile()) return p->faction;
    }
    return NpcFaction::Civilian;
}

// ---------------------------------------------------------------------------------------------
// Hits

float NpcHealth::RagdollThreshold(const DamageInfo& info) const {
    return info.type == DamageType::Collision ? Finite(collisionRagdollImpulseThreshold, 8.0f)
                                              : Finite(ragdollImpulseThreshold, 12.0f);
}

// Needs a ragdoll, the switch for this damage type and a finite impulse at or above the threshold.
// With the default thresholds an impulse of 9 passes for a collision (8) but not for an explosion
// (12).
bool NpcHealth::HeavyHitTest(const DamageInfo& info) const {
    if (!ragdollOnHeavyHit || !ragdoll_) return false;
    if (IsAttackHit(info.type) && !ragdollOnAttackHit) return false;
    if (info.type == DamageType::Collision && !ragdollOnCollision) return false;
    return engine::IsFinite(info.impulse) && info.impulse >= RagdollThreshold(info);
}

void NpcHealth::ApplyDamage(const DamageInfo& info) {
    Health* h = health_.Get();
    if (!h) return;
    // A dead NPC reacts to nothing: no health, no events, no stimulus (its limbs may still
    // relay hits while the body lies there).
    if (isDead_) return;
    INpcRagdoll* ragdoll = ragdoll_.Get();
    // A knocked-down or rising NPC cannot be hurt.
    if (ragdoll && (ragdoll->IsRagdoll() || ragdoll->IsGettingUp())) return;

    const bool heavy = HeavyHitTest(info);
    const float multiplier = profile ? profile->GetMultiplier(info.type) : 1.0f;
    // A multiplier of 0.5 turns an amount of 20 into 10. A negative or non-finite amount becomes
    // 0, so a hit can never heal.
    const float applied = std::max(0.0f, multiplier * Finite(info.amount, 0.0f));
    // A hit without damage ends here whatever its impulse: it leaves LastDamage alone, knocks
    // nobody over and raises no stimulus.
    if (!(applied > 0.0f)) return;

    lastDamage_ = info;
    // A lethal hit runs the death chain inside this call.
    h->ApplyDamage(applied);

    // After a lethal hit these events come later than Died and the weapon drops, because the death
    // chain has already run. The applied value is the scaled amount, not capped at the health that
    // was left.
    Damaged.Raise(info, applied, h->MaxHealth());
    HealthChanged.Raise(h->CurrentHealth(), h->MaxHealth());
    if (!isDead_ && h->CurrentHealth() > 0.0f) VoiceEvent.Raise("Hurt");

    if (logDamageStimulus) {
        const engine::Object* src = info.source.Get();
        engine::Log::Info(
            "NpcHealth",
            engine::Str("DamageInfo amount={} type={} hitPoint={} hitNormal={} source={} impulse={}",
                        info.amount, DamageTypeName(info.type), VecText(info.hitPoint),
                        VecText(info.hitNormal), src ? src->Name() : "null", info.impulse));
    }

    // The listeners above may have removed or replaced the ragdoll, so the earlier pointer is not
    // reused.
    ragdoll = ragdoll_.Get();
    if (heavy && ragdoll && !isDead_ && IsActiveAndEnabled()) {
        ragdoll->EnableRagdoll(info, false);
    } else if (ragdollOnHeavyHit) {
        if (IsAttackHit(info.type) && !ragdollOnAttackHit) return;  // no stimulus either
        const bool collisionOff = info.type == DamageType::Collision && !ragdollOnCollision;
        if (!collisionOff && engine::IsFinite(info.impulse) && info.impulse >= RagdollThreshold(info) &&
            ragdoll && !isDead_ && IsActiveAndEnabled()) {
            ragdoll->EnableRagdoll(info, false);
        }
    }
    RaiseDamageStimulus(info);
}

// Limits this NPC to one stimulus per cooldown. With 0.15 s, a hit at 10.00 raises one, a hit at
// 10.10 is dropped and one at 10.20 goes out again. Death does not block it, so the killing hit
// can alert the neighbourhood too.
void NpcHealth::RaiseDamageStimulus(const DamageInfo& info) {
    if (!IsActiveAndEnabled()) return;
    const float now = engine::Time::GameTime();
    if (now < nextDamageStimulusTime_) return;
    const Vec3 at = PointOr(info.hitPoint);
    const float radius = std::max(Finite(damageStimulusRadius, 0.0f), 0.0f);
    engine::Object* src = info.source.Get();
    // When the source is unset or already gone, the NPC itself stands in, so the event has a
    // transform to point at.
    engine::Transform* source = src ? &src->GetTransform() : &GetTransform();
    if (logDamageStimulus) {
        engine::Log::Info("NpcHealth", engine::Str("RaiseDamageStimulus pos={} radius={} source={}",
                                                   VecText(at), radius, source->GetObject().Name()));
    }
    // Set before the raise, so a listener that hurts this NPC again during the event does not
    // raise a second stimulus within the cooldown.
    nextDamageStimulusTime_ = now + std::max(Finite(damageStimulusCooldown, 0.15f), 0.0f);
    StimulusBus::Raise(StimulusEvent(StimulusType::Attack, at, radius, source, 1.0f));
}

// ---------------------------------------------------------------------------------------------
// Death

void NpcHealth::HandleDied() {
    if (isDead_) return;
    isDead_ = true;
    // Listeners may remove components or raise more hits: work on a copy of the record.
    const DamageInfo last = lastDamage_;

    Died.Raise(last);

    MoneyDropRequested().Raise(*this, last);

    NpcKillNotice notice;
    notice.lastDamage = last;
    notice.victimFaction = VictimFaction();
    notice.position = GetTransform().Position();
    notice.victim = &GetObject();
    NpcKilled().Raise(notice);

    if (logDamageStimulus) {
        engine::Log::Info("NpcHealth", engine::Str("HandleDied name={} lastDamageType={}", GetObject().Name(),
                                                   DamageTypeName(last.type)));
    }
    VoiceEvent.Raise("Death");

    if (last.type != DamageType::Fall) {
        // The kill as a crime: NpcKill for bullets, blows and explosions, VehicleKill under a
        // car; the offender is what dealt the killing hit (no crime for a fall).
        const CrimeType crime = last.type == DamageType::Collision ? CrimeType::VehicleKill : CrimeType::NpcKill;
        events::Crimes().Raise(CrimeEvent(crime, last.source.Get(), &GetObject(), PointOr(last.hitPoint)));
    }

    if (INpcRagdoll* ragdoll = ragdoll_.Get()) {
        if (ragdollOnDeath) {
            ragdoll->EnableRagdoll(last, true);
        } else {
            ragdoll->StopOnDeathNoRagdoll();
        }
    } else {
        // No ragdoll to go limp: the body plays its dead pose where it stands.
        SetDeadPose(true);
    }

    if (NpcCombatControllerBase* c = CombatController()) {
        if (logDamageStimulus) engine::Log::Info("NpcHealth", "HandleDied -> HandleDeathDrops");
        c->HandleDeathDrops(last, logDamageStimulus);
    } else if (logDamageStimulus) {
        engine::Log::Info("NpcHealth", "HandleDied -> no NpcCombatControllerBase");
    }

    if (despawnOnDeath) {
        if (despawnRoutine_) StopRoutine(despawnRoutine_);
        despawnRoutine_ = 0;
        despawnRoutine_ = StartRoutine(DespawnRoutine(Finite(deathDespawnDelay, 15.0f)));
    }
}

void NpcHealth::SetDeadPose(bool dead) {
    engine::Animator* a = animator_.Get();
    if (a && !deadParam.empty() && a->HasParameter(deadParam)) a->SetBool(deadParam, dead);
    // The pedestrian animator writes the flag every frame: it must write the dead pose too.
    if (INpcDeathAnimator* p = pedestrianAnimator_.Get()) p->SetDead(dead);
    // A body lying on the ground no longer stands in anyone's way or line of fire.
    if (engine::CharacterController* capsule = capsule_.Get()) capsule->SetEnabled(!dead);
    // The body stays where it fell: its agent leaves the crowd (a stopped agent would still be
    // pushed aside by the living running past) and joins it again for the next life.
    engine::NavMeshAgent* agent = agent_.Get();
    if (!agent) return;
    if (dead && agent->Enabled()) {
        if (agent->IsOnNavMesh()) {
            agent->ResetPath();
            agent->SetStopped(true);
        }
        agent->SetEnabled(false);
        agentTakenAtDeath_ = true;
    } else if (!dead && agentTakenAtDeath_) {
        agent->SetEnabled(true);
        agentTakenAtDeath_ = false;
    }
}

engine::Routine NpcHealth::DespawnRoutine(float delay) {
    // Never inside the lethal hit: the rest of the death chain and the caller of ApplyDamage
    // still work on this NPC.
    if (delay > 0.0f) {
        co_await engine::WaitForSeconds(delay);
    } else {
        co_await engine::NextFrame{};
    }
    // Cleared before the removal, which can lead to OnDisable or ResetToFull; with the id still
    // set, they would stop the routine that is running.
    despawnRoutine_ = 0;
    RemoveBody();
}

void NpcHealth::RemoveBody() {
    // Leave the owner zone first, so its list never keeps a removed NPC. An NPC handed out by
    // the pool goes back to it (reset for its next life); any other body is destroyed.
    for (INpcZoneResident* resident : GetObject().GetComponents<INpcZoneResident>())
        resident->SetOwnerZone(nullptr);
    if (INpcPool* pool = INpcPool::Current()) {
        for (INpcBrain* brain : GetObject().GetComponents<INpcBrain>()) {
            if (pool->LeaseOf(brain) != 0) {
                pool->Release(brain);
                return;
            }
        }
    }
    engine::Destroy(&GetObject());
}

// Starts a new life on the same object. Without a Health it does nothing, and a dead NPC stays
// dead.
void NpcHealth::ResetToFull() {
    Health* h = health_.Get();
    if (!h) return;
    h->ResetToFull();
    lastDamage_ = DamageInfo{};
    isDead_ = false;
    // Lets the first hit of the new life raise its stimulus at once.
    nextDamageStimulusTime_ = 0.0f;
    // A removal left over from the last death would otherwise take the revived NPC away when its
    // delay ends.
    if (despawnRoutine_) StopRoutine(despawnRoutine_);
    despawnRoutine_ = 0;
    if (NpcCombatControllerBase* c = CombatController()) c->ResetDropState();
    if (INpcRagdoll* ragdoll = ragdoll_.Get()) ragdoll->ResetRagdoll();
    SetDeadPose(false);
    for (const auto& r : renderers_) {
        if (engine::MeshRenderer* m = r.Get()) m->SetEnabled(true);
    }
    // Raised last, when the dead flag and the ragdoll are already reset, because the health bar
    // reads both in its handler to decide whether to show itself.
    HealthChanged.Raise(h->CurrentHealth(), h->MaxHealth());
}

}  // namespace game
