#pragma once
// Which car the police send after the player: the template of a car with a
// VehicleController_Wheel. Without a template no police car spawns.
namespace engine {
class Template;
}

namespace game {

struct PursuitVehicleProfile {
    const engine::Template* vehiclePrefab = nullptr;
};

}  // namespace game
