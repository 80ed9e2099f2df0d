/*
 * Steers a police car after the player by throttle, steering and brake inputs alone, in ticks
 * spaced by the brain profile. Each tick first looks for the player and reports a sighting, then
 * decides how to drive. While chasing, the route search fills `nodePath_`, the aim step walks
 * `nodePathIndex_` along it and leaves the coming bend in `turnAhead_`, and the driving step turns
 * both into inputs. The stuck check works through `reverseUntilTime_`: while that time lies ahead,
 * reversing replaces driving. Initialize has to supply both profiles before any of this takes
 * effect.
 */
#include "game/Systems/Pursuit/PursuitVehicleBrain.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "engine/Physics/Collision.h"
#include "engine/Physics/Physics.h"
#include "game/Core/IAliveState.h"
#include "game/Player/FirstPersonController.h"
#include "game/Systems/Pursuit/PursuitTrafficNodeGraph.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace game {

namespace {

// Climbs from the object through its parents, so a collider deep in a car's hierarchy still counts
// as that car. The root itself counts too; a null on either side gives false.
bool IsSelfOrBelow(const engine::Object* o, const engine::Object* root) {
    if (!o || !root) return false;
    for (const engine::Transform* t = &o->GetTransform(); t; t = t->Parent()) {
        if (&t->GetObject() == root) return true;
    }
    return false;
}

std::string NameOf(const engine::Ref<TrafficNode>& n) { return n ? std::string(n->GetObject().Name()) : std::string(); }

}  // namespace

void PursuitVehicleBrain::Awake() {
    // A controller assigned beforehand is kept; the search only fills an empty one.
    if (!controller) controller = GetComponent<VehicleController_Wheel>();
    nodePath_.reserve(RouteCapacity);
}

void PursuitVehicleBrain::OnEnable() {
    if (VehicleController_Wheel* c = controller.Get()) c->SetAIControl(true);
}

void PursuitVehicleBrain::OnDisable() {
    if (VehicleController_Wheel* c = controller.Get()) c->SetAIControl(false);
}

// Starts a fresh chase, also on a car already in use: route, stuck state and back-out are dropped,
// and Destroy goes back to Chase, which happens nowhere else. The counters of rams, back-outs and
// waypoints run on.
void PursuitVehicleBrain::Initialize(std::shared_ptr<const PursuitVehicleProfile> vehicle,
                                     std::shared_ptr<const PursuitVehicleBrainProfile> brain,
                                     engine::Transform* target) {
    vehicleProfile = std::move(vehicle);
    brainProfile = std::move(brain);
    BindTarget(target);
    state_ = State::Chase;
    nodePath_.clear();
    nodePathIndex_ = 0;
    stuckTimer_ = 0;
    stuckRepathAttempts_ = 0;
    reverseUntilTime_ = 0;
    const float now = engine::Time::GameTime();
    // All three timers fall due at once, so the next Update looks, searches a route and drives
    // without waiting out an interval.
    nextAiTickTime_ = nextPathTime_ = nextSightTime_ = now;
    // A disabled brain must not take the car over here; OnEnable does so later.
    if (VehicleController_Wheel* c = controller.Get(); c && IsActiveAndEnabled()) c->SetAIControl(true);
}

// Keeps the target together with its alive state, so the two must change only here. Null clears
// both.
void PursuitVehicleBrain::BindTarget(engine::Transform* target) {
    target_ = target ? &target->GetObject() : nullptr;
    targetAliveState_.Reset();
    if (!target) return;
    if (IAliveState* alive = target->GetObject().GetComponentInParent<IAliveState>(true)) {
        // IAliveState is cast across to Component because the reference can only hold components;
        // HasActiveTarget casts it back.
        targetAliveState_ = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(alive));
    }
}

engine::Transform* PursuitVehicleBrain::Target() const {
    engine::Object* o = target_.Get();
    return o ? &o->GetTransform() : nullptr;
}

bool PursuitVehicleBrain::HasActiveTarget() const {
    if (!target_) return false;
    const auto* alive = dynamic_cast<const IAliveState*>(targetAliveState_.Get());
    // A target without an alive state counts as alive, so it can be hunted but never ends the hunt
    // by dying.
    return !alive || alive->IsAlive();
}

