// The car's per-frame and per-step work: inputs, wheel torques, steering, stability, the idle
// brake, the engine sound and the vehicle HUD. Entry, exit and what touches the player are in
// VehicleController_WheelEntry.cpp.
#include "game/Vehicles/VehicleController_Wheel.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/WheelCollider.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/Core/PlayerIntent.h"
#include "game/Player/PlayerState.h"
#include "game/UI/HUDController.h"
#include "game/Vehicles/IVehicleHooks.h"

namespace game {

using engine::Clamp;
using engine::Clamp01;
using engine::Vec3;

namespace {

// Stands in for NaN and infinity, which clamp and max would not reliably stop, so a bad tuning
// value does not reach the physics.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
float NonNegative(float v, float fallback) { return std::max(Finite(v, fallback), 0.0f); }

// Moves by at most maxDelta and lands exactly on the target without overshooting: from 0.2 towards
// 1 with a step of 0.1 gives 0.3, from 0.95 it gives 1.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + std::copysign(maxDelta, target - current);
}

// Inputs within 0.1 of zero count as neutral, so slight stick drift does not select a gear.
VehicleGear GearFor(float rawThrottle) {
    if (rawThrottle > 0.1f) return VehicleGear::Drive;
    if (rawThrottle < -0.1f) return VehicleGear::Reverse;
    return VehicleGear::Neutral;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

void VehicleController_Wheel::Awake() {
    rb_ = GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* rb = rb_.Get()) {
        rb->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
        rb->SetDetectionMode(engine::CollisionDetectionMode::Continuous);
        if (engine::Object* com = centerOfMass.Get()) {
            // The marker is placed in the world, while the body wants its centre of mass in the
            // car's own space.
            rb->SetCenterOfMass(GetTransform().InverseTransformPoint(com->GetTransform().Position()));
        }
    }
    if (engine::AudioSource* src = engineAudio.Get()) {
        // Remembered before any fade changes the volume; StartEngine restores this value.
        engineBaseVolume_ = src->Volume();
        src->SetLoop(true);
        src->SetPlayOnAwake(false);
        src->Stop();
    }
    if (engineFailClip && !engineFailAudio) {
        // The engine's own source is not reused here, because fading changes its volume and pitch
        // and finally stops it. If that is the one found on the car, a new source is added.
        engineFailAudio = GetComponent<engine::AudioSource>() && GetComponent<engine::AudioSource>() != engineAudio.Get()
                              ? GetComponent<engine::AudioSource>()
                              : GetObject().AddComponent<engine::AudioSource>();
        engine::AudioSource* fail = engineFailAudio.Get();
        fail->SetLoop(false);
        fail->SetPlayOnAwake(false);
        fail->SetSpatialBlend(1.0f);
    }
    if (!horn) {
        // The interface is stored as a component reference; Horn() casts it back on use. The
        // condition below works the same way through Condition().
        if (IVehicleHorn* h = GetComponentInChildren<IVehicleHorn>(true)) horn = dynamic_cast<engine::Component*>(h);
    }
    if (!destruction) {
        if (IVehicleCondition* c = GetComponentInChildren<IVehicleCondition>(true)) {
            destruction = dynamic_cast<engine::Component*>(c);
        }
    }
    cameraManager_ = CameraManager::Instance();
    if (!cameraManager_) cameraManager_ = GetScene().FindObjectOfType<CameraManager>();
    if (moneyPickupMask == 0) moneyPickupMask = 1 << 10;
    CacheMoneyPickupBounds();
}

void VehicleController_Wheel::OnEnable() {}

void VehicleController_Wheel::OnDisable() {
    // Clearing the handle matters as much as stopping the routine: FadeOutEngine refuses to start
    // while the handle is set, so a stale one would block later fades.
    if (engineFadeRoutine_) StopRoutine(engineFadeRoutine_);
    engineFadeRoutine_ = 0;
}

void VehicleController_Wheel::CacheMoneyPickupBounds() {
    // One box in the car's own space around every solid collider of the car.
    const engine::Transform& t = GetTransform();
    // The box starts inside out, so the first corner sets both limits.
    Vec3 lo(INFINITY), hi(-INFINITY);
    bool any = false;
    for (engine::Collider* c : GetComponentsInChildren<engine::Collider>(true)) {
        if (!c->Enabled() || c->IsTrigger()) continue;
        const engine::ColliderShape shape = c->Shape();
        const engine::Pose pose = c->ShapeWorldPose();
        const Vec3 scale = c->ShapeScale();
        Vec3 half;
        switch (shape.type) {
            case engine::ColliderShape::Type::Sphere:
                half = Vec3(shape.radius);
                break;
            case engine::ColliderShape::Type::Capsule: {
                half = Vec3(shape.radius);
                // A capsule shorter than its two caps is still as long as a sphere of its radius,
                // so its half length does not go below the radius.
                half[shape.direction] = std::max(shape.height * 0.5f, shape.radius);
                break;
            }
            default:
                half = shape.size * 0.5f;
                break;
        }
        // A mirrored collider has a negative scale; the absolute value keeps the half extents
        // positive.
        half *= glm::abs(scale);
        // The three bits of i choose the sign on each axis: 5 is binary 101 and gives +x, -y, +z.
        // Every corner is needed, because a collider rotated against the car can reach furthest
        // with any of them.
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
            const Vec3 local = t.InverseTransformPoint(pose.TransformPoint(corner));
            lo = glm::min(lo, local);
            hi = glm::max(hi, local);
            any = true;
        }
    }
    if (!any) return;
    moneyPickupLocalCenter_ = (lo + hi) * 0.5f;
    moneyPickupLocalHalfExtents_ = (hi - lo) * 0.5f;
    // A box of no size, or one spoilt by non-finite poses, does not count as usable bounds.
    hasMoneyPickupBounds_ = moneyPickupLocalHalfExtents_ != Vec3(0.0f) && engine::IsFinite(moneyPickupLocalHalfExtents_);
}

