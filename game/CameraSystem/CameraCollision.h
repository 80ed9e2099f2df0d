#pragma once
// Keeps a follow camera in front of walls: a sphere cast from the pivot towards the wanted camera
// position; on a hit the camera goes to the hit point, `buffer` metres off the surface along its
// normal. Colliders of the followed object itself (the car's body and children) never count.
#include "engine/Core/Math.h"

namespace engine {
class Object;
}

namespace game {

engine::Vec3 ResolveCameraCollision(const engine::Vec3& pivot, const engine::Vec3& desired, float radius,
                                    float buffer, int layerMask, const engine::Object* followed);

// The same cast, but on a hit the camera stays on the line from the pivot: where the sphere
// touched, pulled `buffer` metres further back towards the pivot. The whole sphere is then clear
// of what was hit, also in corners, which the death and arrest camera needs near buildings.
engine::Vec3 KeepCameraOnClearLine(const engine::Vec3& pivot, const engine::Vec3& desired, float radius,
                                   float buffer, int layerMask, const engine::Object* followed);

}  // namespace game
