#pragma once
// Drivable cars: the car builder's models made into vehicles. Each gets a rigid body with a box
// collider for the lower body and one for the cabin (layer Vehicle), four wheel colliders
// ("Wheels/WC_FL" ...) whose meshes follow them, the driving controller tuned per model through
// VehicleSetup, a driver seat, an exit point on the driver's (left) side, enter points by both
// front doors, and a looping engine sound. Parked along the streets and in the police yard;
// the console's `car` command puts one in front of the player.
#include <string_view>

#include "content/Vehicles/CarBuilder.h"
#include "engine/Core/Math.h"

namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace content {

class CityLayout;

// A drivable car standing on the ground at `position`, facing `yaw` degrees.
engine::Object* BuildDrivableCar(engine::Scene& scene, CarModel model, const engine::Color& paint,
                                 const engine::Vec3& position, float yaw);

// Parses "hatchback", "sedan", "van" or "police" (any case); false for anything else.
bool ParseCarModel(std::string_view text, CarModel& model);

// Cars parked at the curbs of the city's streets (varied models and colours, one at the curb
// nearest the player's start) and police cars in the police yard; returns how many.
int AddParkedCars(engine::Scene& scene, const CityLayout& city);

// The `car` console command and the dump's `vehicles` section.
void RegisterVehicleCommands();

}  // namespace content
