#pragma once
// Physics for the game, on Bullet. This module owns one simulated world per scene
// (PhysicsWorld), the components that live in it (Rigidbody, the colliders, CharacterController,
// the joints) and the process-wide settings (gravity, the layer collision matrix, whether
// queries see triggers). Physics' static queries run on the active scene's world; the same
// queries exist on every PhysicsWorld.
//
// Units: metres, kilograms, seconds; angles in degrees except angular velocities (radians per
// second). Axes: y up, z forward, x right.
//
// Invariants:
// - The world advances only in fixed steps, one Bullet step of exactly the fixed dt each.
// - Contacts and triggers are gathered after a step and delivered after it, to the components
//   of both colliders' objects and of the objects of their bodies; nothing is freed inside.
// - Queries never write outside the buffer they are given, report each collider once, sorted
//   by distance, and skip colliders outside the layer mask.
// - Casts that start inside a collider report it at distance 0 with a normal that points out of
//   it towards the cast's start (or against the cast's direction when that is undefined).
#include <span>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Physics/LayerMask.h"

namespace engine {

class Collider;
class Rigidbody;
class Object;
class Transform;
class Scene;
class PhysicsWorld;

// Whether a query sees trigger colliders: the global default, never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    int triangleIndex = -1;   // triangle of a triangle mesh, else -1
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody; // the collider's body, empty for a static collider
    Ref<Object> object;       // the collider's object

    Transform* GetTransform() const;
};

// What a nearest-hit cast leaves out while the hits come in, so that the first hit it keeps is
// the one wanted and nothing is collected: layers outside the mask, triggers by the trigger
// rule, everything in one hierarchy (the caster itself) and, when set, surfaces whose normal
// faces up at least `skipNormalYAtLeast` (ground a car drives over).
struct CastFilter {
    int layerMask = LayerMask::DefaultRaycastLayers;
    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
    const Transform* excludeHierarchy = nullptr;
    float skipNormalYAtLeast = Infinity;
};

class Physics {
public:
    static Vec3 Gravity();
    // Non-finite values are refused.
    static void SetGravity(const Vec3& gravity);
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // The collision matrix (symmetric). Layers outside 0-31 are ignored.
    static void SetLayerCollision(int layerA, int layerB, bool collide);
    static bool GetLayerCollision(int layerA, int layerB);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true) {
        SetLayerCollision(layerA, layerB, !ignore);
    }
    // Layers the given layer collides with.
    static int LayerCollisionMask(int layer);
    // Turns contacts between two colliders off or back on (their contacts start afresh).
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider& a, const Collider& b);

    // Gravity, the matrix, the trigger default and the layer names back to their start values.
    static void ResetSettings();
    // Changes whenever gravity or the matrix changes (worlds pick changes up at their next step).
    static unsigned SettingsVersion();

    // The active scene's world (null when nothing there has physics yet).
    static PhysicsWorld* ActiveWorld();
    static void SyncTransforms();

    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                        int layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                        int layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                                              int layerMask = LayerMask::DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                               float maxDistance = Infinity, int layerMask = LayerMask::DefaultRaycastLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = Infinity, int layerMask = LayerMask::DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                 float maxDistance = Infinity,
                                                 int layerMask = LayerMask::DefaultRaycastLayers,
                                                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction,
                                  std::span<RaycastHit> results, float maxDistance = Infinity,
                                  int layerMask = LayerMask::DefaultRaycastLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The nearest hit the filter keeps, or false; allocates nothing. A shape that overlaps a kept
    // collider at the start hits it at distance 0. `skippedUpFacing` (when given) tells whether
    // an up-facing surface was passed over.
    static bool SphereCastNearest(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                                  float maxDistance, const CastFilter& filter, bool* skippedUpFacing = nullptr);
    static bool BoxCastNearest(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, RaycastHit& hit,
                               const Quat& orientation, float maxDistance, const CastFilter& filter,
                               bool* skippedUpFacing = nullptr);
    // A capsule between the centres of its two end spheres, swept along `direction`.
    static bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                            RaycastHit& hit, float maxDistance = Infinity,
                            int layerMask = LayerMask::DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius,
                                                  const Vec3& direction, float maxDistance = Infinity,
                                                  int layerMask = LayerMask::DefaultRaycastLayers,
                                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Colliders touching the volume, each once, nearest (by ClosestPoint to the centre) first.
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = LayerMask::AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                                     int layerMask = LayerMask::AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                             const Quat& orientation = QuatIdentity(),
                                             int layerMask = LayerMask::AllLayers,
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int OverlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents, std::span<Collider*> results,
                                  const Quat& orientation = QuatIdentity(), int layerMask = LayerMask::AllLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapCapsule(const Vec3& point0, const Vec3& point1, float radius,
                                                 int layerMask = LayerMask::AllLayers,
                                                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vec3& center, float radius, int layerMask = LayerMask::DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation = QuatIdentity(),
                         int layerMask = LayerMask::DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckCapsule(const Vec3& point0, const Vec3& point1, float radius,
                             int layerMask = LayerMask::DefaultRaycastLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // The point of the collider nearest to `point` (see Collider::ClosestPoint).
    static Vec3 ClosestPoint(const Vec3& point, const Collider& collider);
};

}  // namespace engine