void VehicleController_Wheel::ApplyConfig(const VehicleConfig& c) {
    // Looks the body up directly when Awake has not cached it yet, so a config can be applied
    // before then.
    if (engine::Rigidbody* rb = rb_ ? rb_.Get() : GetComponent<engine::Rigidbody>()) {
        rb->SetMass(Finite(c.mass, 1400.0f));
        rb->SetDrag(NonNegative(c.linearDamping, 0.03f));
        rb->SetAngularDrag(NonNegative(c.angularDamping, 0.6f));
    }
    downforce = c.downforce;
    motorTorque = c.motorTorque;
    engineBrakeTorque = c.engineBrakeTorque;
    engineBrakeMinSpeedKmh = c.engineBrakeMinSpeedKmh;
    engineBrakeMaxSpeedKmh = c.engineBrakeMaxSpeedKmh;
    maxSpeedKmh = c.maxSpeedKmh;
    maxSteerAngle = c.maxSteerAngle;
    driveType = c.driveType;
    reverseSpeedFactor = c.reverseSpeedFactor;
    steerResponse = c.steerResponse;
    throttleResponse = c.throttleResponse;
    frontBrakeBias = c.frontBrakeBias;
    steerAtMaxSpeed = c.steerAtMaxSpeed;
}

// ---------------------------------------------------------------------------------------------
// Read-outs

float VehicleController_Wheel::SpeedKmh() const {
    // In simplified mode the speed comes from its own variable and not from the body. The factor
    // 3.6 turns m/s into km/h, so 10 m/s reads as 36.
    if (simplified_) return std::fabs(simplifiedSpeed_) * 3.6f;
    const engine::Rigidbody* rb = rb_.Get();
    if (!rb) return 0.0f;
    const float s = glm::length(rb->Velocity()) * 3.6f;
    return std::isfinite(s) ? s : 0.0f;
}

bool VehicleController_Wheel::HasActivePlayerDriver() const {
    const PlayerState* p = driverState_.Get();
    return driver_ && p && p->Mode() == PlayerMode::Driving;
}

std::array<engine::WheelCollider*, 4> VehicleController_Wheel::Wheels() const {
    return {wcFL.Get(), wcFR.Get(), wcRL.Get(), wcRR.Get()};
}

// One wheel on the ground is enough. Drive, steering, downforce and the parking stop depend on
// this answer.
bool VehicleController_Wheel::IsGrounded() const {
    for (engine::WheelCollider* w : Wheels()) {
        if (w && w->IsGrounded()) return true;
    }
    return false;
}

