/*
 * Runs a pedestrian as a small state machine: Update counts one timer down and moves it between
 * idling and wandering, while a stimulus or a direct call to Flee throws it into flight from any
 * state. Initialize has to supply a profile and a behavior before OnSpawned, otherwise spawning,
 * stimuli and Update do nothing. The agent does the walking; this code picks speeds and
 * destinations. Path searches for flights are rationed by counters shared by all pedestrians, so a
 * flight may begin with a rough destination, or none, and get its planned one in a later frame.
 */
#include "game/NPC/Pedestrians/PedestrianController.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Time.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "game/Core/Damage/Health.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/NPC/Pedestrians/PedestrianSystem.h"
#include "game/Core/StimulusBus.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"

namespace game {

using engine::Vec3;

namespace {
constexpr int FleeCandidates = 14;
// Polygons a flight's path search may expand: a spot that takes more to reach is no escape (an
// unreachable one would otherwise be searched for over the whole city).
constexpr int FleeSearchNodes = 128;
constexpr float ClearanceCheckInterval = 0.25f;
constexpr float StepAsideDistance = 3.0f;
// One full flee search (FleeCandidates plans) a frame, and a few straight-away destinations
// (each one a path request of the crowd): a shot in a crowd of fifty is planned over the next
// fifty frames, none of them costing three quiet ones, instead of all in the frame of the shot.
constexpr int DefaultPlanBudget = FleeCandidates;
constexpr int DefaultQuickBudget = 4;
// Shared by all pedestrians. The two counters belong to the frame stamped in g_budgetFrame; -1
// means that no frame has been counted yet.
int g_budget = DefaultPlanBudget;
int g_quickBudget = DefaultQuickBudget;  // straight-away destinations per frame while full searches wait
std::int64_t g_budgetFrame = -1;
int g_plansThisFrame = 0;
int g_quickThisFrame = 0;

// Takes one path plan from this frame's budget; false when it is spent.
bool TakePlan() {
    const std::int64_t frame = engine::Time::FrameCount();
    // The first taker in a new frame clears both counters, because they share one stamp: clearing
    // only its own would leave the other holding last frame's count.
    if (frame != g_budgetFrame) {
        g_budgetFrame = frame;
        g_plansThisFrame = 0;
        g_quickThisFrame = 0;
    }
    if (g_plansThisFrame >= g_budget) return false;
    ++g_plansThisFrame;
    return true;
}

// Takes one straight-away destination from this frame's allowance.
bool TakeQuick() {
    const std::int64_t frame = engine::Time::FrameCount();
    if (frame != g_budgetFrame) {
        g_budgetFrame = frame;
        g_plansThisFrame = 0;
        g_quickThisFrame = 0;
    }
    if (g_quickThisFrame >= g_quickBudget) return false;
    ++g_quickThisFrame;
    return true;
}

// Only reads: a stamp from an older frame means nothing was spent yet, so the whole budget is
// left. With the default of 14, a search that used 11 plans leaves 3, too few for a second one in
// that frame.
int PlansLeft() {
    if (engine::Time::FrameCount() != g_budgetFrame) return g_budget;
    return g_budget - g_plansThisFrame;
}

// A range that is not finite gives 0 and a negative draw is raised to 0, so a bad profile shortens
// a state but cannot put NaN in the timer.
float RangeOf(engine::Random& rng, engine::Vec2 r) {
    if (!engine::IsFinite(r)) return 0;
    return std::max(0.0f, rng.Range(r.x, r.y));
}

// Draws that are nearly vertical are thrown away, since a flattened length under 0.01 is too short
// to normalize reliably. After eight such draws it settles for +X, so the result is always a unit
// vector.
Vec3 HorizontalRandomDirection(engine::Random& rng) {
    for (int i = 0; i < 8; ++i) {
        Vec3 p = rng.InsideUnitSphere();
        p.y = 0;
        if (glm::dot(p, p) > 1e-4f) return glm::normalize(p);
    }
    return {1, 0, 0};
}
}  // namespace

// A full search needs 14 plans free at once: 28 allows two in a frame, while anything below 14
// leaves flights with the straight-away destinations only.
void PedestrianController::SetPathBudgetPerFrame(int plans) { g_budget = std::max(1, plans); }
// These globals outlive any single pedestrian, so a changed budget or an old frame stamp would
// otherwise carry over into the next session.
void PedestrianController::ResetDomainState() {
    g_budget = DefaultPlanBudget;
    g_quickBudget = DefaultQuickBudget;
    g_budgetFrame = -1;
    g_plansThisFrame = 0;
    g_quickThisFrame = 0;
}
int PedestrianController::PathBudgetPerFrame() { return g_budget; }
int PedestrianController::PathPlansThisFrame() {
    return engine::Time::FrameCount() == g_budgetFrame ? g_plansThisFrame : 0;
}

void PedestrianController::Awake() {
    agent_ = GetObject().GetComponent<engine::NavMeshAgent>();
    health_ = GetObject().GetComponent<Health>();
    npcHealth_ = GetObject().GetComponent<NpcHealth>();
}

// Only NpcHealth is asked: a pedestrian that carries just a plain Health never counts as dead
// here.
bool PedestrianController::IsDead() const {
    const NpcHealth* h = npcHealth_.Get();
    return h && h->IsDead();
}

void PedestrianController::Start() {
    // Placed by hand with a profile: spawn on the first frame.
    if (!hasSpawned_ && profile_) OnSpawned();
}

// The handler captures this, so the subscription has to end before the component does. The flag
// keeps a repeated enable from subscribing twice and losing the first handle.
void PedestrianController::OnEnable() {
    if (subscribed_) return;
    stimulusHandle_ = StimulusBus::Subscribe([this](const StimulusEvent& e) { OnStimulus(e); });
    subscribed_ = true;
}

void PedestrianController::OnDisable() {
    if (!subscribed_) return;
    StimulusBus::Unsubscribe(stimulusHandle_);
    subscribed_ = false;
}

void PedestrianController::OnDestroy() { LeaveOwnerZone(); }

// A behavior of the wrong type counts as none, and the one in the profile is tried instead, which
// is why profile_ is stored first. If neither fits, behavior_ stays null and the pedestrian does
// not spawn.
void PedestrianController::Initialize(std::shared_ptr<const NpcProfile> profile,
                                      std::shared_ptr<const NpcBehaviorProfile> behavior) {
    profile_ = std::move(profile);
    auto own = std::dynamic_pointer_cast<const PedestrianBehaviorProfile>(behavior);
    if (!own && profile_) own = std::dynamic_pointer_cast<const PedestrianBehaviorProfile>(profile_->behaviorProfile);
    behavior_ = std::move(own);
}

void PedestrianController::Initialize(std::shared_ptr<const NpcProfile> profile,
                                      std::shared_ptr<const PedestrianBehaviorProfile> behavior) {
    // The cast selects the overload above; without it this call would resolve to itself and
    // recurse without end.
    Initialize(std::move(profile), std::static_pointer_cast<const NpcBehaviorProfile>(behavior));
}

// Looks no further than 2 m. With no mesh that close the agent stays where it is, and the callers
// check IsOnNavMesh again before they give it a path.
void PedestrianController::WarpToMeshIfOff() {
    engine::NavMeshAgent* agent = agent_.Get();
    if (!agent || agent->IsOnNavMesh()) return;
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(GetTransform().Position(), hit, 2.0f, engine::NavMesh::AllAreas))
        agent->Warp(hit.position);
}

