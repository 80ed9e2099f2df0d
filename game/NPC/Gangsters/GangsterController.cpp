/*
 * Runs a gang member on foot as a state machine that idles, patrols, fights or follows the player
 * who hired it. Each frame Update settles the target, TickPerception decides whether a fight
 * starts, goes on or ends, and TickCombat turns, shoots, strikes or chases; a companion branches
 * off early into UpdateCompanion. Stimuli, hits and the aggro reset arrive between frames through
 * subscriptions that live from OnEnable to OnDisable, and they change the same state, target and
 * timers. Update does nothing until Initialize has supplied a profile and a gangster behavior.
 */
#include "game/NPC/Gangsters/GangsterController.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/LayerMask.h"
#include "engine/Physics/Physics.h"
#include "game/NPC/Cops/CopController.h"
#include "game/Core/GameEvents.h"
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
constexpr float PatrolArriveSlack = 0.1f;
// With a search radius of 16 m a target is kept up to 21.6 m. Without this margin an officer
// walking along the edge would be dropped and found again by turns.
constexpr float GangWarKeepFactor = 1.35f;  // a target stays valid this much farther than it is found
constexpr float MinGangWarRadius = 10.0f;

// Built once and kept for the whole run, so the returned reference stays valid. It stands in where
// a fight or patrol can begin without a behavior.
const GangsterBehaviorProfile& DefaultBehavior() {
    static const GangsterBehaviorProfile defaults;
    return defaults;
}

float Finite(float v, float fallback) {
    return engine::IsFinite(v) ? v : fallback;
}

// A living officer among the transform's parents.
CopController* LivingOfficer(const engine::Transform* t) {
    if (!t) return nullptr;
    CopController* cop = t->GetObject().GetComponentInParent<CopController>();
    return cop && cop->IsAlive() && cop->GetObject().ActiveInHierarchy() ? cop : nullptr;
}

}  // namespace

// Scratch space shared by all gang members. UpdateGangWarTarget fills and empties it within one
// call, so nothing may be kept in it between scans.
std::array<engine::Collider*, GangsterController::GangWarBufferSize> GangsterController::gangWarBuffer_{};

const char* GangsterStateName(GangsterController::State state) {
    switch (state) {
        case GangsterController::State::Idle: return "Idle";
        case GangsterController::State::Patrol: return "Patrol";
        case GangsterController::State::Combat: return "Combat";
        case GangsterController::State::CompanionFollow: return "CompanionFollow";
    }
    return "Idle";
}

// ---------------------------------------------------------------------------------------------
// Brain, zone and companion contracts

void GangsterController::Initialize(NpcProfilePtr profile, NpcBehaviorProfilePtr behaviorProfile) {
    OnInitializeCommon();
    profile_ = std::move(profile);
    // Only a gang member's own tuning counts: anything else leaves it inactive.
    behavior_ = std::dynamic_pointer_cast<const GangsterBehaviorProfile>(behaviorProfile);
}

// Leaves the previous zone, but does not register with the new one. A new zone also lifts the
// despawn protection; otherwise DetachFromZoneForCombat would return at once in the next fight and
// the zone would keep its claim.
void GangsterController::SetOwnerZone(ZoneAnchor* zone) {
    if (ZoneAnchor* old = ownerZone_.Get(); old && old != zone) old->Unregister(this);
    ownerZone_ = zone;
    if (zone) protectFromZoneDespawn_ = false;
}

ZoneAnchor* GangsterController::OwnerZone() const {
    return ownerZone_.Get();
}

bool GangsterController::IsCalm() const {
    return state_ == State::Idle || state_ == State::Patrol;
}

