/*
 * Registers decals for drawing while they are enabled and places their quads. Bounds pass through
 * the same matrix as the quad, so culling agrees with what is drawn.
 */
#include "engine/Rendering/Decal.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Core/Transform.h"
#include "engine/Rendering/Detail/RenderRegistry.h"
#include "engine/Rendering/Mesh.h"

namespace engine {

void Decal::OnEnable() {
    detail::RenderRegistry::Get().decals.Add(this);
}
void Decal::OnDisable() {
    detail::RenderRegistry::Get().decals.Remove(this);
}

Mat4 Decal::QuadMatrix() const {
    // Size (-2, 3) becomes (2, 3), so a negative size cannot mirror the quad; a non-finite size
    // becomes one metre square.
    Vec2 s = IsFinite(size) ? glm::clamp(glm::abs(size), Vec2(0.0f), Vec2(1000.0f)) : Vec2(1.0f);
    return glm::scale(GetTransform().LocalToWorldMatrix(), Vec3(s.x, s.y, 1.0f));
}

Bounds Decal::GetBounds() const {
    return Mesh::Quad()->LocalBounds().Transformed(QuadMatrix());
}

}  // namespace engine
