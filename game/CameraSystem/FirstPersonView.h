#pragma once
// What the camera rig and its first-person mode read of the player on foot: the look and view
// tuning (sensitivity, pitch limits, fields of view, head bob, crouch height, slide tilt), the
// stance flags, whether look is on, the capsule's velocity, the slide's progress, the player
// camera object and the head pivot it hangs from. The first-person controller is one (game/Player derives from it), so the camera
// folder needs nothing of the rest of the movement. Units: degrees, metres, seconds.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "game/Core/IFirstPersonMotion.h"

namespace game {

class FirstPersonView : public engine::Component, public IFirstPersonMotion {
public:
    // --- look and camera tuning (read by FpsCameraMode) ---
    float mouseSensitivity = 50.0f;
    float snappiness = 100.0f;
    float minPitch = -70.0f;
    float maxPitch = 55.0f;
    float crouchCameraHeight = 1.0f;
    float slideDuration = 0.7f;
    float slideFovBoost = 5.0f;
    float slideTiltAngle = 5.0f;
    float normalFov = 60.0f;
    float sprintFov = 70.0f;
    float fovChangeSpeed = 5.0f;
    float walkingBobbingSpeed = 10.0f;
    float bobbingAmount = 0.05f;
    float sprintBobMultiplier = 1.5f;
    float recoilReturnSpeed = 8.0f;
    engine::Ref<engine::Object> playerCamera;
    engine::Ref<engine::Object> cameraParent;  // head pivot: its local height is the eye height
    // While true the camera mode leaves the field of view alone (weapon aiming).
    bool allowExternalFov = false;

    engine::Object* PlayerCamera() const { return playerCamera.Get(); }
    engine::Object* CameraParent() const { return cameraParent.Get(); }
    float SlideDuration() const { return slideDuration; }
    float SprintBobMultiplier() const { return sprintBobMultiplier; }
    float RecoilReturnSpeed() const { return recoilReturnSpeed; }
    float Snappiness() const { return snappiness; }
    void AllowExternalFov(bool allow) override { allowExternalFov = allow; }

    // Movement input this frame (x strafe, y forward, each -1..1).
    virtual engine::Vec2 MoveInput() const = 0;
    // Seconds into the current slide.
    virtual float SlideTimer() const = 0;
    virtual bool LookEnabled() const = 0;
    // The capsule's velocity of its last move (zero without a capsule).
    virtual engine::Vec3 CapsuleVelocity() const = 0;
};

}  // namespace game
