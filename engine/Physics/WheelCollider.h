#pragma once
// One wheel of a car: a suspension, a spinning wheel and a tyre, acting on the rigid body of
// the object or of its nearest parent. The wheel's object is the suspension mount; its y axis
// is the suspension's up, its z axis the rolling direction before steering, its x axis the axle.
//
// Every physics step, just before the simulation advances, the world casts a ray from the
// mount down the suspension (ignoring the car's own body, triggers and character capsules, and
// everything outside `layerMask`) and, on ground, pushes the body with a spring-damper that
// never pulls. Then, in sub-steps, it spins the wheel with the motor, brake and road torques
// and lets the tyre push the body with friction curves of the slips, the total kept inside one
// friction ellipse. A dynamic ground body gets the reaction. Nothing happens while the body
// sleeps, except that a motor torque wakes it.
//
// Slips: forward slip is the ratio (wheel surface speed - ground speed) / max(|ground speed|,
// 1 m/s) along the tyre, positive while the wheel drives, -1 for a locked wheel skidding
// forward; sideways slip is the angle in radians atan2(sideways speed, max(|forward speed|,
// 1 m/s)), positive while the contact slides to the wheel's right.
//
// Units: metres, kilograms, newtons, newton-metres, seconds; angles in degrees except slips.
// Fields are plain and clamped where read: radius [0.05, 5], suspensionDistance [0.01, 5],
// spring and damper >= 0, targetPosition [0, 1] (1 = fully extended at rest, 0 = fully
// compressed), mass [0.1, 1000], wheelDampingRate >= 0, forceAppPointDistance [0, 5], brake
// torque >= 0; non-finite values read as their defaults.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Physics/LayerMask.h"

namespace engine {

class Collider;
class Rigidbody;

namespace detail {
class WorldImpl;
}

// Tyre force over slip, as a share of the normal load: rising from 0 to the extremum, falling
// smoothly to the asymptote, flat after it; all times stiffness.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    // For a slip of either sign; the result is >= 0.
    float Evaluate(float slip) const;
    // The largest value the curve reaches.
    float Peak() const;
};

struct SuspensionSpring {
    float spring = 35000.0f;    // newtons per metre
    float damper = 4500.0f;     // newtons per metre per second
    float targetPosition = 0.5f;
};

struct WheelHit {
    Vec3 point{0.0f};        // where the ray met the ground
    Vec3 normal{0.0f};       // ground normal
    Vec3 forwardDir{0.0f};   // the tyre's rolling direction on the ground
    Vec3 sidewaysDir{0.0f};  // the tyre's right on the ground
    float force = 0.0f;      // suspension force (newtons), the tyre's normal load
    float forwardSlip = 0.0f;
    float sidewaysSlip = 0.0f;
    Ref<Collider> collider;
};

class WheelCollider : public Component {
public:
    float radius = 0.35f;
    float suspensionDistance = 0.3f;
    SuspensionSpring suspensionSpring;
    float mass = 20.0f;  // the wheel's own mass: its spin inertia is mass * radius^2 / 2
    float wheelDampingRate = 0.25f;  // newton-metres per radian per second against the spin
    float forceAppPointDistance = 0.0f;  // tyre forces act this far above the contact
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    int layerMask = LayerMask::AllLayers;

    // Inputs, read at every physics step.
    float motorTorque = 0.0f;  // signed: positive drives forward
    float brakeTorque = 0.0f;  // slows the spin towards zero, never past it
    float steerAngle = 0.0f;   // degrees about the mount's up, positive to the right

    bool IsGrounded() const { return grounded_; }
    // The contact of the last step; false (and `hit` untouched) in the air.
    bool GetGroundHit(WheelHit& hit) const;
    float Rpm() const;
    float AngularVelocity() const { return spin_; }  // radians per second
    // Suspension compression of the last step: 0 fully extended, 1 fully compressed.
    float Compression() const { return compression_; }
    // World pose of the wheel's centre with steering, spin and suspension, for its mesh.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    // The body the wheel pushes (the nearest one on the object or its parents).
    Rigidbody* AttachedRigidbody() const;
    // Puts the wheel at rest on its spring (at the target position) and rolling at `spin`
    // radians per second, as if it had been driving on flat ground: for a car whose body was
    // moved without wheels and goes back to being simulated.
    void Settle(float spin);
    // Metres from the mount down to the bottom of the tyre when the wheel rests on its spring.
    float RestReach() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class detail::WorldImpl;
    detail::WorldImpl* world_ = nullptr;
    bool grounded_ = false;
    WheelHit hit_;
    float spin_ = 0.0f;         // radians per second
    float spinAngle_ = 0.0f;    // radians
    float extension_ = -1.0f;   // mount to wheel centre; < 0 until the first step
    float compression_ = 0.0f;
    float lastSteer_ = 0.0f;    // the steering angle used by the last step
};

}  // namespace engine