// Zero is a legal result, so code that divides by the top speed has to test for it first.
float VehicleController_Wheel::SafeMaxSpeedKmh() const { return std::clamp(Finite(maxSpeedKmh, 120.0f), 0.0f, 1000.0f); }

IVehicleHorn* VehicleController_Wheel::Horn() const { return dynamic_cast<IVehicleHorn*>(horn.Get()); }

IVehicleCondition* VehicleController_Wheel::Condition() const {
    return dynamic_cast<IVehicleCondition*>(destruction.Get());
}

// ---------------------------------------------------------------------------------------------
// AI

void VehicleController_Wheel::SetAIControl(bool on) {
    // An occupied car refuses AI control, so the AI cannot take the wheel from whoever sits in it.
    aiControlEnabled_ = on && !IsOccupied();
    if (!on) {
        aiThrottle_ = 0.0f;
        aiSteer_ = 0.0f;
        // Leaves the brake on, so a car handed back to the AI later stands still until fresh
        // inputs arrive.
        aiBraking_ = true;
    }
}

void VehicleController_Wheel::SetAIInputs(float throttle, float steer, bool brake) {
    // Only non-finite values are replaced here; ReadAIInput limits the range to -1 to 1.
    aiThrottle_ = Finite(throttle, 0.0f);
    aiSteer_ = Finite(steer, 0.0f);
    aiBraking_ = brake;
}

// ---------------------------------------------------------------------------------------------
// Every frame

void VehicleController_Wheel::Update() {
    const float dt = engine::Time::DeltaTime();
    if (wheelVisualsEnabled) UpdateWheelVisuals();
    if (IsOccupied()) {
        PlayerIntent& intent = PlayerIntent::Current();
        const float now = engine::Time::GameTime();
        const float cooldown = Clamp(Finite(enterExitCooldown, 0.25f), 0.0f, 10.0f);
        // The wait since entering keeps the key press that got the player in from putting them
        // straight out again.
        if (intent.Pressed(IntentPress::EnterExit) && now - lastEnterTime_ >= cooldown) {
            intent.Consume(IntentPress::EnterExit);
            ExitVehicle();
            TryCollectNearbyMoneyPickups();
            // The rest of the frame's driving work is skipped after an exit, so no input is read
            // for a car just left.
            return;
        }
        ReadPlayerInput(dt);
        UpdateEngineSound();
        if (IVehicleHorn* h = Horn()) h->HandleHornInput(intent.hornHeld, intent.Consume(IntentPress::Horn));
        RefreshVehicleHud();
    } else if (aiControlEnabled_) {
        ReadAIInput(dt);
        UpdateEngineSound();
    }
    TryCollectNearbyMoneyPickups();
    // Reached on every frame of a parked car; FadeOutEngine returns early once a fade is running
    // or the source is silent.
    if (!IsOccupied() && !aiControlEnabled_) {
        if (IVehicleHorn* h = Horn()) h->StopAll();
        FadeOutEngine();
    }
}

void VehicleController_Wheel::ReadPlayerInput(float dt) {
    // With driving disabled the controls drop to zero at once instead of easing back, and the
    // brake holds.
    if (!drivingEnabled_) {
        throttle_ = 0.0f;
        steer_ = 0.0f;
        braking_ = true;
        currentGear_ = Gear::Neutral;
        return;
    }
    const PlayerIntent& intent = PlayerIntent::Current();
    const float rawThrottle = std::clamp(Finite(intent.throttle, 0.0f), -1.0f, 1.0f);
    const float rawSteer = std::clamp(Finite(intent.steer, 0.0f), -1.0f, 1.0f);
    // The response is a rate per second: at 6, full throttle from rest builds up over about a
    // sixth of a second, whatever the frame rate.
    throttle_ = MoveTowards(throttle_, rawThrottle, NonNegative(throttleResponse, 6.0f) * dt);
    steer_ = MoveTowards(steer_, rawSteer, NonNegative(steerResponse, 8.0f) * dt);
    braking_ = intent.brake || intent.handbrake;
    // The gear follows the raw input, so it changes at once while the throttle is still easing
    // over.
    currentGear_ = GearFor(rawThrottle);
}

