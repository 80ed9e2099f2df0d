#pragma once
// The place on a car the player looks at to get in: a collider (usually a trigger by a door)
// whose prompt reads "Enter vehicle" while the car is free, nothing while it is occupied, and
// whose use asks the car to take the player.
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Core/IInteractable.h"

namespace game {

class VehicleController_Wheel;

class VehicleEnterPoint : public engine::Component, public IInteractable {
public:
    engine::Ref<VehicleController_Wheel> vehicle;  // the nearest among the parents when unset
    std::string enterPrompt = "Enter vehicle";

    std::string GetPrompt() override;
    void Interact(engine::Object& interactor) override;

    void Awake() override;
};

}  // namespace game
