/*
 * Keeps a body's settings in the component and mirrors them to the Bullet body held in state_.
 * Setters store their value first and then notify the world only if world_ and state_ are both
 * set, so settings made before registration stay in the fields. Getters fall back to stored
 * values, the transform or zero while state_ is null, whereas forces and moves are dropped. Most
 * calls that touch the Bullet body run Sync first, so that they act on the body as it stands after
 * pending rebuilds.
 */
#include "engine/Physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Detail/WorldImpl.h"

namespace engine {
namespace {

// Callers return when this is false, so the old value stays; a NaN let through would spread
// through Bullet's later arithmetic.
bool Finite(const Vec3& v, const char* what) {
    if (IsFinite(v)) return true;
    Log::Warning("Rigidbody", Str("{} is not finite; ignored.", what));
    return false;
}

}  // namespace

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() { detail::WorldImpl::For(GetScene()).AddBody(*this); }

void Rigidbody::OnDisable() {
    // A body that no world holds has a null world_, so disabling it does nothing.
    if (world_) world_->RemoveBody(*this);
}

void Rigidbody::SetMass(float mass) {
    if (!IsFinite(mass)) return;
    // Bullet treats a mass of zero as a static body, so the lower bound keeps the body movable:
    // SetMass(0) stores 1e-4. The body is marked dirty instead of going through ApplySettings
    // because inertia depends on mass.
    mass_ = Clamp(mass, 1e-4f, 1e7f);
    if (world_ && state_) world_->MarkBodyDirty(*this);
}

void Rigidbody::SetDrag(float drag) {
    if (!IsFinite(drag)) return;
    // A negative drag would make the damping factor exceed 1 and speed the body up, so -1 is
    // stored as 0.
    drag_ = std::max(drag, 0.0f);
    ApplySettings();
}

void Rigidbody::SetAngularDrag(float drag) {
    if (!IsFinite(drag)) return;
    angularDrag_ = std::max(drag, 0.0f);
    ApplySettings();
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    ApplySettings();
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    ApplySettings();
}

void Rigidbody::SetDetectionMode(CollisionDetectionMode mode) {
    detection_ = mode;
    ApplySettings();
}

void Rigidbody::ApplySettings() {
    if (world_ && state_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
    // Repeating the current value must not run the switch again, since that would stop a moving
    // body.
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    if (world_ && state_) world_->BodyKinematicChanged(*this);
}

Vec3 Rigidbody::Velocity() const {
    if (!state_) return pendingVelocity_;
    return detail::FromBt(state_->body->getLinearVelocity());
}

void Rigidbody::Sync() const {
    if (world_) world_->Flush();
}

void Rigidbody::SetVelocity(const Vec3& velocity) {
    if (!Finite(velocity, "Velocity")) return;
    // The flush comes before the state_ test, so the test and the write see the body that the
    // flush leaves behind.
    Sync();
    pendingVelocity_ = velocity;
    // The value has been stored by now even if there is no body or it is kinematic; only the
    // Bullet write is skipped.
    if (!state_ || kinematic_) return;
    state_->body->setLinearVelocity(detail::ToBt(velocity));
    // Setting a velocity does not wake a Bullet body, and a sleeping one is not integrated, so it
    // would stay put without this.
    state_->body->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const {
    if (!state_) return pendingAngular_;
    return detail::FromBt(state_->body->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(const Vec3& velocity) {
    if (!Finite(velocity, "Angular velocity")) return;
    Sync();
    pendingAngular_ = velocity;
    if (!state_ || kinematic_) return;
    state_->body->setAngularVelocity(detail::ToBt(velocity));
    state_->body->activate(true);
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
    if (!state_) return pendingVelocity_;
    Sync();
    const btRigidBody& b = *state_->body;
    // Bullet wants the offset from the centre of mass in world axes and returns v + w x r.
    // Spinning at 2 rad/s about +y, a point 3 m along +x gains 6 m/s along -z.
    return detail::FromBt(b.getVelocityInLocalPoint(detail::ToBt(worldPoint) - b.getCenterOfMassPosition()));
}

Vec3 Rigidbody::CenterOfMass() const {
    if (state_) {
        Sync();
        return state_->com.position;
    }
    return center_;
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
    if (!Finite(local, "Centre of mass")) return;
    center_ = local;
    // A flag is needed because zero is also a valid centre to ask for.
    customCenter_ = true;
    if (world_ && state_) world_->MarkBodyDirty(*this);
}

void Rigidbody::ResetCenterOfMass() {
    customCenter_ = false;
    center_ = Vec3(0.0f);
    if (world_ && state_) world_->MarkBodyDirty(*this);
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    if (!state_) return GetTransform().TransformPoint(center_);
    Sync();
    return detail::FromBt(state_->body->getCenterOfMassPosition());
}

Vec3 Rigidbody::InertiaTensor() const {
    if (!state_) return Vec3(0.0f);
    Sync();
    return state_->inertia;
}

Vec3 Rigidbody::Position() const {
    if (!state_) return GetTransform().Position();
    Sync();
    // Bullet's transform sits at the centre of mass, so the local offset is undone to get the
    // object's pose. With com at (0, 1, 0) and an unrotated body at (0, 5, 0), the object is at
    // (0, 4, 0).
    Pose p = detail::FromBt(state_->body->getWorldTransform()) * state_->com.Inverse();
    return p.position;
}

Quat Rigidbody::Rotation() const {
    if (!state_) return GetTransform().Rotation();
    Sync();
    Pose p = detail::FromBt(state_->body->getWorldTransform()) * state_->com.Inverse();
    return p.rotation;
}

void Rigidbody::MovePosition(const Vec3& position) {
    if (!Finite(position, "Position") || !state_) return;
    // The first move since the last one was consumed starts from the current pose, so the half
    // that is not set stays as it is. A MoveRotation that follows then changes only the rotation
    // of the same target.
    if (!state_->pendingMove) state_->moveTarget = Pose{Position(), Rotation()};
    state_->moveTarget.position = position;
    state_->pendingMove = true;
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    if (!IsFinite(rotation) || !state_) return;
    if (!state_->pendingMove) state_->moveTarget = Pose{Position(), Rotation()};
    state_->moveTarget.rotation = SafeNormalize(rotation);
    state_->pendingMove = true;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (!Finite(force, "Force") || !state_ || kinematic_) return;
    Sync();
    btRigidBody& b = *state_->body;
    btVector3 f = detail::ToBt(force);
    switch (mode) {
        case ForceMode::Force: b.applyCentralForce(f); break;
        // Bullet divides by mass, so it is multiplied in first: 3 m/s² on a 2 kg body is applied
        // as 6 N.
        case ForceMode::Acceleration: b.applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: b.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + f); break;
    }
    b.activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
    // The direction comes from the object's transform, not from the Bullet body's pose.
    AddForce(GetTransform().TransformDirection(force), mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!Finite(torque, "Torque") || !state_ || kinematic_) return;
    Sync();
    btRigidBody& b = *state_->body;
    btVector3 t = detail::ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b.applyTorque(t); break;
        case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
        case ForceMode::Acceleration: {
            // Angular acceleration whatever the inertia: torque = I * alpha (world inertia).
            btMatrix3x3 inertia = b.getInvInertiaTensorWorld().inverse();
            // Bullet stores only the inverse tensor, hence the inversion. About an axis with
            // inertia 4 kg m², 3 rad/s² needs 12 N m.
            b.applyTorque(inertia * t);
            break;
        }
        // Bullet's torque calls apply the angular factor themselves but setAngularVelocity does
        // not, so it is multiplied in here to keep locked axes locked.
        case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor()); break;
    }
    b.activate(true);
}

void Rigidbody::AddRelativeTorque(const Vec3& torque, ForceMode mode) {
    AddTorque(GetTransform().TransformDirection(torque), mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
    if (!Finite(force, "Force") || !Finite(position, "Position") || !state_ || kinematic_) return;
    Sync();
    btRigidBody& b = *state_->body;
    btVector3 f = detail::ToBt(force);
    // The lever arm is in world axes, and a force at the centre of mass gives zero and no spin.
    // For 10 N along +y applied 2 m along +x, the torque is 20 N m about +z.
    btVector3 rel = detail::ToBt(position) - b.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: b.applyForce(f, rel); break;
        case ForceMode::Acceleration: b.applyForce(f * mass_, rel); break;
        case ForceMode::Impulse: b.applyImpulse(f, rel); break;
        // The mass factor makes the linear change equal to f for any mass; the spin still depends
        // on the inertia.
        case ForceMode::VelocityChange: b.applyImpulse(f * mass_, rel); break;
    }
    b.activate(true);
}

void Rigidbody::AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!IsFinite(force) || !IsFinite(radius) || !IsFinite(upwardsModifier) || !Finite(position, "Position")) return;
    if (!state_ || kinematic_ || force == 0.0f) return;
    Sync();
    // Nearest point of the body's colliders to the blast (the centre of mass without colliders).
    Vec3 com = WorldCenterOfMass();
    Vec3 nearest = com;
    float distance = glm::length(com - position);
    bool any = false;
    for (Collider* c : state_->children) {
        Vec3 p = c->ClosestPoint(position);
        float d = glm::length(p - position);
        // The first collider replaces the centre of mass even when it is farther away, because the
        // centre can lie outside the shape. Later colliders must be strictly nearer.
        if (!any || d < distance) {
            nearest = p;
            distance = d;
            any = true;
        }
    }
    float scale = 1.0f;
    if (radius > 0.0f) {
        if (distance > radius) return;
        // With radius 10 and distance 4 the scale is 0.6, falling to 0 at the edge. A radius of
        // zero or less skips this and keeps 1.
        scale = 1.0f - distance / radius;
    }
    // Only the direction uses the lowered point; the range test above used the real one. A blast 3
    // m to the side, lowered by 3, pushes at 45 degrees upwards. If the lowered point meets the
    // centre of mass, the push goes straight up.
    Vec3 from = position - Vec3(0.0f, upwardsModifier, 0.0f);
    Vec3 dir = SafeNormalize(com - from, Vec3Up());
    AddForceAtPosition(dir * (force * scale), nearest, mode);
}

void Rigidbody::Sleep() {
    if (!state_ || kinematic_) return;
    Sync();
    btRigidBody& b = *state_->body;
    // Both velocities are cleared first, so the body does not resume its old motion when woken.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (state_) state_->body->activate(true);
}

bool Rigidbody::IsSleeping() const { return state_ && !kinematic_ && !state_->body->isActive(); }

}  // namespace engine