// Returns before hasSpawned_ is set when something is missing, so a later call can still spawn it.
// Once set, the flag keeps Start from spawning a second time.
void PedestrianController::OnSpawned() {
    engine::NavMeshAgent* agent = agent_.Get();
    if (!profile_ || !behavior_ || !agent) return;
    protectFromZoneDespawn_ = false;
    hasSpawned_ = true;
    poiIndex_ = -1;
    fleePlanPending_ = false;
    useRoundRobinPoi_ = engine::Random::Global().NextFloat01() < behavior_->PoiRoundRobinChance();
    // Vitals first: a body's agent joins the crowd again with them.
    ResetVitals();
    baseSpeed_ = std::isfinite(profile_->walkSpeed) ? std::clamp(profile_->walkSpeed, 0.0f, 20.0f) : 1.2f;
    agent->SetSpeed(baseSpeed_);
    if (std::isfinite(profile_->stoppingDistance)) agent->SetStoppingDistance(profile_->stoppingDistance);
    WarpToMeshIfOff();
    // Lifts the stop that OnDespawned left on a recycled agent. It is asked after the warp, which
    // may only now have put the agent on the mesh.
    if (agent->IsOnNavMesh()) agent->SetStopped(false);
    EnterIdle();
}

void PedestrianController::OnDespawned() {
    // A pedestrian leaves its zone whenever it despawns, whoever released it.
    LeaveOwnerZone();
    if (engine::NavMeshAgent* agent = agent_.Get(); agent && agent->IsOnNavMesh()) {
        agent->ResetPath();
        agent->SetStopped(true);
        agent->SetUpdateRotation(true);
    }
    stateTimer_ = 0;
    state_ = State::Idle;
    fleePlanPending_ = false;
    ResetVitals();
    hasSpawned_ = false;
}