// Refuses without changing anything when there is no config or the gang member is dead. On success
// it wipes the remembered stimulus and any earlier grudge, so that neither takes effect once the
// companionship ends.
bool GangsterController::TryBecomeCompanion(PlayerState& owner, std::shared_ptr<const FactionHireConfig> config) {
    if (!config || IsDead()) return false;
    companion_.Begin(owner, std::move(config));
    ignorePlayerFactionGate_ = false;
    pendingStimulus_ = false;
    wasIncapacitated_ = false;
    targetPlayerState_ = &owner;
    SetTarget(&owner.GetTransform());
    // A companion belongs to no zone: the zone forgets it and never takes it back.
    DetachFromZoneForCombat();
    state_ = State::CompanionFollow;
    RestoreNavMaskAndCosts();
    if (engine::NavMeshAgent* agent = Agent(); agent && agent->IsOnNavMesh()) {
        agent->SetStopped(false);
        // EnterCombat switches the agent's own turning off, so one hired in the middle of a fight
        // needs it back to face the way it walks.
        agent->SetUpdateRotation(true);
    }
    UpdateUpperBodyPose(false, false);
    return true;
}

// The owner has to be read before ClearCompanionState forgets it. Without a companionship or an
// offender nothing happens; a companion whose owner can't be found just stops following.
void GangsterController::BreakCompanionAndTurnHostile(PlayerState* offender) {
    if (IsDead()) return;
    if (!offender) offender = companion_.Owner();
    if (!IsPlayerCompanion() && !offender) return;
    ClearCompanionState();
    // Keeps IsGangWarMode false from here on. Otherwise a player of the Gang faction would be
    // replaced as target by the nearest officer in the next Update.
    ignorePlayerFactionGate_ = true;
    if (!offender) return;
    targetPlayerState_ = offender;
    SetTarget(&offender->GetTransform());
    EnterCombat(offender->GetTransform().Position());
}

// A fight under way goes on; only following falls back to Idle, with whatever is left on
// stateTimer_. No navigation or pose is touched here.
void GangsterController::ClearCompanionState() {
    companion_.Clear();
    if (state_ == State::CompanionFollow) state_ = State::Idle;
}

void GangsterController::OnDamaged(const DamageInfo& info) {
    engine::Object* source = info.source.Get();
    // The offender behind the source is judged where one can be resolved, otherwise the source
    // itself. On betrayal the anger goes to the recorded owner.
    engine::Object* offender = WantedSystem::ResolveOffender(source);
    if (companion_.IsBetrayalBy(offender ? offender : source, IsDead())) BreakCompanionAndTurnHostile(companion_.Owner());
}

void GangsterController::UpdateCompanion(float now) {
    if (engine::Transform* enemy = companion_.EnemyStep(*this, now)) {
        // Entered once per fight, because each EnterCombat restarts the hold and raises the
        // "Aggro" voice again.
        if (state_ != State::Combat) EnterCombat(enemy->Position());
        companion_.ChaseEnemy(*this, *enemy, now);
        // Gang war is passed as false, since its validity check accepts only officers and police
        // cars and would stop the attack on other enemies.
        TickCombat(now, false);
        return;
    }
    if (state_ != State::CompanionFollow) {
        state_ = State::CompanionFollow;
        RestoreNavMaskAndCosts();
    }
    companion_.FollowStep(*this, profile_->WalkSpeed(), profile_->RunSpeed(), true, false, now);
}

float GangsterController::DebugCombatHold() const {
    return std::max(0.0f, combatHoldUntil_ - engine::Time::GameTime());
}

float GangsterController::DebugFireRange() const {
    return behavior_ ? behavior_->FireRange() : 16.0f;
}

float GangsterController::DebugViewDistance() const {
    return behavior_ ? behavior_->ViewDistance() : 0.0f;
}

float GangsterController::DebugViewAngle() const {
    return behavior_ ? behavior_->ViewAngle() : 0.0f;
}