// Eases the AI's inputs at the same rates as a player's, so both kinds of driver share one
// handling in FixedUpdate.
void VehicleController_Wheel::ReadAIInput(float dt) {
    const float t = std::clamp(aiThrottle_, -1.0f, 1.0f);
    const float s = std::clamp(aiSteer_, -1.0f, 1.0f);
    throttle_ = MoveTowards(throttle_, t, NonNegative(throttleResponse, 6.0f) * dt);
    steer_ = MoveTowards(steer_, s, NonNegative(steerResponse, 8.0f) * dt);
    braking_ = aiBraking_;
    currentGear_ = GearFor(t);
}

void VehicleController_Wheel::UpdateWheelVisuals() {
    const engine::Ref<engine::WheelCollider>* colliders[4] = {&wcFL, &wcFR, &wcRL, &wcRR};
    const engine::Ref<engine::Object>* meshes[4] = {&wmFL, &wmFR, &wmRL, &wmRR};
    for (int i = 0; i < 4; ++i) {
        engine::WheelCollider* w = colliders[i]->Get();
        engine::Object* m = meshes[i]->Get();
        if (!w || !m) continue;
        Vec3 p;
        engine::Quat q;
        w->GetWorldPose(p, q);
        // A non-finite wheel pose leaves the mesh where it was.
        if (engine::IsFinite(p)) m->GetTransform().SetPositionAndRotation(p, q);
    }
}

void VehicleController_Wheel::DisableWheelVisuals(bool hideMeshes) {
    wheelVisualsEnabled = false;
    if (!hideMeshes) return;
    for (auto* m : {&wmFL, &wmFR, &wmRL, &wmRR}) {
        if (engine::Object* o = m->Get()) o->SetActive(false);
    }
}

