// Bullet shapes from our collider descriptions, and the mesh data they share.
#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/CollisionMesh.h"
#include "engine/Physics/Detail/WorldImpl.h"

namespace engine::detail {
namespace {

// Floor for box half extents and for sphere and capsule radii, so a size or scale of zero still
// gives a shape with some volume.
constexpr float MinDimension = 1e-4f;
constexpr float DefaultMargin = 0.04f;

// A mesh's triangles prepared once for every collider that uses it.
struct CookedMesh {
    // Declared before the BVH because members are destroyed in reverse: the BVH keeps a raw
    // pointer to this array and has to go first.
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

// The result is stored on the mesh itself, so a second collider with the same mesh gets the BVH
// built for the first. The cast is unchecked: that slot must hold nothing but a CookedMesh.
std::shared_ptr<CookedMesh> Cook(const CollisionMesh& mesh) {
    if (auto existing = std::static_pointer_cast<CookedMesh>(mesh.Cooked())) return existing;
    auto cooked = std::make_shared<CookedMesh>();
    // Bullet reads through these pointers and never writes.
    auto* indices = const_cast<int*>(mesh.Indices().data());
    // Bullet copies neither array, so the mesh has to outlive the cooked data with both vectors
    // unchanged; BuildShape keeps a reference in st.mesh. The cast also needs Vec3 to start with
    // three consecutive values of btScalar's type.
    auto* vertices = reinterpret_cast<btScalar*>(const_cast<Vec3*>(mesh.Vertices().data()));
    cooked->array = std::make_unique<btTriangleIndexVertexArray>(mesh.TriangleCount(), indices, 3 * sizeof(int),
                                                                 static_cast<int>(mesh.Vertices().size()), vertices,
                                                                 static_cast<int>(sizeof(Vec3)));
    cooked->bvh = std::make_unique<btBvhTriangleMeshShape>(cooked->array.get(), true, true);
    mesh.Cooked() = cooked;
    return cooked;
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

}  // namespace

// Returns null for a mesh collider without a mesh. The scale is baked into the shape and kept in
// builtScale, which Step and SyncTransforms compare to decide whether a static collider must be
// rebuilt.
std::unique_ptr<btCollisionShape> WorldImpl::BuildShape(const Collider& c, ColliderState& st, bool forceConvex) {
    ColliderShape s = c.Shape();
    Vec3 scale = c.ShapeScale();
    if (!IsFinite(scale)) scale = Vec3(1.0f);
    st.builtScale = scale;
    st.mesh.reset();
    st.cooked.reset();
    std::unique_ptr<btCollisionShape> shape;
    switch (s.type) {
        case ColliderShape::Type::Box: {
            Vec3 half = glm::max(glm::abs(s.size * scale) * 0.5f, Vec3(MinDimension));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            float smallest = std::min({half.x, half.y, half.z});
            // Half extents of 0.1, 0.5 and 0.5 give a margin of 0.02; once the smallest reaches
            // 0.2 the default applies. Bullet takes a box's margin from its inside, so the outer
            // size stays.
            box->setMargin(std::min(DefaultMargin, smallest * 0.2f));
            shape = std::move(box);
            break;
        }
        case ColliderShape::Type::Sphere: {
            float r = std::max(std::fabs(s.radius) * std::max(std::fabs(scale.x), MaxAbs(scale.y, scale.z)), MinDimension);
            shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ColliderShape::Type::Capsule: {
            int d = std::clamp(s.direction, 0, 2);
            // The direction only picks which scales apply; Bullet's capsule stands along its own Y
            // axis regardless. For d = 1 the radius takes the larger of scale.z and scale.x.
            float r = std::fabs(s.radius) * MaxAbs(scale[(d + 1) % 3], scale[(d + 2) % 3]);
            r = std::max(r, MinDimension);
            float h = std::fabs(s.height * scale[d]);
            // Our height includes both caps, Bullet's does not: height 2 with radius 0.5 leaves a
            // cylinder of 1. A height below the diameter gives a plain sphere.
            shape = std::make_unique<btCapsuleShape>(r, std::max(h - 2.0f * r, 0.0f));
            break;
        }
        case ColliderShape::Type::ConvexMesh:
        case ColliderShape::Type::TriangleMesh: {
            if (!s.mesh) return nullptr;
            st.mesh = s.mesh;
            if (s.type == ColliderShape::Type::ConvexMesh || forceConvex) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const Vec3& v : s.mesh->Vertices()) hull->addPoint(ToBt(v), false);
                hull->recalcLocalAabb();
                hull->setLocalScaling(ToBt(scale));
                hull->optimizeConvexHull();
                Aabb b = s.mesh->LocalBounds();
                Vec3 size = glm::abs(b.Size() * scale);
                // A tenth of the thinnest scaled side: 0.05 gives 0.005, and a flat mesh gives 0.
                hull->setMargin(std::min(0.01f, std::max(std::min({size.x, size.y, size.z}) * 0.1f, 0.0f)));
                shape = std::move(hull);
            } else {
                auto cooked = Cook(*s.mesh);
                st.cooked = cooked;
                // The cooked BVH is unscaled and shared; this wrapper adds one collider's scale.
                // It holds a raw pointer, so st.cooked must live as long as the shape.
                shape = std::make_unique<btScaledBvhTriangleMeshShape>(cooked->bvh.get(), ToBt(scale));
            }
            break;
        }
    }
    // ChildPairAllowed gets from a child shape back to its collider through this pointer.
    if (shape) shape->setUserPointer(const_cast<Collider*>(&c));
    return shape;
}

float WorldImpl::ShapeVolume(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return 8.0f * h.x() * h.y() * h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape&>(shape).getRadius();
            return 4.0f / 3.0f * Pi * r * r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& cap = static_cast<const btCapsuleShape&>(shape);
            float r = cap.getRadius();
            float cyl = 2.0f * cap.getHalfHeight();
            return Pi * r * r * cyl + 4.0f / 3.0f * Pi * r * r * r;
        }
        // Hulls and meshes count as their bounding box, which overestimates anything that does not
        // fill it.
        default: {
            btVector3 mn, mx;
            shape.getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 d = mx - mn;
            return std::max(d.x() * d.y() * d.z(), 0.0f);
        }
    }
}

}  // namespace engine::detail
