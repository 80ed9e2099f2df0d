#pragma once
// "WeaponTest": a shooting range for the player's weapons. The player starts with every weapon
// (switch with the wheel, 1-5, Q and Tab; aim with the right button, fire with the left, reload
// with R); ahead stand concrete walls that keep bullet holes, wooden crates that shots push
// around and metal targets with health that show their hits. `harbor --scene WeaponTest`.
namespace engine {
class Object;
class Scene;
}

namespace content {

void RegisterWeaponTestScene();
// Builds the range into a scene (the registered scene does this); returns the player.
engine::Object* BuildWeaponTestScene(engine::Scene& scene);

}  // namespace content
