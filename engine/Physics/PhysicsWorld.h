#pragma once
// The physics of one scene: a Bullet world that its colliders, bodies, character capsules and
// joints register with (scene.GetOrAddSystem<PhysicsWorld>(), or PhysicsWorld::Of(scene)).
// Each fixed step it syncs moved transforms into the simulation, advances it by exactly one
// step of dt, writes body poses back to their transforms and gathers contacts; contact and
// trigger calls are delivered after the step (AfterFixedStep), never from inside Bullet, so a
// handler may destroy objects, disable colliders or change layers.
//
// The query members are the same as Physics' (see Physics.h) but on this world.
#include <memory>
#include <span>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Core/Scene.h"
#include "engine/Physics/LayerMask.h"
#include "engine/Physics/Physics.h"

namespace engine {

class Collider;

namespace detail {
class WorldImpl;
}

class PhysicsWorld : public SceneSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The world of a scene, created on first use.
    static PhysicsWorld& Of(Scene& scene);

    void FixedStep(float dt) override;
    void AfterFixedStep() override;
    void PostUpdate(float dt) override;

    // Brings transforms moved since the last step into the world now (queries otherwise see
    // static and kinematic colliders where the last step left them).
    void SyncTransforms();

    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = Infinity,
                 int layerMask = LayerMask::DefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                                       int layerMask = LayerMask::DefaultRaycastLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                        float maxDistance = Infinity, int layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = Infinity, int layerMask = LayerMask::DefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<RaycastHit> SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                          float maxDistance = Infinity, int layerMask = LayerMask::DefaultRaycastLayers,
                                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    int SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction, std::span<RaycastHit> results,
                           float maxDistance = Infinity, int layerMask = LayerMask::DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    bool SphereCastNearest(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance, const CastFilter& filter, bool* skippedUpFacing = nullptr);
    bool BoxCastNearest(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, RaycastHit& hit,
                        const Quat& orientation, float maxDistance, const CastFilter& filter,
                        bool* skippedUpFacing = nullptr);

    bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, RaycastHit& hit,
                     float maxDistance = Infinity, int layerMask = LayerMask::DefaultRaycastLayers,
                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<RaycastHit> CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                           float maxDistance = Infinity, int layerMask = LayerMask::DefaultRaycastLayers,
                                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    int CapsuleCastNonAlloc(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                            std::span<RaycastHit> results, float maxDistance = Infinity,
                            int layerMask = LayerMask::DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = LayerMask::AllLayers,
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    int OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                              int layerMask = LayerMask::AllLayers,
                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation = QuatIdentity(),
                                      int layerMask = LayerMask::AllLayers,
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    int OverlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents, std::span<Collider*> results,
                           const Quat& orientation = QuatIdentity(), int layerMask = LayerMask::AllLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<Collider*> OverlapCapsule(const Vec3& point0, const Vec3& point1, float radius,
                                          int layerMask = LayerMask::AllLayers,
                                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    bool CheckSphere(const Vec3& center, float radius, int layerMask = LayerMask::DefaultRaycastLayers,
                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    bool CheckBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation = QuatIdentity(),
                  int layerMask = LayerMask::DefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    bool CheckCapsule(const Vec3& point0, const Vec3& point1, float radius,
                      int layerMask = LayerMask::DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // The rigid bodies in the simulation, in no fixed order. Adding or removing a body changes
    // the list: copy it before doing anything that may.
    const std::vector<Rigidbody*>& Bodies() const;

    // Figures for dumps and benchmarks.
    int BodyCount() const;
    int AwakeBodyCount() const;
    int StaticColliderCount() const;
    int ContactPairCount() const;

    detail::WorldImpl& Impl() { return *impl_; }

private:
    std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace engine
