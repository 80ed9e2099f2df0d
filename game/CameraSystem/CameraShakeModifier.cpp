/*
 * Play merges each request into one running shake, and Apply spends its time while moving the
 * camera state by noise scaled with the amplitude. The strength does not fade: it holds until the
 * time runs out, and the Apply after that clears it.
 */
#include "game/CameraSystem/CameraShakeModifier.h"

#include <algorithm>

#include "engine/Core/Noise.h"
#include "engine/Core/Time.h"

namespace game {

namespace {
float NonNegative(float v) { return engine::IsFinite(v) ? std::max(v, 0.0f) : 0.0f; }
}  // namespace

void CameraShakeModifier::Play(float amplitude, float duration, float frequency) {
    remainingTime_ = std::max(remainingTime_, NonNegative(duration));
    amplitude_ = std::max(amplitude_, NonNegative(amplitude));
    // Unlike time and amplitude, the newest frequency replaces the old one, even when it is lower.
    frequency_ = std::max(engine::IsFinite(frequency) ? frequency : 0.0f, 0.01f);
    isActive_ = true;
}

void CameraShakeModifier::Apply(CameraState& state, float deltaTime) {
    if (!isActive_ || remainingTime_ <= 0.0f) {
        // The shake is over: forget its strength so the next one starts from nothing.
        isActive_ = false;
        remainingTime_ = 0.0f;
        amplitude_ = 0.0f;
        return;
    }
    remainingTime_ -= deltaTime;
    const float t = engine::Time::GameTime() * frequency_;
    const float s1 = 2.0f * engine::PerlinNoise(t, 0.1f) - 1.0f;
    const float s2 = 2.0f * engine::PerlinNoise(0.2f, t) - 1.0f;
    const float s3 = 2.0f * engine::PerlinNoise(t, 0.7f) - 1.0f;
    const float a = amplitude_;
    const engine::Vec3 offset(a * s1 * positionScale.x, a * s2 * positionScale.y,
                              a * s3 * positionScale.z);
    // The position comes first, so the offset lies along the camera axes as they were before this
    // shake turned them.
    state.position += state.rotation * offset;
    state.rotation = engine::SafeNormalize(
        state.rotation * engine::Euler(a * s2 * rotationScale.x, a * s3 * rotationScale.y,
                                       a * s1 * rotationScale.z));
}

}  // namespace game