// Tries the remembered player, then the target's parents, inactive ones included, and last a
// search of the scene. The result is remembered, so the search is repeated only while no player is
// known.
PlayerState* GangsterController::ResolvePlayerState() {
    if (PlayerState* known = targetPlayerState_.Get()) return known;
    PlayerState* found = nullptr;
    if (engine::Transform* t = Target()) found = t->GetObject().GetComponentInParent<PlayerState>(true);
    if (!found) found = GetScene().FindObjectOfType<PlayerState>();
    targetPlayerState_ = found;
    return found;
}

// Gang war means the player belongs to the Gang faction too: the gang member then fights police
// instead of the player. Companions and betrayed ones are left out, as their target is set
// elsewhere.
bool GangsterController::IsGangWarMode() {
    if (IsPlayerCompanion() || ignorePlayerFactionGate_) return false;
    const PlayerState* player = ResolvePlayerState();
    return player && player->Faction() == NpcFaction::Gang;
}

// The largest of the configured reaches, and at least 10 m: an alert radius of 12, aggression of
// 10 and fire range of 16 give 16.
float GangsterController::GangWarRadius() const {
    float r = profile_ ? std::max(MinGangWarRadius, profile_->AlertRadius()) : MinGangWarRadius;
    if (behavior_) r = std::max({r, behavior_->AggressionRadius(), behavior_->FireRange()});
    return std::max(r, 2.0f);
}

// The distance is measured afresh from where the gang member stands now, so its own movement can
// invalidate a target too. gangWarTargetIsVehicle_ picks the test and must therefore always match
// the current target. A null target is invalid.
bool GangsterController::IsValidGangWarTarget(const engine::Transform* t) const {
    const float keep = GangWarKeepFactor * GangWarRadius();
    if (gangWarTargetIsVehicle_ && t) {
        // A police car: active, still marked Police, and near enough.
        NpcFaction faction = NpcFaction::Civilian;
        // Starting from Civilian, the faction can only read Police if this call has set it.
        const engine::Transform* car = NpcCompanionMode::FactionVehicle(t->GetObject(), &faction);
        return car && faction == NpcFaction::Police && car->GetObject().ActiveInHierarchy() &&
               glm::length(car->Position() - GetTransform().Position()) <= keep;
    }
    const CopController* cop = LivingOfficer(t);
    if (!cop) return false;
    return glm::length(cop->GetTransform().Position() - GetTransform().Position()) <= keep;
}

int GangsterController::ScanMask() const {
    if (gangWarScanMask != 0) return gangWarScanMask;
    // Only characters and cars can be enemies: the city's walls and ground would fill the
    // buffer and hide the officers behind them.
    const int named = engine::LayerMask::GetMask({"Character", "Vehicle"});
    // If neither layer is defined the mask is 0 and would match nothing, so the scan takes in all
    // layers instead.
    return named != 0 ? named : engine::LayerMask::AllLayers;
}

// ---------------------------------------------------------------------------------------------
// Enable, disable, spawn, despawn

void GangsterController::OnEnable() {
    // The flag keeps a repeated enable from subscribing twice, which would handle each stimulus
    // twice.
    if (!stimulusSubscribed_) {
        stimulusHandle_ = StimulusBus::Subscribe([this](const StimulusEvent& e) { OnStimulus(e); });
        stimulusSubscribed_ = true;
    }
    if (!aggroResetHandle_) {
        // The event is shared between scenes, hence the test that the reset concerns this one.
        aggroResetHandle_ = events::NpcAggroReset().Subscribe([this](engine::Scene& scene) {
            if (&scene == &GetScene() && IsAlive()) ResetAggroState();
        });
    }
    EnsureInventoryReady(true);
    EnsureWeaponReady();
    NpcHealth* health = HealthComponent();
    // Falls back to a direct lookup when HealthComponent has nothing to offer yet; without the
    // listener, hits from the owner would never count as betrayal.
    companion_.ListenForHits(health ? health : GetComponent<NpcHealth>(), [this](const DamageInfo& info) { OnDamaged(info); });
}

