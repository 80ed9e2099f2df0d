#pragma once
// "NpcTest": an armed gang member and the player on open ground. The gang member turns to the
// player, aims and shoots; shoot back (the player starts with the pistol and the shotgun) and
// it dies, drops its gun (walk over it to take it) and is removed after its delay. Crates give
// cover. More NPCs come from the console: `spawn <kind> [count]`. `harbor --scene NpcTest`.
namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace content {

void RegisterNpcTestScene();

struct NpcTestSceneObjects {
    engine::Object* player = nullptr;
    engine::Object* npc = nullptr;
};
// Builds the ground, cover, the player and the armed NPC into a scene (the registered scene
// does this).
NpcTestSceneObjects BuildNpcTestScene(engine::Scene& scene);

}  // namespace content
