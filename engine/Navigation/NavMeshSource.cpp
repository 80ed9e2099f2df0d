/*
 * Holds one box or triangle mesh and hands it, with its area and the object's world matrix, to a
 * build input.
 */
#include "engine/Navigation/NavMeshSource.h"

#include "engine/Core/Transform.h"
#include "engine/Navigation/NavMeshBuilder.h"

namespace engine {

void NavMeshSource::SetBox(const Vec3& center, const Vec3& size, int boxArea) {
    shape = Shape::Box;
    boxCenter = center;
    boxSize = size;
    area = boxArea;
}

// The box fields stay as they were: shape alone decides what AppendTo reads, so both sets may hold
// data.
void NavMeshSource::SetMesh(std::vector<Vec3> meshVertices, std::vector<int> meshIndices, int meshArea) {
    shape = Shape::Mesh;
    vertices = std::move(meshVertices);
    indices = std::move(meshIndices);
    area = meshArea;
}

void NavMeshSource::AppendTo(NavMeshBuildInput& input) const {
    const Mat4& toWorld = GetTransform().LocalToWorldMatrix();
    if (shape == Shape::Box) {
        input.AddBox(boxCenter, boxSize, area, toWorld);
    } else {
        input.AddMesh(vertices, indices, area, toWorld);
    }
}

}  // namespace engine