std::string PursuitVehicleBrain::DebugStartNodeName() const { return NameOf(debugStartNode_); }
std::string PursuitVehicleBrain::DebugGoalNodeName() const { return NameOf(debugGoalNode_); }
std::string PursuitVehicleBrain::DebugNextNodeName() const { return NameOf(debugNextNode_); }

float PursuitVehicleBrain::DebugLastReportAge() const {
    return debugLastReportTime_ < 0 ? -1.0f : engine::Time::GameTime() - debugLastReportTime_;
}

bool PursuitVehicleBrain::IsBackingOut() const { return engine::Time::GameTime() < reverseUntilTime_; }

PursuitTrafficNodeGraph* PursuitVehicleBrain::Graph() {
    // Looked up on first need and then kept; while the scene has no instance, each call tries
    // again.
    if (!nodeGraph) {
        if (PursuitTrafficNodeGraph* g = PursuitTrafficNodeGraph::Instance()) nodeGraph = g;
    }
    return nodeGraph.Get();
}

engine::Object* PursuitVehicleBrain::TargetVehicle() const {
    const engine::Object* t = target_.Get();
    if (!t) return nullptr;
    // Searched afresh on every call instead of being stored, because the answer changes as the
    // target is parented under a car or taken out of it.
    auto* car = t->GetComponentInParent<VehicleController_Wheel>(true);
    return car ? &car->GetObject() : nullptr;
}

void PursuitVehicleBrain::Update() {
    if (!target_) {
        if (auto* fpc = GetScene().FindObjectOfType<FirstPersonController>()) BindTarget(&fpc->GetTransform());
    }
    // Stands before the tick check so that the brake is applied on every frame once the target is
    // dead. Sight reports, routing and stuck counting all rest meanwhile.
    if (target_ && !HasActiveTarget()) {
        if (VehicleController_Wheel* c = controller.Get()) c->SetAIInputs(0.0f, 0.0f, true);
        return;
    }
    const float now = engine::Time::GameTime();
    if (now < nextAiTickTime_) return;
    // Counted from now, not from the time that was due, so a long frame causes no burst of late
    // ticks: with an interval of 0.1, a tick due at 10.00 but run at 10.03 puts the next at 10.13.
    nextAiTickTime_ = now + (brainProfile ? brainProfile->AiTickInterval() : 0.1f);
    UpdateSight(now);
    Decide();
}

bool PursuitVehicleBrain::CanSeeTarget() const {
    const PursuitVehicleBrainProfile* p = brainProfile.get();
    const engine::Object* target = target_.Get();
    if (!p || !target) return false;
    const float range = p->SightDistance();
    // Written as negated comparisons so that NaN is refused along with zero and below. The angle
    // only switches sight on or off; its size is not used.
    if (!(range > 0.0f) || !(p->SightAngle() > 0.0f)) return false;
    const engine::Vec3 eye = GetTransform().Position() + engine::Vec3(0, p->SightOriginHeight(), 0);
    engine::Object* vehicle = TargetVehicle();
    const engine::Vec3 aim = (vehicle ? vehicle->GetTransform().Position() : target->GetTransform().Position()) +
                             engine::Vec3(0, TargetHeight, 0);
    const engine::Vec3 to = aim - eye;
    const float distance = glm::length(to);
    if (!std::isfinite(distance) || distance > range) return false;
    // Guards the division by `distance` below, which would give no usable direction at zero
    // length.
    if (distance < 1e-4f) return true;
    const std::vector<engine::RaycastHit> hits = engine::Physics::RaycastAll(
        eye, to / distance, distance, p->EngageLosMask(), engine::QueryTriggerInteraction::Ignore);
    // The first hit outside the police car itself decides: the player or his car means seen,
    // anything else blocks the view. This relies on the hits coming nearest first. An empty result
    // means not seen, so the mask has to include the layers of the player and his car.
    for (const engine::RaycastHit& h : hits) {
        const engine::Object* o = h.object.Get();
        if (!o || IsSelfOrBelow(o, &GetObject())) continue;
        return IsSelfOrBelow(o, target) || (vehicle && IsSelfOrBelow(o, vehicle));
    }
    return false;
}

