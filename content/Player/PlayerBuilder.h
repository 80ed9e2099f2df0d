#pragma once
// The first-person player as the World places it: one call builds the object "Player" (layer
// Player) with its capsule, vitals, movement, interaction and impulse motor, a head pivot with
// the player's camera (and the audio listener), and makes sure the camera rig exists with its
// recoil and shake modifiers. The player's recovery uses the default RecoveryConfig, the
// templates "PlayerDeathRagdoll" (a limp copy with a RagdollController) and "PlayerArrestedFigure"
// (the same look, handcuffed), and the scene's "HospitalRespawnPoint" and its children.
#include "engine/Core/Math.h"

namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace content {

// `yaw` in degrees (0 looks along +z). Returns the player's root object.
engine::Object* BuildPlayer(engine::Scene& scene, engine::Vec3 position, float yaw);

}  // namespace content
