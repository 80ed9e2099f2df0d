#pragma once
// The police car of the hunt and its light bar. The light bar ("LightBar" with "LightBar_Red"
// and "LightBar_Blue") stands on the roof of every police car; its halves flash in turn while
// the siren sounds. The pursuit car ("PoliceCar_Pursuit", template "Vehicle.PoliceCar") is the
// drivable police car with its enter points under "EntryBoxes" (the spawner removes them: the
// police's cars cannot be entered), a pursuit driver and its debug label. Its name says
// "police", which is how the burning car's escape rule knows it. The spawn and driving tuning
// of the World's police cars lives here as well.
#include <memory>

#include "content/Vehicles/CarBuilder.h"

namespace engine {
class Object;
class Scene;
class Template;
}  // namespace engine

namespace game {
struct PursuitVehicleSpawnProfile;
}

namespace content {

// The light bar on the roof of a police car being built, sized by the model's body measurements.
void AddPoliceLightBar(engine::Object& car, const CarSpec& body);

// One police car for the hunt, at the origin facing +z.
engine::Object* BuildPursuitPoliceCar(engine::Scene& scene);
const engine::Template& PoliceCarTemplate();

// When and where the World's police cars join the hunt, and how they drive.
std::shared_ptr<const game::PursuitVehicleSpawnProfile> PoliceCarSpawnProfile();

// The World's police cars: the node graph over its traffic network, the spawner, and the
// `policecars` console command.
void AddPursuitVehicles(engine::Scene& scene);

}  // namespace content
