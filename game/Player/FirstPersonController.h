#pragma once
// The player on foot: a kinematic character capsule moved every frame by walking, sprinting,
// crouching, sliding, jumping and gravity, with a ground check (a sphere at the feet), a ceiling
// check (a capsule cast up) and a filter that keeps the capsule from pushing vehicles. Its base,
// FirstPersonView, holds the look and camera tuning the first-person camera mode reads
// (FpsCameraMode turns the player and builds the camera).
//
// Units: metres, metres per second, degrees, seconds of game time. moveDirection carries the
// horizontal velocity and the vertical speed of the last frame. Invariants: the capsule moves at
// most once per frame; the horizontal speed never exceeds the speed of the current gait (diagonal
// input is not faster); isSliding implies the slide timer was started on the ground; the player
// stays crouched under a low ceiling and for 0.3 s after a slide.
#include <cstdint>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "engine/Physics/Physics.h"
#include "game/CameraSystem/FirstPersonView.h"

namespace engine {
class CharacterController;
class Collider;
}  // namespace engine

namespace game {

class CharacterImpulseMotor;

class FirstPersonController : public FirstPersonView {
public:
    static constexpr const char* MouseSensKey = "MouseSensitivity";
    // Forced crouch after a slide, seconds.
    static constexpr float PostSlideCrouchTime = 0.3f;

    // The look and camera tuning the camera mode reads is FirstPersonView's.
    // --- movement tuning ---
    float walkSpeed = 3.0f;
    float sprintSpeed = 5.0f;
    float crouchSpeed = 1.35f;
    float crouchHeight = 1.7f;
    float slideSpeed = 8.0f;
    float jumpSpeed = 3.0f;
    float gravity = 9.81f;
    bool coyoteTimeEnabled = true;
    float coyoteTimeDuration = 0.2f;
    bool canSlide = true;
    bool canJump = true;
    bool canSprint = true;
    bool canCrouch = true;
    engine::QueryTriggerInteraction ceilingCheckQueryTriggerInteraction =
        engine::QueryTriggerInteraction::Ignore;
    engine::QueryTriggerInteraction groundCheckQueryTriggerInteraction =
        engine::QueryTriggerInteraction::Ignore;
    // Centre of the ground-check sphere (at the feet); without one the capsule's own grounded
    // flag is used.
    engine::Ref<engine::Object> groundCheck;
    float groundDistance = 0.2f;
    int groundMask = 0;     // layers that count as ground and ceiling
    int vehicleMask = 0;
    float vehicleProbeDistance = 0.25f;

    // --- read-only state ---
    engine::CharacterController* GetCharacterController() const;
    CharacterImpulseMotor* ImpulseMotor() const;
    bool IsGrounded() const override { return isGrounded_; }
    bool IsSprinting() const override { return isSprinting_; }
    bool IsCrouching() const override { return isCrouching_; }
    bool IsSliding() const override { return isSliding_; }
    float WalkSpeed() const override { return walkSpeed; }
    engine::Vec2 MoveInput() const override { return moveInput_; }
    engine::Vec3 MoveDirection() const { return moveDirection_; }
    float SlideTimer() const override { return slideTimer_; }
    bool LookEnabled() const override { return isLook_; }
    bool MoveEnabled() const { return isMove_; }
    float CoyoteTimer() const { return coyoteTimer_; }
    float OriginalHeight() const { return originalHeight_; }
    engine::Vec3 CapsuleVelocity() const override;

    // --- operations ---
    void SetControl(bool enabled) { isLook_ = isMove_ = enabled; }
    void SetLookControl(bool enabled) { isLook_ = enabled; }
    void SetMoveControl(bool enabled) { isMove_ = enabled; }
    void ResetMovementState();
    // Visible: the pointer is shown and free; hidden: hidden and locked to the window centre,
    // except while the player's recovery flow is active, when it stays shown and free.
    void SetCursorVisibility(bool visible);
    // Places the player at a position facing `yaw` degrees, stops its motion and re-synchronises
    // the first-person camera so the new facing is kept.
    void Teleport(const engine::Vec3& position, float yaw);

    void SetImpulseMotor(CharacterImpulseMotor* motor);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool CheckGround() const;
    bool CheckCeiling() const;
    bool IsOwnCollider(const engine::Collider* collider) const;
    // Removes the part of a desired move that would push into a vehicle.
    engine::Vec3 FilterVehiclePush(const engine::Vec3& move) const;
    engine::Vec3 ExternalMove(float dt);
    void MoveCapsule(const engine::Vec3& move);
    void UpdateCapsuleHeight(float dt);
    void Walk(float dt, bool slideMovedThisFrame);
    engine::Vec2 ReadMoveInput() const;
    bool ReadSprintHeld() const;
    bool ReadJumpPressed() const;
    void RegisterDebugHooks();

    engine::Ref<engine::CharacterController> characterController_;
    engine::Ref<CharacterImpulseMotor> impulseMotor_;
    engine::Vec3 moveDirection_{0.0f};
    bool isGrounded_ = false;
    engine::Vec2 moveInput_{0.0f};
    bool isSprinting_ = false;
    bool isCrouching_ = false;
    bool isSliding_ = false;
    float slideTimer_ = 0.0f;
    float postSlideCrouchTimer_ = 0.0f;
    engine::Vec3 slideDirection_{0.0f, 0.0f, 1.0f};
    float originalHeight_ = 2.0f;
    float coyoteTimer_ = 0.0f;
    bool isLook_ = true;
    bool isMove_ = true;
    float currentSlideSpeed_ = 0.0f;
    float slideSpeedVelocity_ = 0.0f;
    int dumpProvider_ = 0;
};

}  // namespace game
