#pragma once
// A noise shake layered on the camera: Play starts (or strengthens) a shake of an amplitude for a
// duration; while it lasts, smooth 2D noise offsets the camera position (positionScale metres per
// unit of amplitude) and turns it in its own axes (rotationScale degrees per unit). When it ends
// the amplitude returns to zero, so a later weak shake is weak.
#include "engine/Core/Math.h"
#include "game/CameraSystem/CameraModifierBase.h"

namespace game {

class CameraShakeModifier : public CameraModifierBase {
public:
    float defaultAmplitude = 0.25f;
    float defaultDuration = 0.2f;
    float defaultFrequency = 20.0f;
    engine::Vec3 positionScale{0.05f, 0.05f, 0.05f};
    engine::Vec3 rotationScale{0.4f, 0.4f, 0.6f};

    // Lasts at least `duration` from now, at least `amplitude` strong; noise runs at `frequency`
    // (at least 0.01). Non-finite or negative amplitude and duration count as 0.
    void Play(float amplitude, float duration, float frequency);
    void PlayDefault() { Play(defaultAmplitude, defaultDuration, defaultFrequency); }

    float RemainingTime() const { return remainingTime_; }
    float Amplitude() const { return amplitude_; }
    float Frequency() const { return frequency_; }

    void Apply(CameraState& state, float deltaTime) override;

private:
    float remainingTime_ = 0.0f;
    float amplitude_ = 0.0f;
    float frequency_ = 0.0f;
};

}  // namespace game
