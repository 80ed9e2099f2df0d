/*
 * Drives the officer as a state machine that is advanced once per Update and pushed from outside
 * by stimuli, damage, radio orders and forced pursuit. Update first settles the cases that end the
 * frame early (companion, dead target, Police player), then runs the state timer, and then
 * UpdatePursuitMode, TickPerception and TickCombat, where each step sees the state the one before
 * it left. The Enter functions set state, timer or path, speed and pose together. stateTimer_ is
 * shared between them: it holds the idle wait, the length of a hunt or the length of a radio
 * order. Both profiles must have come through Initialize before Update, stimuli or radio orders
 * have an effect.
 */
#include "game/NPC/Cops/CopController.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "game/Core/StimulusBus.h"
#include "game/Core/StimulusEvent.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/Weapons/RangedWeapon.h"

namespace game {

using engine::Vec3;

namespace {

constexpr float IdleTimeMin = 1.5f;
constexpr float IdleTimeMax = 3.5f;
// Farthest distance in metres over which EnsureAgentOnNavMesh pulls a stray agent back onto the
// mesh.
constexpr float MeshSnapDistance = 2.0f;
// Added to the agent's stopping distance for the arrival test: with a stopping distance of 0.5, a
// patrol leg ends at 0.6 m or less.
constexpr float PatrolArriveSlack = 0.1f;

// The tuning an officer falls back on when an order reaches it before its behaviour profile.
const CopBehaviorProfile& DefaultBehavior() {
    static const CopBehaviorProfile defaults;
    return defaults;
}

}  // namespace

const char* CopStateName(CopController::State state) {
    switch (state) {
        case CopController::State::Idle: return "Idle";
        case CopController::State::Patrol: return "Patrol";
        case CopController::State::Chase: return "Chase";
        case CopController::State::Combat: return "Combat";
        case CopController::State::CompanionFollow: return "CompanionFollow";
    }
    return "Idle";
}

// ---------------------------------------------------------------------------------------------
// Brain, zone and companion contracts

void CopController::Initialize(NpcProfilePtr profile, NpcBehaviorProfilePtr behaviorProfile) {
    OnInitializeCommon();
    profile_ = std::move(profile);
    // Only an officer's own tuning counts: anything else leaves the officer inactive.
    behavior_ = std::dynamic_pointer_cast<const CopBehaviorProfile>(behaviorProfile);
    // A pooled officer may come from a pursuit life with a tier's guns and aim: every hand-out
    // starts from the kind's own loadout and aim, and the pursuit spawner sets its tier again.
    if (LoadoutOverride()) SetLoadoutOverride(nullptr);
    SetAccuracyMultiplier(1.0f);
}

void CopController::SetOwnerZone(ZoneAnchor* zone) {
    // The old zone is told first, so the officer does not stay in its list after moving on.
    // Passing the zone it already has skips this, and passing null only leaves the old one.
    // Nothing here adds the officer to the new zone's list.
    if (ZoneAnchor* old = ownerZone_.Get(); old && old != zone) old->Unregister(this);
    ownerZone_ = zone;
    // DetachFromZoneForCombat does nothing while this flag is set, so clearing it lets the next
    // hunt detach from the new zone.
    if (zone) protectFromZoneDespawn_ = false;
}

ZoneAnchor* CopController::OwnerZone() const {
    return ownerZone_.Get();
}

bool CopController::IsCalm() const {
    // An order counts as unrest even while the state still reads Idle or Patrol; Update relies on
    // this before it gives up the zone protection.
    return (state_ == State::Idle || state_ == State::Patrol) && !forcePursuit_ && !RadioActive();
}

bool CopController::TryBecomeCompanion(PlayerState& owner, std::shared_ptr<const FactionHireConfig> config) {
    // A refusal happens before anything is changed, so a failed hire leaves the officer's orders
    // and state as they were.
    if (!config || IsDead()) return false;
    companion_.Begin(owner, std::move(config));
    ignorePlayerFactionGate_ = false;
    forcePursuit_ = false;
    radioDispatched_ = false;
    radioDispatchUntil_ = 0.0f;
    lostSightTimer_ = 0.0f;
    // The owner becomes the target without being hunted: Update hands a companion to
    // UpdateCompanion and returns before UpdatePursuitMode and TickPerception.
    SetTarget(&owner.GetTransform());
    // A companion belongs to no zone: the zone forgets it and never takes it back.
    DetachFromZoneForCombat();
    state_ = State::CompanionFollow;
    RestoreNavMaskAndCosts();
    // A true result also means Agent() is not null, so it is used without a further test.
    if (EnsureAgentOnNavMesh()) {
        Agent()->SetStopped(false);
        Agent()->SetUpdateRotation(true);
    }
    UpdateUpperBodyPose(false, true);
    return true;
}

void CopController::BreakCompanionAndTurnHostile(PlayerState* offender) {
    if (IsDead()) return;
    // The owner is the default offender and is read before ClearCompanionState clears companion_.
    if (!offender) offender = companion_.Owner();
    if (!IsPlayerCompanion() && !offender) return;
    ClearCompanionState();
    // The two flags lift different limits: this one skips the Police faction check in Update,
    // while forcePursuit_ also overrides a wanted level of None, the dead-target stop and the
    // state timer.
    ignorePlayerFactionGate_ = true;
    forcePursuit_ = true;
    // Without an offender the flags stay set, and Update starts the chase once the officer is Idle
    // or on Patrol and has a target.
    if (!offender) return;
    SetTarget(&offender->GetTransform());
    EnterCombat(offender->GetTransform().Position());
}

void CopController::ClearCompanionState() {
    companion_.Clear();
    // Only following is ended here. A companion that was fighting keeps Combat, and the ordinary
    // state logic in Update takes it from there.
    if (state_ == State::CompanionFollow) state_ = State::Idle;
}

void CopController::OnDamaged(const DamageInfo& info) {
    engine::Object* source = info.source.Get();
    engine::Object* offender = WantedSystem::ResolveOffender(source);
    // Where ResolveOffender finds nobody, the raw damage source is tested instead, so a hit is
    // still compared with the companion's owner.
    if (companion_.IsBetrayalBy(offender ? offender : source, IsDead())) BreakCompanionAndTurnHostile(companion_.Owner());
}

void CopController::UpdateCompanion(float step, float now) {
    if (engine::Transform* enemy = companion_.EnemyStep(*this, now)) {
        // Entered only on the change into Combat, since EnterHunt shouts "Aggro" and sets the path
        // anew each time it is called.
        if (state_ != State::Combat) EnterCombat(enemy->Position());
        companion_.ChaseEnemy(*this, *enemy, now);
        TickCombat(step, now);
        return;
    }
    if (state_ != State::CompanionFollow) {
        state_ = State::CompanionFollow;
        // A fight leaves the navigation costs lowered by EnterHunt; they are put back before the
        // officer walks behind its owner again.
        RestoreNavMaskAndCosts();
    }
    companion_.FollowStep(*this, profile_->WalkSpeed(), profile_->RunSpeed(), false, true, now);
}

// ---------------------------------------------------------------------------------------------
// Wanted observer

const engine::Transform& CopController::ObserverTransform() const {
    return GetTransform();
}

float CopController::ViewDistance() const {
    return behavior_ ? behavior_->ViewDistance() : 0.0f;
}

float CopController::ViewAngle() const {
    return behavior_ ? behavior_->ViewAngle() : 0.0f;
}

int CopController::LosMask() const {
    return behavior_ ? behavior_->losMask : 0;
}

bool CopController::IsChasingPlayer() const {
    return !IsPlayerCompanion() && Target() && (state_ == State::Chase || state_ == State::Combat);
}

bool CopController::RadioActive() const {
    // An order expires by the clock alone: radioDispatched_ may still be true after the end time,
    // so code must ask this method and not the flag.
    return radioDispatched_ && engine::Time::GameTime() < radioDispatchUntil_;
}

float CopController::DebugFireRange() const {
    return behavior_ ? behavior_->FireRange() : 18.0f;
}

engine::Object* CopController::ResolveTargetOffender() const {
    engine::Transform* t = Target();
    if (!t) return nullptr;
    engine::Object* offender = WantedSystem::ResolveOffender(&t->GetObject());
    return offender ? offender : &t->GetObject();
}

PlayerState* CopController::TargetPlayerState() const {
    engine::Transform* t = Target();
    return t ? t->GetObject().GetComponentInParent<PlayerState>(true) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Enable, disable, spawn, despawn

void CopController::OnEnable() {
    // The flag keeps a repeated enable from subscribing twice, which would handle every noise
    // twice. The callback holds a bare pointer to this officer, so OnDisable has to unsubscribe
    // it.
    if (!stimulusSubscribed_) {
        stimulusHandle_ = StimulusBus::Subscribe([this](const StimulusEvent& e) { OnStimulus(e); });
        stimulusSubscribed_ = true;
    }
    EnsureInventoryReady(true);
    EnsureWeaponReady();
    GetScene().GetOrAddSystem<WantedObserverRegistry>().Add(this);
    NpcHealth* health = HealthComponent();
    // HealthComponent() may still be null at this point, in which case the component is looked up
    // directly.
    companion_.ListenForHits(health ? health : GetComponent<NpcHealth>(), [this](const DamageInfo& info) { OnDamaged(info); });
}

void CopController::OnDisable() {
    if (stimulusSubscribed_) StimulusBus::Unsubscribe(stimulusHandle_);
    stimulusSubscribed_ = false;
    stimulusHandle_ = 0;
    // GetSystem rather than GetOrAddSystem: disabling an officer must not create a registry just
    // to leave it.
    if (auto* registry = GetScene().GetSystem<WantedObserverRegistry>()) registry->Remove(this);
    companion_.StopListeningForHits();
    ClearCompanionState();
}

void CopController::ResetCommonState() {
    lostSightTimer_ = 0.0f;
    // Zero means different things for these times. For firing and repathing it means "due at
    // once", while for nextChaseVoiceTime_ it means that no shout is planned.
    nextFireTime_ = 0.0f;
    nextChaseRepathTime_ = 0.0f;
    lastStimulusPosition_ = GetTransform().Position();
    protectFromZoneDespawn_ = false;
    forcePursuit_ = false;
    nextChaseVoiceTime_ = 0.0f;
    ignorePlayerFactionGate_ = false;
    ClearCompanionState();
}

void CopController::OnSpawnedStateReset() {
    ResetCommonState();
}

void CopController::OnSpawnedEnterIdle() {
    EnterIdle();
}

void CopController::OnDespawnedStateReset() {
    ResetCommonState();
    // Set directly and not through EnterIdle, which would also command the agent and draw a random
    // wait for an officer that is leaving play.
    state_ = State::Idle;
    stateTimer_ = 0.0f;
    UpdateUpperBodyPose(false, true);
}

void CopController::OnWeaponChanged() {
    RefreshUpperBodyPose();
}

void CopController::RefreshUpperBodyPose() {
    // Works out the pose from the current state, so a weapon change or a recovery in the middle of
    // a hunt keeps the pose of the hunt.
    UpdateUpperBodyPose(state_ == State::Chase || state_ == State::Combat, true);
}

// ---------------------------------------------------------------------------------------------
// Every frame

void CopController::Update() {
    engine::NavMeshAgent* agent = Agent();
    // After this line the profiles and the agent can be used without null tests by the steps
    // called below.
    if (!agent || !profile_ || !behavior_ || IsDead() || IsIncapacitated()) return;

    const float now = engine::Time::GameTime();
    float step = engine::Time::DeltaTime();
    // A NaN step would turn the timers into NaN, whose comparisons are false, so no state would
    // ever time out; a negative one would lengthen them.
    if (!engine::IsFinite(step) || step < 0.0f) step = 0.0f;

    if (IsPlayerCompanion()) {
        UpdateCompanion(step, now);
        return;
    }

    // A dead target: a chase falls back to patrolling, a fight holds where it is.
    if (Target() && IsTargetDead() && !forcePursuit_) {
        if (state_ == State::Chase) EnterPatrol();
        return;
    }

    // Fellow police are never chased.
    if (!ignorePlayerFactionGate_ && !forcePursuit_) {
        const PlayerState* player = TargetPlayerState();
        if (player && player->Faction() == NpcFaction::Police) {
            if (state_ == State::Chase || state_ == State::Combat) EnterPatrol();
            return;
        }
    }

    // The timers stand still during a radio order or a forced pursuit. Otherwise a hunt ends after
    // its duration, 8 s by default, and goes to Idle; if the target is still seen and wanted,
    // TickPerception starts a new hunt in the same frame with a full timer.
    if (!RadioActive() && !forcePursuit_) {
        switch (state_) {
            case State::Idle:
                stateTimer_ -= step;
                if (stateTimer_ <= 0.0f) EnterPatrol();
                break;
            case State::Patrol:
                // A path that is still being computed does not count as arrival, so a patrol that
                // has just begun is not ended by its unfinished path.
                if (agent->IsOnNavMesh() && !agent->PathPending() &&
                    agent->RemainingDistanceAtMost(agent->StoppingDistance() + PatrolArriveSlack)) {
                    EnterIdle();
                }
                break;
            case State::Chase:
            case State::Combat:
            case State::CompanionFollow:
                stateTimer_ -= step;
                if (stateTimer_ <= 0.0f) EnterIdle();
                break;
        }
    }

    // The order matters. The wanted level and radio order are settled first, then sight may change
    // the state, and combat acts last on the result, so a target first seen in this frame can
    // already be fired at in it.
    UpdatePursuitMode(now);
    TickPerception(step);
    TickCombat(step, now);

    // Zero means no further shouts, so it must be ruled out before the comparison with the clock,
    // which it would always pass.
    if (state_ == State::Chase && nextChaseVoiceTime_ > 0.0f && now >= nextChaseVoiceTime_) {
        VoiceEvent.Raise("Arrest");
        ScheduleNextChaseVoice(now);
    }

    // EnterHunt has already detached the officer. This catches a zone assigned during the hunt,
    // because SetOwnerZone clears the protection.
    if ((state_ == State::Chase || state_ == State::Combat) && !protectFromZoneDespawn_) DetachFromZoneForCombat();

    // As long as there is a target, a forced pursuit turns any fall back to Idle or Patrol into a
    // chase again within the same frame.
    if (forcePursuit_ && (state_ == State::Idle || state_ == State::Patrol)) {
        if (engine::Transform* t = Target()) EnterChase(t->Position());
    }

    // The hunt is over and no zone owns the officer any more: without the protection the zone
    // that spawned it can retire it once it is calm and far away, instead of every chase
    // leaving one more officer in the streets for good.
    if (protectFromZoneDespawn_ && !ownerZone_ && IsCalm()) protectFromZoneDespawn_ = false;
}

// ---------------------------------------------------------------------------------------------
// Stimuli

void CopController::OnStimulus(const StimulusEvent& e) {
    if (!profile_ || !behavior_ || IsIncapacitated() || IsPlayerCompanion() || !profile_->reactToThreats) return;
    const int type = static_cast<int>(e.Type);
    // Values outside the known range are dropped before they can move lastStimulusPosition_.
    if (type < 0 || type > static_cast<int>(StimulusType::Explosion)) return;
    // A dead body does not get up and run to the next noise.
    if (IsDead()) return;
    // The officer's own shots and bullet impacts are no news to it: reacting to them would drop
    // a fighting officer back into Chase, with a shout, at every shot it fires.
    if (e.Type == StimulusType::Gunshot || e.Type == StimulusType::Impact) {
        const engine::Object* source = e.SourceRef.Get();
        if (source && source->GetTransform().IsChildOf(&GetTransform())) return;
    }
    const float distance = glm::length(e.Position - GetTransform().Position());
    // Written as a negated test so that a NaN distance from a broken position is rejected too.
    if (!(distance <= behavior_->AlertRadius(profile_.get()))) return;

    // Stored for threats and impacts as well, although they start no chase: UpdatePursuitMode uses
    // this point as the first destination when the wanted level changes the state.
    lastStimulusPosition_ = e.Position;
    switch (e.Type) {
        case StimulusType::Weapon:
        case StimulusType::Attack:
        case StimulusType::Gunshot:
        case StimulusType::Explosion:
            EnterChase(e.Position);
            break;
        case StimulusType::Threat:
        case StimulusType::Impact:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Entering the states

bool CopController::EnsureAgentOnNavMesh() {
    engine::NavMeshAgent* agent = Agent();
    if (!agent || !agent->IsActiveAndEnabled()) return false;
    if (agent->IsOnNavMesh()) return true;
    engine::NavMeshHit hit;
    if (!engine::NavMesh::SamplePosition(GetTransform().Position(), hit, MeshSnapDistance,
                                         engine::NavMesh::AllAreas)) {
        return false;
    }
    agent->Warp(hit.position);
    // Asked again after the warp, so callers get true only when the agent really stands on the
    // mesh and accepts paths.
    return agent->IsOnNavMesh();
}

void CopController::EnterIdle() {
    if (logState && state_ != State::Idle)
        engine::Log::Info("CopController", engine::Str("{} {} -> Idle", GetObject().Name(), CopStateName(state_)));
    state_ = State::Idle;
    // The random wait lets officers who go idle together set off at different times.
    stateTimer_ = engine::Random::Global().Range(IdleTimeMin, IdleTimeMax);
    engine::NavMeshAgent* agent = Agent();
    if (agent && profile_) agent->SetSpeed(profile_->WalkSpeed());
    if (EnsureAgentOnNavMesh()) {
        RestoreNavMaskAndCosts();
        agent->SetStopped(false);
        // Drops the destination left over from a patrol or hunt. The agent is not stopped, so the
        // next destination takes effect at once.
        agent->ResetPath();
    }
    UpdateUpperBodyPose(false, true);
}

void CopController::EnterPatrol() {
    if (logState && state_ != State::Patrol)
        engine::Log::Info("CopController", engine::Str("{} {} -> Patrol", GetObject().Name(), CopStateName(state_)));
    state_ = State::Patrol;
    engine::NavMeshAgent* agent = Agent();
    if (agent) {
        const CopBehaviorProfile& b = behavior_ ? *behavior_ : DefaultBehavior();
        agent->SetSpeed(b.PatrolSpeed(profile_.get()));
    }
    const bool onMesh = EnsureAgentOnNavMesh();
    if (onMesh) {
        // Undoes the low area costs of a hunt before the patrol path is requested.
        RestoreNavMaskAndCosts();
        agent->SetStopped(false);
    }
    const Vec3 destination = PickPatrolDestination();
    if (onMesh) agent->SetDestination(destination);
    UpdateUpperBodyPose(false, true);
}

void CopController::EnterChase(const Vec3& point) {
    EnterHunt(State::Chase, point);
}

void CopController::EnterCombat(const Vec3& point) {
    EnterHunt(State::Combat, point);
}

void CopController::EnterHunt(State state, const Vec3& point) {
    // Runs before the state changes and for every hunt, whatever started it. Calling this function
    // again in the same state restarts the timer and shouts again, which is why the per-frame
    // steps compare state_ first.
    DetachFromZoneForCombat();
    if (logState && state_ != state)
        engine::Log::Info("CopController",
                          engine::Str("{} {} -> {}", GetObject().Name(), CopStateName(state_), CopStateName(state)));
    state_ = state;
    const CopBehaviorProfile& b = behavior_ ? *behavior_ : DefaultBehavior();
    stateTimer_ = b.ChaseDuration();
    engine::NavMeshAgent* agent = Agent();
    if (agent) agent->SetSpeed(b.ChaseSpeed(profile_.get()));
    if (EnsureAgentOnNavMesh()) {
        // Stays in force until EnterIdle, EnterPatrol or the companion code calls
        // RestoreNavMaskAndCosts.
        ForceAllAreasLowCost();
        agent->SetStopped(false);
        // With a non-finite point the officer still enters the hunt but keeps its previous path
        // until the next repath.
        if (engine::IsFinite(point)) agent->SetDestination(point);
    }
    EnsureWeaponReady();
    UpdateUpperBodyPose(true, true);
    const float now = engine::Time::GameTime();
    if (state == State::Chase) {
        VoiceEvent.Raise("Arrest");
        ScheduleNextChaseVoice(now);
    } else {
        // nextChaseVoiceTime_ is left alone here; Update reads it only in Chase, so fighting stays
        // free of repeated arrest shouts.
        VoiceEvent.Raise("Aggro");
    }
}

Vec3 CopController::PickPatrolDestination() {
    const ZoneAnchor* zone = ownerZone_.Get();
    // Without a zone the circle is centred on where the officer stands now, so its rounds can
    // wander further with each leg.
    const Vec3 centre = zone ? zone->GetTransform().Position() : GetTransform().Position();
    const CopBehaviorProfile& b = behavior_ ? *behavior_ : DefaultBehavior();
    return PickNavPointAround(centre, b.PatrolRadius());
}

void CopController::DetachFromZoneForCombat() {
    // The flag makes repeated calls harmless: the zone is told once, and only SetOwnerZone or the
    // end of the hunt opens the way again.
    if (protectFromZoneDespawn_) return;
    protectFromZoneDespawn_ = true;
    if (ZoneAnchor* zone = ownerZone_.Get()) zone->Unregister(this);
    ownerZone_.Reset();
}

void CopController::ScheduleNextChaseVoice(float now) {
    const CopBehaviorProfile& b = behavior_ ? *behavior_ : DefaultBehavior();
    const float hi = b.ChaseVoiceIntervalMax();
    if (hi <= 0.0f) {
        nextChaseVoiceTime_ = 0.0f;  // one shout on entering, none after
        return;
    }
    const float lo = b.ChaseVoiceIntervalMin();
    // With the defaults 1 and 5 and now at 100, the next shout falls between 101 and 105. If the
    // content has a minimum of 7 above a maximum of 5, the upper end is raised to 7 and the shout
    // comes at 107.
    nextChaseVoiceTime_ = now + engine::Random::Global().Range(lo, std::max(hi, lo));
}

// ---------------------------------------------------------------------------------------------
// Orders from the wanted system

void CopController::EnableWantedPursuit(engine::Transform* pursuitTarget) {
    if (IsDead()) return;  // a body is sent nowhere
    // Set before the target is known: if there is none yet, the order waits and Update starts the
    // chase when one appears.
    forcePursuit_ = true;
    if (pursuitTarget) SetTarget(pursuitTarget);
    DetachFromZoneForCombat();
    if (engine::Transform* t = Target()) EnterChase(t->Position());
}

void CopController::ReceiveRadioDispatch(const Vec3& position, float durationOverride) {
    if (!Agent() || !profile_ || !behavior_ || IsDead()) return;
    // A broken position is refused here, before it can be stored as the search point or the last
    // stimulus.
    if (!engine::IsFinite(position)) return;
    const float duration = engine::IsFinite(durationOverride) && durationOverride > 0.0f
                               ? durationOverride
                               : behavior_->SearchDuration();
    const float now = engine::Time::GameTime();
    lastStimulusPosition_ = position;
    lostSightTimer_ = 0.0f;
    radioDispatched_ = true;
    radioDispatchUntil_ = now + duration;
    radioDispatchPosition_ = position;

    // Without a target or a wanted system the level stays None, which leads to a chase, so a radio
    // order alone never starts a fight.
    WantedLevel level = WantedLevel::None;
    if (WantedSystem* wanted = WantedSystem::Instance(); wanted && Target())
        level = wanted->GetWantedLevelFor(ResolveTargetOffender());
    if (IsEliminateLevel(level)) {
        EnterCombat(position);
    } else {
        EnterChase(position);
    }
    // Must come after the Enter call, which has just set the timer to the chase duration: an order
    // of 20 s would otherwise leave 8. Update does not count it down while the order is active.
    stateTimer_ = duration;
}

void CopController::ResetWantedState() {
    if (IsPlayerCompanion()) {
        companion_.ClearEnemy();
        return;
    }
    // The orders are cleared before EnterPatrol; with forcePursuit_ still set, the next Update
    // would turn the patrol straight back into a chase.
    forcePursuit_ = false;
    radioDispatched_ = false;
    radioDispatchUntil_ = 0.0f;
    lostSightTimer_ = 0.0f;
    lastStimulusPosition_ = GetTransform().Position();
    if ((state_ == State::Chase || state_ == State::Combat) && !IsDead()) EnterPatrol();
}

// ---------------------------------------------------------------------------------------------
// Pursuit, perception and combat steps

void CopController::UpdatePursuitMode(float now) {
    // Runs only during a hunt. An officer at rest is brought into one by sight, noise or an order,
    // not by the wanted level alone.
    if (state_ != State::Chase && state_ != State::Combat) return;
    WantedSystem* wanted = WantedSystem::Instance();
    engine::Transform* target = Target();
    engine::NavMeshAgent* agent = Agent();
    if (!wanted || !target || !agent) return;
    const float cooldown = behavior_->ChaseRepathCooldown();

    if (RadioActive()) {
        if (CanSeeTargetWithDebug(target, behavior_->ViewDistance(), behavior_->ViewAngle(), behavior_->losMask)) {
            // Sight ends the radio order, and the code falls through so that the wanted level
            // decides the state in this same frame.
            radioDispatched_ = false;
        } else {
            // Searching where the radio sent it until the order ends or the target shows up.
            if (agent->IsOnNavMesh() && now >= nextChaseRepathTime_) {
                nextChaseRepathTime_ = now + cooldown;
                agent->SetDestination(radioDispatchPosition_);
            }
            return;
        }
    }

    const WantedLevel level = wanted->GetWantedLevelFor(ResolveTargetOffender());
    // Nobody is wanted any more, so the hunt is dropped; a forced pursuit carries on regardless.
    if (level == WantedLevel::None && !forcePursuit_) {
        EnterPatrol();
        return;
    }
    if (IsEliminateLevel(level) && state_ != State::Combat) {
        EnterCombat(lastStimulusPosition_);
    } else if (level == WantedLevel::Arrest && state_ != State::Chase) {
        EnterChase(lastStimulusPosition_);
    }

    // The chase follows the target's real position, seen or not, until the officer gives up.
    target = Target();
    // Limits path requests: with a cooldown of 0.35, one sent at 10.0 allows the next at 10.35.
    // The radio search uses the same clock. Entering a state does not touch it, so the target's
    // position may replace the stimulus point at once.
    if (target && agent->IsOnNavMesh() && now >= nextChaseRepathTime_) {
        nextChaseRepathTime_ = now + cooldown;
        agent->SetDestination(GetTargetPoint(target));
    }
}

void CopController::TickPerception(float step) {
    engine::Transform* target = Target();
    if (!target || IsDead()) return;
    const bool radioActive = RadioActive();
    const bool seen =
        CanSeeTargetWithDebug(target, behavior_->ViewDistance(), behavior_->ViewAngle(), behavior_->losMask);

    const PlayerState* player = TargetPlayerState();
    if (player && player->Faction() == NpcFaction::Gang) {
        // A gang player is fought on sight, wanted or not.
        if (seen && state_ != State::Combat) EnterCombat(target->Position());
        // A Gang player leaves here seen or unseen, so he is neither reported to the wanted system
        // nor timed by lostSightTimer_.
        return;
    }

    if (seen) {
        if (WantedSystem* wanted = WantedSystem::Instance()) {
            engine::Object* offender = ResolveTargetOffender();
            wanted->ReportSight(offender);
            // Read after the report, so that any change the report makes to the level counts in
            // this frame.
            const WantedLevel level = wanted->GetWantedLevelFor(offender);
            target = Target();
            // Other code ran during the report, so the target is fetched again and tested before
            // its position is used.
            if (!target) return;
            if (IsEliminateLevel(level) && state_ != State::Combat) {
                EnterCombat(target->Position());
            } else if (level == WantedLevel::Arrest && state_ != State::Chase) {
                EnterChase(target->Position());
            }
        }
        // Only a hunt is refreshed. An officer that merely watches an unwanted player keeps its
        // last stimulus and any radio order.
        if (state_ == State::Chase || state_ == State::Combat) {
            lostSightTimer_ = 0.0f;
            lastStimulusPosition_ = target->Position();
            radioDispatched_ = false;
        }
        return;
    }

    if (state_ == State::Chase || state_ == State::Combat) {
        lostSightTimer_ += step;
        // Counted from 0 with the default 2.5 s, this ends a hunt long before its 8 s timer would.
        // During a radio order the time still adds up but does not end the search.
        if (lostSightTimer_ >= behavior_->SightMemoryDuration() && !radioActive) EnterIdle();
    }
}

bool CopController::IsFacingTarget(const Vec3& point) const {
    const engine::Transform& self = GetTransform();
    const Vec3 flat = engine::Horizontal(point - self.Position());
    const float flatSq = glm::dot(flat, flat);
    // Closer than 1 cm on the ground (0.01 squared is 1e-4) there is no usable direction, so the
    // target counts as faced.
    if (flatSq <= 1e-4f) return true;
    const Vec3 forward = self.Forward();
    // The forward direction's height is left out of the dot product but kept in its length,
    // so a body tipped forward or back reads as turned away.
    const float denominator = std::sqrt(flatSq) * glm::length(forward);
    if (!(denominator > 0.0f)) return false;
    // For a target straight ahead and a body tipped 30 degrees, the cosine is 0.866 and the angle
    // reads 30, above the default limit of 15. The clamp matters because rounding could give
    // slightly more than 1, where acos returns NaN and the test below would fail.
    const float cosine = std::clamp((flat.x * forward.x + flat.z * forward.z) / denominator, -1.0f, 1.0f);
    const float angle = std::acos(cosine) * engine::Rad2Deg;
    // A negative limit becomes 0, and a non-finite one becomes 15.
    const float limit = engine::IsFinite(maxFireAngle) ? std::max(maxFireAngle, 0.0f) : 15.0f;
    return angle <= limit;
}

float CopController::FireIntervalFor() const {
    return FireIntervalOr(behavior_ ? behavior_->FireInterval() : DefaultBehavior().FireInterval());
}

void CopController::TickCombat(float step, float now) {
    engine::Transform* target = Target();
    if (!target || IsDead() || IsIncapacitated()) return;
    // Tries to arm the officer again only when neither kind of weapon is bound.
    if (!BoundRangedWeapon() && !BoundMeleeWeapon()) EnsureWeaponReady();

    const Vec3 point = GetTargetPoint(target);
    const float distance = glm::length(point - GetTransform().Position());

    // Pressing an arrest needs Chase, closeness and sight together; the frame's duration is passed
    // on, so the pressure does not depend on the frame rate.
    if (state_ == State::Chase && distance <= behavior_->ArrestRange() &&
        CanSeeTargetWithDebug(target, behavior_->ViewDistance(), behavior_->ViewAngle(), behavior_->losMask)) {
        // The wanted system adds up the pressure and arrests at full progress after the officers'
        // updates (the arrest clears the level and resets this officer then).
        if (WantedSystem* wanted = WantedSystem::Instance()) wanted->ReportArrestPressure(ResolveTargetOffender(), step);
        target = Target();
        if (!target) return;
    }

    if (state_ != State::Combat) return;
    engine::NavMeshAgent* agent = Agent();
    // TryReloadOrSwitch may bind another weapon (or fall back to melee): read the bindings again.
    if (BoundRangedWeapon() && TryReloadOrSwitch()) {
        if (RangedWeapon* ranged = BoundRangedWeapon()) {
            const bool seen =
                CanSeeTargetWithDebug(target, behavior_->ViewDistance(), behavior_->ViewAngle(), behavior_->losMask);
            const bool inRange = distance <= behavior_->FireRange();
            if (agent && agent->IsOnNavMesh()) {
                if (seen && inRange) {
                    // The officer stands still to shoot. Clearing the path also drops the chase
                    // destination, and once the target is out of sight or range, UpdatePursuitMode
                    // supplies a new one.
                    agent->SetStopped(true);
                    agent->ResetPath();
                } else {
                    agent->SetStopped(false);
                }
            }
            // While the officer is still turning, nextFireTime_ is not moved, so it tries again
            // every frame and fires as soon as it faces the target. After a shot at 10.0 with an
            // interval of 0.25, the next is due at 10.25.
            if (seen && inRange && now >= nextFireTime_) {
                RotateTowardTarget(combatTurnSpeed);
                if (IsFacingTarget(point)) {
                    AimAt(point);
                    ranged->TryFire();
                    nextFireTime_ = now + FireIntervalFor();
                }
            }
        }
    }

    // Reads the bindings after the ranged part, so a switch to melee made there leads to a blow in
    // the same frame.
    if (!BoundRangedWeapon() && BoundMeleeWeapon() && state_ == State::Combat) {
        const WeaponDataPtr weapon = GetCurrentWeaponData();
        if (!weapon) return;
        // A weapon whose range is zero, negative or non-finite strikes with 1.5 m instead.
        const float range = engine::IsFinite(weapon->range) && weapon->range > 0.0f ? weapon->range : 1.5f;
        TryMeleeAttack(distance, range, point);
    }
}

}  // namespace game
