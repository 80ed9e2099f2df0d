/*
 * Holds an agent's settings and hands path and motion calls to its NavigationWorld. Setters never
 * call the crowd: they store the value, and those that affect the crowd's parameters or query
 * filter also raise paramsDirty_ or filterDirty_. OnEnable registers the agent with the scene's
 * world, and while world_ is null the calls fall back to neutral answers: false, zero or the
 * transform's position.
 */
#include "engine/Navigation/NavMeshAgent.h"

#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Transform.h"
#include "engine/Navigation/NavigationWorld.h"

namespace engine {

namespace {

// Clamps a tuning value; false (value untouched) for non-finite input.
bool Tune(float& field, float value, float lo, float hi, const char* what) {
    // Must come before the clamp: NaN compares false with both bounds, so clamping can't be relied
    // on to bring it into range.
    if (!IsFinite(value)) {
        Log::Warning("NavMeshAgent", Str("{} refused a non-finite value.", what));
        return false;
    }
    field = Clamp(value, lo, hi);
    return true;
}

}  // namespace

// The |= keeps a flag raised by an earlier setter when this value is refused; a plain assignment
// would clear it and lose that change. SetSpeed(150) stores 100 and raises the flag, SetSpeed(NaN)
// alters neither.
void NavMeshAgent::SetSpeed(float v) { paramsDirty_ |= Tune(speed_, v, 0.0f, 100.0f, "SetSpeed"); }
void NavMeshAgent::SetAcceleration(float v) { paramsDirty_ |= Tune(acceleration_, v, 0.0f, 1000.0f, "SetAcceleration"); }
// Tune's result is dropped here, in SetStoppingDistance too: neither value marks the crowd
// parameters dirty, so code using them has to read the current field.
void NavMeshAgent::SetAngularSpeed(float v) { Tune(angularSpeed_, v, 0.0f, 100000.0f, "SetAngularSpeed"); }
void NavMeshAgent::SetStoppingDistance(float v) { Tune(stoppingDistance_, v, 0.0f, 1000.0f, "SetStoppingDistance"); }
void NavMeshAgent::SetAutoBraking(bool on) { autoBraking_ = on; }
void NavMeshAgent::SetRadius(float v) { paramsDirty_ |= Tune(radius_, v, 0.05f, 5.0f, "SetRadius"); }
void NavMeshAgent::SetHeight(float v) { paramsDirty_ |= Tune(height_, v, 0.1f, 10.0f, "SetHeight"); }

void NavMeshAgent::SetObstacleAvoidance(Avoidance quality) {
    avoidance_ = quality;
    paramsDirty_ = true;
}

void NavMeshAgent::SetUpdatePosition(bool on) {
    updatePosition_ = on;
    // Turning it back on must not read the transform's old pose as a move by hand.
    writtenVersion_ = GetTransform().Version();
}

void NavMeshAgent::SetAreaMask(int mask) {
    // An equal mask returns early, so setting the same mask every frame doesn't mark the filter
    // for renewal.
    if (mask == areaMask_) return;
    areaMask_ = mask;
    filterDirty_ = true;
}

float NavMeshAgent::GetAreaCost(int area) const {
    if (!NavMesh::IsValidArea(area)) return 1.0f;
    // The bit in ownCosts_ decides, not the number in costs_, which may be left over from before a
    // reset. The unsigned 1u keeps the shift well defined for area 31.
    if (ownCosts_ & (1u << area)) return costs_[static_cast<size_t>(area)];
    return NavMesh::GetAreaCost(area);
}

void NavMeshAgent::SetAreaCost(int area, float cost) {
    if (!NavMesh::IsValidArea(area) || !IsFinite(cost)) {
        Log::Warning("NavMeshAgent", Str("SetAreaCost: refused area={} cost={}.", area, cost));
        return;
    }
    float c = Clamp(cost, 1.0f, 1e6f);
    // Both tests are needed. After SetAreaCost(3, 5) and ResetAreaCosts, costs_[3] is still 5 but
    // its bit is clear, so setting 5 again must go through. A cost equal to the global one still
    // counts as the agent's own and stops following global changes.
    if ((ownCosts_ & (1u << area)) && costs_[static_cast<size_t>(area)] == c) return;
    costs_[static_cast<size_t>(area)] = c;
    ownCosts_ |= 1u << area;
    filterDirty_ = true;
}

void NavMeshAgent::ResetAreaCosts() {
    if (ownCosts_ == 0) return;
    // Clearing the bits is enough, since GetAreaCost then ignores costs_ and falls through to the
    // global table.
    ownCosts_ = 0;
    filterDirty_ = true;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!world_ || !IsFinite(target)) return false;
    return world_->RequestDestination(*this, target);
}

Vec3 NavMeshAgent::Destination() const { return hasDestination_ ? destination_ : NextPosition(); }

void NavMeshAgent::ResetPath() {
    if (world_) world_->ResetAgentPath(*this);
}

void NavMeshAgent::SetStopped(bool stopped) {
    if (stopped_ == stopped) return;
    stopped_ = stopped;
    paramsDirty_ = true;
}

bool NavMeshAgent::HasPath() const { return world_ && world_->AgentHasPath(*this); }

// status_ is reported only while there is a path, so a value left from an earlier one doesn't
// show.
NavMeshPathStatus NavMeshAgent::PathStatus() const { return HasPath() ? status_ : NavMeshPathStatus::Invalid; }

float NavMeshAgent::RemainingDistance() const {
    if (!world_) return 0.0f;
    return world_->AgentRemainingDistance(*this);
}

bool NavMeshAgent::RemainingDistanceAtMost(float distance) const {
    // Agrees with RemainingDistance, which is 0 without a world: true for a distance of 0 or more,
    // false for a negative one.
    if (!world_) return 0.0f <= distance;
    return world_->AgentRemainingDistanceAtMost(*this, distance);
}

// The flag picks the velocity: false for the actual one, true for the one the steering asks for.
Vec3 NavMeshAgent::Velocity() const { return world_ ? world_->AgentVelocity(*this, false) : Vec3(0.0f); }
Vec3 NavMeshAgent::DesiredVelocity() const { return world_ ? world_->AgentVelocity(*this, true) : Vec3(0.0f); }
Vec3 NavMeshAgent::NextPosition() const { return world_ ? world_->AgentPosition(*this) : GetTransform().Position(); }

bool NavMeshAgent::Warp(const Vec3& position) {
    if (!world_ || !IsFinite(position)) return false;
    return world_->WarpAgent(*this, position);
}

void NavMeshAgent::OnEnable() {
    // Creates the world if the scene has none, so agents can be enabled before anything else has
    // set up navigation.
    NavigationWorld& world = GetScene().GetOrAddSystem<NavigationWorld>();
    world.Register(*this);
}

void NavMeshAgent::OnDisable() {
    if (world_) world_->Unregister(*this);
}

}  // namespace engine
