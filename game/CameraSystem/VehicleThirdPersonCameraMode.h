#pragma once
// The camera mode behind a car. The camera orbits a pivot above the car at the follow distance,
// at a pitch within [minPitch, maxPitch] (positive looks down) and a yaw offset around the car.
// Look input turns the orbit (up to forwardYawLimit to either side while facing forward) and it
// swings back behind the car recenterDelay seconds after the input stops; reversing faster than
// reverseLookSpeedKmh turns the view to the rear, and holding the rear-view control snaps it
// there. A sphere cast from the pivot keeps the camera in front of walls (collisionBuffer off the
// surface). Position and look point are smoothed with critically damped smoothing; the rotation
// follows at lookSpeed. Distances in metres, angles in degrees, rates per second.
#include <cstdint>

#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "game/CameraSystem/CameraModeBase.h"

namespace engine {
class Rigidbody;
}

namespace game {

class VehicleThirdPersonCameraMode : public CameraModeBase {
public:
    float lookSpeed = 8.0f;
    float mouseSensitivity = 2.5f;
    float mouseSensitivityMultiplier = 20.0f;
    bool invertY = false;
    float minPitch = 0.0f;
    float maxPitch = 20.0f;
    float forwardYawLimit = 70.0f;
    bool autoRecenter = true;
    float recenterDelay = 0.4f;
    float recenterSpeed = 120.0f;
    float reverseLookSpeedKmh = 3.0f;
    float reverseLookSpeed = 180.0f;
    bool holdToLookFront = true;
    engine::Vec3 followOffset{0.0f, 3.0f, -6.0f};
    float lookAhead = 6.0f;
    float lookUp = 1.2f;
    engine::Vec3 pivotOffset{0.0f, 1.2f, 0.0f};
    int collisionMask = ~0;  // all layers
    float collisionRadius = 0.2f;
    float collisionBuffer = 0.1f;
    float followSmoothTime = 0.12f;
    float lookSmoothTime = 0.1f;

    // Follows this car (its rigid body is found on it or among its parents).
    void SetTarget(engine::Object* car);
    engine::Object* Target() const { return carTransform_.Get(); }

    void OnEnter() override;
    void Tick(float deltaTime) override;
    void UpdateState(CameraState& state, float deltaTime) override;

    float YawOffset() const { return yawOffset_; }
    float CurrentPitch() const { return pitch_; }
    float FollowDistance() const { return followDistance_; }
    bool FrontViewActive() const { return frontViewActive_; }
    // The car's velocity along its forward axis is at most -reverseLookSpeedKmh.
    bool IsReversing() const;

private:
    void FindBody();
    bool RearViewHeld() const;
    engine::Vec2 ReadLookInput(float deltaTime) const;
    void TurnYawTowards(float target, float maxStep);

    engine::Ref<engine::Object> carTransform_;
    engine::Ref<engine::Rigidbody> carBody_;
    engine::Vec3 followVelocity_{0.0f};
    engine::Vec3 lookVelocity_{0.0f};
    engine::Vec3 smoothedLookTarget_{0.0f};
    engine::Vec3 currentPosition_{0.0f};
    engine::Quat currentRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    float yawOffset_ = 0.0f;
    float pitch_ = 0.0f;
    float followDistance_ = 6.7f;
    float lastInputTime_ = -1e9f;
    bool frontViewActive_ = false;
    bool lastFrontViewActive_ = false;
    bool snapView_ = false;
};

}  // namespace game
