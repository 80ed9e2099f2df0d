#pragma once
// The clips of the interval-stepped movement sounds: steps for walking, sprinting and crouching,
// and the one-shots of jumping, landing and crouching down or standing up; a volume (0..1) and
// the pitch range each clip is played at.
#include <memory>
#include <vector>

#include "engine/Audio/AudioClip.h"

namespace game {

struct PlayerMovementAudioSet {
    std::vector<engine::AudioClipPtr> walkClips;
    std::vector<engine::AudioClipPtr> sprintClips;
    std::vector<engine::AudioClipPtr> crouchStepClips;
    std::vector<engine::AudioClipPtr> jumpClips;
    std::vector<engine::AudioClipPtr> landClips;
    std::vector<engine::AudioClipPtr> crouchStartClips;
    std::vector<engine::AudioClipPtr> crouchEndClips;
    float volume = 0.9f;
    float pitchMin = 0.95f;
    float pitchMax = 1.05f;
};

using PlayerMovementAudioSetPtr = std::shared_ptr<const PlayerMovementAudioSet>;

}  // namespace game
