#pragma once
// What the driving code and the vehicle HUD read of a car's damage: its health and maximum, and
// whether the engine is broken (the car is undrivable: past its stop-drive threshold, burning or
// wrecked). EngineBroken fires once each time the car becomes undrivable (the driver is told
// "Engine is broken"); a health change while the car can drive again re-arms it.
#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"
#include "game/Vehicles/IVehicleHooks.h"

namespace game {

class Health;
class VehicleController_Wheel;
class VehicleDestruction;

class VehicleStatus : public engine::Component, public IVehicleCondition {
public:
    engine::Ref<Health> health;                  // found on the car when unset
    engine::Ref<VehicleDestruction> destruction;  // found on the car when unset

    engine::Event<> EngineBroken;

    float MaxHealth() const override;
    float CurrentHealth() const override;
    bool IsEngineBroken() const;
    bool CanDrive() const override { return !IsEngineBroken(); }
    int EngineBrokenCount() const { return engineBrokenCount_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void RaiseEngineBroken();

    engine::Ref<VehicleController_Wheel> controller_;
    bool engineBrokenRaised_ = false;
    int engineBrokenCount_ = 0;
    engine::EventHandle disabledSub_ = 0;
    engine::EventHandle changedSub_ = 0;
};

}  // namespace game
