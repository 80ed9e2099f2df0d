/*
 * Holds a shared, read-only collision mesh and a convex flag, and hands both out as a
 * ColliderShape; each setter that changes one of them then calls ShapeChanged.
 */
#include "engine/Physics/MeshCollider.h"

namespace engine {

MeshCollider::MeshCollider(std::vector<Vec3> vertices, std::vector<int> indices, bool convex) : convex_(convex) {
    mesh_ = CollisionMesh::MakeValidated(std::move(vertices), std::move(indices), "MeshCollider");
}

MeshCollider::MeshCollider(std::shared_ptr<const CollisionMesh> mesh, bool convex)
    : mesh_(std::move(mesh)), convex_(convex) {}

bool MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    mesh_ = CollisionMesh::MakeValidated(std::move(vertices), std::move(indices), "MeshCollider");
    // Called even when validation gave null, because the previous mesh is gone by then.
    ShapeChanged();
    return mesh_ != nullptr;
}

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
    mesh_ = std::move(mesh);
    ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
    // An unchanged flag skips the ShapeChanged call.
    if (convex == convex_) return;
    convex_ = convex;
    ShapeChanged();
}

ColliderShape MeshCollider::Shape() const {
    ColliderShape s;
    s.type = convex_ ? ColliderShape::Type::ConvexMesh : ColliderShape::Type::TriangleMesh;
    s.mesh = mesh_;
    return s;
}

}  // namespace engine
