#pragma once
// A car's damage states. It follows the car's Health: from smokeDamageThreshold of damage the car
// smokes, from stopDriveThreshold its engine is dead (DriveDisabled, once until it is repaired
// below the threshold), at no health left it burns; a burning car explodes after a random delay
// (hurting and throwing everything around it, throwing its wheels off as debris, turning black)
// and the wreck is removed after a second random delay. A burning police car with nobody of the
// player's at the wheel lets one officer escape.
//
// States: Alive -> Burning -> Exploded -> Destroyed, never back. The countdown, the removal and
// the wheels' collision restoring are routines of this component, so they die with the car.
// Exploded listeners run before the blast is applied (the driver dies inside the car).
// Units: damage fractions 0..1 (1 - health / max), seconds, metres.
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Routine.h"
#include "engine/Physics/LayerMask.h"
#include "game/Core/Damage/DamageInfo.h"
#include "game/Core/NpcFaction.h"
#include "game/Vehicles/VehicleDamageConfig.h"

namespace engine {
class Collider;
class Object;
class WheelCollider;
}  // namespace engine

namespace game {

class DamageReceiver;
class Health;
class VehicleController_Wheel;
class VehicleEffectsController;
class VehicleSkidEffects;
class VehicleWheelSet;

enum class VehicleState { Alive = 0, Burning = 1, Exploded = 2, Destroyed = 3 };
const char* VehicleStateName(VehicleState state);

class VehicleDestruction : public engine::Component {
public:
    static constexpr float DefaultSmokeThreshold = 0.7f;
    static constexpr float DefaultStopDriveThreshold = 0.9f;
    static constexpr float DefaultExplodeDelayMin = 5.0f;
    static constexpr float DefaultExplodeDelayMax = 10.0f;
    static constexpr float DefaultExplosionForce = 350.0f;
    static constexpr float DefaultExplosionRadius = 8.0f;
    static constexpr float DefaultExplosionUpward = 0.6f;
    static constexpr float DefaultExplosionDamage = 120.0f;
    static constexpr float DefaultExplosionDamageRadius = 8.0f;
    static constexpr float DefaultWheelMass = 12.0f;
    static constexpr float DefaultWheelExplosionForce = 50.0f;
    static constexpr float DefaultWheelDestroyDelay = 20.0f;
    static constexpr float DefaultDestroyDelayMin = 10.0f;
    static constexpr float DefaultDestroyDelayMax = 15.0f;
    // Wheel debris passes through the wreck this long, so it flies off instead of jamming.
    static constexpr float DebrisIgnoreTime = 0.25f;
    static constexpr float DebrisRadius = 0.18f;
    static constexpr float DebrisTorque = 8.0f;

    // Found on the car when unset.
    engine::Ref<Health> health;
    engine::Ref<engine::Object> enginePoint;  // the car itself when unset
    engine::Ref<VehicleController_Wheel> controller;
    engine::Ref<VehicleSkidEffects> skidEffects;
    // Every interactable below the car (its enter points, inactive ones too) when empty.
    std::vector<engine::Ref<engine::Component>> enterPoints;
    engine::Ref<VehicleEffectsController> effects;
    engine::Ref<VehicleWheelSet> wheelSet;
    engine::Ref<DamageReceiver> damageReceiver;
    int explosionDamageMask = engine::LayerMask::AllLayers;
    std::shared_ptr<const VehicleDamageConfig> damageConfig;
    bool disableControllerOnDeath = true;
    bool destroyAfterExplosion = true;
    float explosionStimulusRadius = 18.0f;

    engine::Event<VehicleState> StateChanged;
    engine::Event<> DriveDisabled;
    engine::Event<> BurningStarted;
    engine::Event<> Exploded;
    engine::Event<> Destroyed;

    // A car blown up, for the combat rewards (the last damage names who did it): (damage, faction).
    static engine::Event<const DamageInfo&, NpcFaction>& VehicleDestroyedByDamage();

    VehicleState State() const { return state_; }
    bool IsDriveDisabled() const;
    float LastDamagePercent() const { return lastDamagePercent_; }
    const DamageInfo& LastDamageInfo() const { return lastDamageInfo_; }
    bool EscapeCopRequested() const { return burningCopSpawnRequested_; }
    // The wheel debris thrown at the explosion (empty once they are removed).
    std::vector<engine::Object*> WheelDebris() const;

    float GetSmokeThreshold() const;
    float GetStopDriveThreshold() const;
    float GetExplodeDelayMin() const;
    float GetExplodeDelayMax() const;
    float GetDestroyDelayMin() const;
    float GetDestroyDelayMax() const;

    // Sets it burning now (weapons, tests and the console).
    void BeginBurning();
    // Blows it up now; nothing once it has exploded.
    void Explode();
    // The faction a car belongs to: its faction marker, else what its name says.
    static NpcFaction ResolveVehicleFaction(const engine::Object& car);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnHealthChanged(float current, float max);
    void OnDied();
    void SetState(VehicleState state);
    void RefreshDriveDisabled();
    void TryReleaseEscapeCop();
    void RemoveEntryBoxes();
    void ThrowWheels(const engine::Vec3& origin);
    engine::Object& EnginePoint();
    engine::Routine ExplodeAfter(float seconds);
    engine::Routine DestroyAfter(float seconds);
    engine::Routine RestoreCollisions(engine::Ref<engine::Object> debris,
                                      std::vector<engine::Ref<engine::Collider>> carColliders);

    VehicleState state_ = VehicleState::Alive;
    std::vector<engine::Ref<engine::Object>> wheelMeshes_;
    std::vector<engine::Ref<engine::WheelCollider>> wheelColliders_;
    std::vector<engine::Ref<engine::Object>> debris_;
    engine::RoutineId explosionRoutine_ = 0;
    float lastDamagePercent_ = 0.0f;
    DamageInfo lastDamageInfo_{};
    bool driveDisabledEventRaised_ = false;
    bool burningCopSpawnRequested_ = false;
    engine::EventHandle changedSub_ = 0;
    engine::EventHandle diedSub_ = 0;
};

}  // namespace game
