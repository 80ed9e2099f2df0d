/*
 * Cleans voice parameters and computes how loud a voice is at the listener, as plain functions
 * without state.
 */
#include "engine/Audio/AudioVoice.h"

#include <algorithm>
#include <cmath>

namespace engine::audio_math {
namespace {
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

VoiceParams Sanitized(const VoiceParams& p) {
    VoiceParams s = p;
    s.gain = Clamp01(Finite(p.gain, 1.0f));
    s.pitch = Clamp(Finite(p.pitch, 1.0f), MinPitch, MaxPitch);
    s.spatialBlend = Clamp01(Finite(p.spatialBlend, 0.0f));
    s.minDistance = Clamp(Finite(p.minDistance, 1.0f), MinDistanceLimit, MaxDistanceLimit);
    // Uses the minimum clamped just above, so the order matters. Doubling the upper limit leaves
    // room for a minimum of 1e6.
    s.maxDistance = Clamp(Finite(p.maxDistance, 500.0f), s.minDistance + MinDistanceLimit, MaxDistanceLimit * 2.0f);
    if (!IsFinite(p.position)) s.position = Vec3(0.0f);
    return s;
}

float DistanceGain(AudioRolloff rolloff, float minDistance, float maxDistance, float distance) {
    // A non-finite distance counts as the farthest. With min 2, max 10 and distance 6, linear
    // gives 0.5 and logarithmic 0.33.
    float d = std::clamp(std::isfinite(distance) ? distance : maxDistance, minDistance, maxDistance);
    if (rolloff == AudioRolloff::Linear) {
        float span = maxDistance - minDistance;
        return span > 0.0f ? Clamp01(1.0f - (d - minDistance) / span) : 1.0f;
    }
    return d > 0.0f ? Clamp01(minDistance / d) : 1.0f;
}

float HeardGain(const VoiceParams& p, const Vec3& listenerPosition) {
    if (p.spatialBlend <= 0.0f) return p.gain;
    float d = glm::length(p.position - listenerPosition);
    float g = DistanceGain(p.rolloff, p.minDistance, p.maxDistance, d);
    // Gain 0.8, blend 0.5 and distance gain 0.25 give 0.8 × (0.5 + 0.125) = 0.5.
    return p.gain * ((1.0f - p.spatialBlend) + p.spatialBlend * g);
}

}  // namespace engine::audio_math
