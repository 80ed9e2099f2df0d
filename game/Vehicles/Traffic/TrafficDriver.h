#pragma once
// The traffic driver: drives the car it sits on along a traffic route through the car's own AI
// inputs (throttle, steering, brake), never by moving it. Each frame it moves on to the next
// waypoint once within reachDistance (the successor is drawn once, when a waypoint becomes
// current, and serves both the look-ahead aim and the route), slows for bends, sweeps three
// forward sensors for obstacles, steers around them, brakes and stops for near ones, honks,
// backs up when stuck, and for a while drives off faster (flees) after a hard crash or a
// gunshot, attack, explosion or impact whose radius reaches it. At the end of a route that does
// not loop it brakes to a stand. When the player takes the car it lets go for good.
//
// Units: metres, km/h for speeds, seconds of game time; timers hold absolute game times.
// Invariants: the driver never writes inputs to an occupied car; a detached driver stays off;
// the driving step allocates nothing.
#include <array>
#include <cstdint>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Random.h"
#include "engine/Core/Ref.h"
#include "engine/Physics/LayerMask.h"
#include "game/NPC/Pedestrians/StimulusEvent.h"
#include "game/Vehicles/IVehicleHooks.h"

namespace engine {
class Collider;
struct Collision;
}  // namespace engine

namespace game {

class TrafficNode;
class TrafficPath;
class TrafficZoneAnchor;
class VehicleController_Wheel;
class IVehicleHornSwitch;

class TrafficDriver : public engine::Component, public IVehicleTrafficDriver {
public:
    enum class TrafficState : std::int32_t { Cruise = 0, Flee = 1 };

    struct TrafficStateTuning {
        float speedMultiplier = 1;
        float minSpeedKmh = 0;
        float steerSensitivity = 1;
        float lookAheadMultiplier = 1;
        float avoidSteerMultiplier = 1;
        float obstacleStopMultiplier = 1;
        float obstacleBrakeMultiplier = 1;
        bool allowReverse = true;
    };

    // One sensor sweep: whether it hit, how far and what.
    struct SensorHit {
        bool hit = false;
        float distance = 0;
        engine::Collider* collider = nullptr;
        bool ignoredGround = false;
        bool person = false;  // a character's capsule
    };
    struct Avoidance {
        float steer = 0;
        float obstacleDistance = 0;
        bool mustStop = false;
        bool hasObstacle = false;
    };

    engine::Ref<TrafficPath> path;
    engine::Ref<TrafficNode> currentNode;
    float reachDistance = 3.5f;
    float minTurnSpeedKmh = 12;
    float stopSpeedEpsilonKmh = 1;
    float lookAheadDistance = 6;
    float steerDeadZone = 0.02f;
    int obstacleMask = engine::LayerMask::AllLayers;
    float obstacleCheckDistance = 12;
    float obstacleRadius = 0.8f;
    float obstacleStopDistance = 4;
    float obstacleBrakeDistance = 8;
    bool ignoreGroundHits = true;
    float groundNormalMin = 0.65f;
    float sensorForwardOffset = 1.2f;
    float sensorHeight = 0.5f;
    float sensorSideOffset = 0.9f;
    // Deceleration the driver counts on (m/s²): an obstacle nearer than the stop distance plus
    // what it takes to stop from the current speed is braked for, not only coasted towards.
    float brakeDeceleration = 6;
    float avoidSteerStrength = 2.2f;
    float avoidSteerSmoothing = 10;
    // People in the way (character capsules) are stopped for, never swerved around.
    bool stopForPeople = true;
    float stuckSpeedKmh = 0.5f;
    float stuckTime = 1.2f;
    float reverseDuration = 1.2f;
    float reverseThrottle = 0.6f;
    float reverseCooldown = 2;
    bool fleeEnabled = true;
    float fleeDuration = 4;
    float fleeCooldown = 1.25f;
    float fleeImpactSpeed = 6;
    bool fleeOnImpact = true;
    bool fleeOnStimulus = true;
    std::array<StimulusType, 4> fleeStimulusTypes{StimulusType::Gunshot, StimulusType::Attack, StimulusType::Explosion,
                                                  StimulusType::Impact};
    TrafficStateTuning cruiseTuning{};
    TrafficStateTuning fleeTuning{1.35f, 35, 1.25f, 1.1f, 1.1f, 0.8f, 0.9f, false};
    bool showDebug = false;
    engine::Ref<engine::Component> horn;  // an IVehicleHornSwitch; found on the car when unset
    float hornAvoidCooldown = 3;
    float hornAvoidHoldTime = 0.2f;
    engine::Ref<VehicleController_Wheel> controller;
    engine::Ref<TrafficZoneAnchor> ownerZone;
    float stuckTimer = 0, reverseUntil = 0, nextReverseAllowed = 0, fleeUntil = 0, nextFleeAllowed = 0;
    TrafficState state = TrafficState::Cruise;
    float nextHornTime = 0, hornReleaseTime = 0;

