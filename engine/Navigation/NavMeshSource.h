#pragma once
// Static geometry that the navmesh is built from: a box or a triangle mesh in the object's
// local space, with one navigation area for all of it. Collected by NavMeshBuilder::CollectScene
// while the component is enabled on an active object; moving it afterwards changes nothing
// until the mesh is built again.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Navigation/NavMesh.h"

namespace engine {

struct NavMeshBuildInput;

class NavMeshSource : public Component {
public:
    enum class Shape { Box, Mesh };

    Shape shape = Shape::Box;
    int area = NavMesh::WalkableArea;
    // Box: centre and full size in local space.
    Vec3 boxCenter{0.0f};
    Vec3 boxSize{1.0f};
    // Mesh: local vertices and three indices per triangle.
    std::vector<Vec3> vertices;
    std::vector<int> indices;

    void SetBox(const Vec3& center, const Vec3& size, int boxArea);
    void SetMesh(std::vector<Vec3> meshVertices, std::vector<int> meshIndices, int meshArea);

    // Adds this source's triangles in world space.
    void AppendTo(NavMeshBuildInput& input) const;
};

}  // namespace engine
