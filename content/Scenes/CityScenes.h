#pragma once
// The game's scene flow: "Boot" (logo, then the menu), "Menu" (the city seen from a slowly
// swaying camera with a PLAY button that loads the world behind a loading screen) and "World"
// (the city by day with the player). Also the developer console commands of the city
// (teleport, seed, points, where, view, citydebug) and the city's figures in the state dump.
#include <cstdint>
#include <memory>

#include "engine/Core/Math.h"

namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace content {

class CityLayout;

// Registers Boot, Menu and World with the scene manager, plus the console commands and the
// state-dump figures (once per process).
void RegisterCityScenes();

// The seed the city is generated from (CityLayout::DefaultSeed unless changed).
std::uint64_t CitySeed();
void SetCitySeed(std::uint64_t seed);
// The layout for the current seed, generated once and shared by the scenes that show it.
std::shared_ptr<const CityLayout> SharedCityLayout();

// The scene builders, for tests and benchmarks.
void BuildBootScene(engine::Scene& scene);
void BuildMenuScene(engine::Scene& scene);
// Builds the whole world at once (the staged form is what "World" is registered with).
void BuildWorldScene(engine::Scene& scene);
// The first-person player at the start point, looking down the street.
engine::Object* SpawnPlayer(engine::Scene& scene, const CityLayout& city);
// A free-flying camera ("FlyCamera") drawn over the player's view, for looking around the city
// while developing (and for the view from above). Returns the existing one when there is one.
engine::Object* SpawnFlyCamera(engine::Scene& scene, const engine::Vec3& position, float yaw, float pitch);

}  // namespace content
