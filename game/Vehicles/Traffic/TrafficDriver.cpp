/*
 * Drives an AI car from node to node along a traffic path. Each Update advances the route, derives
 * a target speed, probes ahead with three sphere casts and turns the results into throttle,
 * steering and brake for the vehicle controller; honking and backing out when stuck hang on the
 * same sensor result. Impacts and stimuli meet in TriggerFlee, which sets a timed state that
 * Update ends. The driver gives up AI control when it is disabled, detached or finds the car
 * occupied, and detaching also bars it from being enabled again.
 */
#include "game/Vehicles/Traffic/TrafficDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Core/Transform.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Collision.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/Rigidbody.h"
#include "game/NPC/Pedestrians/StimulusBus.h"
#include "game/Vehicles/IVehicleHornSwitch.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "game/Vehicles/Traffic/TrafficPath.h"
#include "game/Vehicles/Traffic/TrafficZoneAnchor.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace game {

using engine::Vec3;

namespace {

// Guards for tuning values: a value that is not finite becomes the fallback, and only then is the
// floor applied. NonNegative(-3, 12) is therefore 0, while NonNegative(NaN, 12) is 12.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
float AtLeast(float v, float floor, float fallback) { return std::max(Finite(v, fallback), floor); }
float NonNegative(float v, float fallback) { return AtLeast(v, 0.0f, fallback); }

// The car counts as standing below this, for the stuck figure.
constexpr float StandingSpeedKmh = 1.0f;

}  // namespace

void TrafficDriver::Awake() {
    if (!controller) controller = GetComponent<VehicleController_Wheel>();
    // The horn is searched by interface but stored as a component reference, so Horn() has to cast
    // it back at each use.
    if (!horn) {
        if (IVehicleHornSwitch* h = GetComponentInChildren<IVehicleHornSwitch>(true)) horn = dynamic_cast<engine::Component*>(h);
    }
    // Cars spawned together still drive apart at forks.
    rng_.Seed(0x7AFF1Cu ^ (static_cast<std::uint64_t>(GetObject().Id()) * 0x9E3779B97F4A7C15ull));
}

void TrafficDriver::OnEnable() {
    // Initialize does not clear detached_, so a driver that has let go of its car switches itself
    // straight off again when enabled.
    if (detached_) {
        SetEnabled(false);
        return;
    }
    if (VehicleController_Wheel* car = controller.Get(); car && !car->IsOccupied()) car->SetAIControl(true);
    if (fleeOnStimulus && !stimulusSub_) {
        // The handler captures a Ref rather than this, so a stimulus that arrives after the driver
        // is gone finds nothing to call.
        engine::Ref<TrafficDriver> self(this);
        stimulusSub_ = StimulusBus::Subscribe([self](const StimulusEvent& e) {
            if (TrafficDriver* d = self.Get()) d->HandleStimulus(e);
        });
    }
}

void TrafficDriver::OnDisable() {
    if (stimulusSub_) StimulusBus::Unsubscribe(stimulusSub_);
    stimulusSub_ = 0;
    // Only an unoccupied car is braked and released here; with someone aboard, the inputs are no
    // longer this driver's to set.
    if (VehicleController_Wheel* car = controller.Get(); car && !car->IsOccupied()) {
        car->SetAIInputs(0.0f, 0.0f, true);
        car->SetAIControl(false);
    }
    if (IVehicleHornSwitch* h = Horn()) h->SetHornHeld(false);
    LeaveZone();
}

void TrafficDriver::LeaveZone() {
    if (TrafficZoneAnchor* zone = ownerZone.Get()) zone->Unregister(this);
    ownerZone = {};
}

// Draws the node after startNode in advance, since Update looks one node beyond the current one.
// With a null startNode, Update begins at the closest node; with a null route it does not drive.
// The zone is only stored here, not registered with.
void TrafficDriver::Initialize(TrafficPath* route, TrafficNode* startNode, TrafficZoneAnchor* zone) {
    path = route;
    currentNode = startNode;
    upcoming_ = route && startNode ? route->GetNextNode(startNode, rng_) : nullptr;
    ownerZone = zone;
    routeEnded_ = false;
    standingSeconds_ = 0;
}

