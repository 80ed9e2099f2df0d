#pragma once
// Tyre marks, tyre smoke and the skid sound. Every physics step each wheel on the ground at
// speed gets a skid intensity 0..1 from how far it slides (sideways, and forwards at low speed
// when the driven wheels spin), at least brakeMinIntensity while braking: a positive intensity
// lays the wheel's trail at the contact (wider and darker the harder it slides) and, above
// smokeIntensityThreshold, puffs smoke; the loudest wheel sets the skid sound, which fades in
// and out at audioFadeSpeed. A car nobody drives runs this only while the player is within
// activeDistance, tested every distanceCheckInterval.
// Units: km/h for speed thresholds, metres, seconds, volume per second.
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {
class AudioSource;
class Rigidbody;
class Template;
class TrailRenderer;
class Transform;
class WheelCollider;
}  // namespace engine

namespace game {

class VehicleController_Wheel;

class VehicleSkidEffects : public engine::Component {
public:
    struct WheelSkid {
        engine::Ref<engine::WheelCollider> collider;
        engine::Ref<engine::TrailRenderer> trail;
    };

    std::vector<WheelSkid> wheels;
    engine::Ref<VehicleController_Wheel> controller;  // found on the car when unset
    float slipStart = 0.25f;
    float slipFull = 0.6f;
    float brakeTorqueThreshold = 800.0f;
    float brakeMinIntensity = 0.25f;
    float minSpeedKmh = 8.0f;
    float accelSlipMaxSpeedKmh = 35.0f;
    float forwardSlipWeight = 0.6f;
    bool anchorToContact = true;
    float trailOffset = 0.02f;
    float trailWidth = 0.32f;
    float trailWidthMax = 0.42f;
    engine::Color trailColor{0.12f, 0.12f, 0.12f, 1.0f};
    float trailMaxAlpha = 0.55f;
    const engine::Template* smokePrefab = nullptr;
    float smokeSpawnInterval = 0.12f;
    float smokeLifetime = 1.25f;
    float smokeScaleMin = 0.55f;
    float smokeScaleMax = 0.9f;
    float smokeIntensityThreshold = 0.35f;
    float activeDistance = 10.0f;
    float distanceCheckInterval = 0.25f;
    engine::Ref<engine::AudioSource> skidAudio;  // made from skidClip when unset
    engine::AudioClipPtr skidClip;
    float skidVolume = 0.9f;
    float audioFadeSpeed = 6.0f;
    engine::Vec2 skidPitchRange{0.9f, 1.15f};

    // The skid intensity of one wheel's slide (0..1), before the braking floor.
    float SlideIntensity(float sideways, float forward, float speedKmh) const;
    float MaxIntensity() const { return maxIntensity_; }
    bool EffectsActive() const { return effectsActive_; }
    int SmokePuffs() const { return smokePuffs_; }

    void Awake() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    bool UpdateActive(float now);
    void StopTrails();
    void UpdateAudio(float targetIntensity, float dt);

    engine::Ref<engine::Rigidbody> rb_;
    engine::Ref<engine::Object> player_;
    std::vector<float> nextSmokeTimes_;
    float nextDistanceCheckTime_ = 0.0f;
    bool effectsActive_ = true;
    float maxIntensity_ = 0.0f;
    int smokePuffs_ = 0;
};

}  // namespace game
