#pragma once
// Suspension-thump tuning: three tiers by the rate the suspension compresses (fraction of its
// travel per second), their clips and volumes, the pitch range and the least time between two
// thumps of one wheel.
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Math.h"

namespace game {

struct VehicleSuspensionAudioData {
    float lightCompressionSpeed = 1.2f;
    float mediumCompressionSpeed = 2.4f;
    float heavyCompressionSpeed = 3.6f;
    std::vector<engine::AudioClipPtr> lightClips;
    std::vector<engine::AudioClipPtr> mediumClips;
    std::vector<engine::AudioClipPtr> heavyClips;
    float lightVolume = 0.35f;
    float mediumVolume = 0.6f;
    float heavyVolume = 0.9f;
    engine::Vec2 pitchRange{0.9f, 1.1f};
    float perWheelCooldown = 0.18f;
};

}  // namespace game
