// Simplified driving for an AI car far from the camera (see SetSimplified): the body is
// kinematic and moved as a bicycle at the speed the AI's throttle and brake give it, its
// wheels left out of the simulation; and the way back to full physics.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/WheelCollider.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace game {

using engine::Clamp;
using engine::Vec3;

namespace {

float FiniteTuning(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
float NonNegativeTuning(float v, float fallback) { return std::max(FiniteTuning(v, fallback), 0.0f); }

// What the tyres could give at most, driving or braking (m/s²): about their grip on asphalt.
constexpr float MaxTyreAcceleration = 8.0f;
// The ground is looked for this far above the body's origin and down to this far below it.
constexpr float GroundRayStart = 1.5f;
constexpr float GroundRayReach = 4.0f;

}  // namespace

void VehicleController_Wheel::SetSimplified(bool on) {
    engine::Rigidbody* rb = rb_.Get();
    if (on == simplified_ || !rb) return;
    const engine::Transform& t = GetTransform();
    if (on) {
        // The resting height from the wheels' geometry: each rests with its spring at the
        // target, the tyre's bottom on the ground.
        float bottoms = 0.0f;
        int n = 0;
        for (engine::WheelCollider* w : Wheels()) {
            if (!w) continue;
            bottoms += t.InverseTransformPoint(w->GetTransform().Position()).y - w->RestReach();
            ++n;
        }
        restHeight_ = n > 0 ? -bottoms / static_cast<float>(n) : 0.5f;
        simplifiedSpeed_ = glm::dot(rb->Velocity(), t.Forward());
        simplifiedYawRate_ = rb->AngularVelocity().y;
        if (!std::isfinite(simplifiedSpeed_)) simplifiedSpeed_ = 0.0f;
        if (!std::isfinite(simplifiedYawRate_)) simplifiedYawRate_ = 0.0f;
        SetWheelInputs(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        rb->SetKinematic(true);
        simplified_ = true;
        return;
    }
    simplified_ = false;
    rb->SetKinematic(false);
    rb->SetVelocity(t.Forward() * simplifiedSpeed_);
    rb->SetAngularVelocity(Vec3(0.0f, simplifiedYawRate_, 0.0f));
    for (engine::WheelCollider* w : Wheels()) {
        if (w) w->Settle(simplifiedSpeed_ / Clamp(FiniteTuning(w->radius, 0.35f), 0.05f, 5.0f));
    }
}

void VehicleController_Wheel::FixedUpdateSimplified(float dt) {
    engine::Rigidbody* rb = rb_.Get();
    engine::Transform& t = GetTransform();
    if (!(dt > 0.0f)) return;
    float wheelbase = 0.0f, radius = 0.0f;
    {
        float front = 0.0f, rear = 0.0f;
        int n = 0;
        for (engine::WheelCollider* w : {wcFL.Get(), wcFR.Get()}) {
            if (w) front += t.InverseTransformPoint(w->GetTransform().Position()).z * 0.5f;
        }
        for (engine::WheelCollider* w : {wcRL.Get(), wcRR.Get()}) {
            if (w) rear += t.InverseTransformPoint(w->GetTransform().Position()).z * 0.5f;
        }
        for (engine::WheelCollider* w : Wheels()) {
            if (w) radius += Clamp(FiniteTuning(w->radius, 0.35f), 0.05f, 5.0f), ++n;
        }
        wheelbase = std::max(front - rear, 0.5f);
        radius = n > 0 ? radius / static_cast<float>(n) : 0.35f;
    }
    const float mass = std::max(FiniteTuning(rb->Mass(), 1400.0f), 1.0f);
    float f = simplifiedSpeed_;
    const bool driven = aiControlEnabled_ && drivingEnabled_ && !IsOccupied();
    // The same torques the wheels would get, as the car's acceleration; without its AI the car
    // stops with every brake on. Two driven wheels (or four at half), and every wheel braked
    // (the bias splits the axles).
    float motor = 0.0f, brake = NonNegativeTuning(emptyBrakeTorque, 50.0f) + NonNegativeTuning(brakeTorque, 3200.0f);
    if (driven) DriveTorques(f, motor, brake);
    const float accel = Clamp(2.0f * motor / (radius * mass), -MaxTyreAcceleration, MaxTyreAcceleration);
    const float decel = std::min(2.0f * brake / (radius * mass), MaxTyreAcceleration);
    f += accel * dt;
    f = std::fabs(f) <= decel * dt ? 0.0f : f - std::copysign(decel * dt, f);

    // A bicycle without slip: the turn rate the steering angle gives at this speed.
    const float steerDeg = SteerTowardsInput(std::fabs(f) * 3.6f, true, dt);
    const float yawRate = f * std::tan(steerDeg * engine::Deg2Rad) / wheelbase;
    Vec3 fwd = t.Forward();
    fwd.y = 0.0f;
    if (glm::dot(fwd, fwd) < 1e-6f) fwd = Vec3(0.0f, 0.0f, 1.0f);
    const float heading = std::atan2(fwd.x, fwd.z) + yawRate * dt;
    const Vec3 newFwd(std::sin(heading), 0.0f, std::cos(heading));

    Vec3 pos = t.Position() + newFwd * (f * dt);
    // Level, at the resting height over the first ground under the car that is not the car.
    std::array<engine::RaycastHit, 16> hits;
    const int layerMask = wcFL ? wcFL->layerMask : engine::LayerMask::AllLayers;
    const int count = engine::Physics::RaycastNonAlloc(pos + Vec3(0.0f, GroundRayStart, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hits,
                                                       GroundRayStart + GroundRayReach, layerMask,
                                                       engine::QueryTriggerInteraction::Ignore);
    float best = engine::Infinity;
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& h = hits[static_cast<size_t>(i)];
        const engine::Transform* ht = h.GetTransform();
        if (ht && ht->IsChildOf(&t)) continue;
        best = std::min(best, h.distance);
    }
    if (std::isfinite(best)) pos.y = pos.y + GroundRayStart - best + restHeight_;
    if (!engine::IsFinite(pos)) return;
    // A kinematic body follows its transform through the step, pushing what is in the way.
    t.SetPositionAndRotation(pos, engine::LookRotation(newFwd));
    simplifiedSpeed_ = std::isfinite(f) ? f : 0.0f;
    simplifiedYawRate_ = std::isfinite(yawRate) ? yawRate : 0.0f;
}

}  // namespace game
