/*
 * Pushes shared tuning data into a car once, when it awakes. The driving config goes to the
 * controller first, then the wheel config is copied field by field into each wheel collider found.
 * Later edits to the wheel config do not reach the wheels by themselves.
 */
#include "game/Vehicles/VehicleSetup.h"

#include "engine/Core/Object.h"
#include "engine/Physics/WheelCollider.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "game/Vehicles/VehicleWheelSet.h"

namespace game {

void VehicleSetup::ApplyWheelConfig(const VehicleWheelConfig& c, engine::WheelCollider& wheel) {
    wheel.suspensionDistance = c.suspensionDistance;
    wheel.mass = c.wheelMass;
    wheel.wheelDampingRate = c.wheelDampingRate;
    wheel.forceAppPointDistance = c.forceAppPointDistance;
    // This list and the two below fill the target by position, so their order must match the
    // fields of the engine's structs.
    wheel.suspensionSpring = {c.spring, c.damper, c.targetPosition};
    wheel.forwardFriction = {c.forwardExtremumSlip, c.forwardExtremumValue, c.forwardAsymptoteSlip,
                             c.forwardAsymptoteValue, c.forwardStiffness};
    wheel.sidewaysFriction = {c.sidewaysExtremumSlip, c.sidewaysExtremumValue, c.sidewaysAsymptoteSlip,
                              c.sidewaysAsymptoteValue, c.sidewaysStiffness};
}

void VehicleSetup::Awake() {
    if (!controller) controller = GetComponent<VehicleController_Wheel>();
    if (!wheelSet) wheelSet = GetComponent<VehicleWheelSet>();
    VehicleController_Wheel* car = controller.Get();
    if (!config || !car) return;
    car->ApplyConfig(*config);
    if (!wheelConfig) return;
    if (VehicleWheelSet* set = wheelSet.Get()) {
        for (const auto& w : set->wheelColliders) {
            if (engine::WheelCollider* wheel = w.Get()) ApplyWheelConfig(*wheelConfig, *wheel);
        }
        // A wheel set, even one with an empty list, rules out the search through the children
        // below.
        return;
    }
    for (engine::WheelCollider* wheel : GetComponentsInChildren<engine::WheelCollider>(true)) {
        ApplyWheelConfig(*wheelConfig, *wheel);
    }
}

}  // namespace game
