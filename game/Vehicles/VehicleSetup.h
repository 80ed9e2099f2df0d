#pragma once
// Applies a car's shared tuning at creation: the driving config to its controller, the wheel
// config to every wheel collider of its wheel set (or, without one, of every wheel collider
// below the car, inactive ones included). Without a config or a controller nothing is applied.
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Vehicles/VehicleConfig.h"
#include "game/Vehicles/VehicleWheelConfig.h"

namespace engine {
class WheelCollider;
}

namespace game {

class VehicleController_Wheel;
class VehicleWheelSet;

class VehicleSetup : public engine::Component {
public:
    std::shared_ptr<const VehicleConfig> config;
    std::shared_ptr<const VehicleWheelConfig> wheelConfig;
    engine::Ref<VehicleController_Wheel> controller;  // found on the same object when unset
    engine::Ref<VehicleWheelSet> wheelSet;             // found on the same object when unset

    static void ApplyWheelConfig(const VehicleWheelConfig& config, engine::WheelCollider& wheel);

    void Awake() override;
};

}  // namespace game