void GangsterController::OnDisable() {
    // The handlers capture this, so they must be gone before the object is. Clearing the handles
    // lets OnEnable subscribe anew.
    if (stimulusSubscribed_) StimulusBus::Unsubscribe(stimulusHandle_);
    stimulusSubscribed_ = false;
    stimulusHandle_ = 0;
    if (aggroResetHandle_) events::NpcAggroReset().Unsubscribe(aggroResetHandle_);
    aggroResetHandle_ = 0;
    companion_.StopListeningForHits();
    ClearCompanionState();
}

// Runs on both spawn and despawn, so a pooled gang member starts clean either way. The times are
// points in game time, so 0 means "due now": the first shot, repath and scan need not wait.
void GangsterController::ResetCommonState() {
    combatHoldUntil_ = 0.0f;
    lostSightTimer_ = 0.0f;
    nextFireTime_ = 0.0f;
    nextChaseRepathTime_ = 0.0f;
    nextGangWarScanTime_ = 0.0f;
    gangWarTargetIsVehicle_ = false;
    lastStimulusPosition_ = GetTransform().Position();
    protectFromZoneDespawn_ = false;
    ignorePlayerFactionGate_ = false;
    // A recycled gang member must not get up and charge a spot from its previous life.
    pendingStimulus_ = false;
    pendingStimulusPosition_ = Vec3(0.0f);
    wasIncapacitated_ = false;
    ClearCompanionState();
}

void GangsterController::OnSpawnedStateReset() {
    ResetCommonState();
}

void GangsterController::OnSpawnedEnterIdle() {
    EnterIdle();
}

void GangsterController::OnDespawnedStateReset() {
    ResetCommonState();
    // Set directly instead of through EnterIdle, which would also draw a waiting time and give
    // orders to the agent.
    state_ = State::Idle;
    stateTimer_ = 0.0f;
    UpdateUpperBodyPose(false, false);
}

void GangsterController::OnWeaponChanged() {
    RefreshUpperBodyPose();
}

void GangsterController::RefreshUpperBodyPose() {
    UpdateUpperBodyPose(state_ == State::Combat, false);
}

// A companion stays hired and only forgets its enemy. Anyone else drops the fight but keeps its
// target, and Update lifts the despawn protection once it is calm.
void GangsterController::ResetAggroState() {
    if (IsPlayerCompanion()) {
        companion_.ClearEnemy();
        return;
    }
    pendingStimulus_ = false;
    wasIncapacitated_ = false;
    lostSightTimer_ = 0.0f;
    combatHoldUntil_ = 0.0f;
    lastStimulusPosition_ = GetTransform().Position();
    if (state_ == State::Combat && !IsDead()) EnterPatrol();
}

// ---------------------------------------------------------------------------------------------
// Every frame

