/*
 * Sways a camera around the pose it had at Start. Each frame is computed afresh from that saved
 * pose and the time, so errors do not add up.
 */
#include "content/Scenes/MenuCameraSway.h"

#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Time.h"

namespace content {

void MenuCameraSway::Start() {
    startPosition_ = GetTransform().LocalPosition();
    startRotation_ = GetTransform().LocalRotation();
}

void MenuCameraSway::Update() {
    float t = engine::Time::GameTime();
    // With the defaults, sideways swings reach 3 m and take about 42 seconds; vertical ones reach
    // 1.5 m and take about 52.
    engine::Vec3 offset{positionAmount * std::sin(t * positionSpeed), 0.5f * positionAmount * std::cos(0.8f * t * positionSpeed), 0};
    GetTransform().SetLocalPosition(startPosition_ + startRotation_ * offset);
    engine::Quat sway = engine::Euler(0.5f * rotationAmount * std::cos(0.7f * t * rotationSpeed),
                                      rotationAmount * std::sin(t * rotationSpeed), 0);
    GetTransform().SetLocalRotation(startRotation_ * sway);
}

}  // namespace content
