#pragma once
// A simulated body. The colliders on its object and on descendants without a body of their own
// form its shape (one compound); their volumes spread the mass, which gives the centre of mass
// and the inertia unless a centre is set. After each physics step the body writes its pose to
// the object's transform; moving the transform by hand teleports the body at the next step.
// A kinematic body is moved by its transform (or MovePosition/MoveRotation) and pushes dynamic
// bodies without being pushed.
//
// Units: kilograms, metres, seconds; angular velocities in radians per second (world axes).
// Drag is a per-second rate: each step multiplies the velocity by 1 / (1 + drag * dt), so
// values above 1 damp strongly without reversing the motion.
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"

namespace engine {

namespace detail {
class WorldImpl;
struct BodyState;
}  // namespace detail

enum class ForceMode {
    Force,          // newtons, spread over the next step
    Acceleration,   // m/s², over the next step, whatever the mass
    Impulse,        // newton-seconds, at once
    VelocityChange  // m/s, at once, whatever the mass
};

enum class RigidbodyInterpolation { None, Interpolate };
enum class CollisionDetectionMode { Discrete, Continuous };

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return mass_; }
    void SetMass(float mass);  // clamped to [1e-4, 1e7]
    float Drag() const { return drag_; }
    void SetDrag(float drag);  // >= 0
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);  // >= 0
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return kinematic_; }
    // Keeps the pose either way; a body turned kinematic stops, one turned dynamic starts at rest.
    void SetKinematic(bool kinematic);
    bool FreezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    RigidbodyInterpolation Interpolation() const { return interpolation_; }
    // Interpolate shows the pose between the last two steps to the frame (a step behind).
    void SetInterpolation(RigidbodyInterpolation mode) { interpolation_ = mode; }
    CollisionDetectionMode DetectionMode() const { return detection_; }
    // Continuous sweeps a sphere inside the body along each step's motion so that fast small
    // bodies do not pass through thin geometry.
    void SetDetectionMode(CollisionDetectionMode mode);

    Vec3 Velocity() const;
    void SetVelocity(const Vec3& velocity);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& velocity);
    // Velocity of the body's material at a world point.
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;

    // Centre of mass in the object's local frame (metres, not scaled).
    Vec3 CenterOfMass() const;
    void SetCenterOfMass(const Vec3& local);
    void ResetCenterOfMass();
    Vec3 WorldCenterOfMass() const;
    // Principal moments of inertia (kg m²).
    Vec3 InertiaTensor() const;

    // Simulated pose of the object.
    Vec3 Position() const;
    Quat Rotation() const;
    // Kinematic bodies: move there during the next step (pushing what is in the way).
    // Dynamic bodies: teleport there at the next step.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
    // A blast at `position`: nothing beyond `radius` (measured to the nearest point of the body's
    // colliders; radius <= 0 means no limit); otherwise `force` scaled by 1 - distance / radius,
    // along the line from the blast (lowered by `upwardsModifier`) to the centre of mass,
    // applied at that nearest point.
    void AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

    // Engine side.
    detail::BodyState* State() const { return state_.get(); }

private:
    friend class detail::WorldImpl;
    void ApplySettings();
    void Sync() const;  // applies pending rebuilds before Bullet state is read or changed

    std::unique_ptr<detail::BodyState> state_;
    detail::WorldImpl* world_ = nullptr;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    bool freezeRotation_ = false;
    bool customCenter_ = false;
    Vec3 center_{0.0f};
    Vec3 pendingVelocity_{0.0f};
    Vec3 pendingAngular_{0.0f};
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
};

}  // namespace engine