void GangsterController::Update() {
    engine::NavMeshAgent* agent = Agent();
    if (!agent || !profile_ || !behavior_ || IsDead()) return;
    if (IsIncapacitated()) {
        wasIncapacitated_ = true;
        return;
    }

    const float now = engine::Time::GameTime();
    float step = engine::Time::DeltaTime();
    // A NaN step would stick in stateTimer_, whose test against 0 would then never succeed,
    // leaving the gang member idle for good.
    if (!engine::IsFinite(step) || step < 0.0f) step = 0.0f;

    // Must come before target selection, which would replace the companion's enemy with the player
    // or an officer.
    if (IsPlayerCompanion()) {
        wasIncapacitated_ = false;
        UpdateCompanion(now);
        return;
    }

    // Back on its feet: the trouble it heard while down is where it goes first.
    if (wasIncapacitated_) {
        wasIncapacitated_ = false;
        if (pendingStimulus_) {
            pendingStimulus_ = false;
            lastStimulusPosition_ = pendingStimulusPosition_;
            EnterCombat(pendingStimulusPosition_);
        }
    }

    const bool gangWar = IsGangWarMode();

    if (Target() && IsTargetDead()) {
        if (state_ == State::Combat) EnterPatrol();
        SetTarget(nullptr);
        // In gang war the next officer can be looked for in this same frame; otherwise the player
        // is the only candidate and selection waits for the next Update.
        if (!gangWar) return;
    }

    if (gangWar) {
        UpdateGangWarTarget(now);
        if (!Target() && state_ == State::Combat) EnterPatrol();
    } else {
        if (PlayerState* player = ResolvePlayerState(); player && Target() != &player->GetTransform())
            SetTarget(&player->GetTransform());
        gangWarTargetIsVehicle_ = false;
    }

    switch (state_) {
        case State::Patrol:
            // While a path is still being computed, the remaining distance says nothing about the
            // new destination, and the patrol could end before it began. With a stopping distance
            // of 0.5 it arrives at 0.6.
            if (agent->IsOnNavMesh() && !agent->PathPending() &&
                agent->RemainingDistanceAtMost(agent->StoppingDistance() + PatrolArriveSlack)) {
                EnterIdle();
            }
            break;
        case State::Idle:
            stateTimer_ -= step;
            if (stateTimer_ <= 0.0f) EnterPatrol();
            break;
        case State::Combat:
        case State::CompanionFollow:
            break;
    }

    // Perception runs first, so a fight it starts can open fire in this frame and one it ends
    // fires no further shot.
    TickPerception(step, gangWar);
    TickCombat(now, gangWar);

    // Catches a gang member that was given a zone while already fighting, since SetOwnerZone lifts
    // the protection.
    if (state_ == State::Combat && !protectFromZoneDespawn_) DetachFromZoneForCombat();
    // The fight is over and no zone owns it any more: without the protection its zone can take
    // it back (or retire it far away) instead of refilling behind it.
    if (protectFromZoneDespawn_ && !ownerZone_ && IsCalm()) protectFromZoneDespawn_ = false;
}

// ---------------------------------------------------------------------------------------------
// Stimuli

bool GangsterController::StimulusInReach(const StimulusEvent& e) const {
    if (!profile_ || !behavior_ || !profile_->reactToThreats) return false;
    const int type = static_cast<int>(e.Type);
    // Rests on Explosion being the last stimulus type: a type added after it is ignored until this
    // bound moves.
    if (type < 0 || type > static_cast<int>(StimulusType::Explosion)) return false;
    if (!engine::IsFinite(e.Position)) return false;
    const float distance = glm::length(e.Position - GetTransform().Position());
    return distance <= behavior_->ReactionRadius(profile_.get());
}

void GangsterController::OnStimulus(const StimulusEvent& e) {
    if (!profile_ || !behavior_ || IsPlayerCompanion() || IsDead()) return;
    // Its own shots and their impacts are no news: reacting would restart the fight, shout and
    // send it back to its own feet at every shot it fires.
    if (e.Type == StimulusType::Gunshot || e.Type == StimulusType::Impact) {
        const engine::Object* source = e.SourceRef.Get();
        if (source && source->GetTransform().IsChildOf(&GetTransform())) return;
    }
    // Out of range, of an unknown type or for a kind that ignores threats, a stimulus is ignored
    // whether it stands or lies on the ground; one it hears while down is kept for later.
    if (!StimulusInReach(e)) return;
    if (IsIncapacitated()) {
        // Only the latest stimulus is kept; Update acts on it once the gang member is up again.
        pendingStimulus_ = true;
        pendingStimulusPosition_ = e.Position;
        return;
    }
    lastStimulusPosition_ = e.Position;
    // Called even in a running fight, so each stimulus heard renews the hold and sends the gang
    // member to the new spot.
    EnterCombat(e.Position);
}

// ---------------------------------------------------------------------------------------------
// Entering the states