    // Set by the spawner before the car drives: the route, the first waypoint and the zone.
    void Initialize(TrafficPath* route, TrafficNode* startNode, TrafficZoneAnchor* zone);
    // The player takes the car: AI control off with the brake on, the zone let go, the route
    // forgotten, and the driver off for good.
    void DetachFromTraffic() override;
    bool IsDetached() const { return detached_; }

    // Starts or extends a flee (while allowed); false when it was not allowed.
    bool TriggerFlee();
    // A crash of this car with the given closing speed (m/s).
    void HandleImpact(float closingSpeed);
    void HandleStimulus(const StimulusEvent& e);

    // The waypoint after the current one, drawn when the current one became current.
    TrafficNode* UpcomingNode() const { return upcoming_.Get(); }
    bool RouteEnded() const { return routeEnded_; }
    // Seconds the car has stood still since it last reached a waypoint (0 while it flows).
    float StuckSeconds() const { return standingSeconds_; }
    int HonkCount() const { return honks_; }
    // The nearest obstacle the sensors saw this frame (null without one).
    engine::Collider* LastObstacle() const { return lastObstacle_.Get(); }
    void SetSeed(std::uint64_t seed) { rng_.Seed(seed); }

    // The steps of the drive, open for the tests.
    float GetTargetSpeedKmh(const engine::Vec3& aimPoint, const TrafficStateTuning& tuning) const;
    float ComputeSteerInput(const engine::Vec3& aimPoint, float sensitivity) const;
    float ComputeThrottleInput(float speedKmh, float targetKmh, bool mustStop, float obstacleDistance) const;
    SensorHit TryGetObstacle(const engine::Vec3& origin) const;
    Avoidance ComputeAvoidance(float stopDistance, float brakeDistance, float strength, float dt);
    const TrafficStateTuning& CurrentTuning() const { return state == TrafficState::Flee ? fleeTuning : cruiseTuning; }

    // ---- debug read-outs ----
    float DebugSpeedKmh() const { return debugSpeedKmh_; }
    float DebugTargetSpeedKmh() const { return debugTargetSpeedKmh_; }
    float DebugThrottle() const { return debugThrottle_; }
    float DebugSteer() const { return debugSteer_; }
    float DebugAvoidSteer() const { return debugAvoidSteer_; }
    bool DebugBrake() const { return debugBrake_; }
    bool DebugMustStop() const { return debugMustStop_; }
    bool DebugHasObstacle() const { return debugHasObstacle_; }
    float DebugObstacleDistance() const { return debugObstacleDistance_; }
    engine::Collider* DebugObstacleCollider() const { return debugObstacleCollider_.Get(); }
    bool DebugIgnoredGroundHit() const { return debugIgnoredGroundHit_; }
    TrafficNode* DebugNode() const { return debugNode_.Get(); }
    bool DebugReversing() const { return debugReversing_; }
    TrafficState DebugState() const { return debugState_; }
    float DebugFleeTimeLeft() const { return debugFleeTimeLeft_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    IVehicleHornSwitch* Horn() const;
    void AdvanceTo(TrafficNode* node);
    void UpdateHonk(const Avoidance& a, float speedKmh, float now);
    void LeaveZone();

    engine::Ref<TrafficNode> upcoming_;
    engine::EventHandle stimulusSub_ = 0;
    engine::Random rng_{0x7AFF1Cu};
    bool detached_ = false;
    bool routeEnded_ = false;
    float standingSeconds_ = 0;
    int honks_ = 0;
    engine::Ref<engine::Collider> lastObstacle_;

    float debugSpeedKmh_ = 0, debugTargetSpeedKmh_ = 0, debugThrottle_ = 0, debugSteer_ = 0;
    // Also the smoothed avoidance steering kept from frame to frame.
    float debugAvoidSteer_ = 0;
    bool debugBrake_ = false, debugMustStop_ = false, debugHasObstacle_ = false;
    float debugObstacleDistance_ = 0;
    engine::Ref<engine::Collider> debugObstacleCollider_;
    bool debugIgnoredGroundHit_ = false;
    engine::Ref<TrafficNode> debugNode_;
    bool debugReversing_ = false;
    TrafficState debugState_ = TrafficState::Cruise;
    float debugFleeTimeLeft_ = 0;
};

}  // namespace game
