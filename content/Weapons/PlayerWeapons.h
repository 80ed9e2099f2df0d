#pragma once
// Arms the first-person player: a weapon rig under the player's camera (the aim pose marker, the
// hip holder that aiming moves, the sway that bobs it while walking, the switch pivot that
// dips during a switch and the hand holders
// for fists, pistol, rifles and bat), the inventory with the fists, the weapon view and the
// weapon controller with the five weapons for the console's `give`.
namespace engine {
class Object;
}

namespace content {

// `player` is the root built by BuildPlayer (its camera is found through its first-person
// controller, else the first camera below it). Returns false when there is no camera.
bool EquipPlayerWeapons(engine::Object& player);

}  // namespace content
