#pragma once
// An object that walks the navmesh: a member of its scene's crowd (NavigationWorld), which
// plans its path, steers it around other agents and, after every frame's Update, writes the
// position and rotation to the object's transform (each switchable).
//
// The agent joins the crowd when it is enabled and the scene has a navmesh near its position
// (within about 1 m horizontally and 1.5 m vertically); otherwise IsOnNavMesh() is false until
// Warp() finds the mesh. Disabling it leaves the crowd and drops its path. Moving the object by
// hand while position updates are on moves the agent there (keeping its destination).
//
// Paths are planned in the crowd's update after SetDestination (PathPending() until then). A
// destination that cannot be reached gives a partial path to the nearest reachable point. The
// agent stops within StoppingDistance() of the end (braking ahead of it with AutoBraking());
// a stopped agent keeps its path and resumes it when the flag is cleared. An agent that makes no
// headway for a while plans again from where it is, and of two agents pressing into each other
// one steps aside for a moment.
//
// Units: metres, seconds, degrees. Tuning values are clamped where they are set; non-finite
// values are refused.
#include <array>
#include <cstdint>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Navigation/NavMesh.h"

namespace engine {

class NavigationWorld;

class NavMeshAgent : public Component {
public:
    enum class Avoidance { None, Low, Medium, Good, High };

    // ---- Movement tuning ----
    float Speed() const { return speed_; }
    void SetSpeed(float metresPerSecond);                 // [0, 100]
    float Acceleration() const { return acceleration_; }
    void SetAcceleration(float metresPerSecondSquared);   // [0, 1000]
    float AngularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float degreesPerSecond);         // [0, 100000]
    float StoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float metres);               // [0, 1000]
    bool AutoBraking() const { return autoBraking_; }
    void SetAutoBraking(bool on);
    float Radius() const { return radius_; }
    void SetRadius(float metres);                         // [0.05, 5]
    float Height() const { return height_; }
    void SetHeight(float metres);                         // [0.1, 10]
    Avoidance ObstacleAvoidance() const { return avoidance_; }
    void SetObstacleAvoidance(Avoidance quality);

    // Whether the crowd writes the simulated position / the heading to the transform.
    bool UpdatePosition() const { return updatePosition_; }
    void SetUpdatePosition(bool on);
    bool UpdateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool on) { updateRotation_ = on; }

    // ---- Areas ----
    int AreaMask() const { return areaMask_; }
    void SetAreaMask(int mask);
    // This agent's cost of an area: its own when set, else the global one (NavMesh::GetAreaCost).
    float GetAreaCost(int area) const;
    void SetAreaCost(int area, float cost);  // clamped to [1, 1e6]
    // Back to the global costs.
    void ResetAreaCosts();

    // ---- Path ----
    // Plans a path to the mesh point nearest to `target`; false (nothing requested) when the
    // agent is not on the mesh or no mesh point is near the target.
    bool SetDestination(const Vec3& target);
    // The destination as placed on the mesh (the agent's position when it has none).
    Vec3 Destination() const;
    void ResetPath();
    bool IsStopped() const { return stopped_; }
    void SetStopped(bool stopped);
    bool PathPending() const { return pending_; }
    bool HasPath() const;
    NavMeshPathStatus PathStatus() const;
    // Along the path to its end; 0 without a path, infinite while the first path is pending.
    float RemainingDistance() const;
    // RemainingDistance() <= distance, answered from the next few corners of the path when
    // they already reach past `distance` (the "arrived yet?" question of every walker, every
    // frame, without straightening the whole corridor).
    bool RemainingDistanceAtMost(float distance) const;

    // ---- State ----
    bool IsOnNavMesh() const { return crowdIndex_ >= 0; }
    Vec3 Velocity() const;
    // What the steering asks for this frame (zero when stopped or arrived).
    Vec3 DesiredVelocity() const;
    // The simulated position (the transform's, when position updates are on).
    Vec3 NextPosition() const;
    // Puts the agent on the mesh point nearest to `position` and drops its path; false (and
    // nothing changes) when the mesh is not near.
    bool Warp(const Vec3& position);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationWorld;
    friend class CrowdFilters;
    using CostTable = std::array<float, NavAreaCount>;

    // Tuning.
    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.35f;
    float height_ = 1.8f;
    bool autoBraking_ = true;
    Avoidance avoidance_ = Avoidance::Medium;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
    int areaMask_ = NavMesh::AllAreas;
    CostTable costs_{};
    std::uint32_t ownCosts_ = 0;  // bit per area with a cost of its own

    // Run time, kept by the NavigationWorld.
    NavigationWorld* world_ = nullptr;
    int registryIndex_ = -1;
    int crowdIndex_ = -1;
    int filterSlot_ = -1;
    bool filterExact_ = true;
    bool uniformCosts_ = true;
    bool filterDirty_ = true;
    bool paramsDirty_ = true;
    float appliedMaxSpeed_ = -1.0f;
    bool stopped_ = false;
    bool pending_ = false;
    bool hasDestination_ = false;
    bool extendPath_ = false;  // the planned path stops short of a long route; plan on later
    NavMeshPathStatus status_ = NavMeshPathStatus::Invalid;
    Vec3 destination_{0.0f};
    std::uint32_t requestSerial_ = 0;
    std::uint64_t writtenVersion_ = 0;
    float stallTime_ = 0.0f;
    Vec3 stallFrom_{0.0f};
    int stalls_ = 0;
    float yieldLeft_ = 0.0f;
    mutable std::int64_t remainingFrame_ = -1;
    mutable float remaining_ = 0.0f;
};

}  // namespace engine
