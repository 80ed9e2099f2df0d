#pragma once
// The "HUDTest" scene: the world's HUD over a painted street, with the values of a player on
// foot (health, armor, money, Police faction, a pistol with ammunition, an interaction prompt,
// one wanted star and a filling arrest bar), a stack of notifications raised one after another
// from 0.5 s on and, from 1.2 s, a two-button dialog (its window set lower than usual so the
// notifications above it stay readable in screenshots).
namespace engine {
class Scene;
}

namespace content {

void RegisterHUDTestScene();
void BuildHUDTestScene(engine::Scene& scene);

}  // namespace content
