#pragma once
// Police on the city's streets: population zones whose residents are officers. One block in
// three (never the gang's turf) gets a patrol zone on a sidewalk corner that keeps one officer
// walking the streets around it while the player is near; the police station gets a zone in
// front of its door that keeps three. They are ordinary ZoneAnchors with the officer kinds in
// their tables, so the pedestrian system fills them out of the player's sight and empties them
// when he is far, like any other zone. Distances in metres.
#include <string>
#include <vector>

#include "engine/Core/Math.h"

namespace engine {
class Scene;
}

namespace content {

class CityLayout;

struct PolicePatrolPlan {
    std::string name;  // "<block>_PoliceZone", "PoliceStation_PoliceZone"
    engine::Vec3 centre{0.0f};
    int maxPopulation = 1;
    float spawnRadius = 20.0f;
    bool station = false;
};

// Where the city's police zones go (deterministic for a layout).
std::vector<PolicePatrolPlan> PlanPolicePatrols(const CityLayout& city);

// Puts the zones into the scene under a "PolicePatrols" object; a scene that has them already
// is left alone. Returns the number of zones added.
int AddPolicePatrols(engine::Scene& scene, const CityLayout& city);

}  // namespace content
