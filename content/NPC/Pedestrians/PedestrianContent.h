#pragma once
// The city's pedestrians: the civilian kinds (templates built on the character builder, each
// with a navmesh agent, health, the pedestrian brain and animator), their behaviour tuning, and
// AddPedestrians, which puts the pool and the pedestrian system into a scene, adds the police
// zones of a city scene (PolicePatrols.h) and fills the spawn tables the city left empty with
// the civilian kinds. The
// "--dump-state" provider "pedestrians" reports live pedestrians and strays per zone, the pool
// sizes, and the pedestrian brains per state and near the player (NpcStateDump.h).
#include <memory>
#include <vector>

namespace engine {
class Scene;
}

namespace game {
class NpcProfile;
}

namespace content {

// The civilian kinds (the same objects for the whole process).
const std::vector<std::shared_ptr<const game::NpcProfile>>& PedestrianProfiles();

// Adds the pool and the system (once per scene), the police zones when the scene holds a city,
// and fills every zone's empty spawn table with the civilian kinds. Zones that already have a
// table keep it. Call after the city is built.
void AddPedestrians(engine::Scene& scene);

// Registers the "pedestrians" state-dump provider (a second call replaces the first).
void RegisterPedestrianStateDump();

}  // namespace content
