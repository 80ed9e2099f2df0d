/*
 * Sways a weapon holder with two sine-driven layers, a walk bob and a breath, crossfaded by one
 * smoothed weight. Awake fills unset references and records the rest pose; LateUpdate turns speed
 * into the weight, advances the phases and eases the transform towards the result. Offsets are
 * added to the rest pose, not to the current one, so they never pile up. Code that moves the
 * holder for good must call RebindBasePose, or the sway pulls it back.
 */
#include "game/Weapons/WeaponSwing.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Physics/CharacterController.h"
#include "game/Core/IFirstPersonMotion.h"

namespace game {

namespace {

float SwingTuning(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

void WeaponSwing::Awake() {
    if (!swingTarget) swingTarget = &GetObject();
    if (!fpc) fpc = GetComponentInParent<IFirstPersonMotion>(true);
    if (!cc) cc = GetComponentInParent<engine::CharacterController>(true);
    RebindBasePose();
}

// Call it with the target at rest; in mid-sway the momentary offset would become part of the rest
// pose.
void WeaponSwing::RebindBasePose() {
    engine::Object* t = swingTarget.Get();
    if (!t) return;
    baseLocalPos_ = t->GetTransform().LocalPosition();
    baseLocalRot_ = t->GetTransform().LocalRotation();
}

void WeaponSwing::LateUpdate() {
    engine::Object* target = swingTarget.Get();
    const engine::CharacterController* controller = cc.Get();
    if (!target || !controller) return;
    const float dt = engine::Time::DeltaTime();
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    const IFirstPersonMotion* fp = fpc.Get();

    const bool silenced = fp && ((disableWhenCrouching && fp->IsCrouching()) ||
                                 (disableWhenSliding && fp->IsSliding()) || (disableInAir && !fp->IsGrounded()));
    engine::Vec3 v = controller->Velocity();
    v.y = 0.0f;
    float speed = engine::IsFinite(v) ? glm::length(v) : 0.0f;
    if (speed < SwingTuning(speedDeadzone, 0.08f)) speed = 0.0f;
    const float walkSpeed = fp ? SwingTuning(fp->WalkSpeed(), 3.0f) : 3.0f;
    const float full = std::max(walkSpeed * SwingTuning(moveFullSpeedMul, 0.9f), 0.01f);
    const float start = SwingTuning(moveStartSpeed, 0.12f);
    float targetWeight = 0.0f;
    // With a walk speed of 5 and the default tuning, full is 4.5 and start 0.12, so a speed of
    // 2.31 gives 2.19 / 4.38 = 0.5. The inequality test prevents a division by zero.
    if (!silenced && full != start) targetWeight = engine::Clamp01((speed - start) / (full - start));

    const float rate = targetWeight > weight_ ? SwingTuning(blendIn, 14.0f) : SwingTuning(blendOut, 18.0f);
    weight_ = engine::Clamp01(engine::SmoothDamp(weight_, targetWeight, weightVel_, 1.0f / std::max(rate, 0.001f), dt));

    float posAmp = SwingTuning(walkPosAmp, 0.02f);
    float rotAmp = SwingTuning(walkRotAmp, 1.2f);
    float freqMul = 1.0f;
    if (fp && fp->IsSprinting()) {
        posAmp *= SwingTuning(sprintPosMul, 1.6f);
        rotAmp *= SwingTuning(sprintRotMul, 1.6f);
        freqMul = SwingTuning(sprintFreqMul, 1.35f);
    }
    // Phases wrap so they keep their precision over a long session.
    constexpr float TwoPi = 6.28318530718f;
    // Wrapping at whole turns keeps both sin(walkT_) and sin(2 * walkT_) continuous. The phase
    // rests while the weight is practically zero.
    if (weight_ > 0.001f) walkT_ = std::fmod(walkT_ + freqMul * SwingTuning(walkFreq, 10.0f) * dt, TwoPi * 100.0f);
    const float f = std::sin(walkT_);
    // Runs from 0 to 1 at twice the rate of f, so the weapon rises twice for each side-to-side
    // cycle.
    const float g = 0.5f * std::sin(2.0f * walkT_ + 1.57f) + 0.5f;
    const engine::Quat walkRot = engine::Slerp(
        engine::QuatIdentity(), engine::Euler(-0.35f * g * rotAmp, 0.25f * f * rotAmp, -0.6f * f * rotAmp), weight_);

    // When silenced, breathing drops to zero at once while the walk weight fades; the easing at
    // the end hides the jump.
    const float b = silenced ? 0.0f : 1.0f - weight_;
    if (b > 0.0001f) breathT_ = std::fmod(breathT_ + dt * SwingTuning(breathFreq, 1.15f), TwoPi * 100.0f);
    const float m = 0.5f * std::sin(breathT_) + 0.5f;
    const float breathPos = SwingTuning(breathPosAmp, 0.0035f);
    const engine::Quat breathRot =
        engine::Slerp(engine::QuatIdentity(), engine::Euler(-SwingTuning(breathRotAmp, 0.35f) * m, 0.0f, 0.0f), b);

    const engine::Vec3 targetPos =
        baseLocalPos_ + engine::Vec3(f * posAmp * weight_, 0.6f * g * posAmp * weight_ + m * breathPos * b,
                                     -0.4f * g * posAmp * weight_ - 0.3f * m * breathPos * b);
    const engine::Quat targetRot = baseLocalRot_ * walkRot * breathRot;

    // The exponential makes easing independent of frame rate: at 18 and 1/60 s, k is about 0.26,
    // and two steps of 1/120 s cover the same distance.
    const float k = engine::Clamp01(1.0f - std::exp(-SwingTuning(applyLerp, 18.0f) * dt));
    engine::Transform& t = target->GetTransform();
    t.SetLocalPose(engine::Lerp(t.LocalPosition(), targetPos, k), engine::Slerp(t.LocalRotation(), targetRot, k));
}

}  // namespace game
