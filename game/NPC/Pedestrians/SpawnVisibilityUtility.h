#pragma once
// Whether a spawn at a point would pop up in the player's view. The viewer is the main camera,
// else the given player transform. Points farther than minVisibleDistance (metres) never count
// as visible; nearer ones are visible inside the viewer's horizontal view cone of visibleAngle
// degrees.
#include "engine/Core/Math.h"

namespace engine {
class Transform;
}

namespace game {

class SpawnVisibilityUtility {
public:
    static bool IsVisibleToPlayer(const engine::Vec3& position, const engine::Transform* player,
                                  float minVisibleDistance, float visibleAngle);
    // The same test from an explicit viewer (no camera look-up).
    static bool IsVisibleFrom(const engine::Vec3& position, const engine::Transform& viewer,
                              float minVisibleDistance, float visibleAngle);
};

}  // namespace game