void PedestrianController::ResetVitals() {
    // NPC health resets its hit points together with its death latch, pose and drops, so a
    // recycled pedestrian is not still marked dead.
    if (NpcHealth* npc = GetObject().GetComponent<NpcHealth>()) {
        npc->ResetToFull();
    } else if (Health* h = health_.Get()) {
        h->ResetToFull();
    }
}

// Handing over the same zone again does not unregister it. Only the old zone's list is changed
// here; nothing is added to the new one.
void PedestrianController::SetOwnerZone(ZoneAnchor* zone) {
    // Leaving a zone takes the pedestrian off its list, so the list never keeps a removed body.
    if (ZoneAnchor* old = ownerZone_.Get(); old && old != zone) old->Unregister(this);
    ownerZone_ = engine::Ref<ZoneAnchor>(zone);
    if (zone) protectFromZoneDespawn_ = false;
}

// Clearing the reference makes a second call harmless, which matters because DespawnImmediate,
// OnDespawned and OnDestroy can all reach this for one removal.
void PedestrianController::LeaveOwnerZone() {
    if (ZoneAnchor* z = ownerZone_.Get()) z->Unregister(this);
    ownerZone_ = {};
}

void PedestrianController::DespawnImmediate() {
    LeaveOwnerZone();
    if (PedestrianPool* pool = PedestrianPool::Instance()) pool->Release(this);
    else engine::Destroy(&GetObject());
}

// Also the way out of a flight: it brings back walking speed, drops the path and cancels a plan
// still waiting for budget.
void PedestrianController::EnterIdle() {
    state_ = State::Idle;
    stateTimer_ = behavior_ ? RangeOf(engine::Random::Global(), behavior_->idleTimeRange) : 0;
    fleePlanPending_ = false;
    engine::NavMeshAgent* agent = agent_.Get();
    if (!agent) return;
    agent->SetSpeed(baseSpeed_);
    if (agent->IsOnNavMesh()) agent->ResetPath();
    if (logState) engine::Log::Info("PedestrianController", engine::Str("EnterIdle speed={:.2f} onNavMesh={}", baseSpeed_, agent->IsOnNavMesh()));
}

// Off the mesh no destination is set, but the timer still runs, so the state ends by time alone.
void PedestrianController::EnterWander() {
    state_ = State::Wander;
    stateTimer_ = behavior_ ? RangeOf(engine::Random::Global(), behavior_->wanderTimeRange) : 0;
    engine::NavMeshAgent* agent = agent_.Get();
    if (!agent) return;
    agent->SetSpeed(baseSpeed_);
    const Vec3 dest = WanderDestination();
    if (agent->IsOnNavMesh()) agent->SetDestination(dest);
    if (logState) engine::Log::Info("PedestrianController", engine::Str("EnterWander speed={:.2f} onNavMesh={}", baseSpeed_, agent->IsOnNavMesh()));
}

// The random offset and the snap to the mesh can each span the radius, so a point may lie up to
// twice the radius away: 48 m for 24. After eight failed tries the centre comes back unchecked,
// neither snapped to the mesh nor tested against the player.
Vec3 PedestrianController::RandomMeshPoint(const Vec3& centre, float radius) {
    engine::Random& rng = engine::Random::Global();
    const PedestrianSystem* system = PedestrianSystem::Instance();
    for (int i = 0; i < 8; ++i) {
        engine::NavMeshHit hit;
        if (!engine::NavMesh::SamplePosition(centre + radius * rng.InsideUnitSphere(), hit, radius, engine::NavMesh::AllAreas))
            continue;
        // Nobody strolls into the player.
        if (system && !system->IsClearOfPlayer(hit.position)) continue;
        return hit.position;
    }
    return centre;
}

// Returns true when it has taken over, and Update then skips the state logic for that frame.
// Between checks it returns false, so the wander it started runs on normally.
bool PedestrianController::StepAsideFromPlayer() {
    const float now = engine::Time::GameTime();
    if (now < nextClearanceCheckTime_) return false;
    nextClearanceCheckTime_ = now + ClearanceCheckInterval;
    const PedestrianSystem* system = PedestrianSystem::Instance();
    const engine::Transform* player = system ? system->PlayerTransform() : nullptr;
    const Vec3 pos = GetTransform().Position();
    if (!player || system->IsClearOfPlayer(pos)) return false;
    // The player walked into it (or it into him): a few steps away from him, then on as usual.
    Vec3 away = engine::Horizontal(pos - player->Position());
    // Within 1 cm of the player there is no usable direction away from him, and normalizing would
    // divide by almost zero.
    away = glm::dot(away, away) < 1e-4f ? HorizontalRandomDirection(engine::Random::Global()) : glm::normalize(away);
    state_ = State::Wander;
    stateTimer_ = behavior_ ? RangeOf(engine::Random::Global(), behavior_->wanderTimeRange) : 0;
    engine::NavMeshAgent* agent = agent_.Get();
    if (!agent || !agent->IsOnNavMesh()) return true;
    agent->SetSpeed(baseSpeed_);
    agent->SetStopped(false);
    agent->SetDestination(RandomMeshPoint(pos + away * StepAsideDistance, 1.0f));
    return true;
}

