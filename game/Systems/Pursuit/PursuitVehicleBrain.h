#pragma once
// The driver of a police car. It follows the traffic network towards the player (a route of the
// fewest links between the waypoints nearest the car and the player, searched again at most
// every pathRecalcInterval, aiming at its next waypoint and at the player once the route is used
// up), and once within engageDistance of the player it drives straight at him to ram, for good.
// Four times a second it looks for the player (a ray from above the car, no view cone) and
// reports every sighting to the wanted system, and for sightHoldTime after losing him. When it
// stands still for stuckDuration it backs out for up to stuckReverseDuration. A dead player
// makes it stop with the brake on. It drives through the car's AI inputs, never by moving it.
//
// Units: metres, km/h for speeds, seconds of game time; timers hold absolute game times.
// Invariants: the route holds at most RouteCapacity waypoints; Destroy never returns to Chase.
#include <memory>
#include <string>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Core/IVehicleFaction.h"
#include "game/Systems/Pursuit/PursuitVehicleBrainProfile.h"
#include "game/Systems/Pursuit/PursuitVehicleProfile.h"

namespace engine {
struct Collision;
class Transform;
}  // namespace engine

namespace game {

class IAliveState;
class PursuitTrafficNodeGraph;
class TrafficNode;
class VehicleController_Wheel;

class PursuitVehicleBrain : public engine::Component, public IVehiclePursuer {
public:
    enum class State { Chase = 0, Destroy = 1 };
    static constexpr size_t RouteCapacity = 32;
    static constexpr float TargetHeight = 1.2f;
    // A contact with the player's car (or the player) counts as a new ram only this long after
    // the last one, so one crash that scrapes along is one ram.
    static constexpr float RamRepeatTime = 0.5f;

    std::shared_ptr<const PursuitVehicleProfile> vehicleProfile;
    std::shared_ptr<const PursuitVehicleBrainProfile> brainProfile;
    engine::Ref<VehicleController_Wheel> controller;  // found on the car at creation when unset
    bool showDebug = false;
    engine::Ref<PursuitTrafficNodeGraph> nodeGraph;  // the scene's instance when unset

    void Initialize(std::shared_ptr<const PursuitVehicleProfile> vehicle,
                    std::shared_ptr<const PursuitVehicleBrainProfile> brain, engine::Transform* target);

    engine::Transform* Target() const;
    bool HasActiveTarget() const;
    // Whom it hunts, for the companions that defend him: the target while it has an active one.
    engine::Transform* PursuitTarget() const override { return HasActiveTarget() ? Target() : nullptr; }
    State CurrentState() const { return state_; }
    bool ShowDebug() const { return showDebug; }
    const char* DebugState() const { return state_ == State::Destroy ? "Destroy" : "Chase"; }
    float DebugSpeedKmh() const { return debugSpeedKmh_; }
    float DebugDistance() const { return debugDistance_; }
    engine::Vec3 DebugDesiredPoint() const { return debugDesiredPoint_; }
    int DebugPathCount() const { return static_cast<int>(nodePath_.size()); }
    std::string DebugStartNodeName() const;
    std::string DebugGoalNodeName() const;
    std::string DebugNextNodeName() const;
    bool DebugCanSeeTarget() const { return debugCanSeeTarget_; }
    bool DebugReportedSight() const { return debugReportedSight_; }
    // Seconds since the last sighting report (-1 before the first).
    float DebugLastReportAge() const;
    bool IsBackingOut() const;
    int Rams() const { return rams_; }
    int BackOuts() const { return backOuts_; }
    // Waypoints of its routes it has driven up to.
    int WaypointsReached() const { return waypointsReached_; }
    const std::vector<engine::Ref<TrafficNode>>& Route() const { return nodePath_; }
    int RouteIndex() const { return nodePathIndex_; }

    // The steps of the drive, open for the tests.
    bool CanSeeTarget() const;
    void Decide();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void BindTarget(engine::Transform* target);
    void UpdateSight(float now);
    void UpdateRoute(float now, const engine::Vec3& carPos, const engine::Vec3& targetPos);
    engine::Vec3 ChasePoint(const engine::Vec3& carPos, const engine::Vec3& targetPos);
    // `turnAhead`: degrees the route turns at the aim point (0 without a route).
    void DriveTowards(const engine::Vec3& point, float speedKmh, float turnAhead = 0.0f);
    void UpdateStuck(float speedKmh, float now);
    PursuitTrafficNodeGraph* Graph();
    engine::Object* TargetVehicle() const;

    engine::Ref<engine::Object> target_;
    engine::Ref<engine::Component> targetAliveState_;  // an IAliveState
    State state_ = State::Chase;
    float nextAiTickTime_ = 0;
    engine::Vec3 desiredTargetPoint_{0.0f};
    float turnAhead_ = 0;  // degrees the route turns at the waypoint aimed at
    float stuckTimer_ = 0;
    float reverseUntilTime_ = 0;
    int stuckRepathAttempts_ = 0;
    float nextPathTime_ = 0;
    float nextSightTime_ = 0;
    float lastSightTime_ = -1e9f;
    bool debugCanSeeTarget_ = false;
    bool debugReportedSight_ = false;
    float debugLastReportTime_ = -1;
    std::vector<engine::Ref<TrafficNode>> nodePath_;
    int nodePathIndex_ = 0;
    float debugDistance_ = 0;
    float debugSpeedKmh_ = 0;
    engine::Vec3 debugDesiredPoint_{0.0f};
    engine::Ref<TrafficNode> debugStartNode_, debugGoalNode_, debugNextNode_;
    int rams_ = 0;
    int backOuts_ = 0;
    int waypointsReached_ = 0;
    float lastRamTime_ = -1e9f;
};

}  // namespace game
