#pragma once
// Makes a pickup easy to spot: it turns about its own vertical axis and bobs up and down around
// the local position it had when it woke up. Disabling puts it back at that position. Degrees per
// second, metres, cycles per second; scaled game time unless useUnscaledTime.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"

namespace game {

class AmmoBoxRotate : public engine::Component {
public:
    float rotationSpeedY = 20.0f;  // -3600..3600
    float bobAmplitude = 0.04f;    // 0..2 m
    float bobFrequency = 0.8f;     // 0..20 per second
    bool useUnscaledTime = false;

    float PhaseOffset() const { return phaseOffset_; }
    const engine::Vec3& StartLocalPosition() const { return startLocal_; }

    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Vec3 startLocal_{0.0f};
    float phaseOffset_ = 0.0f;
};

}  // namespace game