Vec3 PedestrianController::WanderDestination() {
    const float r = behavior_ ? behavior_->WanderRadius() : 24.0f;
    if (ZoneAnchor* zone = ownerZone_.Get()) {
        Vec3 poi;
        // Around a point of interest the spread is narrower: a wander radius of 24 m becomes 8.4
        // m.
        if (zone->TryGetPoiPosition(poi, poiIndex_, useRoundRobinPoi_)) return RandomMeshPoint(poi, r * 0.35f);
    }
    return RandomMeshPoint(GetTransform().Position(), r);
}

// Prefers the reachable candidate farthest from the threat. For a flee distance of 18 m,
// candidates lie 10.8 m out and may snap to the mesh within 9 m. Without budget, or with no
// candidate reachable, it takes a point 18 m straight away with no path check, and at last its own
// position. The planned flag reports that the search ran, not that it found something.
Vec3 PedestrianController::FindFleeDestination(const Vec3& threat, bool& planned) {
    engine::Random& rng = engine::Random::Global();
    const Vec3 pos = GetTransform().Position();
    const float fleeDistance = behavior_ ? behavior_->FleeDistance() : 18.0f;
    Vec3 away = pos - threat;
    away.y = 0;
    away = glm::dot(away, away) < 0.01f ? HorizontalRandomDirection(rng) : glm::normalize(away);
    const float search = std::max(fleeDistance * 0.5f, 1.0f);
    const float step = std::max(fleeDistance * 0.6f, 2.0f);
    engine::NavMeshAgent* agent = agent_.Get();
    const int mask = agent ? agent->AreaMask() : engine::NavMesh::AllAreas;

    // The full search only when the whole of it fits in this frame's budget.
    planned = PlansLeft() >= FleeCandidates;
    if (planned) {
        bool found = false;
        float best = -1;
        Vec3 bestPoint = pos;
        engine::NavMeshPath path;
        for (int i = 0; i < FleeCandidates; ++i) {
            // Shifting the unit vector by up to 0.35 turns it at most about 20 degrees, so no
            // candidate leads back towards the threat.
            Vec3 dir = away + 0.35f * rng.InsideUnitSphere();
            dir.y = 0;
            dir = glm::dot(dir, dir) < 1e-6f ? away : glm::normalize(dir);
            engine::NavMeshHit hit;
            if (!engine::NavMesh::SamplePosition(pos + step * dir, hit, search, mask)) continue;
            // The result can be ignored because room for all 14 was checked before the loop.
            // Candidates that miss the mesh cost nothing.
            TakePlan();
            if (!engine::NavMesh::CalculatePath(pos, hit.position, mask, path, FleeSearchNodes)) continue;
            if (path.status != engine::NavMeshPathStatus::Complete) continue;
            const float score = glm::length(hit.position - threat);
            if (score > best) {
                best = score;
                bestPoint = hit.position;
                found = true;
            }
        }
        if (found) return bestPoint;
    }
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(pos + std::max(fleeDistance, 1.0f) * away, hit, search, mask)) return hit.position;
    if (logState) engine::Log::Info("PedestrianController", "FindFleeDestination failed, using current position");
    return pos;
}

void PedestrianController::SetFleeDestination() {
    // Neither a full search nor a quick destination fits this frame: keep running the way it
    // was going and try again next frame.
    if (PlansLeft() < FleeCandidates && !TakeQuick()) {
        fleePlanPending_ = true;
        return;
    }
    bool planned = false;
    const Vec3 dest = FindFleeDestination(fleeFrom_, planned);
    // After a quick destination the plan stays pending, so Update replaces it once a full search
    // fits.
    fleePlanPending_ = !planned;
    engine::NavMeshAgent* agent = agent_.Get();
    bool set = false;
    if (agent && agent->IsOnNavMesh()) set = agent->SetDestination(dest);
    lastFleeDestination_ = dest;
    if (logState)
        engine::Log::Info("PedestrianController", engine::Str("Flee destination setDest={} planned={}", set, planned));
}

