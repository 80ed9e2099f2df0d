#pragma once
// A mesh collider: triangles in the object's local space, used either as their convex hull
// (`convex`, what a moving body needs) or as the triangles themselves (static geometry such as
// the city). A body that is not kinematic cannot carry a triangle mesh and uses its hull.
#include <memory>
#include <vector>

#include "engine/Physics/Collider.h"
#include "engine/Physics/CollisionMesh.h"

namespace engine {

class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    MeshCollider(std::vector<Vec3> vertices, std::vector<int> indices, bool convex = false);
    explicit MeshCollider(std::shared_ptr<const CollisionMesh> mesh, bool convex = false);

    // Validates the triangles (see CollisionMesh); returns false and keeps no mesh when refused.
    bool SetMesh(std::vector<Vec3> vertices, std::vector<int> indices);
    void SetMesh(std::shared_ptr<const CollisionMesh> mesh);
    const std::shared_ptr<const CollisionMesh>& Mesh() const { return mesh_; }
    bool Convex() const { return convex_; }
    void SetConvex(bool convex);

    ColliderShape Shape() const override;

private:
    std::shared_ptr<const CollisionMesh> mesh_;
    bool convex_ = false;
};

}  // namespace engine