// Unlike OnDisable, this brakes and releases the car even when it is occupied. LeaveZone empties
// ownerZone, so running it again on disable does nothing.
void TrafficDriver::DetachFromTraffic() {
    if (VehicleController_Wheel* car = controller.Get()) {
        car->SetAIInputs(0.0f, 0.0f, true);
        car->SetAIControl(false);
    }
    LeaveZone();
    path = {};
    currentNode = {};
    upcoming_ = {};
    detached_ = true;
    SetEnabled(false);
}

IVehicleHornSwitch* TrafficDriver::Horn() const { return dynamic_cast<IVehicleHornSwitch*>(horn.Get()); }

void TrafficDriver::AdvanceTo(TrafficNode* node) {
    currentNode = node;
    const TrafficPath* p = path.Get();
    // The branch at a fork is drawn once, on arrival, and kept. The look-ahead aim and the later
    // advance thus follow the same branch.
    upcoming_ = p && node ? p->GetNextNode(node, rng_) : nullptr;
    standingSeconds_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Fleeing

bool TrafficDriver::TriggerFlee() {
    // Both times count from this trigger. With a duration of 4 s and a cooldown of 1.25 s, a
    // trigger at 10 s flees until 14 s; another is accepted from 11.25 s, and one at 12 s extends
    // the flight to 16 s.
    const float now = engine::Time::GameTime();
    if (!fleeEnabled || detached_ || now < nextFleeAllowed) return false;
    state = TrafficState::Flee;
    fleeUntil = now + AtLeast(fleeDuration, 0.1f, 4.0f);
    nextFleeAllowed = now + NonNegative(fleeCooldown, 1.25f);
    return true;
}

void TrafficDriver::HandleImpact(float closingSpeed) {
    if (fleeOnImpact && std::isfinite(closingSpeed) && closingSpeed >= Finite(fleeImpactSpeed, 6.0f)) TriggerFlee();
}

void TrafficDriver::HandleStimulus(const StimulusEvent& e) {
    // Writing the radius test as a negated comparison also rejects NaN.
    if (!fleeOnStimulus || !IsActiveAndEnabled() || !(e.Radius > 0.0f) || !engine::IsFinite(e.Position)) return;
    if (std::find(fleeStimulusTypes.begin(), fleeStimulusTypes.end(), e.Type) == fleeStimulusTypes.end()) return;
    const engine::Transform& self = GetTransform();
    const engine::Transform* source = e.Source ? e.Source : (e.SourceRef ? &e.SourceRef->GetTransform() : nullptr);
    // Stimuli from this car or anything attached below it are ignored, or the car would flee from
    // itself.
    if (source && (source == &self || source->IsChildOf(&self))) return;
    const Vec3 d = e.Position - self.Position();
    if (glm::dot(d, d) > e.Radius * e.Radius) return;
    TriggerFlee();
}

void TrafficDriver::OnCollisionEnter(const engine::Collision& collision) {
    Vec3 v = collision.relativeVelocity;
    // Only the velocity along the first contact's normal counts, so a scrape is milder than a
    // head-on hit: a speed of 10 with 2 of it along the normal gives 2. Without contacts the whole
    // relative velocity is used.
    if (collision.contactCount > 0) v = collision.GetContact(0).normal * glm::dot(v, collision.GetContact(0).normal);
    HandleImpact(glm::length(v));
}

// ---------------------------------------------------------------------------------------------
// The drive

float TrafficDriver::GetTargetSpeedKmh(const Vec3& aimPoint, const TrafficStateTuning& tuning) const {
    const TrafficNode* node = currentNode.Get();
    const TrafficPath* p = path.Get();
    // A node's positive speed limit wins, then the path's default, then 35.
    float base = node && Finite(node->speedLimitKmh, 0.0f) > 0.0f ? node->speedLimitKmh
                                                                   : (p ? NonNegative(p->defaultSpeedKmh, 35.0f) : 35.0f);
    const engine::Transform& t = GetTransform();
    const Vec3 to = engine::Horizontal(aimPoint - t.Position());
    if (glm::dot(to, to) >= 0.0001f) {
        const Vec3 fwd = engine::Horizontal(t.Forward());
        const float a = engine::Angle(fwd, to);
        // The speed falls with the angle to the aim point and reaches the bend speed at 80
        // degrees. For a base of 50 and a minimum of 12, bend is max(12, 20) = 20, so an aim point
        // 40 degrees off gives 35.
        const float bend = std::max(NonNegative(minTurnSpeedKmh, 12.0f), 0.4f * base);
        base += (bend - base) * engine::Clamp01(Finite(a, 0.0f) / 80.0f);
    }
    float speed = std::max(Finite(tuning.minSpeedKmh, 0.0f), AtLeast(tuning.speedMultiplier, 0.1f, 1.0f) * base);
    // Applied after the minimum speed, so the car's own top speed has the last word.
    if (const VehicleController_Wheel* car = controller.Get(); car && Finite(car->maxSpeedKmh, 0.0f) > 0.0f) {
        speed = std::min(speed, car->maxSpeedKmh);
    }
    return speed;
}

float TrafficDriver::ComputeSteerInput(const Vec3& aimPoint, float sensitivity) const {
    const Vec3 local = GetTransform().InverseTransformPoint(aimPoint);
    // Height is left out, so a slope does not weaken the steering. The quotient below is the sine
    // of the angle to the aim point: 3 to the right and 4 ahead gives 0.6. The floor avoids
    // dividing by zero on top of the point.
    const float dist = std::max(std::sqrt(local.x * local.x + local.z * local.z), 0.01f);
    const float s = std::clamp(local.x / dist, -1.0f, 1.0f);
    const float steer = std::clamp(AtLeast(sensitivity, 0.1f, 1.0f) * s, -1.0f, 1.0f);
    return std::fabs(steer) < NonNegative(steerDeadZone, 0.02f) ? 0.0f : steer;
}

float TrafficDriver::ComputeThrottleInput(float speedKmh, float targetKmh, bool mustStop, float obstacleDistance) const {
    if (mustStop || !(targetKmh > speedKmh)) return 0.0f;
    // Throttle is the missing share of the target speed: 20 km/h with a target of 40 gives 0.5.
    // The divisor of at least 5 keeps very low targets gentle, so a standing car with a target of
    // 2 gets 0.4.
    float t = engine::Clamp01((targetKmh - speedKmh) / std::max(targetKmh, 5.0f));
    const float stop = NonNegative(obstacleStopDistance, 4.0f);
    const float brake = NonNegative(obstacleBrakeDistance, 8.0f);
    if (obstacleDistance > 0.0f && obstacleDistance < brake) {
        // Fades the throttle from full at the brake distance to none at the stop distance; with 8
        // and 4, an obstacle at 6 halves it.
        t *= brake > stop ? engine::Clamp01((obstacleDistance - stop) / (brake - stop)) : 0.0f;
    }
    return t;
}

TrafficDriver::SensorHit TrafficDriver::TryGetObstacle(const Vec3& origin) const {
    SensorHit out;
    const engine::Transform& self = GetTransform();
    const float range = NonNegative(obstacleCheckDistance, 12.0f);
    const float radius = std::clamp(Finite(obstacleRadius, 0.8f), 0.01f, 5.0f);
    // The cast skips this car, triggers and what the car drives over while Bullet reports hits
    // and keeps only the nearest of the rest: nothing is collected or sorted.
    engine::CastFilter filter;
    filter.layerMask = obstacleMask;
    filter.triggers = engine::QueryTriggerInteraction::Ignore;
    filter.excludeHierarchy = &self;
    // With the fallback values a sphere of radius 0.8 starts only 0.5 above the car's origin, so
    // it can touch the road. Surfaces whose normal has a y of 0.65 or more, slopes up to about 49
    // degrees, are therefore passed over.
    if (ignoreGroundHits) filter.skipNormalYAtLeast = Finite(groundNormalMin, 0.65f);
    engine::RaycastHit h;
    if (!engine::Physics::SphereCastNearest(origin, radius, self.Forward(), h, range, filter, &out.ignoredGround)) {
        return out;
    }
    out.hit = true;
    out.distance = h.distance;
    out.collider = h.collider.Get();
    // A character controller or a capsule collider is what counts as a person; ComputeAvoidance
    // uses this to choose braking over swerving.
    out.person = dynamic_cast<const engine::CharacterController*>(out.collider) ||
                 dynamic_cast<const engine::CapsuleCollider*>(out.collider);
    return out;
}

TrafficDriver::Avoidance TrafficDriver::ComputeAvoidance(float stop, float brake, float strength, float dt) {
    Avoidance a;
    const engine::Transform& t = GetTransform();
    const Vec3 origin = t.Position() + t.Forward() * Finite(sensorForwardOffset, 1.2f) +
                        Vec3(0, 1, 0) * Finite(sensorHeight, 0.5f);
    const Vec3 side = t.Right() * Finite(sensorSideOffset, 0.9f);
    // All three casts run parallel to the car's forward axis, from its middle and both sides, so
    // together they cover its width rather than a fan.
    const SensorHit centre = TryGetObstacle(origin);
    const SensorHit left = TryGetObstacle(origin - side);
    const SensorHit right = TryGetObstacle(origin + side);

    const SensorHit* nearest = nullptr;
    for (const SensorHit* h : {&centre, &left, &right}) {
        if (h->hit && (!nearest || h->distance < nearest->distance)) nearest = h;
    }
    if (nearest) {
        a.hasObstacle = true;
        a.obstacleDistance = nearest->distance;
        a.mustStop = nearest->distance <= stop;
    }
    // Rises from 0 at the brake distance to 1 at the stop distance; with 8 and 4, a hit at 5 gives
    // 0.75.
    auto closeness = [&](float d) { return brake > stop ? 1.0f - engine::Clamp01((d - stop) / (brake - stop)) : 1.0f; };
    const float range = NonNegative(obstacleCheckDistance, 12.0f);
    float sum = 0.0f;
    // A car swerving round someone would clip them: for people it only brakes.
    const bool swerve = !(stopForPeople && ((centre.hit && centre.person) || (left.hit && left.person) ||
                                            (right.hit && right.person)));
    if (swerve) {
        if (centre.hit) {
            // A side without a hit counts as free for the full range, and the centre hit steers
            // towards the side with more room, left on a tie. Positive steers right: with centre
            // and left both hit at 6, distances 4 and 8 and strength 2.2, the sum is 1.1 + 1.1,
            // clamped to 1.
            const float l = left.hit ? left.distance : range;
            const float r = right.hit ? right.distance : range;
            sum += (l < r ? 1.0f : -1.0f) * closeness(centre.distance) * strength;
        }
        if (left.hit) sum += closeness(left.distance) * strength;
        if (right.hit) sum -= closeness(right.distance) * strength;
    }
    sum = std::clamp(sum, -1.0f, 1.0f);
    const float smoothing = Finite(avoidSteerSmoothing, 10.0f);
    if (smoothing > 0.0f) {
        // Closes a share of the gap each frame: a smoothing of 10 at 0.02 s moves 20 % of the way.
        // The clamp stops a long frame from overshooting.
        debugAvoidSteer_ += (sum - debugAvoidSteer_) * engine::Clamp01(smoothing * dt);
        a.steer = debugAvoidSteer_;
    } else {
        debugAvoidSteer_ = sum;
        a.steer = sum;
    }
    lastObstacle_ = nearest ? nearest->collider : nullptr;
    if (showDebug) {
        debugIgnoredGroundHit_ = centre.ignoredGround || left.ignoredGround || right.ignoredGround;
        debugObstacleCollider_ = nearest ? nearest->collider : nullptr;
    }
    return a;
}

void TrafficDriver::UpdateHonk(const Avoidance& a, float speedKmh, float now) {
    IVehicleHornSwitch* h = Horn();
    if (!h || !h->IsHornMode()) return;
    // The car honks only while rolling, off cooldown, and when the obstacle really makes it swerve
    // or stop.
    if (!(a.obstacleDistance > 0.0f) || speedKmh < 1.0f || now < nextHornTime) return;
    if (std::fabs(a.steer) < 0.05f && !a.mustStop) return;
    h->SetHornHeld(true);
    ++honks_;
    // Both times count from the start of the honk. This method only presses the horn; the end of
    // Update lets go of it.
    hornReleaseTime = now + AtLeast(hornAvoidHoldTime, 0.05f, 0.2f);
    nextHornTime = now + AtLeast(hornAvoidCooldown, 0.1f, 3.0f);
}

void TrafficDriver::Update() {
    VehicleController_Wheel* car = controller.Get();
    if (detached_) return;
    // The driver stays enabled while someone else has the car, so it takes control again once the
    // seat is empty.
    if (!car || car->IsOccupied()) {
        if (car) {
            car->SetAIInputs(0.0f, 0.0f, true);
            car->SetAIControl(false);
        }
        return;
    }
    TrafficPath* route = path.Get();
    if (!route) return;
    const engine::Transform& t = GetTransform();
    const Vec3 pos = t.Position();
    if (!currentNode) AdvanceTo(route->GetClosestNode(pos));
    TrafficNode* node = currentNode.Get();
    if (!node) return;
    if (!upcoming_) upcoming_ = route->GetNextNode(node, rng_);

    const float now = engine::Time::GameTime();
    const float dt = engine::Time::DeltaTime();
    if (state == TrafficState::Flee && now >= fleeUntil) state = TrafficState::Cruise;

    // Measured on the ground plane, so a height difference between the car's origin and the
    // waypoint cannot keep it from being reached.
    const float reach = NonNegative(reachDistance, 3.5f);
    const Vec3 toNode = engine::Horizontal(node->GetTransform().Position() - pos);
    if (glm::dot(toNode, toNode) <= reach * reach) {
        // At most one node is passed per frame. A missing next node, or one equal to the current,
        // ends the route, and Initialize lifts that state again.
        TrafficNode* next = upcoming_.Get();
        if (next && next != node) {
            AdvanceTo(next);
            node = next;
        } else {
            // The end of a route that does not loop: stop here instead of circling the waypoint.
            routeEnded_ = true;
        }
    }

    const TrafficStateTuning& tuning = CurrentTuning();
    Vec3 aim = node->GetTransform().Position();
    const float lookAhead = NonNegative(lookAheadDistance, 6.0f) * NonNegative(tuning.lookAheadMultiplier, 1.0f);
    const float dNode = glm::length(engine::Horizontal(aim - pos));
    // Near the node the aim moves on to the following one, while currentNode stays until it is
    // within reach. With the fallback distances this happens between 6 and 3.5, so the car starts
    // turning early and the target speed already reflects the bend.
    if (dNode < lookAhead && dNode > 0.01f) {
        if (const TrafficNode* after = upcoming_.Get(); after && after != node) aim = after->GetTransform().Position();
    }

    const float target = routeEnded_ ? 0.0f : GetTargetSpeedKmh(aim, tuning);
    const float stop = NonNegative(obstacleStopDistance, 4.0f) * NonNegative(tuning.obstacleStopMultiplier, 1.0f);
    const float brakeDist = NonNegative(obstacleBrakeDistance, 8.0f) * NonNegative(tuning.obstacleBrakeMultiplier, 1.0f);
    const float strength = Finite(avoidSteerStrength, 2.2f) * Finite(tuning.avoidSteerMultiplier, 1.0f);
    const Avoidance avoid = ComputeAvoidance(stop, brakeDist, strength, dt);
    const float speed = car->SpeedKmh();
    UpdateHonk(avoid, speed, now);

    if (tuning.allowReverse) {
        // Must build up without a break; one frame without the need to stop, or above the stuck
        // speed, starts it over. With the fallback times, a car blocked from 10 s backs up from
        // about 11.2 to 12.4 s and may do so again from 14.4 s.
        stuckTimer = avoid.mustStop && speed <= Finite(stuckSpeedKmh, 0.5f) ? stuckTimer + dt : 0.0f;
        if (stuckTimer >= Finite(stuckTime, 1.2f) && now >= nextReverseAllowed) {
            reverseUntil = now + AtLeast(reverseDuration, 0.1f, 1.2f);
            nextReverseAllowed = reverseUntil + NonNegative(reverseCooldown, 2.0f);
            stuckTimer = 0.0f;
        }
    } else {
        stuckTimer = 0.0f;
    }
    const bool reversing = now < reverseUntil;
    // Moving only pauses this count; AdvanceTo and Initialize reset it. A car that rocks back and
    // forth without reaching a node thus keeps adding up standing time.
    standingSeconds_ = std::fabs(speed) <= StandingSpeedKmh && !routeEnded_ ? standingSeconds_ + dt : standingSeconds_;

    float throttle = 0.0f, steer = 0.0f;
    bool brake = false;
    if (reversing) {
        // Backs out straight, with steering at 0 and the brake off, whatever the sensors ahead
        // report.
        throttle = -engine::Clamp01(Finite(reverseThrottle, 0.6f));
    } else {
        steer = std::clamp(avoid.steer + ComputeSteerInput(aim, tuning.steerSensitivity), -1.0f, 1.0f);
        throttle = ComputeThrottleInput(speed, target, avoid.mustStop, avoid.obstacleDistance);
        const float eps = NonNegative(stopSpeedEpsilonKmh, 1.0f);
        // Too fast to stop short of the obstacle by coasting: brake now.
        const float v = std::max(speed, 0.0f) / 3.6f;
        // The stopping distance is v² / 2a. At 36 km/h and a deceleration of 6 that is 100 / 12,
        // about 8.3, so with a stop distance of 4 braking begins once the obstacle is within about
        // 12.3.
        const bool closing = avoid.hasObstacle && avoid.obstacleDistance - stop <= v * v / (2.0f * AtLeast(brakeDeceleration, 0.5f, 6.0f));
        if (closing) throttle = 0.0f;
        brake = avoid.mustStop || closing || routeEnded_ || (target <= eps && speed > eps);
    }

    if (showDebug) {
        debugSpeedKmh_ = speed;
        debugTargetSpeedKmh_ = target;
        debugThrottle_ = throttle;
        debugSteer_ = steer;
        debugBrake_ = brake;
        debugMustStop_ = avoid.mustStop;
        debugHasObstacle_ = avoid.hasObstacle;
        debugObstacleDistance_ = avoid.obstacleDistance;
        debugNode_ = node;
        debugReversing_ = reversing;
        debugState_ = state;
        debugFleeTimeLeft_ = state == TrafficState::Flee ? std::max(fleeUntil - now, 0.0f) : 0.0f;
    }

    car->SetAIInputs(throttle, steer, brake);
    car->SetAIControl(true);
    // A parked body sleeps; wheel torque alone would not wake it.
    if (throttle != 0.0f) {
        if (engine::Rigidbody* body = car->Body(); body && body->IsSleeping()) body->WakeUp();
    }
    // A hornReleaseTime of 0 means no honk is pending, so the horn is released once per honk and
    // not on every frame.
    if (hornReleaseTime > 0.0f && now >= hornReleaseTime) {
        if (IVehicleHornSwitch* h = Horn()) h->SetHornHeld(false);
        hornReleaseTime = 0.0f;
    }
}

}  // namespace game
