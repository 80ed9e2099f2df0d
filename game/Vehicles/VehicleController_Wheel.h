#pragma once
// The drivable car: a rigid body on four wheel colliders, driven by the player at the wheel or by
// an AI driver that feeds it throttle, steering and brake. Every frame it smooths the inputs
// (the player's from game::PlayerIntent), keeps the engine sound, the horn and the vehicle HUD
// up to date and sweeps money pickups under the car; every physics step it turns the inputs into
// wheel torques, brakes and steering angles, keeps the car steady in the air (pitch, roll and
// spin damping) and on the ground (downforce, anti-roll bars), and brakes an empty car to a
// standstill and to sleep. It takes the player in and out (a theft the first time he takes a car
// that is not his), hurts a player who jumps out at speed, and reacts to being wrecked.
//
// Units: newton-metres, km/h for speeds in tuning, metres per second in the physics, degrees
// for steering. Every tuning value is clamped where it is read; a zero or non-finite speed
// limit or suspension distance never reaches the physics as a division.
//
// Invariants: IsOccupied exactly while `driver` is set; while occupied the player's object is a
// child of driverSeat (when set) and his mode is Driving (or Dead during a death); an occupied
// car is never AI-controlled; ownedByPlayer once set stays set.
#include <array>
#include <memory>
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Routine.h"
#include "engine/Physics/LayerMask.h"
#include "game/Core/IPlayerVehicle.h"
#include "game/Vehicles/VehicleConfig.h"
#include "game/Vehicles/VehicleDriveType.h"
#include "game/Vehicles/VehicleExitDamageConfig.h"

namespace engine {
class AudioSource;
class CharacterController;
class Collider;
class Rigidbody;
class WheelCollider;
class AudioClip;
}  // namespace engine

namespace game {

class CameraManager;
class FirstPersonController;
class HUDController;
class IVehicleCondition;
class IVehicleHorn;
class PlayerInteractor;
class PlayerState;
class PlayerWeaponController;

class VehicleController_Wheel : public engine::Component, public IPlayerVehicle {
public:
    using DriveType = VehicleDriveType;
    using Gear = VehicleGear;

    engine::Ref<engine::Object> driverSeat;
    engine::Ref<engine::Object> exitPoint;
    engine::Ref<engine::Object> centerOfMass;
    engine::Ref<engine::WheelCollider> wcFL, wcFR, wcRL, wcRR;
    engine::Ref<engine::Object> wmFL, wmFR, wmRL, wmRR;
    float motorTorque = 1200.0f;
    float maxSteerAngle = 35.0f;
    float brakeTorque = 3200.0f;
    float engineBrakeTorque = 120.0f;
    float engineBrakeMinSpeedKmh = 12.0f;
    float engineBrakeMaxSpeedKmh = 60.0f;
    float maxSpeedKmh = 120.0f;
    float reverseSpeedFactor = 0.4f;
    float steerResponse = 8.0f;
    float throttleResponse = 6.0f;
    float frontBrakeBias = 0.6f;
    DriveType driveType = DriveType::RearWheelDrive;
    float downforce = 50.0f;
    float airMotorFactor = 0.0f;
    float airSteerFactor = 0.15f;
    float antiRollStiffness = 3500.0f;
    engine::Ref<engine::AudioSource> engineAudio;
    float enginePitchMin = 0.8f;
    float enginePitchMax = 1.4f;
    float engineStartSpeedKmh = 2.0f;
    float engineFadeOutTime = 2.0f;
    std::shared_ptr<const engine::AudioClip> engineFailClip;
    float engineFailVolume = 1.0f;
    engine::Ref<engine::AudioSource> engineFailAudio;
    engine::Ref<engine::Component> horn;         // an IVehicleHorn; found on the car when unset
    engine::Ref<engine::Component> destruction;  // an IVehicleCondition; found on the car when unset
    float emptyBrakeTorque = 50.0f;
    float emptyStopSpeed = 0.3f;
    bool ownedByPlayer = false;
    std::string engineBrokenNotificationMessage = "Engine is broken";
    VehicleExitDamageConfig exitDamage;
    int moneyPickupMask = 1 << 10;
    float moneyPickupPadding = 0.35f;
    float moneyPickupInterval = 0.1f;
    float steerAtMaxSpeed = 0.45f;
    float enterExitCooldown = 0.25f;
    float airAngularDrag = 0.3f;
    float airStabilize = 0.0f;
    float airPitchTorque = 120.0f;
    float airRollTorque = 80.0f;
    bool wheelVisualsEnabled = true;
    // The HUD; the scene's first when unset, looked up on entry.
    engine::Ref<HUDController> hud;

    // ---- operations others call ----
    bool TryEnter(engine::Object* player);
    void ExitVehicle() override;
    void SetAIControl(bool on);
    void SetAIInputs(float throttle, float steer, bool brake);
    void SetDrivingEnabled(bool enabled) { drivingEnabled_ = enabled; }
    void ApplyConfig(const VehicleConfig& config);
    // Simplified driving, for an AI car far from the camera: the body turns kinematic and the
    // car moves as a bicycle (no tyre slip) at the speed its throttle and brake give, level and
    // at its resting height over the ground; no wheel is simulated. Turned off, the body goes
    // back to the simulation with the same speed, heading and turn rate and its wheels at rest
    // on their springs and rolling, so nothing jumps or thumps.
    void SetSimplified(bool on);
    bool IsSimplified() const { return simplified_; }
    void DisableWheelVisuals(bool hideMeshes);
    // The destruction events of the damage system: the driver dies with the car; a broken
    // engine is announced.
    void HandleExploded();
    void HandleEngineBroken();

