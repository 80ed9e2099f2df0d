/*
 * Turns weapon shots into a camera kick that springs up and settles again. Kick adds to a target
 * and wakes the modifier; Apply, run by the rig each frame, decays the target, lets the applied
 * kick follow it and multiplies that onto the state's rotation.
 */
#include "game/CameraSystem/CameraRecoilModifier.h"

#include <cmath>

#include "engine/Core/Random.h"

namespace game {

namespace {
float RecoilValue(float v, float fallback) { return engine::IsFinite(v) ? v : fallback; }
}  // namespace

void CameraRecoilModifier::Kick(const CameraRecoilKick& kick, bool aiming) {
    const float m = aiming ? RecoilValue(kick.adsRecoilMultiplier, 1.0f) : 1.0f;
    // The absolute value keeps the bounds of the random range in order when the figure is
    // negative.
    const float side = std::fabs(RecoilValue(kick.recoilCamSide, 0.0f));
    // Kicks add up, so rapid fire climbs: 2 degrees at an aiming factor of 0.5 adds 1 degree per
    // shot.
    camTarget_.x += m * RecoilValue(kick.recoilCamUp, 0.0f);
    camTarget_.y += m * engine::Random::Global().Range(-side, side);
    returnSpeed = RecoilValue(kick.recoilReturn, returnSpeed);
    snappiness = RecoilValue(kick.recoilSnappiness, snappiness);
    isActive_ = true;
}

void CameraRecoilModifier::Apply(CameraState& state, float deltaTime) {
    if (!isActive_) return;
    const float rate = std::max(RecoilValue(returnSpeed, 0.0f), 0.0f);
    // The exponential makes the decay independent of frame rate. At rate 18 and 1/60 s, about 26
    // percent of the target goes in one frame.
    const float back = engine::Clamp01(1.0f - std::exp(-rate * deltaTime));
    camTarget_ -= camTarget_ * back;
    const float smoothTime = snappiness > 0.0f ? 1.0f / snappiness : 0.05f;
    camCurrent_ = engine::SmoothDamp(camCurrent_, camTarget_, camVel_, smoothTime, deltaTime);

    const engine::Quat kick = engine::Euler(-camCurrent_.x, camCurrent_.y, 0.0f);
    state.rotation = engine::SafeNormalize(state.rotation * kick);
    if (engine::Object* pivot = cameraRecoilPivot_.Get()) {
        pivot->GetTransform().SetLocalRotation(kick);
    }

    // Compared with squared lengths, so rest means under 0.001 degrees.
    constexpr float RestSq = 0.000001f;
    const auto lenSq = [](engine::Vec2 v) { return v.x * v.x + v.y * v.y; };
    if (lenSq(camCurrent_) < RestSq && lenSq(camTarget_) < RestSq) {
        // At rest: drop the leftovers so the next kick starts from a still camera.
        camCurrent_ = camTarget_ = camVel_ = engine::Vec2(0.0f);
        if (engine::Object* pivot = cameraRecoilPivot_.Get()) {
            pivot->GetTransform().SetLocalRotation(engine::QuatIdentity());
        }
        isActive_ = false;
    }
}

}  // namespace game
