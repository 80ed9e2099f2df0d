#pragma once
// One frame's camera placement as the rig builds it: the current mode writes it, the modifiers
// adjust it, and the rig copies it onto the active camera. Position in world metres, rotation a
// unit quaternion in world space, fov the vertical field of view in degrees.
#include "engine/Core/Math.h"

namespace game {

struct CameraState {
    engine::Vec3 position{0.0f};
    engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fov = 60.0f;
};

}  // namespace game