void PursuitVehicleBrain::UpdateSight(float now) {
    const PursuitVehicleBrainProfile* p = brainProfile.get();
    if (!p || !target_) return;
    const float interval = p->SightReportInterval();
    // Checked only within an AI tick, so an interval shorter than the tick gains nothing.
    if (!(interval > 0.0f) || now < nextSightTime_) return;
    nextSightTime_ = now + interval;
    debugCanSeeTarget_ = CanSeeTarget();
    bool report = debugCanSeeTarget_;
    if (report) {
        lastSightTime_ = now;
    } else {
        const float hold = p->SightHoldTime();
        // Reports go on for a while after sight is lost. With a hold of 2 s and a last sighting at
        // 10.0, a check at 12.0 still reports and one at 12.25 does not. Before the first sighting
        // the far negative start value keeps this false.
        report = hold > 0.0f && now - lastSightTime_ <= hold;
    }
    debugReportedSight_ = report;
    if (!report) return;
    WantedSystem* wanted = WantedSystem::Instance();
    if (!wanted) wanted = GetScene().FindObjectOfType<WantedSystem>();
    if (!wanted) return;
    wanted->ReportSight(WantedSystem::ResolveOffender(target_.Get()));
    // Reached only when a wanted system took the report, so the debug age does not restart without
    // one.
    debugLastReportTime_ = now;
}

void PursuitVehicleBrain::Decide() {
    const PursuitVehicleBrainProfile* p = brainProfile.get();
    VehicleController_Wheel* car = controller.Get();
    const engine::Object* target = target_.Get();
    if (!p || !vehicleProfile || !car || !target) return;
    const float now = engine::Time::GameTime();
    const engine::Vec3 carPos = GetTransform().Position();
    const engine::Vec3 targetPos = target->GetTransform().Position();
    const float speed = car->SpeedKmh();
    const engine::Vec3 flat = engine::Horizontal(targetPos - carPos);
    const float distance = glm::length(flat);
    debugSpeedKmh_ = speed;
    debugDistance_ = distance;

    engine::Vec3 aim = targetPos;
    // Cleared every tick because ChasePoint sets it only when another waypoint follows; a leftover
    // bend would slow the car on a straight run at the player.
    turnAhead_ = 0;
    if (state_ == State::Chase) {
        // The distance is horizontal, so height does not delay the switch. In the tick that
        // switches, the aim is already the player himself.
        if (distance <= p->EngageDistance()) {
            state_ = State::Destroy;
        } else {
            UpdateRoute(now, carPos, targetPos);
            aim = ChasePoint(carPos, targetPos);
        }
    }
    desiredTargetPoint_ = debugDesiredPoint_ = aim;

    if (now < reverseUntilTime_) {
        if (speed > p->StuckSpeedKmh()) {
            reverseUntilTime_ = 0;  // it moves again: back to driving
        } else {
            car->SetAIControl(true);
            car->SetAIInputs(-p->StuckReverseThrottle(), 0.0f, false);
            return;
        }
    }
    UpdateStuck(speed, now);
    // Asked again because UpdateStuck may have just begun a back-out; without this the car would
    // push forward for one more tick.
    if (now < reverseUntilTime_) {
        car->SetAIControl(true);
        car->SetAIInputs(-p->StuckReverseThrottle(), 0.0f, false);
        return;
    }
    DriveTowards(aim, speed, turnAhead_);
}

