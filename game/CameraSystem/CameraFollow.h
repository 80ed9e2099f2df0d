#pragma once
// A stand-alone camera that follows a car from behind: after all per-frame work it moves its own
// object towards the car's local point followOffset (kept in front of walls by a sphere cast from
// the pivot above the car), smooths a look point ahead of the car and turns towards it at
// lookSpeed. Same units and defaults as the rig's behind-the-car mode.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"

namespace game {

class CameraFollow : public engine::Component {
public:
    engine::Ref<engine::Object> carTransform;
    float lookSpeed = 8.0f;
    engine::Vec3 followOffset{0.0f, 3.0f, -6.0f};
    float lookAhead = 6.0f;
    float lookUp = 1.2f;
    engine::Vec3 pivotOffset{0.0f, 1.2f, 0.0f};
    int collisionMask = ~0;  // all layers
    float collisionRadius = 0.2f;
    float collisionBuffer = 0.1f;
    float followSmoothTime = 0.12f;
    float lookSmoothTime = 0.1f;

    void Start() override;
    void LateUpdate() override;

private:
    engine::Vec3 LookPoint(const engine::Transform& car) const;

    engine::Vec3 followVelocity_{0.0f};
    engine::Vec3 lookVelocity_{0.0f};
    engine::Vec3 smoothedLookTarget_{0.0f};
};

}  // namespace game
