#pragma once
// What the audio device plays: a voice is one clip playing with its own parameters. Sources own
// voices (a main voice and their one-shots); clips played at a point own theirs. Parameters are
// in world units (metres) and plain gains (1 = unchanged); 3D attenuation follows OpenAL's
// clamped distance models with rolloff factor 1, so every backend and the voice cap agree.
#include <cstdint>

#include "engine/Core/Math.h"

namespace engine {

enum class AudioRolloff {
    Logarithmic,  // minDistance / d, with d clamped to [minDistance, maxDistance]
    Linear,       // 1 - (d - minDistance) / (maxDistance - minDistance), d clamped likewise
};

struct VoiceParams {
    float gain = 1.0f;          // 0..1: source volume times any one-shot scale
    float pitch = 1.0f;         // playback speed, 1 = as recorded
    bool loop = false;
    float spatialBlend = 0.0f;  // 0 = 2D (no panning or attenuation), 1 = fully 3D
    AudioRolloff rolloff = AudioRolloff::Logarithmic;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    Vec3 position{0.0f};        // world position (used when spatialBlend > 0)
};

struct ListenerPose {
    Vec3 position{0.0f};
    Quat rotation = QuatIdentity();
    float volume = 1.0f;  // global volume, 0..1
};

// Handle to a voice of the device. Stale handles (the voice ended or was stolen) are harmless.
struct VoiceHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 = no voice
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const VoiceHandle&, const VoiceHandle&) = default;
};

enum class VoiceState { None, Playing, Paused };

namespace audio_math {

// Tuning limits applied wherever parameters are read.
inline constexpr float MinPitch = 0.01f;
inline constexpr float MaxPitch = 3.0f;
inline constexpr float MinDistanceLimit = 0.01f;
inline constexpr float MaxDistanceLimit = 1.0e6f;

// The parameters with every value clamped to its range and non-finite values replaced by the
// defaults; maxDistance is kept above minDistance.
VoiceParams Sanitized(const VoiceParams& p);

// Distance attenuation of a fully 3D voice.
float DistanceGain(AudioRolloff rolloff, float minDistance, float maxDistance, float distance);

// Gain a listener hears from a voice before the global volume: gain × ((1 − blend) + blend ×
// distance gain). Expects sanitized parameters.
float HeardGain(const VoiceParams& p, const Vec3& listenerPosition);

}  // namespace audio_math
}  // namespace engine