void GangsterController::EnterIdle() {
    // Logged before the change, because the message names the state being left.
    if (logState && state_ != State::Idle)
        engine::Log::Info("GangsterController", engine::Str("{} {} -> Idle", GetObject().Name(), GangsterStateName(state_)));
    state_ = State::Idle;
    stateTimer_ = engine::Random::Global().Range(IdleTimeMin, IdleTimeMax);
    engine::NavMeshAgent* agent = Agent();
    if (agent) {
        if (profile_) agent->SetSpeed(profile_->WalkSpeed());
        agent->SetUpdateRotation(true);
    }
    RestoreNavMaskAndCosts();
    // Without this the agent would walk on along its old path while idling.
    if (agent && agent->IsOnNavMesh()) agent->ResetPath();
    UpdateUpperBodyPose(false, false);
}

void GangsterController::EnterPatrol() {
    if (logState && state_ != State::Patrol)
        engine::Log::Info("GangsterController", engine::Str("{} {} -> Patrol", GetObject().Name(), GangsterStateName(state_)));
    state_ = State::Patrol;
    engine::NavMeshAgent* agent = Agent();
    if (agent) {
        if (profile_) agent->SetSpeed(profile_->WalkSpeed());
        agent->SetUpdateRotation(true);
    }
    RestoreNavMaskAndCosts();
    const Vec3 destination = PickPatrolDestination();
    if (agent && agent->IsOnNavMesh()) {
        agent->SetStopped(false);
        agent->SetDestination(destination);
    }
    UpdateUpperBodyPose(false, false);
}

// Can be called during a fight: it restarts the hold, redirects the agent and raises the voice
// again, so callers that want none of this check state_ first. It sets no target; TickCombat
// attacks whatever Target() holds.
void GangsterController::EnterCombat(const Vec3& point) {
    DetachFromZoneForCombat();
    if (logState && state_ != State::Combat)
        engine::Log::Info("GangsterController", engine::Str("{} {} -> Combat", GetObject().Name(), GangsterStateName(state_)));
    state_ = State::Combat;
    const GangsterBehaviorProfile& b = behavior_ ? *behavior_ : DefaultBehavior();
    engine::NavMeshAgent* agent = Agent();
    if (agent) {
        agent->SetSpeed(b.CombatSpeed(profile_.get()));
        // It turns itself toward the target while it fights.
        agent->SetUpdateRotation(false);
    }
    ForceAllAreasLowCost();
    // With a non-finite point the fight still starts, but the agent keeps the path it has.
    if (agent && agent->IsOnNavMesh() && engine::IsFinite(point)) {
        agent->SetStopped(false);
        agent->SetDestination(point);
    }
    // Entered at game time 100 with a hold of 4, TickPerception won't count lost sight before 104.
    combatHoldUntil_ = engine::Time::GameTime() + b.CombatHoldDuration();
    EnsureWeaponReady();
    UpdateUpperBodyPose(true, false);
    VoiceEvent.Raise("Aggro");
}

Vec3 GangsterController::PickPatrolDestination() {
    const ZoneAnchor* zone = ownerZone_.Get();
    // Without a zone the centre is its own position, so successive patrols can carry it farther
    // and farther away.
    const Vec3 centre = zone ? zone->GetTransform().Position() : GetTransform().Position();
    const GangsterBehaviorProfile& b = behavior_ ? *behavior_ : DefaultBehavior();
    return PickNavPointAround(centre, b.StrafeRadius());
}

// The flag also marks the detaching as done, which makes repeated calls cheap. It is set even when
// there was no zone.
void GangsterController::DetachFromZoneForCombat() {
    if (protectFromZoneDespawn_) return;
    protectFromZoneDespawn_ = true;
    if (ZoneAnchor* zone = ownerZone_.Get()) zone->Unregister(this);
    ownerZone_.Reset();
}

// ---------------------------------------------------------------------------------------------
// Gang war, perception and combat

