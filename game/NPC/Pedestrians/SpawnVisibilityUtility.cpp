/*
 * Tests whether a position lies inside a viewer's horizontal cone by comparing flattened
 * directions, after settling the very near and the far cases by distance.
 */
#include "game/NPC/Pedestrians/SpawnVisibilityUtility.h"

#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Transform.h"
#include "engine/Rendering/Camera.h"

namespace game {

bool SpawnVisibilityUtility::IsVisibleFrom(const engine::Vec3& position, const engine::Transform& viewer,
                                           float minVisibleDistance, float visibleAngle) {
    // Written as a negation so that a NaN distance also ends here.
    if (!(minVisibleDistance > 0) || !engine::IsFinite(position)) return false;
    const engine::Vec3 v = position - viewer.Position();
    const float d = glm::length(v);
    if (d > minVisibleDistance) return false;
    if (d < 0.01f) return true;
    engine::Vec3 fwd = viewer.Forward();
    engine::Vec2 a{v.x, v.z}, b{fwd.x, fwd.z};
    // A direction that is almost vertical has no usable heading, and normalising a zero vector
    // would give NaN.
    if (glm::dot(a, a) < 1e-4f || glm::dot(b, b) < 1e-4f) return false;
    const float cosAngle = glm::dot(glm::normalize(a), glm::normalize(b));
    // Rounding can push the cosine just past 1, where acos returns NaN.
    const float angle = glm::degrees(std::acos(std::clamp(cosAngle, -1.0f, 1.0f)));
    // The cone is centred on forward: 90 degrees means up to 45 to each side.
    const float half = engine::IsFinite(visibleAngle) ? visibleAngle * 0.5f : 45.0f;
    return angle <= half;
}

bool SpawnVisibilityUtility::IsVisibleToPlayer(const engine::Vec3& position, const engine::Transform* player,
                                               float minVisibleDistance, float visibleAngle) {
    if (!(minVisibleDistance > 0) || !player) return false;
    const engine::Transform* viewer = player;
    if (engine::Camera* cam = engine::Camera::Main()) viewer = &cam->GetTransform();
    return IsVisibleFrom(position, *viewer, minVisibleDistance, visibleAngle);
}

}  // namespace game