void PursuitVehicleBrain::UpdateRoute(float now, const engine::Vec3& carPos, const engine::Vec3& targetPos) {
    PursuitTrafficNodeGraph* graph = Graph();
    if (!graph || now < nextPathTime_) return;
    // Set before the search, so a failed search also waits the full interval instead of repeating
    // every tick.
    nextPathTime_ = now + brainProfile->PathRecalcInterval();
    const float radius = brainProfile->NodeSearchRadius();
    // The route starts in a lane the car can drive on as it faces: on a two-way street the
    // nearest waypoint is as often one of the other direction, whose route would turn it round.
    TrafficNode* start = graph->GetClosestNodeFacing(carPos, radius, GetTransform().Forward());
    TrafficNode* goal = graph->GetClosestNode(targetPos, radius);
    debugStartNode_ = start;
    debugGoalNode_ = goal;
    nodePathIndex_ = 0;
    if (!start || !goal) {
        nodePath_.clear();
        return;
    }
    // Any waypoint within ramming reach of the player ends the chase as well as the nearest
    // one does; on a two-way street the nearest is often in the far lane, a block's loop away.
    if (!graph->TryFindPathNear(start, targetPos, brainProfile->EngageDistance(), nodePath_) &&
        !graph->TryFindPath(start, goal, nodePath_)) {
        nodePath_.clear();
        return;
    }
    // A route longer than the capacity keeps its first part: it is searched again long before
    // the car gets there.
    if (nodePath_.size() > RouteCapacity) nodePath_.resize(RouteCapacity);
    // Entry 0 is the waypoint the car starts from; aiming at the next one avoids turning back for
    // it. A route of one waypoint has to use entry 0.
    nodePathIndex_ = nodePath_.size() > 1 ? 1 : 0;
}

// Picks the point to drive at and moves on by at most one waypoint per call. Wherever the route
// gives nothing usable, the player's position is returned.
engine::Vec3 PursuitVehicleBrain::ChasePoint(const engine::Vec3& carPos, const engine::Vec3& targetPos) {
    debugNextNode_.Reset();
    if (nodePath_.empty()) return targetPos;
    const int last = static_cast<int>(nodePath_.size()) - 1;
    nodePathIndex_ = std::clamp(nodePathIndex_, 0, last);
    TrafficNode* node = nodePath_[static_cast<size_t>(nodePathIndex_)].Get();
    if (!node) return targetPos;
    // The floor of 2 m keeps waypoints reachable when the stop distance is tiny or zero.
    const float reach = std::max(brainProfile->StopDistance(), 2.0f);
    if (glm::length(node->GetTransform().Position() - carPos) <= reach) {
        // The last waypoint reached: the route is used up and the player is the aim, instead of
        // stopping on the waypoint and backing out from it over and over.
        if (nodePathIndex_ >= last) return targetPos;
        ++nodePathIndex_;
        ++waypointsReached_;
        node = nodePath_[static_cast<size_t>(nodePathIndex_)].Get();
        if (!node) return targetPos;
    }
    debugNextNode_ = node;
    const engine::Vec3 at = node->GetTransform().Position();
    if (nodePathIndex_ < last) {
        if (const TrafficNode* after = nodePath_[static_cast<size_t>(nodePathIndex_ + 1)].Get()) {
            const engine::Vec3 in = engine::Horizontal(at - carPos);
            const engine::Vec3 out = engine::Horizontal(after->GetTransform().Position() - at);
            // Legs shorter than 0.1 m (0.01 squared) have no dependable direction, so they count
            // as no bend.
            if (glm::dot(in, in) > 0.01f && glm::dot(out, out) > 0.01f) {
                // The angle between the leg to this waypoint and the leg after it, left or right
                // alike. From (0,0,0) to (0,0,20) and on to (20,0,20) gives 90.
                const float a = std::abs(engine::SignedAngle(in, out, engine::Vec3(0, 1, 0)));
                turnAhead_ = std::isfinite(a) ? a : 0.0f;
            }
        }
    }
    return at;
}

