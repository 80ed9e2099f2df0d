#pragma once
// The materials the city and its people are made of, as the impact system sees them:
// concrete, asphalt, metal, wood, glass and flesh. Each has its impact effect (dust, dark grit,
// sparks, splinters, shards, a spray of blood), its impact sounds and, except flesh, the
// bullet hole it leaves; flesh is blood and goes quiet when blood is turned off. The blood
// marks characters leave on the ground are here too. Built once on first use and shared.
#include <memory>
#include <vector>

#include "game/World/SurfaceData.h"

namespace engine {
class Material;
class Object;
class Scene;
}  // namespace engine

namespace content {

enum class ImpactMaterial { Concrete, Asphalt, Metal, Wood, Glass, Flesh };
constexpr int ImpactMaterialCount = 6;

const game::SurfaceDataPtr& SurfaceFor(ImpactMaterial material);
// Puts a Surface of the material on the object (or gives its existing one that data).
void MarkSurface(engine::Object& object, ImpactMaterial material);
// The blood mark materials characters drop on the ground.
const std::vector<std::shared_ptr<engine::Material>>& BloodMarkMaterials();
// A blood drop spawner on a character, listening to its health.
void AddBloodDrops(engine::Object& character);
// The scene's impact system ("ImpactSystem"), which weapons find when they are bound.
engine::Object* AddImpactSystem(engine::Scene& scene);

}  // namespace content
