/*
 * Turns an area volume authored in local space into a world-space volume of the build input. The
 * setters just store the shape; AppendTo places it with the transform as it is at the call, so a
 * later move needs a new collection.
 */
#include "engine/Navigation/NavMeshAreaModifier.h"

#include "engine/Core/Transform.h"
#include "engine/Navigation/NavMeshBuilder.h"

namespace engine {

void NavMeshAreaModifier::SetBox(const Vec3& center, const Vec3& size, int boxArea) {
    shape = Shape::Box;
    boxCenter = center;
    boxSize = size;
    area = boxArea;
}

void NavMeshAreaModifier::SetPrism(std::vector<Vec2> points, float bottom, float top, int prismArea) {
    shape = Shape::Prism;
    outline = std::move(points);
    minY = bottom;
    maxY = top;
    area = prismArea;
}

void NavMeshAreaModifier::AppendTo(NavMeshBuildInput& input) const {
    const Transform& t = GetTransform();
    const Vec3 scale = t.LossyScale();
    if (shape == Shape::Box) {
        // The absolute scale keeps the size positive on a mirrored object.
        input.AddVolume(NavMeshAreaVolume::Box(t.TransformPoint(boxCenter), boxSize * glm::abs(scale), area, t.Rotation()));
        return;
    }
    // The prism stays vertical: its outline is placed by the full transform, its heights by the
    // object's height and vertical scale.
    std::vector<Vec2> world;
    world.reserve(outline.size());
    for (const Vec2& p : outline) {
        Vec3 w = t.TransformPoint(Vec3(p.x, 0.0f, p.y));
        world.emplace_back(w.x, w.z);
    }
    // An object at height 2 with vertical scale 2 and heights -0.5 to 0.5 gives a prism from 1 to
    // 3.
    const float y = t.Position().y;
    const float sy = std::abs(scale.y);
    input.AddVolume(NavMeshAreaVolume::Prism(std::move(world), y + minY * sy, y + maxY * sy, area));
}

}  // namespace engine
