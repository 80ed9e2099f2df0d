#pragma once
// Triangle data for mesh colliders, in the collider object's local space (metres). A mesh can be
// shared by many colliders: the physics world prepares its search tree once and keeps it with
// the mesh. Triangles are index triples; MakeValidated drops triples that point outside the
// vertex list or are degenerate, and refuses meshes with non-finite vertices.
#include <memory>
#include <string>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Physics/Aabb.h"

namespace engine {

class CollisionMesh {
public:
    // Null (with a warning naming `what`) when a vertex is not finite or no triangle is left.
    static std::shared_ptr<const CollisionMesh> MakeValidated(std::vector<Vec3> vertices, std::vector<int> indices,
                                                              const std::string& what = "mesh");

    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }
    int TriangleCount() const { return static_cast<int>(indices_.size() / 3); }
    const Aabb& LocalBounds() const { return bounds_; }

    // Prepared physics data shared by every collider of this mesh (owned by the physics module).
    std::shared_ptr<void>& Cooked() const { return cooked_; }
    std::shared_ptr<void>& CookedHull() const { return cookedHull_; }

    CollisionMesh(std::vector<Vec3> vertices, std::vector<int> indices);

private:
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    Aabb bounds_;
    mutable std::shared_ptr<void> cooked_;
    mutable std::shared_ptr<void> cookedHull_;
};

}  // namespace engine
