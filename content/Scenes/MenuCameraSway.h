#pragma once
// Lets the menu's camera drift slowly around its starting pose: a small figure-of-eight in
// position and a gentle yaw and pitch, on game time.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"

namespace content {

class MenuCameraSway : public engine::Component {
public:
    float positionAmount = 3.0f;   // metres
    float positionSpeed = 0.15f;
    float rotationAmount = 4.0f;   // degrees
    float rotationSpeed = 0.1f;

    void Start() override;
    void Update() override;

private:
    engine::Vec3 startPosition_{0};
    engine::Quat startRotation_{1, 0, 0, 0};
};

}  // namespace content