void PursuitVehicleBrain::DriveTowards(const engine::Vec3& point, float speedKmh, float turnAhead) {
    VehicleController_Wheel* car = controller.Get();
    const PursuitVehicleBrainProfile& p = *brainProfile;
    car->SetAIControl(true);
    const engine::Vec3 to = point - GetTransform().Position();
    const engine::Vec3 flat = engine::Horizontal(to);
    if (glm::length(flat) <= 0.1f) {
        car->SetAIInputs(0.0f, 0.0f, true);
        return;
    }
    const float distance = glm::length(to);
    const engine::Vec3 forward = engine::Horizontal(GetTransform().Forward());
    const float angle = engine::SignedAngle(forward, flat, engine::Vec3(0, 1, 0));
    // Steering grows with the angle to the point and is capped: with 30 degrees for full input, 15
    // gives 0.5 and 60 gives 1.
    const float steer = std::clamp(std::isfinite(angle) ? angle / p.SteerAngleForMaxInput() : 0.0f, -1.0f, 1.0f);
    float wanted = p.DesiredSpeedKmh();
    if (speedKmh > p.MaxSpeedKmh()) wanted *= p.ThrottleAtMaxSpeed();
    bool brake = distance <= p.BrakeDistance();
    if (const float corner = p.CornerSpeedKmh(); corner > 0.0f && corner < wanted && std::isfinite(angle)) {
        // The sharper of the present angle and the coming bend counts, so the car slows before the
        // turn, not in it. Wanted 80, corner speed 30 and corner angle 90 with a bend of 45
        // degrees give 0.5 and thus 55; with a margin of 5 it brakes above 60.
        const float bend = std::min(std::max(std::abs(angle), turnAhead) / p.CornerAngle(), 1.0f);
        wanted += (corner - wanted) * bend;
        if (bend > 0.0f && speedKmh > wanted + p.CornerBrakeMarginKmh()) brake = true;
    }
    // Comes after the corner blend, which would otherwise raise the zero again.
    if (distance <= p.StopDistance()) wanted = 0.0f;
    float throttle = 0.0f;
    if (speedKmh > wanted) {
        throttle = p.ThrottleAtMaxSpeed();
    } else if (wanted > 0.0f) {
        throttle = 1.0f;
    }
    car->SetAIInputs(throttle, steer, brake);
}

void PursuitVehicleBrain::UpdateStuck(float speedKmh, float now) {
    const PursuitVehicleBrainProfile& p = *brainProfile;
    if (speedKmh > p.StuckSpeedKmh()) {
        stuckTimer_ = 0;
        stuckRepathAttempts_ = 0;
        return;
    }
    // Each call counts as one whole tick, so this must run no more than once per tick. Decide
    // skips it while reversing, and the count therefore starts from zero after a back-out.
    stuckTimer_ += p.AiTickInterval();
    if (stuckTimer_ < p.StuckDuration()) return;
    // Only the first back-out in a row replaces the route; later ones keep what is there until the
    // car has moved faster than the stuck speed.
    if (stuckRepathAttempts_ == 0) {
        // Drive on from the waypoint nearest to where it got stuck.
        nodePath_.clear();
        nodePathIndex_ = 0;
        if (PursuitTrafficNodeGraph* graph = Graph()) {
            // The floor of 2 also matters for a radius of 0, which the graph would take as no
            // limit.
            if (TrafficNode* n = graph->GetClosestNode(GetTransform().Position(), std::max(p.NodeSearchRadius(), 2.0f))) {
                nodePath_.emplace_back(n);
            }
        }
    }
    reverseUntilTime_ = now + p.StuckReverseDuration();
    stuckTimer_ = 0;
    stuckRepathAttempts_ = std::min(stuckRepathAttempts_ + 1, 3);
    ++backOuts_;
}

void PursuitVehicleBrain::OnCollisionEnter(const engine::Collision& collision) {
    const engine::Object* other = collision.GetObject();
    const engine::Object* target = target_.Get();
    if (!other || !target) return;
    const engine::Object* vehicle = TargetVehicle();
    // The last test covers a hit on an object that the target is parented under, even if it is no
    // vehicle.
    if (!IsSelfOrBelow(other, target) && !(vehicle && IsSelfOrBelow(other, vehicle)) &&
        !IsSelfOrBelow(target, other)) {
        return;
    }
    const float now = engine::Time::GameTime();
    // Measured from the last counted ram, not the last contact: touches at 10.0, 10.3 and 10.6
    // count twice, at 10.0 and 10.6.
    if (now - lastRamTime_ < RamRepeatTime) return;
    lastRamTime_ = now;
    ++rams_;
}

}  // namespace game