// Uses profile_ and behavior_ unchecked, so callers must have tested both. A repeated threat
// restarts the timer and moves the point it runs from.
void PedestrianController::EnterFlee(const Vec3& threat) {
    const bool starting = state_ != State::Flee;
    state_ = State::Flee;
    stateTimer_ = behavior_->FleeDuration();
    fleeFrom_ = threat;
    float speed = baseSpeed_ * behavior_->FleeSpeedMultiplier();
    // A positive run speed replaces the multiplied walking speed: without one, 1.2 m/s times 1.4
    // gives 1.68 m/s.
    if (std::isfinite(profile_->runSpeed) && profile_->runSpeed > 0) speed = std::min(profile_->runSpeed, 30.0f);
    if (engine::NavMeshAgent* agent = agent_.Get()) {
        agent->SetSpeed(speed);
        agent->SetStopped(false);
        agent->SetUpdatePosition(true);
        agent->SetUpdateRotation(true);
        WarpToMeshIfOff();
    }
    SetFleeDestination();
    nextFleeRepathTime_ = engine::Time::GameTime() + std::max(fleeRepathCooldown, 0.05f);
    // A fresh scare is voiced; a new threat while already running is not.
    if (starting) VoiceEvent.Raise("Flee");
}

// A direct order to run: unlike a stimulus it ignores reactToThreats and distance.
void PedestrianController::Flee(const Vec3& threat) {
    if (!profile_ || !behavior_ || !engine::IsFinite(threat) || IsDead()) return;
    EnterFlee(threat);
}

void PedestrianController::OnStimulus(const StimulusEvent& e) {
    // A body hears nothing, its own killing hit included.
    if (!profile_ || !behavior_ || !profile_->reactToThreats || IsDead()) return;
    const int type = static_cast<int>(e.Type);
    if (type < 0 || type > 5 || !engine::IsFinite(e.Position)) return;
    const float alert = std::isfinite(profile_->alertRadius) ? profile_->alertRadius : 0.0f;
    // The larger radius wins: with an alert radius of 10 m and an event radius of 25 m, a
    // pedestrian 20 m away still reacts.
    const float radius = std::max(alert, std::isfinite(e.Radius) ? e.Radius : 0.0f);
    const float dist = glm::length(GetTransform().Position() - e.Position);
    if (dist > radius) {
        if (logStimulus) engine::Log::Info("PedestrianController", "Stimulus ignored: out of range");
        return;
    }
    if (logStimulus)
        engine::Log::Info("PedestrianController", engine::Str("Stimulus type={} radius={:.1f} dist={:.1f}", type, radius, dist));
    EnterFlee(e.Position);
}

void PedestrianController::Update() {
    if (!profile_ || !behavior_ || IsDead()) return;
    stateTimer_ -= engine::Time::DeltaTime();
    engine::NavMeshAgent* agent = agent_.Get();
    // A flight is not interrupted by the player standing close, as a side step would switch it
    // back to wandering.
    if (state_ != State::Flee && StepAsideFromPlayer()) return;
    switch (state_) {
        case State::Idle:
            if (stateTimer_ <= 0) EnterWander();
            break;
        case State::Wander:
            if (stateTimer_ <= 0) {
                EnterIdle();
            } else if (agent && agent->IsOnNavMesh() && !agent->PathPending() &&
                       agent->RemainingDistanceAtMost(agent->StoppingDistance() + 0.1f)) {
                EnterIdle();
            }
            break;
        case State::Flee: {
            if (stateTimer_ <= 0) {
                EnterIdle();
                return;
            }
            if (!agent || !agent->IsOnNavMesh() || agent->PathPending()) break;
            const float now = engine::Time::GameTime();
            // A flight started while the budget was spent gets its planned destination as soon
            // as the budget allows.
            if (fleePlanPending_ && PlansLeft() >= FleeCandidates) {
                SetFleeDestination();
                nextFleeRepathTime_ = now + std::max(fleeRepathCooldown, 0.05f);
                break;
            }
            if (now < nextFleeRepathTime_) break;
            const Vec3 dv = agent->DesiredVelocity();
            // Still on its way: it has a path and wants to move at 0.01 m/s or more (1e-4 is that
            // speed squared). Otherwise it has arrived or is stuck before the flight is over, and
            // gets a new destination.
            if (agent->HasPath() && glm::dot(dv, dv) >= 1e-4f) break;
            nextFleeRepathTime_ = now + std::max(fleeRepathCooldown, 0.05f);
            SetFleeDestination();
            break;
        }
    }
}

}  // namespace game