void VehicleController_Wheel::RefreshVehicleHud() {
    HUDController* h = hud.Get();
    if (!h) return;
    h->SetVehicleSpeed(SpeedKmh());
    h->SetVehicleGear(GearLabel());
    if (const IVehicleCondition* c = Condition()) {
        h->SetVehicleHealth(c->CurrentHealth(), c->MaxHealth());
    } else {
        // Without a condition component the health read-out is cleared, so values from another car
        // do not linger.
        h->SetVehicleHealth(0.0f, 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Engine sound

void VehicleController_Wheel::UpdateEngineSound() {
    engine::AudioSource* src = engineAudio.Get();
    if (!src) return;
    const engine::Rigidbody* rb = rb_.Get();
    const float forward = rb ? std::fabs(glm::dot(rb->Velocity(), GetTransform().Forward())) : 0.0f;
    // An occupied car sounds even at a standstill, while an AI car must reach the start speed, so
    // waiting traffic is silent.
    const bool running = drivingEnabled_ &&
                         (IsOccupied() || (aiControlEnabled_ && SpeedKmh() >= Finite(engineStartSpeedKmh, 2.0f)));
    if (!running) {
        FadeOutEngine();
        return;
    }
    StartEngine();
    const float top = SafeMaxSpeedKmh() / 3.6f;
    const float share = top > 0.0f ? std::clamp(forward / top, 0.0f, 1.0f) : 0.0f;
    const float lo = Finite(enginePitchMin, 0.8f), hi = Finite(enginePitchMax, 1.4f);
    // Pitch rises in a straight line with forward speed. With a top speed of 110 km/h and pitches
    // of 0.8 and 1.4, driving at 55 km/h gives a share of 0.5 and a pitch of 1.1.
    src->SetPitch(lo + share * (hi - lo));
}

void VehicleController_Wheel::StartEngine() {
    engine::AudioSource* src = engineAudio.Get();
    if (!src) return;
    // A running fade has to be stopped first, or it would go on lowering the volume restored
    // below.
    if (engineFadeRoutine_) {
        StopRoutine(engineFadeRoutine_);
        engineFadeRoutine_ = 0;
    }
    src->SetVolume(engineBaseVolume_);
    src->SetPitch(std::max(src->Pitch(), Finite(enginePitchMin, 0.8f)));
    if (!src->IsPlaying()) src->Play();
}

void VehicleController_Wheel::FadeOutEngine() {
    engine::AudioSource* src = engineAudio.Get();
    // Called every frame while the engine is off, so a fade already under way must not be started
    // again from the current volume.
    if (!src || engineFadeRoutine_ || !IsActiveAndEnabled()) return;
    if (!src->IsPlaying() && src->Volume() <= 0.0f) return;
    // The lower bound keeps the routine's division by the duration valid when the fade time is
    // zero or negative.
    engineFadeRoutine_ = StartRoutine(EngineFadeRoutine(std::max(Finite(engineFadeOutTime, 2.0f), 0.01f)));
}

// Lowers volume and pitch in a straight line, one step a frame, from the values found at the
// start. With a duration of 2 s, the volume is at 75 percent after 0.5 s.
engine::Routine VehicleController_Wheel::EngineFadeRoutine(float duration) {
    engine::Ref<engine::AudioSource> source = engineAudio;
    const float minPitch = Finite(enginePitchMin, 0.8f);
    const float startVolume = source ? source->Volume() : 0.0f;
    const float startPitch = source ? source->Pitch() : minPitch;
    for (float t = 0.0f; t < duration; t += engine::Time::DeltaTime()) {
        // Fetched again after each wait, because the source may be destroyed between frames.
        engine::AudioSource* src = source.Get();
        if (!src) co_return;
        const float k = t / duration;
        src->SetVolume(startVolume * (1.0f - k));
        src->SetPitch(startPitch + (minPitch - startPitch) * k);
        co_await engine::NextFrame();
    }
    if (engine::AudioSource* src = source.Get()) {
        src->SetVolume(0.0f);
        src->SetPitch(minPitch);
        src->Stop();
    }
    // Marks the fade as finished, so the next one can start.
    engineFadeRoutine_ = 0;
}

void VehicleController_Wheel::PlayEngineFail() {
    engine::AudioSource* src = engineFailAudio.Get();
    if (!src || !engineFailClip) return;
    src->PlayOneShot(engineFailClip, Clamp01(Finite(engineFailVolume, 1.0f)));
}

// ---------------------------------------------------------------------------------------------
// Every physics step

void VehicleController_Wheel::SetWheelInputs(float frontMotor, float rearMotor, float frontBrake, float rearBrake,
                                             float steerAngle) {
    // Each wheel receives the full value passed for its axle; nothing is divided between left and
    // right. The rear wheels are kept straight.
    if (engine::WheelCollider* w = wcFL.Get()) w->motorTorque = frontMotor, w->brakeTorque = frontBrake, w->steerAngle = steerAngle;
    if (engine::WheelCollider* w = wcFR.Get()) w->motorTorque = frontMotor, w->brakeTorque = frontBrake, w->steerAngle = steerAngle;
    if (engine::WheelCollider* w = wcRL.Get()) w->motorTorque = rearMotor, w->brakeTorque = rearBrake, w->steerAngle = 0.0f;
    if (engine::WheelCollider* w = wcRR.Get()) w->motorTorque = rearMotor, w->brakeTorque = rearBrake, w->steerAngle = 0.0f;
}

void VehicleController_Wheel::ApplyUnoccupiedBrake() {
    const float bias = Clamp01(Finite(frontBrakeBias, 0.6f));
    const float brake = NonNegative(emptyBrakeTorque, 50.0f);
    // Drops the remembered angle, so the next driver starts with straight wheels.
    currentSteer_ = 0.0f;
    // With a brake torque of 50 and a bias of 0.6, each front wheel gets 30 and each rear wheel
    // 20.
    SetWheelInputs(0.0f, 0.0f, brake * bias, brake * (1.0f - bias), 0.0f);
    engine::Rigidbody* rb = rb_.Get();
    const float stop = NonNegative(emptyStopSpeed, 0.3f);
    // Only on the ground: a car at the top of its fall is slow too, and must not hang there.
    if (rb && stop > 0.0f && !rb->IsSleeping() && IsGrounded() && glm::length(rb->Velocity()) <= stop) {
        // Stopped dead and put to sleep, so a parked car never creeps.
        const bool slowSpin = glm::length(rb->AngularVelocity()) <= stop;
        rb->SetVelocity(Vec3(0.0f));
        if (slowSpin) rb->SetAngularVelocity(Vec3(0.0f));
        rb->Sleep();
    }
}

void VehicleController_Wheel::FixedUpdate() {
    engine::Rigidbody* rb = rb_.Get();
    if (!rb) return;
    const float dt = engine::Time::FixedDeltaTime();
    // The simplified mode replaces the whole wheel model, so it is decided before anything touches
    // the wheels.
    if (simplified_) {
        FixedUpdateSimplified(dt);
        return;
    }
    if ((!IsOccupied() && !aiControlEnabled_) || !drivingEnabled_) {
        ApplyUnoccupiedBrake();
        return;
    }
    const Vec3 v = rb->Velocity();
    // Keeps its sign: DriveTorques needs the direction of travel to tell braking from
    // accelerating.
    const float f = glm::dot(v, GetTransform().Forward());
    const float speed = std::fabs(f) * 3.6f;
    const bool grounded = IsGrounded();

    if (!grounded) ApplyAirControl(v, f, dt);

    float motor = 0.0f, brake = 0.0f;
    DriveTorques(f, motor, brake);
    const float wheelSteer = SteerTowardsInput(speed, grounded, dt);
    // The airborne factor falls back to 0, which gives no drive while all wheels are off the
    // ground.
    if (!grounded) motor *= Clamp01(Finite(airMotorFactor, 0.0f));
    float frontMotor = 0.0f, rearMotor = 0.0f;
    switch (driveType) {
        case DriveType::FrontWheelDrive: frontMotor = motor; break;
        // Halving keeps the total equal: 1100 on two wheels is 2200, and so is 550 on four.
        case DriveType::AllWheelDrive: frontMotor = rearMotor = motor * 0.5f; break;
        case DriveType::RearWheelDrive: rearMotor = motor; break;
    }

    const float bias = Clamp01(Finite(frontBrakeBias, 0.6f));
    SetWheelInputs(frontMotor, rearMotor, brake * bias, brake * (1.0f - bias), wheelSteer);

    // Pushes along the car's own down direction and grows with speed: a downforce of 60 at 20 m/s
    // gives 1200 N. In the air it would only drag the car down faster.
    if (grounded) rb->AddForce(-GetTransform().Up() * NonNegative(downforce, 50.0f) * glm::length(v));
    ApplyAntiRoll(wcFL.Get(), wcFR.Get());
    ApplyAntiRoll(wcRL.Get(), wcRR.Get());
}

// The motor torque of the driven axle (signed) and the brake torque before the front-rear split,
// for the smoothed inputs at this forward speed (m/s).
void VehicleController_Wheel::DriveTorques(float forwardSpeed, float& motor, float& brake) const {
    const float f = forwardSpeed;
    const float speed = std::fabs(f) * 3.6f;
    const float maxKmh = SafeMaxSpeedKmh();
    // The gear gives the direction and the smoothed throttle the strength; neutral gives no drive.
    float m = currentGear_ == Gear::Drive ? std::fabs(throttle_) : currentGear_ == Gear::Reverse ? -std::fabs(throttle_) : 0.0f;
    float limit = maxKmh;
    const float brakeFull = NonNegative(brakeTorque, 3200.0f);
    brake = 0.0f;
    // The 0.5 m/s margin lets the car pass through standstill and pull away the other way instead
    // of braking forever around zero.
    if ((throttle_ < -0.1f && f > 0.5f) || (throttle_ > 0.1f && f < -0.5f)) {
        // Pressing the other way while rolling brakes first.
        m = 0.0f;
        // The brake key adds to this below: with a brake torque of 3200, 1920 becomes 5120.
        brake = 0.6f * brakeFull;
    } else if (m < 0.0f) {
        // A top speed of 110 km/h with a factor of 0.4 limits reversing to 44 km/h.
        limit = maxKmh * Clamp(Finite(reverseSpeedFactor, 0.4f), 0.0f, 1.0f);
    }
    // Above the limit the motor is cut but nothing brakes, so a car going faster downhill simply
    // coasts.
    motor = (speed > limit ? 0.0f : m) * Clamp(Finite(motorTorque, 1200.0f), 0.0f, 1e5f);
    if (braking_) {
        brake += brakeFull;
    } else if (std::fabs(throttle_) < 0.05f) {
        const float lo = Finite(engineBrakeMinSpeedKmh, 12.0f), hi = Finite(engineBrakeMaxSpeedKmh, 60.0f);
        if (speed > lo) {
            // Engine braking grows from none at the lower speed to full at the upper one. Between
            // 8 and 60 km/h, a speed of 34 gives half, or 55 of a torque of 110. Equal bounds
            // would divide by zero and give none.
            const float k = hi != lo ? std::clamp((speed - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
            brake += NonNegative(engineBrakeTorque, 120.0f) * k;
        }
    }
}

// The steering angle follows the input, less of it at speed; the front wheels' angle in degrees.
float VehicleController_Wheel::SteerTowardsInput(float speedKmh, bool grounded, float dt) {
    const float maxKmh = SafeMaxSpeedKmh();
    const float s = maxKmh > 0.0f ? std::clamp(speedKmh / maxKmh, 0.0f, 1.0f) : 0.0f;
    const float maxAngle = Clamp(Finite(maxSteerAngle, 35.0f), 0.0f, 80.0f);
    // The reduction grows linearly with speed: with 35 degrees and a factor of 0.45, full input
    // asks for 35 at rest, about 25.4 at half the top speed and 15.75 at the top.
    const float target = maxAngle * steer_ * (1.0f + (Clamp(Finite(steerAtMaxSpeed, 0.45f), 0.0f, 1.0f) - 1.0f) * s);
    // Closes a share of the remaining gap each step, 16 percent at a response of 8 and a step of
    // 0.02 s. The limit of 1 prevents overshooting on long steps.
    currentSteer_ += (target - currentSteer_) * std::clamp(NonNegative(steerResponse, 8.0f) * dt, 0.0f, 1.0f);
    // Only the returned angle shrinks in the air; the remembered one goes on following the input,
    // so full steering is back on landing.
    return currentSteer_ * (grounded ? 1.0f : Clamp01(Finite(airSteerFactor, 0.15f)));
}

void VehicleController_Wheel::ApplyAirControl(const Vec3& v, float f, float dt) {
    engine::Rigidbody* rb = rb_.Get();
    const float drag = Clamp01(NonNegative(airAngularDrag, 0.3f) * dt);
    rb->SetAngularVelocity(rb->AngularVelocity() * (1.0f - drag));
    // The air torques grow with speed and reach full strength at 25 m/s.
    const float k = std::min(glm::length(v) / 25.0f, 1.0f);
    const engine::Transform& t = GetTransform();
    // Acts without any input from the driver, and its sign follows the direction of travel.
    const float pitch = Finite(airPitchTorque, 120.0f) * k * (f >= 0.0f ? 1.0f : -1.0f);
    rb->AddTorque(t.Right() * pitch);
    rb->AddTorque(t.Forward() * (-k * steer_ * Finite(airRollTorque, 80.0f)));
    const float upright = NonNegative(airStabilize, 0.0f);
    // The cross product is the axis that turns the car's up towards the world's up, and it
    // vanishes once the car is upright. Acceleration mode makes the effect independent of mass.
    if (upright > 0.0f) rb->AddTorque(glm::cross(t.Up(), Vec3(0, 1, 0)) * (k * upright), engine::ForceMode::Acceleration);
}

void VehicleController_Wheel::ApplyAntiRoll(engine::WheelCollider* left, engine::WheelCollider* right) {
    engine::Rigidbody* rb = rb_.Get();
    if (!left || !right || !rb) return;
    const bool lg = left->IsGrounded(), rg = right->IsGrounded();
    // With both wheels in the air there is no ground to push against.
    if (!lg && !rg) return;
    // Travel: 0 fully compressed, 1 fully extended (in the air).
    const float lt = lg ? 1.0f - left->Compression() : 1.0f;
    const float rt = rg ? 1.0f - right->Compression() : 1.0f;
    // Left compressed to 0.6 and right to 0.2 give travels of 0.4 and 0.8, so at a stiffness of
    // 3500 the force is -1400. The left side is then lifted by 1400 and the right pressed down by
    // as much, which works against the roll.
    const float force = (lt - rt) * Finite(antiRollStiffness, 3500.0f);
    if (lg) rb->AddForceAtPosition(left->GetTransform().Up() * -force, left->GetTransform().Position());
    if (rg) rb->AddForceAtPosition(right->GetTransform().Up() * force, right->GetTransform().Position());
}

}  // namespace game
