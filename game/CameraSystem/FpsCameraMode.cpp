/*
 * Turns look input into the player's yaw and the camera's pitch, and builds the first-person view.
 * OnEnter finds the controller and the standing eye height, then Resync takes over the present
 * facing. Tick moves the target angles rotX_ and rotY_ and lets xVelocity_ and yVelocity_, which
 * hold smoothed angles in degrees and not speeds, follow them. UpdateState later uses those
 * smoothed angles for the placement, together with head bob, height, roll, field of view and slide
 * tilt.
 */
#include "game/CameraSystem/FpsCameraMode.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Rendering/Camera.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/CameraSystem/FirstPersonView.h"
#include "game/Core/PlayerIntent.h"

namespace game {

namespace {

float FpsTuning(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// An angle in degrees as a signed value in [-180, 180).
float Signed(float degrees) {
    // 350 becomes -10, and 180 becomes -180. Pitch needs this because an upward look read back as
    // 350 would otherwise be clamped to the highest allowed pitch.
    float a = engine::Repeat(degrees + 180.0f, 360.0f) - 180.0f;
    return a;
}

constexpr float MaxSensitivity = 1000.0f;
constexpr float TwoPi = 2.0f * engine::Pi;

}  // namespace

void FpsCameraMode::SetController(FirstPersonView* controller) {
    controller_ = controller;
    if (!controller) return;
    // Only empty references are filled, so a camera or head that is already set stays when the
    // controller is set again.
    if (!cameraTransform_) cameraTransform_ = controller->PlayerCamera();
    if (!cameraParent_) cameraParent_ = controller->CameraParent();
}

void FpsCameraMode::OnEnter() {
    CameraModeBase::OnEnter();
    if (!controller_) {
        // The active scene is searched first because the rig lives on an object kept across scene
        // loads, and its own scene need not hold the player.
        FirstPersonView* found =
            engine::SceneManager::Active().FindObjectOfType<FirstPersonView>();
        if (!found) found = GetScene().FindObjectOfType<FirstPersonView>();
        SetController(found);
    } else {
        SetController(controller_.Get());
    }
    FirstPersonView* c = controller_.Get();
    if (!c) return;
    if (engine::Object* head = cameraParent_.Get()) {
        baseCameraHeight_ = head->GetTransform().LocalPosition().y;
    } else if (engine::Object* cam = cameraTransform_.Get()) {
        // Without a head pivot, the camera's height in the player's own space stands in for the
        // eye height.
        baseCameraHeight_ =
            c->GetTransform().InverseTransformPoint(cam->GetTransform().Position()).y;
    }
    baseCameraHeight_ = FpsTuning(baseCameraHeight_, 1.6f);
    Resync();
}

void FpsCameraMode::Resync() {
    FirstPersonView* c = controller_.Get();
    if (!c) return;
    const engine::Quat playerRotation = c->GetTransform().Rotation();
    // Target and smoothed angle are set together, so no unfinished turn carries on after a
    // teleport.
    rotX_ = xVelocity_ = Signed(engine::QuatToEuler(playerRotation).y);

    engine::Object* cam = cameraTransform_.Get();
    CameraManager* rig = Manager();
    engine::Camera* active = rig ? rig->ActiveCamera() : nullptr;
    if (!cam && active) cam = &active->GetObject();
    rotY_ = yVelocity_ = cam ? Signed(engine::QuatToEuler(cam->GetTransform().LocalRotation()).x) : 0.0f;

    currentBobOffset_ = 0.0f;
    bobTimer_ = 0.0f;
    currentCameraHeight_ = baseCameraHeight_;
    // Starting from the camera's present field of view lets a change of mode blend instead of
    // jump.
    currentFov_ = active ? active->FieldOfView() : FpsTuning(c->normalFov, 60.0f);
    fovVelocity_ = 0.0f;
    writtenRotation_ = playerRotation;
    hasWrittenRotation_ = true;
}

engine::Vec2 FpsCameraMode::ReadLookInput(const FirstPersonView& c, float deltaTime) const {
    (void)deltaTime;  // the intent's look is a distance this frame whatever its source
    const float sens = engine::Clamp(FpsTuning(c.mouseSensitivity, 50.0f), 0.0f, MaxSensitivity);
    // One mouse-axis unit (0.1 mouse count) turns MouseDegreesPerCount / MouseAxisScale per
    // unit of sensitivity; the touch look delta is in these units too (TouchLookScale).
    return PlayerIntent::Current().look * (TouchLookScale * sens);
}

void FpsCameraMode::Tick(float deltaTime) {
    FirstPersonView* c = controller_.Get();
    if (!c || !c->IsActiveAndEnabled()) return;
    engine::Transform& player = c->GetTransform();
    // writtenRotation_ is what this mode last left on the player, so a difference above 0.01
    // degrees came from elsewhere. Without this check the next SetRotation would turn the player
    // back.
    if (hasWrittenRotation_ && engine::QuatAngle(player.Rotation(), writtenRotation_) > 0.01f) {
        // Something else turned the player (a teleport or respawn): keep its facing.
        rotX_ = xVelocity_ = Signed(engine::QuatToEuler(player.Rotation()).y);
    }
    if (!c->LookEnabled()) {
        writtenRotation_ = player.Rotation();
        hasWrittenRotation_ = true;
        return;
    }

    const engine::Vec2 input = ReadLookInput(*c, deltaTime);
    // The angles accumulate, so a single NaN would stay in them for good.
    if (engine::IsFinite(input)) {
        rotX_ += input.x;
        rotY_ -= input.y;
    }
    const float a = FpsTuning(c->minPitch, -70.0f);
    const float b = FpsTuning(c->maxPitch, 55.0f);
    // The limits are sorted first, so the range also holds when minimum and maximum are swapped.
    rotY_ = engine::Clamp(rotY_, std::min(a, b), std::max(a, b));

    // At snappiness 100 a frame of 0.005 s covers half the remaining angle, and from 0.01 s on the
    // clamp to 1 covers all of it without overshooting.
    const float k = engine::Clamp01(FpsTuning(c->Snappiness(), 100.0f) * deltaTime);
    xVelocity_ += (rotX_ - xVelocity_) * k;
    yVelocity_ += (rotY_ - yVelocity_) * k;
    // Keep the yaw small without changing the distance still to turn.
    if (std::fabs(xVelocity_) > 720.0f) {
        // With a smoothed yaw of 725 and a target of 730, wrap is 720, which leaves 5 and 10: the
        // 5 degrees still to turn remain.
        const float wrap = 360.0f * std::floor(xVelocity_ / 360.0f);
        xVelocity_ -= wrap;
        rotX_ -= wrap;
    }

    // The body gets the yaw alone; pitch goes only into the camera state, so looking up or down
    // does not tilt the player.
    const engine::Quat yaw = engine::Euler(0.0f, xVelocity_, 0.0f);
    player.SetRotation(yaw);
    // Read back from the transform so the next comparison uses the same form of the rotation.
    writtenRotation_ = player.Rotation();
    hasWrittenRotation_ = true;
}

void FpsCameraMode::UpdateState(CameraState& state, float deltaTime) {
    FirstPersonView* c = controller_.Get();
    if (!c) return;
    // A bad or negative time step becomes 0, which makes the blends below stand still.
    const float dt = std::max(FpsTuning(deltaTime, 0.0f), 0.0f);

    // 1. Head bob.
    const engine::Vec3 v = c->CapsuleVelocity();
    const float s = std::sqrt(v.x * v.x + v.z * v.z);
    const float bobAmount = FpsTuning(c->bobbingAmount, 0.05f);
    const float bobRate = std::max(FpsTuning(c->walkingBobbingSpeed, 10.0f), 0.0f);
    // Uses the timer as the previous frame left it, since step 3 advances it. Below 0.1 m/s the
    // bob fades to zero.
    const float bobTarget = s > 0.1f ? std::sin(bobTimer_) * bobAmount : 0.0f;
    currentBobOffset_ += (bobTarget - currentBobOffset_) * engine::Clamp01(bobRate * dt);

    // 2. Camera height.
    const bool low = c->IsCrouching() || c->IsSliding();
    const float targetHeight = low ? FpsTuning(c->crouchCameraHeight, 1.0f) : baseCameraHeight_;
    currentCameraHeight_ += (targetHeight - currentCameraHeight_) * engine::Clamp01(10.0f * dt);

    // 3. Bob timer and strafe roll.
    float rollTarget = 0.0f;
    const float strafe = engine::Clamp(c->MoveInput().x, -1.0f, 1.0f);
    // In the air, crouched or sliding there is no bob, but the strafe roll stays while moving.
    if (!c->IsGrounded() || low) {
        bobTimer_ = 0.0f;
        rollTarget = s > 0.1f ? -2.0f * strafe : 0.0f;
    } else if (s > 0.1f) {
        const float mult = c->IsSprinting() ? FpsTuning(c->SprintBobMultiplier(), 1.5f) : 1.0f;
        // Wrapping at a full turn keeps the sine continuous and the timer small. At rate 10 one
        // bob cycle takes about 0.63 s, and about 0.42 s when sprinting at 1.5.
        bobTimer_ = std::fmod(bobTimer_ + bobRate * mult * dt, TwoPi);
        rollTarget = -2.0f * strafe;
    } else {
        bobTimer_ = 0.0f;
    }
    const float rollRate = std::max(FpsTuning(c->RecoilReturnSpeed(), 8.0f), 0.0f);
    currentRoll_ += (rollTarget - currentRoll_) * engine::Clamp01(rollRate * dt);

    // 4. Field of view.
    if (!c->allowExternalFov) {
        const float normal = FpsTuning(c->normalFov, 60.0f);
        const float sprint = FpsTuning(c->sprintFov, 70.0f);
        float target = normal;
        if (c->IsSprinting()) {
            target = sprint;
        } else if (c->IsSliding()) {
            const float duration = c->SlideDuration();
            // Falls from 1 to 0 as the slide timer runs up to the duration. At 0.35 s of 0.7 s it
            // is 0.5, so a sprint view of 70 with a boost of 5 gives a target of 72.5.
            const float progress =
                duration > 0.0f ? engine::Clamp01(1.0f - c->SlideTimer() / duration) : 1.0f;
            target = sprint + progress * FpsTuning(c->slideFovBoost, 5.0f);
        }
        const float speed = FpsTuning(c->fovChangeSpeed, 5.0f);
        // The speed is turned into a smooth time, 5 giving 0.2 s. Zero or less would divide badly,
        // so it sets the target at once.
        currentFov_ = speed > 0.0f
                          ? engine::SmoothDamp(currentFov_, target, fovVelocity_, 1.0f / speed, dt)
                          : target;
        state.fov = currentFov_;
    }

    // 5. Slide tilt.
    const float tiltTarget = c->IsSliding() ? FpsTuning(c->slideTiltAngle, 5.0f) : 0.0f;
    currentTiltAngle_ = engine::SmoothDamp(currentTiltAngle_, tiltTarget, tiltVelocity_, 0.2f, dt);

    // 6. Placement.
    state.position = c->GetTransform().Position() +
                     engine::Vec3(0.0f, currentCameraHeight_ + currentBobOffset_, 0.0f);
    // Yaw turns about the world's up axis first, then pitch and roll act in the turned frame. The
    // tilt is subtracted here and not stored in yVelocity_, so the player's own pitch is unchanged
    // once the slide ends.
    state.rotation = engine::Euler(0.0f, xVelocity_, 0.0f) *
                     engine::Euler(yVelocity_ - currentTiltAngle_, 0.0f, currentRoll_);
}

}  // namespace game