void GangsterController::UpdateGangWarTarget(float now) {
    engine::Transform* current = Target();
    const bool currentValid = IsValidGangWarTarget(current);
    if (now < nextGangWarScanTime_) {
        // Between scans an officer that died or walked off is dropped, but nobody new is looked
        // for: a gang member with nothing near scans at most every interval, not every frame.
        if (!currentValid && current) {
            SetTarget(nullptr);
            gangWarTargetIsVehicle_ = false;
        }
        return;
    }
    // A valid target is never traded for a nearer one. The scan time stays put as well, so when
    // this target is lost a new search can follow without delay.
    if (currentValid) return;
    nextGangWarScanTime_ = now + GangWarScanInterval;

    const Vec3 own = GetTransform().Position();
    const int count = engine::Physics::OverlapSphereNonAlloc(own, GangWarRadius(), std::span(gangWarBuffer_), ScanMask(),
                                                             engine::QueryTriggerInteraction::Ignore);
    // The sphere finds a car by its collider, while the distance runs to its transform: one
    // touching a 16 m sphere may have its centre at 18 m. Using the same limit as
    // IsValidGangWarTarget ensures that a car chosen here isn't rejected by the next check.
    const float keep = GangWarKeepFactor * GangWarRadius();
    engine::Transform* best = nullptr;
    bool bestIsVehicle = false;
    float bestSq = 0.0f;
    auto consider = [&](engine::Transform* t, bool vehicle) {
        const Vec3 d = t->Position() - own;
        const float sq = glm::dot(d, d);
        // Squared distances give the same order without a root. An officer with several colliders
        // is considered several times, which changes nothing, as only a strictly nearer one wins.
        if (!best || sq < bestSq) {
            best = t;
            bestIsVehicle = vehicle;
            bestSq = sq;
        }
    };
    for (int i = 0; i < count; ++i) {
        engine::Collider* c = gangWarBuffer_[static_cast<size_t>(i)];
        if (!c) continue;
        if (CopController* cop = LivingOfficer(&c->GetTransform())) consider(&cop->GetTransform(), false);
        // Police cars (their faction marker) are fair game too.
        NpcFaction faction = NpcFaction::Civilian;
        engine::Transform* car = NpcCompanionMode::FactionVehicle(c->GetObject(), &faction);
        if (car && faction == NpcFaction::Police && car->GetObject().ActiveInHierarchy() &&
            glm::length(car->Position() - own) <= keep) {
            consider(car, true);
        }
    }
    gangWarBuffer_.fill(nullptr);
    // Set together with the target, since the next validity check reads it to choose between car
    // and officer.
    gangWarTargetIsVehicle_ = best && bestIsVehicle;
    if (best) {
        if (Target() != best) SetTarget(best);
    } else {
        SetTarget(nullptr);
    }
}

bool GangsterController::CanSeeCurrentTarget(bool gangWar) {
    engine::Transform* t = Target();
    if (!t || !behavior_) return false;
    // Gang war checks sight against all layers; losMask applies only to the ordinary target.
    if (gangWar && IsValidGangWarTarget(t))
        return CanSeeTarget(t, behavior_->ViewDistance(), behavior_->ViewAngle(), engine::LayerMask::AllLayers);
    return CanSeeTargetWithDebug(t, behavior_->ViewDistance(), behavior_->ViewAngle(), behavior_->losMask);
}

