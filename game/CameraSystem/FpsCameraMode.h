#pragma once
// The first-person mode of the camera rig. Tick turns the player with the look input (yaw only;
// the pitch stays on the camera) with smoothing at the controller's snappiness; UpdateState puts
// the camera at the player's eye height with head bob, crouch height, a roll against the strafe
// direction, a pitch-up tilt while sliding and the walking, sprinting and sliding field of view.
//
// Look units: touch deltas are pixels already scaled by the widget and turn
// sensitivity x 0.02 degrees per unit; mouse deltas are counts moved this frame and turn
// sensitivity x 0.002 degrees per count (0.1 degrees at the default 50), whatever the frame
// rate; stick look is a rate and is scaled by the frame time. The pitch stays within [min(minPitch, maxPitch), max(minPitch, maxPitch)]; positive
// pitch looks down.
#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "game/CameraSystem/CameraModeBase.h"

namespace game {

class FirstPersonView;

class FpsCameraMode : public CameraModeBase {
public:
    // Mouse look in the vehicle camera is calibrated to feel as a frame-time formula did at this
    // frame rate.
    static constexpr float MouseLookReferenceRate = 60.0f;
    static constexpr float TouchLookScale = 0.02f;
    // Degrees per mouse count per unit of sensitivity: 100 counts turn 10 degrees at 50.
    static constexpr float MouseDegreesPerCount = 0.002f;
    static constexpr float LookAxisScale = 10.0f;

    // Takes the controller and, when unset, its camera and head pivot.
    void SetController(FirstPersonView* controller);
    FirstPersonView* Controller() const { return controller_.Get(); }

    void OnEnter() override;
    void Tick(float deltaTime) override;
    void UpdateState(CameraState& state, float deltaTime) override;
    // Takes the player's yaw and the camera's pitch as the look, and restarts bob, height and
    // field of view (after a teleport, a respawn or an explicit switch).
    void Resync();

    float Yaw() const { return xVelocity_; }
    float Pitch() const { return yVelocity_; }
    float TargetYaw() const { return rotX_; }
    float TargetPitch() const { return rotY_; }
    float CurrentFov() const { return currentFov_; }
    float CurrentCameraHeight() const { return currentCameraHeight_; }
    float BaseCameraHeight() const { return baseCameraHeight_; }
    float CurrentBobOffset() const { return currentBobOffset_; }
    float CurrentRoll() const { return currentRoll_; }
    float CurrentTiltAngle() const { return currentTiltAngle_; }

private:
    engine::Vec2 ReadLookInput(const FirstPersonView& c, float deltaTime) const;

    engine::Ref<FirstPersonView> controller_;
    engine::Ref<engine::Object> cameraTransform_;
    engine::Ref<engine::Object> cameraParent_;
    float rotX_ = 0.0f;
    float rotY_ = 0.0f;
    float xVelocity_ = 0.0f;
    float yVelocity_ = 0.0f;
    float currentCameraHeight_ = 1.6f;
    float currentBobOffset_ = 0.0f;
    float bobTimer_ = 0.0f;
    float baseCameraHeight_ = 1.6f;
    float currentFov_ = 60.0f;
    float fovVelocity_ = 0.0f;
    float currentTiltAngle_ = 0.0f;
    float tiltVelocity_ = 0.0f;
    float currentRoll_ = 0.0f;
    // The player rotation this mode wrote last; a different one means something else turned
    // the player (a teleport), and the look adopts it.
    engine::Quat writtenRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool hasWrittenRotation_ = false;
};

}  // namespace game
