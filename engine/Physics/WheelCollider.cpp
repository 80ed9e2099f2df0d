/*
 * Works out the tyre friction curves, the wheel's pose and its resting state, and registers the
 * wheel with the scene's physics world while it is enabled. Tuning fields are clamped into locals
 * at each read and not written back. GetWorldPose, RestReach and Settle repeat the same suspension
 * clamps, which must stay equal for their rest positions to agree.
 */
#include "engine/Physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Physics/Detail/WorldImpl.h"
#include "engine/Physics/Rigidbody.h"

namespace engine {

namespace {

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// With the default fields, slip 0.2 gives t = 0.5 and 1 * 0.5 * 1.5 = 0.75; slip 0.6 gives u =
// 0.5, halfway down to the asymptote, so 0.75 again; slip 0.8 or more gives 0.5.
float WheelFrictionCurve::Evaluate(float slip) const {
    const float s = std::fabs(Finite(slip, 0.0f));
    const float k = std::max(Finite(stiffness, 1.0f), 0.0f);
    const float extS = std::max(Finite(extremumSlip, 0.4f), 1e-4f);
    const float extV = std::max(Finite(extremumValue, 1.0f), 0.0f);
    // Kept at or above extS: when the two are equal the middle branch cannot be reached, so it
    // never divides by zero.
    const float asS = std::max(Finite(asymptoteSlip, 0.8f), extS);
    const float asV = std::max(Finite(asymptoteValue, 0.5f), 0.0f);
    float v;
    if (s < extS) {
        const float t = s / extS;
        v = extV * t * (2.0f - t);  // level at the extremum, so the peak is smooth
    } else if (s < asS) {
        const float u = (s - extS) / (asS - extS);
        v = extV + (asV - extV) * u * u * (3.0f - 2.0f * u);
    } else {
        v = asV;
    }
    return v * k;
}

float WheelFrictionCurve::Peak() const {
    const float k = std::max(Finite(stiffness, 1.0f), 0.0f);
    return std::max(std::max(Finite(extremumValue, 1.0f), 0.0f), std::max(Finite(asymptoteValue, 0.5f), 0.0f)) * k;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

float WheelCollider::Rpm() const { return spin_ * 60.0f / (2.0f * Pi); }

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = GetTransform();
    const float d = Clamp(Finite(suspensionDistance, 0.3f), 0.01f, 5.0f);
    const float tp = Clamp01(Finite(suspensionSpring.targetPosition, 0.5f));
    // Before the first step the wheel hangs at its rest point.
    const float e = extension_ >= 0.0f ? extension_ : tp * d;
    const Quat mount = t.Rotation();
    position = t.Position() - (mount * Vec3Up()) * e;
    // The rightmost turn applies first: spin about the axle, then steering, then the mount's
    // rotation, so the axle turns with the steering.
    rotation = mount * AngleAxis(lastSteer_, Vec3Up()) * AngleAxis(spinAngle_ * Rad2Deg, Vec3Right());
}

float WheelCollider::RestReach() const {
    const float d = Clamp(Finite(suspensionDistance, 0.3f), 0.01f, 5.0f);
    const float tp = Clamp01(Finite(suspensionSpring.targetPosition, 0.5f));
    return tp * d + Clamp(Finite(radius, 0.35f), 0.05f, 5.0f);
}

void WheelCollider::Settle(float spin) {
    const float d = Clamp(Finite(suspensionDistance, 0.3f), 0.01f, 5.0f);
    const float tp = Clamp01(Finite(suspensionSpring.targetPosition, 0.5f));
    spin_ = std::isfinite(spin) ? Clamp(spin, -1e4f, 1e4f) : 0.0f;
    extension_ = tp * d;
    // Compression is 1 - extension / d, and d cancels out here.
    compression_ = 1.0f - tp;
}

Rigidbody* WheelCollider::AttachedRigidbody() const { return GetObject().GetComponentInParent<Rigidbody>(); }

void WheelCollider::OnEnable() { detail::WorldImpl::For(GetScene()).AddWheel(*this); }

void WheelCollider::OnDisable() {
    if (world_) world_->RemoveWheel(*this);
    // hit_ keeps the old contact, but GetGroundHit refuses it once this is false.
    grounded_ = false;
}

}  // namespace engine
