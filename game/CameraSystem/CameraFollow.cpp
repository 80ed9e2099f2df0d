/*
 * Moves its own object behind a car and turns it towards a point ahead of the car. Each LateUpdate
 * derives the wanted position from the car, pulls it in front of obstacles, smooths both position
 * and look point, and then blends the rotation. The smoothing velocities carry over from frame to
 * frame.
 */
#include "game/CameraSystem/CameraFollow.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Time.h"
#include "game/CameraSystem/CameraCollision.h"

namespace game {

namespace {
float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

// With the defaults, a car at the origin facing (0, 0, 1) gives (0, 1.2, 6).
engine::Vec3 CameraFollow::LookPoint(const engine::Transform& car) const {
    return car.Position() + car.Forward() * FiniteOr(lookAhead, 6.0f) + engine::Vec3Up() * FiniteOr(lookUp, 1.2f);
}

void CameraFollow::Start() {
    // Without this the smoothed point would start at the world origin and the camera would swing
    // in from there.
    if (engine::Object* car = carTransform.Get()) smoothedLookTarget_ = LookPoint(car->GetTransform());
}

void CameraFollow::LateUpdate() {
    engine::Object* car = carTransform.Get();
    if (!car) return;
    const float dt = engine::Time::DeltaTime();
    const engine::Transform& t = car->GetTransform();
    const engine::Vec3 pivot = t.TransformPoint(engine::IsFinite(pivotOffset) ? pivotOffset : engine::Vec3(0, 1.2f, 0));
    engine::Vec3 desired = t.TransformPoint(engine::IsFinite(followOffset) ? followOffset : engine::Vec3(0, 3, -6));
    desired = ResolveCameraCollision(pivot, desired, collisionRadius, collisionBuffer, collisionMask, car);

    engine::Transform& self = GetTransform();
    const engine::Vec3 position = engine::SmoothDamp(self.Position(), desired, followVelocity_,
                                                     std::max(FiniteOr(followSmoothTime, 0.12f), 0.0f), dt);
    smoothedLookTarget_ = engine::SmoothDamp(smoothedLookTarget_, LookPoint(t), lookVelocity_,
                                             std::max(FiniteOr(lookSmoothTime, 0.1f), 0.0f), dt);
    // Aims from the position computed for this frame, which has not been written to the Transform
    // yet.
    const engine::Quat look = engine::LookRotation(smoothedLookTarget_ - position, engine::Vec3Up());
    // The blend covers a share of the remaining turn: a lookSpeed of 8 and a step of 0.02 s give
    // 0.16 per frame.
    self.SetPositionAndRotation(position, engine::Slerp(self.Rotation(), look, FiniteOr(lookSpeed, 8.0f) * dt));
}

}  // namespace game
