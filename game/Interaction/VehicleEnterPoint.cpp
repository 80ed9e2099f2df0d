/*
 * Offers a free car's entry to the player and passes the use on to the car, with an empty prompt
 * once it is occupied.
 */
#include "game/Interaction/VehicleEnterPoint.h"

#include "engine/Core/Object.h"
#include "game/Localization/LocalizationService.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace game {

void VehicleEnterPoint::Awake() {
    if (!vehicle) vehicle = GetComponentInParent<VehicleController_Wheel>(true);
}

std::string VehicleEnterPoint::GetPrompt() {
    const VehicleController_Wheel* car = vehicle.Get();
    if (!car || car->IsOccupied()) return {};
    return LocalizationService::Translate(enterPrompt);
}

void VehicleEnterPoint::Interact(engine::Object& interactor) {
    VehicleController_Wheel* car = vehicle.Get();
    // Occupancy is checked again here because the car may have been taken since the prompt was
    // read.
    if (car && !car->IsOccupied()) car->TryEnter(&interactor);
}

}  // namespace game