// Being within closeRange counts as perceiving, even behind its back or without a clear view.
// Against the player, only one of the Police faction starts a fight here; with others it takes a
// stimulus or a betrayal. In gang war a valid target is enough, seen or not.
void GangsterController::TickPerception(float step, bool gangWar) {
    engine::Transform* target = Target();
    if (!target || IsDead()) return;
    if (gangWar && !IsValidGangWarTarget(target)) {
        if (state_ == State::Combat) EnterPatrol();
        return;
    }
    const bool seen = CanSeeCurrentTarget(gangWar);
    // Read again because the sight check is not const; the rest must use the target as it stands
    // afterwards.
    target = Target();
    if (!target) return;
    const bool close = glm::length(GetTargetPoint(target) - GetTransform().Position()) <= Finite(closeRange, 3.0f);
    const bool perceived = seen || close;

    if (!gangWar) {
        const PlayerState* player = ResolvePlayerState();
        if (player && player->Faction() == NpcFaction::Police) {
            // A Police player is fought on sight, and such a fight is never given up for lack of it.
            if (perceived && state_ != State::Combat) EnterCombat(target->Position());
            return;
        }
        if (state_ != State::Combat) return;
    } else if (state_ != State::Combat) {
        EnterCombat(target->Position());
    }

    if (engine::Time::GameTime() < combatHoldUntil_) return;
    if (perceived) {
        lostSightTimer_ = 0.0f;
        lastStimulusPosition_ = target->Position();
        return;
    }
    // Grows only after the hold and while the target is unperceived. Counting from 0 with a hold
    // of 4 s and a memory of 10 s, a target lost at once is given up after about 14 s.
    lostSightTimer_ += step;
    if (lostSightTimer_ >= behavior_->SightMemoryDuration()) EnterPatrol();
}

float GangsterController::FireIntervalFor() const {
    return FireIntervalOr(behavior_ ? behavior_->FireInterval() : DefaultBehavior().FireInterval());
}

void GangsterController::Chase(float now) {
    engine::NavMeshAgent* agent = Agent();
    engine::Transform* target = Target();
    if (!agent || !target || !agent->IsOnNavMesh() || now < nextChaseRepathTime_) return;
    // Limits new paths to one per cooldown: 0.35 s allows about three a second, a cooldown of 0 is
    // raised to 0.05 s, and a NaN reads as 0.35.
    nextChaseRepathTime_ = now + std::max(Finite(chaseRepathCooldown, 0.35f), 0.05f);
    agent->SetStopped(false);
    agent->SetDestination(GetTargetPoint(target));
}

void GangsterController::TickCombat(float now, bool gangWar) {
    engine::Transform* target = Target();
    if (!target || IsDead() || state_ != State::Combat || IsIncapacitated()) return;
    if (gangWar && !IsValidGangWarTarget(target)) return;
    if (!BoundRangedWeapon() && !BoundMeleeWeapon()) EnsureWeaponReady();

    // Turning comes before any weapon check, because the agent no longer turns the gang member in
    // combat; it faces its target even while reloading or waiting for the next shot.
    RotateTowardTarget(Finite(turnSpeed, 360.0f));
    const Vec3 point = GetTargetPoint(target);
    const float distance = glm::length(point - GetTransform().Position());

    if (BoundRangedWeapon()) {
        // False ends the attack for this frame. The call can also change the bound weapon, so the
        // pointer is fetched only after it.
        if (!TryReloadOrSwitch()) return;
        // A switch to a melee weapon strikes from the next frame on.
        RangedWeapon* ranged = BoundRangedWeapon();
        if (!ranged) return;
        const bool seen = CanSeeCurrentTarget(gangWar);
        if (seen || distance <= Finite(closeRange, 3.0f)) {
            // Out of range it neither shoots nor closes in: it keeps to the path it is on.
            if (distance > behavior_->FireRange() || now < nextFireTime_) return;
            AimAt(point);
            ranged->TryFire();
            // The interval restarts whatever TryFire achieved, so a refused shot is not retried in
            // the next frame.
            nextFireTime_ = now + FireIntervalFor();
            return;
        }
        Chase(now);
        return;
    }

    const WeaponDataPtr weapon = GetCurrentWeaponData();
    // With nothing to strike with, it turns toward the target but does not run at it.
    if (!BoundMeleeWeapon() || !weapon) return;
    // A missing, negative or non-finite weapon range reads as 1.5 m.
    const float range = engine::IsFinite(weapon->range) && weapon->range > 0.0f ? weapon->range : 1.5f;
    // It closes in only when no strike was made in this frame.
    if (TryMeleeAttack(distance, range, point)) return;
    Chase(now);
}

}  // namespace game
