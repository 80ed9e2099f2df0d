#pragma once
// A volume placed by the content that gives the walkable surface inside it an area (sidewalk,
// crosswalk, road, park, "User 4 Block", ...) or cuts it away ("Not Walkable"). The shape is
// given in the object's local space: an oriented box, or a vertical prism over an outline of
// (x, z) points (their convex hull) between two local heights. Collected at build time like
// NavMeshSource; later modifiers in the scene order win where volumes overlap.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Navigation/NavMesh.h"

namespace engine {

struct NavMeshBuildInput;

class NavMeshAreaModifier : public Component {
public:
    enum class Shape { Box, Prism };

    Shape shape = Shape::Box;
    int area = NavMesh::WalkableArea;
    Vec3 boxCenter{0.0f};
    Vec3 boxSize{1.0f};
    std::vector<Vec2> outline;  // local (x, z)
    float minY = -0.5f;
    float maxY = 0.5f;

    void SetBox(const Vec3& center, const Vec3& size, int boxArea);
    void SetPrism(std::vector<Vec2> points, float bottom, float top, int prismArea);

    // Adds the volume in world space.
    void AppendTo(NavMeshBuildInput& input) const;
};

}  // namespace engine
