/*
 * Runs an armed character that stands idle, turns towards an alarm or fights its target. Stimuli
 * from the bus only record a provocation, a point and an end time; Update reads these together
 * with what the character sees, picks one of three states and moves, aims or strikes to match.
 * Enter carries the side effects of a state change, such as path costs, weapon pose and who turns
 * the body. Until Initialize has supplied both profiles, Update does nothing.
 */
#include "content/NPC/ArmedNpcBrain.h"

#include <algorithm>

#include "engine/Animation/Animator.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/StimulusBus.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Weapons/RangedWeapon.h"

namespace content {

using engine::Vec3;

namespace {

float Finite(float v, float fallback) {
    return engine::IsFinite(v) ? v : fallback;
}

}  // namespace

const char* ArmedNpcStateName(ArmedNpcBrain::State state) {
    switch (state) {
        case ArmedNpcBrain::State::Alert:
            return "Alert";
        case ArmedNpcBrain::State::Combat:
            return "Combat";
        case ArmedNpcBrain::State::Idle:
            break;
    }
    return "Idle";
}

void ArmedNpcBrain::Initialize(game::NpcProfilePtr profile, game::NpcBehaviorProfilePtr behaviorProfile) {
    OnInitializeCommon();
    profile_ = std::move(profile);
    // Only this brain's own behaviour type counts; anything else leaves the brain inactive.
    behavior_ = std::dynamic_pointer_cast<const ArmedNpcBehaviorProfile>(behaviorProfile);
    if (behavior_) SetAccuracyMultiplier(behavior_->accuracyMultiplier);
}

void ArmedNpcBrain::SetOwnerZone(game::ZoneAnchor* zone) {
    // Signs off from the previous zone, but not when the same one is passed again. Passing null
    // leaves the despawn protection below as it was.
    if (game::ZoneAnchor* old = ownerZone_.Get(); old && old != zone) old->Unregister(this);
    ownerZone_ = zone;
    if (zone) protectFromZoneDespawn_ = false;
}

game::NpcFaction ArmedNpcBrain::CompanionFaction() const {
    return profile_ ? profile_->faction : game::NpcFaction::Civilian;
}

bool ArmedNpcBrain::TryBecomeCompanion(game::PlayerState&, const game::FactionHireConfig*) {
    return false;
}

// There is no companion state to undo here, so marking the character as provoked is all that is
// needed.
void ArmedNpcBrain::BreakCompanionAndTurnHostile(game::PlayerState*) {
    provoked_ = true;
}

// Without a behaviour profile the answer is no, even after a provocation.
bool ArmedNpcBrain::IsHostile() const {
    return behavior_ && (behavior_->hostileOnSight || provoked_);
}

void ArmedNpcBrain::OnEnable() {
    stimulusHandle_ = game::StimulusBus::Subscribe([this](const game::StimulusEvent& e) { OnStimulus(e); });
}

// The subscribed callback holds `this`, so it has to be removed before the brain goes away. Handle
// 0 means not subscribed, and a second call then does nothing.
void ArmedNpcBrain::OnDisable() {
    if (stimulusHandle_) game::StimulusBus::Unsubscribe(stimulusHandle_);
    stimulusHandle_ = 0;
}

void ArmedNpcBrain::OnSpawnedStateReset() {
    state_ = State::Idle;
    provoked_ = false;
    // Far enough in the past that nothing counts as recent: at game time 0 the last sighting is
    // 1000 s old, well beyond a memory of 5 s.
    lastSeenTime_ = firstSeenTime_ = alertUntil_ = -1000.0f;
    sawLastFrame_ = false;
    nextRepathTime_ = 0.0f;
}

void ArmedNpcBrain::OnSpawnedEnterIdle() {
    Enter(State::Idle);
}

void ArmedNpcBrain::OnDespawnedStateReset() {
    OnSpawnedStateReset();
    // The reset sets the state directly instead of through Enter, so the weapon pose has to be
    // lowered here.
    UpdateUpperBodyPose(false, false);
}

void ArmedNpcBrain::OnWeaponChanged() {
    const bool oneHand = behavior_ && behavior_->useOneHandPistol;
    UpdateUpperBodyPose(state_ == State::Combat, oneHand);
}

void ArmedNpcBrain::OnStimulus(const game::StimulusEvent& e) {
    // Nothing reaches a dead or switched-off brain.
    if (IsDead() || !IsActiveAndEnabled() || !behavior_ || !profile_ || !profile_->reactToThreats) return;
    if (e.Type != game::StimulusType::Gunshot && e.Type != game::StimulusType::Attack &&
        e.Type != game::StimulusType::Explosion) {
        return;
    }
    const Vec3 own = GetTransform().Position();
    // This reads Source of an attack as the one who was hit. A hit on the character itself passes
    // both the own-source and the distance test below.
    const bool onMe = e.Type == game::StimulusType::Attack && e.Source == &GetTransform();
    const engine::Object* source = e.SourceRef.Get();
    const bool mine = source && source->GetTransform().IsChildOf(&GetTransform());
    if (mine && !onMe) return;  // its own shots
    if (!onMe && glm::length(e.Position - own) > profile_->AlertRadius()) return;
    // Hurt by someone, or a shot nearby: fight back against the target (the player).
    if (e.Type != game::StimulusType::Explosion) provoked_ = true;
    alertPoint_ = e.Position;
    // With 3 s of alert, a stimulus at game time 20 lasts until 23, and a new one sets the end
    // afresh. A negative setting counts as 0, which leaves no alert time.
    alertUntil_ = engine::Time::GameTime() + std::max(Finite(behavior_->alertSeconds, 3.0f), 0.0f);
}

void ArmedNpcBrain::Enter(State next) {
    // Update calls this every frame; without the early return the path would be reset and the
    // costs set again each time.
    if (next == state_) return;
    if (logState) {
        engine::Log::Info("ArmedNpcBrain", engine::Str("{} {} -> {}", GetObject().Name(),
                                                       ArmedNpcStateName(state_), ArmedNpcStateName(next)));
    }
    state_ = next;
    const bool oneHand = behavior_ && behavior_->useOneHandPistol;
    if (next == State::Combat) {
        ForceAllAreasLowCost();
        UpdateUpperBodyPose(true, oneHand);
        // In combat the brain turns the body towards the target itself, so the agent must not turn
        // it along the path as well.
        if (engine::NavMeshAgent* a = Agent()) a->SetUpdateRotation(false);
    } else {
        RestoreNavMaskAndCosts();
        UpdateUpperBodyPose(false, oneHand);
        StopMoving();
        if (engine::NavMeshAgent* a = Agent()) a->SetUpdateRotation(true);
    }
}

void ArmedNpcBrain::StopMoving() {
    if (engine::NavMeshAgent* a = Agent(); a && a->IsOnNavMesh()) {
        a->ResetPath();
        a->SetStopped(true);
    }
}

// Needs behavior_ to be set, which Update checks beforehand. The stopped flag is cleared on every
// call because StopMoving may have set it, but the destination is renewed only once per interval:
// with 0.35 s, a path requested at 10.0 is renewed at 10.35 at the earliest.
void ArmedNpcBrain::ChaseTo(const Vec3& point, float now) {
    engine::NavMeshAgent* a = Agent();
    if (!a || !a->IsOnNavMesh() || !profile_) return;
    a->SetSpeed(profile_->RunSpeed());
    a->SetStopped(false);
    if (now >= nextRepathTime_) {
        a->SetDestination(point);
        nextRepathTime_ = now + std::max(Finite(behavior_->repathInterval, 0.35f), 0.05f);
    }
}

void ArmedNpcBrain::TurnToward(const Vec3& point, float turnSpeed) {
    engine::Transform& self = GetTransform();
    const Vec3 flat = engine::Horizontal(point - self.Position());
    // Within 1 cm horizontally there is no usable direction to look in.
    if (glm::dot(flat, flat) < 1e-4f) return;
    self.SetRotation(engine::RotateTowards(self.Rotation(), engine::LookRotation(flat),
                                           std::max(turnSpeed, 0.0f) * engine::Time::DeltaTime()));
}

void ArmedNpcBrain::SetMoving(bool moving) {
    engine::Animator* a = BodyAnimator();
    // An animator whose controller lacks the parameter is left alone.
    if (a && a->HasParameter("IsMoving")) a->SetBool("IsMoving", moving);
}

void ArmedNpcBrain::Update() {
    if (IsDead()) return;
    if (!behavior_ || !profile_) return;
    const float now = engine::Time::GameTime();
    engine::Transform* target = Target();

    bool canSee = false;
    if (target && !IsTargetDead()) {
        canSee = CanSeeTargetWithDebug(target, Finite(behavior_->viewDistance, 35.0f),
                                       Finite(behavior_->viewAngle, 140.0f), behavior_->losMask);
    }
    if (canSee) {
        // Marks the start of unbroken sight, from which the aim delay counts; losing sight for a
        // single frame restarts it.
        if (!sawLastFrame_) firstSeenTime_ = now;
        lastSeenTime_ = now;
    }
    sawLastFrame_ = canSee;

    // A hostile character hunts while it sees the target, for the memory time after losing it
    // (last seen at 10, until 15 with 5 s), or, once provoked, while the alert lasts, even if it
    // has not seen the target at all.
    const bool hunting = target && !IsTargetDead() && IsHostile() &&
                         (canSee || now - lastSeenTime_ <= Finite(behavior_->memorySeconds, 5.0f) ||
                          (provoked_ && now < alertUntil_));
    if (hunting) {
        Enter(State::Combat);
        UpdateCombat(*target, canSee, now);
    } else if (now < alertUntil_) {
        Enter(State::Alert);
        TurnToward(alertPoint_, Finite(behavior_->turnSpeed, 300.0f));
    } else {
        Enter(State::Idle);
    }
    const engine::NavMeshAgent* a = Agent();
    // Read after the state has acted, so a stop or chase ordered this frame is already taken into
    // account.
    SetMoving(a && a->IsOnNavMesh() && !a->IsStopped() && glm::length(a->Velocity()) > 0.1f);
}

void ArmedNpcBrain::UpdateCombat(engine::Transform& target, bool canSee, float now) {
    const ArmedNpcBehaviorProfile& b = *behavior_;
    RotateTowardTarget(Finite(b.turnSpeed, 300.0f));
    EnsureWeaponReady();

    const Vec3 point = GetTargetPoint(&target);
    // Height is left out, so a target on a balcony straight above counts as close.
    const float distance = glm::length(engine::Horizontal(point - GetTransform().Position()));
    if (BoundRangedWeapon()) {
        const bool inRange = distance <= Finite(b.fireRange, 26.0f);
        if (canSee && inRange) {
            StopMoving();
            AimAt(point);
            // First seen at 10.0 with a delay of 0.6, the target can be fired at from 10.6; until
            // then the character already stands and aims.
            if (now - firstSeenTime_ >= Finite(b.aimDelay, 0.6f))
                TryFireAt(point, Finite(b.fireInterval, 0.45f));
        } else {
            ChaseTo(target.Position(), now);
        }
        return;
    }
    // A reach below 0.5 is raised to that. This part runs only without a ranged weapon, and with
    // no melee weapon either the character just keeps chasing.
    const float reach = std::max(Finite(b.meleeRange, 1.6f), 0.5f);
    if (BoundMeleeWeapon() && canSee && distance <= reach) {
        StopMoving();
        TryMeleeAttack(distance, reach, point);
        return;
    }
    ChaseTo(target.Position(), now);
}

}  // namespace content
