#pragma once
// Crash-sound tuning of a car: three tiers by impact speed (metres per second), each with its
// clips and volume, and the random pitch range. A tier without clips falls through to the next
// lower one, so a car with only light clips still sounds on a heavy crash.
#include <memory>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Math.h"

namespace game {

struct VehicleImpactData {
    float lightSpeed = 3.0f;
    float mediumSpeed = 8.0f;
    float heavySpeed = 14.0f;
    std::vector<engine::AudioClipPtr> lightClips;
    std::vector<engine::AudioClipPtr> mediumClips;
    std::vector<engine::AudioClipPtr> heavyClips;
    float lightVolume = 0.4f;
    float mediumVolume = 0.7f;
    float heavyVolume = 1.0f;
    engine::Vec2 pitchRange{0.95f, 1.05f};
};

}  // namespace game
