#pragma once
// Base of every collider. A collider is a shape placed on its object (centre offset in the
// object's local space, dimensions scaled by the object's lossy scale). Without a Rigidbody on
// the object or an ancestor it is static: it follows its transform when moved, at the next
// physics step. With one, it becomes part of that body (a child of the body's compound shape);
// a trigger collider on a body follows the body instead. Triggers report overlaps
// (OnTriggerEnter/Stay/Exit) and never push anything.
//
// Collider and Rigidbody components register with their scene's PhysicsWorld when they become
// live and leave it when they stop. Changing a shape parameter rebuilds the shape at once.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Physics/Aabb.h"

namespace engine {

class CollisionMesh;
class Rigidbody;
class PhysicsWorld;
struct RaycastHit;

namespace detail {
class WorldImpl;
struct ColliderState;
}  // namespace detail

// The shape a collider describes, in its object's local space before scaling.
struct ColliderShape {
    enum class Type { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };
    Type type = Type::Box;
    Vec3 center{0.0f};
    Vec3 size{1.0f};        // box: full size
    float radius = 0.5f;    // sphere, capsule
    float height = 2.0f;    // capsule: full height including both caps
    int direction = 1;      // capsule axis: 0 = x, 1 = y, 2 = z
    std::shared_ptr<const CollisionMesh> mesh;  // mesh shapes
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Surface material: friction coefficient [0, 10] and bounciness [0, 1]. A body uses the
    // material of its first solid collider.
    float Friction() const { return friction_; }
    void SetFriction(float friction);
    float Bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);

    // The body this collider belongs to (part of its compound, or a trigger riding on it); null
    // for a static collider or one that is not in a world.
    Rigidbody* AttachedRigidbody() const;
    bool IsInWorld() const { return state_ != nullptr; }
    std::uint64_t ColliderId() const { return id_; }

    virtual ColliderShape Shape() const = 0;
    // World pose of the shape's own frame (centre offset applied; a capsule's axis is the
    // frame's y axis). Scale is not part of a pose: see ShapeScale.
    virtual Pose ShapeWorldPose() const;
    // Scale applied to the shape's dimensions (the object's lossy scale).
    virtual Vec3 ShapeScale() const;

    // World-space box around the shape.
    Aabb WorldBounds() const;
    // The point of the collider nearest to `point` (the point itself when it is inside): exact
    // for boxes, spheres and capsules, by GJK for convex meshes, on the bounds for triangle meshes.
    Vec3 ClosestPoint(const Vec3& point) const;
    Vec3 ClosestPointOnBounds(const Vec3& point) const { return WorldBounds().ClosestPoint(point); }
    // Appends the shape's world-space triangles (spheres and capsules coarsely), wound so that
    // (b - a) x (c - a) points out of the shape; indices refer into `vertices`.
    void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;
    // A ray against this collider alone (false when it is not in a world or is missed).
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance) const;

    void OnEnable() override;
    void OnDisable() override;

    // Engine side.
    detail::ColliderState* State() const { return state_.get(); }
    virtual bool IsCharacterCapsule() const { return false; }

protected:
    // Subclasses call this after a shape parameter changed.
    void ShapeChanged();
    detail::WorldImpl* World() const { return world_; }

private:
    friend class detail::WorldImpl;
    std::unique_ptr<detail::ColliderState> state_;
    detail::WorldImpl* world_ = nullptr;  // the world it is registered in (not owned)
    std::uint64_t id_;
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
};

}  // namespace engine
