#pragma once
// Bumps felt through the suspension. Every physics step, for each wheel on the ground while the
// car moves at least minSpeedKmh, it measures how fast the suspension compresses (fraction of
// its travel per second), smooths the rising rate and, once the smoothed rate reaches the light
// tier of the audio data and the wheel's cooldown has passed, raises Impacted for that wheel.
// The smoothed rate starts again from zero after each thump, so one bump is one thump and a
// smooth road after it stays quiet. Compressions are followed below the speed as well (without
// thumps), and a wheel's first reading sets its baseline; a wheel in the air reads as fully
// extended, so landing thumps.
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Vehicles/VehicleSuspensionAudioData.h"

namespace engine {
class Rigidbody;
class WheelCollider;
}  // namespace engine

namespace game {

struct SuspensionImpact {
    float compressionSpeed = 0.0f;
    engine::Vec3 point{0.0f};
    engine::Vec3 normal{0.0f, 1.0f, 0.0f};
    int wheelIndex = 0;
};

class SuspensionImpactReporter : public engine::Component {
public:
    std::vector<engine::Ref<engine::WheelCollider>> wheels;
    std::shared_ptr<const VehicleSuspensionAudioData> audioData;
    float minSpeedKmh = 6.0f;
    float maxCompressionSpeed = 25.0f;
    float smooth = 0.35f;

    engine::Event<const SuspensionImpact&> Impacted;

    const std::shared_ptr<const VehicleSuspensionAudioData>& AudioData() const { return audioData; }
    int ThumpCount() const { return thumps_; }
    // One wheel's compression 0..1 from where its ground contact lies in the wheel's space.
    static float CompressionOf(float contactHeight, float radius, float suspensionDistance);

    void Awake() override;
    void FixedUpdate() override;

private:
    engine::Ref<engine::Rigidbody> rb_;
    std::vector<float> lastCompression_;
    std::vector<float> nextTimes_;
    std::vector<float> smoothSpeed_;
    int thumps_ = 0;
};

}  // namespace game