    // ---- read-outs ----
    bool IsOccupied() const { return static_cast<bool>(driver_); }
    bool IsBraking() const { return braking_; }
    float SpeedKmh() const;
    float MaxSpeedKmh() const { return maxSpeedKmh; }
    const char* GearLabel() const { return GearLabelOf(currentGear_); }
    Gear CurrentGear() const { return currentGear_; }
    bool OwnedByPlayer() const { return ownedByPlayer; }
    PlayerState* DriverState() const { return driverState_.Get(); }
    engine::Object* Driver() const override { return driver_.Get(); }
    bool HasActivePlayerDriver() const;
    engine::Object* ExitPoint() const { return exitPoint.Get(); }
    bool DrivingEnabled() const { return drivingEnabled_; }
    bool AIControlEnabled() const { return aiControlEnabled_; }
    float Throttle() const { return throttle_; }
    float Steer() const { return steer_; }
    float CurrentSteerAngle() const { return currentSteer_; }
    bool IsGrounded() const;
    engine::Rigidbody* Body() const { return rb_.Get(); }
    // The wheels in the order FL, FR, RL, RR (entries may be null).
    std::array<engine::WheelCollider*, 4> Wheels() const;
    // The money pickup box in the car's own space; valid when HasMoneyPickupBounds.
    bool HasMoneyPickupBounds() const { return hasMoneyPickupBounds_; }
    engine::Vec3 MoneyPickupLocalCenter() const { return moneyPickupLocalCenter_; }
    engine::Vec3 MoneyPickupLocalHalfExtents() const { return moneyPickupLocalHalfExtents_; }
    // Exit damage the player would take leaving now (0 in the air).
    float ApplyExitDamage();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void CacheMoneyPickupBounds();
    void FixedUpdateSimplified(float dt);
    float SteerTowardsInput(float speedKmh, bool grounded, float dt);
    void DriveTorques(float forwardSpeed, float& motor, float& brake) const;
    void ReadPlayerInput(float dt);
    void ReadAIInput(float dt);
    void ApplyUnoccupiedBrake();
    void ApplyAirControl(const engine::Vec3& velocity, float forward, float dt);
    void ApplyAntiRoll(engine::WheelCollider* left, engine::WheelCollider* right);
    void SetWheelInputs(float frontMotor, float rearMotor, float frontBrake, float rearBrake, float steerAngle);
    void UpdateWheelVisuals();
    void UpdateEngineSound();
    void StartEngine();
    void FadeOutEngine();
    engine::Routine EngineFadeRoutine(float duration);
    void PlayEngineFail();
    void RefreshVehicleHud();
    void SetDriverControls(bool enabled);
    // The engine fades, the on-foot HUD is back and the car keeps no reference to its driver.
    void ForgetDriver();
    void TryCollectNearbyMoneyPickups();
    IVehicleHorn* Horn() const;
    IVehicleCondition* Condition() const;
    float SafeMaxSpeedKmh() const;
    engine::Transform* OriginalParent() const;

    engine::Ref<engine::Rigidbody> rb_;
    engine::Ref<engine::Object> driver_;
    engine::Ref<engine::Object> driverOriginalParent_;  // the player's parent before entering (none: the root)
    engine::Ref<FirstPersonController> driverController_;
    engine::Ref<PlayerWeaponController> driverWeapons_;
    engine::Ref<PlayerInteractor> driverInteractor_;
    engine::Ref<PlayerState> driverState_;
    engine::Ref<engine::CharacterController> driverCharacterController_;
    engine::Ref<CameraManager> cameraManager_;
    float throttle_ = 0.0f;
    float steer_ = 0.0f;
    bool braking_ = false;
    float currentSteer_ = 0.0f;
    float lastEnterTime_ = -1e9f;
    float nextMoneyPickupCheckTime_ = 0.0f;
    float engineBaseVolume_ = 1.0f;
    engine::RoutineId engineFadeRoutine_ = 0;
    Gear currentGear_ = Gear::Neutral;
    bool drivingEnabled_ = true;
    bool aiControlEnabled_ = false;
    float aiThrottle_ = 0.0f;
    float aiSteer_ = 0.0f;
    bool aiBraking_ = false;
    std::array<engine::Collider*, 16> moneyPickupOverlapResults_{};
    engine::Vec3 moneyPickupLocalCenter_{0.0f};
    engine::Vec3 moneyPickupLocalHalfExtents_{0.0f};
    bool hasMoneyPickupBounds_ = false;
    int dumpProvider_ = 0;
    bool simplified_ = false;
    float simplifiedSpeed_ = 0.0f;    // m/s along the car's forward, signed
    float simplifiedYawRate_ = 0.0f;  // radians per second about world up
    float restHeight_ = 0.0f;         // the body's origin over the ground at rest
};

}  // namespace game
