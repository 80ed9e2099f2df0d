/*
 * Turns look input and the car's motion into a smoothed chase view. Tick decides where the orbit
 * should be by changing the yaw offset and pitch; UpdateState turns those angles into a
 * collision-adjusted position and a look point, then eases the camera there. OnEnter seeds the
 * state both rely on, including a zero position and an identity rotation that UpdateState reads as
 * not yet set. A rear-view change in Tick raises snapView_, which the next UpdateState consumes to
 * skip smoothing for one pass.
 */
#include "game/CameraSystem/VehicleThirdPersonCameraMode.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Time.h"
#include "engine/Physics/Rigidbody.h"
#include "game/CameraSystem/CameraCollision.h"
#include "game/CameraSystem/FpsCameraMode.h"
#include "game/Core/PlayerIntent.h"
#include "game/Systems/PlayerIntentSampler.h"

namespace game {

namespace {

// The tuning fields are public, and a NaN or infinity let into the smoothed state would persist
// there, so it is replaced before use.
float ChaseTuning(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
float NonNegative(float v, float fallback) { return std::max(ChaseTuning(v, fallback), 0.0f); }

}  // namespace

void VehicleThirdPersonCameraMode::SetTarget(engine::Object* car) {
    carTransform_ = car;
    // FindBody returns early while a body is held, so the previous car's body must be dropped
    // before the search.
    carBody_.Reset();
    FindBody();
}

void VehicleThirdPersonCameraMode::FindBody() {
    if (carBody_) return;
    if (engine::Object* car = carTransform_.Get()) {
        carBody_ = car->GetComponentInParent<engine::Rigidbody>(true);
    }
}

bool VehicleThirdPersonCameraMode::IsReversing() const {
    engine::Object* car = carTransform_.Get();
    engine::Rigidbody* body = carBody_.Get();
    if (!car || !body) return false;
    // Only motion along the car's own forward axis counts, so a sideways slide is not reversing.
    // At the default threshold of 3, -1 m/s gives -3.6 km/h and counts; -0.8 m/s gives -2.88 and
    // does not.
    const float forwardKmh = glm::dot(body->Velocity(), car->GetTransform().Forward()) * 3.6f;
    return forwardKmh <= -NonNegative(reverseLookSpeedKmh, 3.0f);
}

void VehicleThirdPersonCameraMode::OnEnter() {
    CameraModeBase::OnEnter();
    PlayerIntentSampler::Install();
    currentPosition_ = engine::Vec3(0.0f);
    followVelocity_ = lookVelocity_ = engine::Vec3(0.0f);
    yawOffset_ = 0.0f;
    currentRotation_ = engine::QuatIdentity();
    // Only the offset's length and height angle are used. The default (0, 3, -6) gives a distance
    // of about 6.7 and an angle of about 26.6 degrees, which the default maxPitch then clamps to
    // 20.
    const engine::Vec3 offset = engine::IsFinite(followOffset) ? followOffset : engine::Vec3(0, 3, -6);
    const float length = glm::length(offset);
    followDistance_ = std::max(length, 0.1f);
    const float basePitch =
        length < 0.01f ? 10.0f : std::asin(engine::Clamp(offset.y / length, -1.0f, 1.0f)) * engine::Rad2Deg;
    const float lo = ChaseTuning(minPitch, 0.0f), hi = ChaseTuning(maxPitch, 20.0f);
    pitch_ = engine::Clamp(basePitch, std::min(lo, hi), std::max(lo, hi));
    FindBody();
    if (engine::Object* car = carTransform_.Get()) {
        const engine::Transform& t = car->GetTransform();
        smoothedLookTarget_ = t.Position() + t.Forward() * ChaseTuning(lookAhead, 6.0f) +
                              engine::Vec3Up() * ChaseTuning(lookUp, 1.2f);
    }
}

bool VehicleThirdPersonCameraMode::RearViewHeld() const { return PlayerIntent::Current().rearView; }

engine::Vec2 VehicleThirdPersonCameraMode::ReadLookInput(float deltaTime) const {
    const float scale = ChaseTuning(mouseSensitivityMultiplier, 20.0f) * ChaseTuning(mouseSensitivity, 2.5f);
    // Mouse motion is a distance per frame and must not be scaled by the frame time; the look
    // stick (the right stick or the touch pad) is a rate and is.
    const PlayerIntent& intent = PlayerIntent::Current();
    // At the defaults scale is 50: one mouse unit turns about 0.83 degrees at any frame rate, and
    // a stick held at 1 turns 50 degrees per second.
    return intent.mouseLook * (scale / FpsCameraMode::MouseLookReferenceRate) +
           intent.vehicleLook * (scale * deltaTime);
}

void VehicleThirdPersonCameraMode::TurnYawTowards(float target, float maxStep) {
    const float delta = engine::DeltaAngle(yawOffset_, target);
    if (std::fabs(delta) <= maxStep) {
        yawOffset_ = target;
    } else {
        yawOffset_ += delta > 0.0f ? maxStep : -maxStep;
    }
}

void VehicleThirdPersonCameraMode::Tick(float deltaTime) {
    if (!carTransform_) return;
    FindBody();
    const float now = engine::Time::GameTime();
    const bool reversing = IsReversing();

    // 1-2. The rear-view control (not while reversing: the view turns round by itself then).
    if (holdToLookFront && RearViewHeld()) {
        frontViewActive_ = !reversing;
        if (!reversing) lastInputTime_ = now;
    } else {
        frontViewActive_ = false;
    }
    // Acts only on the frame the state flips, on press and on release alike; while the control is
    // held, look input can still turn the view away from 180.
    if (frontViewActive_ != lastFrontViewActive_) {
        snapView_ = true;
        yawOffset_ = frontViewActive_ ? 180.0f : 0.0f;
        lastInputTime_ = now;
        lastFrontViewActive_ = frontViewActive_;
    }

    // 3. Look input.
    engine::Vec2 look = ReadLookInput(deltaTime);
    if (!engine::IsFinite(look)) look = engine::Vec2(0.0f);
    const bool noInput = std::fabs(look.x) <= 0.0001f && std::fabs(look.y) <= 0.0001f;
    const float reverseStep = NonNegative(reverseLookSpeed, 180.0f) * deltaTime;

    // 4-5. Without input the view turns to the rear while reversing, else swings back behind.
    if (noInput) {
        if (reversing || frontViewActive_) {
            TurnYawTowards(180.0f, reverseStep);
        } else if (autoRecenter && now - lastInputTime_ >= ChaseTuning(recenterDelay, 0.4f)) {
            TurnYawTowards(0.0f, NonNegative(recenterSpeed, 120.0f) * deltaTime);
        }
        // Returning here skips the forward yaw limit, so after reversing the offset can swing
        // gradually from 180 back to 0, in 1.5 seconds at 120 degrees per second.
        return;
    }

    // 6. Look around.
    yawOffset_ += look.x;
    const float lo = ChaseTuning(minPitch, 0.0f), hi = ChaseTuning(maxPitch, 20.0f);
    pitch_ = engine::Clamp(invertY ? pitch_ + look.y : pitch_ - look.y, std::min(lo, hi), std::max(lo, hi));
    lastInputTime_ = now;
    if (!reversing && !frontViewActive_) {
        const float limit = NonNegative(forwardYawLimit, 70.0f);
        yawOffset_ = engine::Clamp(yawOffset_, -limit, limit);
    }
}

void VehicleThirdPersonCameraMode::UpdateState(CameraState& state, float deltaTime) {
    engine::Object* car = carTransform_.Get();
    if (!car) return;
    const engine::Transform& t = car->GetTransform();

    const engine::Vec3 pivot = t.TransformPoint(engine::IsFinite(pivotOffset) ? pivotOffset : engine::Vec3(0, 1.2f, 0));
    const bool lookingBack = IsReversing() || frontViewActive_;

    const float carYaw = engine::QuatToEuler(t.Rotation()).y;
    // Only the car's yaw enters the orbit, so the body's pitch and roll on slopes do not tilt it.
    const engine::Quat orbit = engine::Euler(pitch_, carYaw + yawOffset_, 0.0f);
    engine::Vec3 desired = pivot + orbit * engine::Vec3(0.0f, 0.0f, -1.0f) * followDistance_;
    desired = ResolveCameraCollision(pivot, desired, collisionRadius, collisionBuffer, collisionMask, car);

    // A position at the origin is taken as unset since OnEnter; starting from the incoming state
    // lets the view glide over from there and not from the world origin.
    if (glm::dot(currentPosition_, currentPosition_) < 1e-10f) currentPosition_ = state.position;

    const float ahead = ChaseTuning(lookAhead, 6.0f);
    engine::Vec3 lookTarget = t.Position() + t.Forward() * (lookingBack ? -ahead : ahead) +
                              engine::Vec3Up() * ChaseTuning(lookUp, 1.2f);
    if (snapView_) {
        currentPosition_ = desired;
    } else {
        currentPosition_ = engine::SmoothDamp(currentPosition_, desired, followVelocity_,
                                              NonNegative(followSmoothTime, 0.12f), deltaTime);
        lookTarget = engine::SmoothDamp(smoothedLookTarget_, lookTarget, lookVelocity_,
                                        NonNegative(lookSmoothTime, 0.1f), deltaTime);
    }
    smoothedLookTarget_ = lookTarget;
    const engine::Quat lookRotation = engine::LookRotation(lookTarget - currentPosition_, engine::Vec3Up());

    if (snapView_) {
        currentRotation_ = lookRotation;
        snapView_ = false;
    } else {
        // A w this near 1 is taken for the identity set by OnEnter, so blending starts from the
        // incoming rotation. Each frame then covers lookSpeed * deltaTime of the remaining turn,
        // about 0.13 at 8 and 60 frames per second.
        const engine::Quat from = currentRotation_.w > 0.999999f ? state.rotation : currentRotation_;
        currentRotation_ = engine::Slerp(from, lookRotation, ChaseTuning(lookSpeed, 8.0f) * deltaTime);
    }
    state.position = currentPosition_;
    state.rotation = currentRotation_;
}

}  // namespace game
