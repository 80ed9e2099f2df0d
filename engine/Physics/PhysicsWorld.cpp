/*
 * Puts the public physics interface of a scene in front of detail::WorldImpl, which holds the
 * state and does the stepping and the Bullet queries. The queries share one path: reject unusable
 * input, call Flush, build a temporary Bullet shape if one is needed, turn the mask or CastFilter
 * into a filter, and hand over to WorldImpl. Casts go through PrepareCast first, overlap lists are
 * sorted by distance afterwards, and the NonAlloc forms copy from the vector-returning ones. Check
 * queries report just whether something was found.
 */
#include "engine/Physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/FrameZones.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Detail/WorldImpl.h"

namespace engine {
namespace {

// Rays and casts are cut here: float hit fractions over longer spans lose centimetres.
constexpr float MaxQueryDistance = 1e5f;
// Floor for query radii and box half extents, so a zero size still gives Bullet a shape with some
// volume.
constexpr float MinRadius = 1e-4f;

// A usable direction and length, or false when the query cannot hit anything.
bool PrepareCast(const Vec3& origin, const Vec3& direction, float& maxDistance, Vec3& dir) {
    // Infinity, the default distance of most casts, passes this test and is cut below; NaN, zero
    // and negative distances are refused.
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance) || !(maxDistance > 0.0f)) return false;
    dir = SafeNormalize(direction);
    // SafeNormalize giving zero means the direction had no usable length.
    if (dir == Vec3(0.0f)) return false;
    maxDistance = std::min(maxDistance, MaxQueryDistance);
    return true;
}

// Copies as many hits as fit and returns that number: five hits and a span of three give 3.
// Entries beyond the count are left as they were, and a full span does not tell whether more was
// found.
int CopyOut(const std::vector<RaycastHit>& hits, std::span<RaycastHit> results) {
    size_t n = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), n, results.begin());
    return static_cast<int>(n);
}

// Bullet's capsule lies along its local Y axis, centred on its origin, so the pose is the midpoint
// plus the rotation from up to the a-b axis. For (0,0,0) and (2,0,0) that is centre (1,0,0) with
// up turned to +X. When the points nearly coincide there is no axis to turn to, and identity is
// used.
btTransform CapsulePose(const Vec3& a, const Vec3& b) {
    Vec3 axis = b - a;
    Quat q = glm::dot(axis, axis) > Epsilon ? FromToRotation(Vec3Up(), axis) : QuatIdentity();
    return detail::MakeBt((a + b) * 0.5f, q);
}

btBoxShape MakeBox(const Vec3& halfExtents) {
    // Negative extents count as their absolute value, and a flat side is raised to MinRadius.
    Vec3 h = glm::max(glm::abs(halfExtents), Vec3(MinRadius));
    btBoxShape box(detail::ToBt(h));
    // The margin is a fifth of the thinnest half extent, capped at 0.04: 0.05 gives 0.01, while
    // 0.5 would give 0.1 and is held to 0.04. A fixed 0.04 would be thicker than a very thin box.
    box.setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.2f));
    return box;
}

}  // namespace

// WorldImpl receives this object while impl_ is still unset, so its constructor must not call back
// into the forwarding methods here.
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::WorldImpl>(*this)) {}

// Defined here because the header only forward-declares WorldImpl, and unique_ptr needs the full
// type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// BindScene runs on every call, not just when the system is created, so it has to accept being
// repeated for the same scene.
PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    PhysicsWorld& w = scene.GetOrAddSystem<PhysicsWorld>();
    w.impl_->BindScene(scene);
    return w;
}

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::AfterFixedStep() { impl_->DeliverContacts(); }
void PhysicsWorld::PostUpdate(float) {
    // The zone lives until the function returns, so it spans the interpolation.
    FrameZone zone(FramePhase::Physics);
    impl_->Interpolate();
}
void PhysicsWorld::SyncTransforms() { impl_->SyncTransforms(); }

const std::vector<Rigidbody*>& PhysicsWorld::Bodies() const { return impl_->Bodies(); }
int PhysicsWorld::BodyCount() const { return impl_->BodyCount(); }
int PhysicsWorld::AwakeBodyCount() const { return impl_->AwakeBodyCount(); }
int PhysicsWorld::StaticColliderCount() const { return impl_->StaticCount(); }
int PhysicsWorld::ContactPairCount() const { return static_cast<int>(impl_->PairCount()); }

// ---- Rays ----

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers) {
    Vec3 dir;
    // Rejection comes before Flush, so a bad query costs no flush and leaves hit untouched. From
    // here on dir has unit length, which makes maxDistance a world distance: direction (0,0,5)
    // with distance 10 reaches 10 units, not 50.
    if (!PrepareCast(origin, direction, maxDistance, dir)) return false;
    impl_->Flush();
    return impl_->RayFirst(origin, dir, maxDistance, impl_->MakeFilter(layerMask, triggers), hit);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    Vec3 dir;
    if (!PrepareCast(origin, direction, maxDistance, dir)) return hits;
    impl_->Flush();
    impl_->RayAll(origin, dir, maxDistance, impl_->MakeFilter(layerMask, triggers), hits);
    return hits;
}

// The whole RaycastAll list is built first, so a small span limits what is returned but not the
// work done.
int PhysicsWorld::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                                  float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return CopyOut(RaycastAll(origin, direction, maxDistance, layerMask, triggers), results);
}

// ---- Casts ----

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    Vec3 dir;
    // PrepareCast checks the origin, direction and distance but knows nothing of the radius, hence
    // the separate test.
    if (!IsFinite(radius) || !PrepareCast(origin, direction, maxDistance, dir)) return false;
    impl_->Flush();
    // The sign of the radius is ignored: -0.5 acts as 0.5, and 0 becomes MinRadius.
    btSphereShape shape(std::max(std::fabs(radius), MinRadius));
    std::vector<RaycastHit> hits;
    // The false argument is the one difference from the Sweep call in SphereCastAll, which passes
    // true; here just the front entry is used.
    impl_->Sweep(shape, detail::MakeBt(origin, QuatIdentity()), dir, maxDistance,
                 impl_->MakeFilter(layerMask, triggers), false, hits);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    Vec3 dir;
    if (!IsFinite(radius) || !PrepareCast(origin, direction, maxDistance, dir)) return hits;
    impl_->Flush();
    btSphereShape shape(std::max(std::fabs(radius), MinRadius));
    impl_->Sweep(shape, detail::MakeBt(origin, QuatIdentity()), dir, maxDistance,
                 impl_->MakeFilter(layerMask, triggers), true, hits);
    return hits;
}

int PhysicsWorld::SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction,
                                     std::span<RaycastHit> results, float maxDistance, int layerMask,
                                     QueryTriggerInteraction triggers) {
    return CopyOut(SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers), results);
}

bool PhysicsWorld::SphereCastNearest(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                                     float maxDistance, const CastFilter& filter, bool* skippedUpFacing) {
    // Cleared before validation, so the caller reads a defined value even when the cast is
    // rejected.
    if (skippedUpFacing) *skippedUpFacing = false;
    Vec3 dir;
    if (!IsFinite(radius) || !PrepareCast(origin, direction, maxDistance, dir)) return false;
    impl_->Flush();
    btSphereShape shape(std::max(std::fabs(radius), MinRadius));
    // The normal threshold travels beside the filter as its own argument, and SweepNearest reports
    // through skippedUpFacing.
    return impl_->SweepNearest(shape, detail::MakeBt(origin, QuatIdentity()), dir, maxDistance,
                               impl_->MakeFilter(filter), filter.skipNormalYAtLeast, hit, skippedUpFacing);
}

bool PhysicsWorld::BoxCastNearest(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                                  RaycastHit& hit, const Quat& orientation, float maxDistance,
                                  const CastFilter& filter, bool* skippedUpFacing) {
    if (skippedUpFacing) *skippedUpFacing = false;
    Vec3 dir;
    if (!IsFinite(halfExtents) || !IsFinite(orientation) || !PrepareCast(center, direction, maxDistance, dir)) return false;
    impl_->Flush();
    btBoxShape shape = MakeBox(halfExtents);
    // Normalising lets callers pass a quaternion that is not quite unit length.
    return impl_->SweepNearest(shape, detail::MakeBt(center, SafeNormalize(orientation)), dir, maxDistance,
                               impl_->MakeFilter(filter), filter.skipNormalYAtLeast, hit, skippedUpFacing);
}

bool PhysicsWorld::CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                               RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    // Unlike SphereCast, this runs the full CapsuleCastAll and takes its first entry, so it
    // depends on Sweep putting the hit to report at the front of the list.
    std::vector<RaycastHit> hits = CapsuleCastAll(point1, point2, radius, direction, maxDistance, layerMask, triggers);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius,
                                                     const Vec3& direction, float maxDistance, int layerMask,
                                                     QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    Vec3 dir;
    // point1 is checked inside PrepareCast as the cast's origin, so only point2 needs its own
    // test.
    if (!IsFinite(radius) || !IsFinite(point2) || !PrepareCast(point1, direction, maxDistance, dir)) return hits;
    impl_->Flush();
    float r = std::max(std::fabs(radius), MinRadius);
    // Bullet's capsule height is the distance between the two end-sphere centres, without the
    // caps: points 2 apart with radius 0.5 make a capsule 3 long overall. Equal points give height
    // 0, which is a sphere.
    btCapsuleShape shape(r, glm::length(point2 - point1));
    impl_->Sweep(shape, CapsulePose(point1, point2), dir, maxDistance, impl_->MakeFilter(layerMask, triggers), true, hits);
    return hits;
}

int PhysicsWorld::CapsuleCastNonAlloc(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                      std::span<RaycastHit> results, float maxDistance, int layerMask,
                                      QueryTriggerInteraction triggers) {
    return CopyOut(CapsuleCastAll(point1, point2, radius, direction, maxDistance, layerMask, triggers), results);
}

// ---- Overlaps ----

namespace {

// Each collider once, nearest to `center` first.
std::vector<Collider*> SortedByDistance(const std::vector<detail::WorldImpl::Overlap>& overlaps, const Vec3& center) {
    std::vector<std::pair<float, Collider*>> keyed;
    keyed.reserve(overlaps.size());
    // Keys are worked out once up front, so ClosestPoint is not called again for each comparison.
    for (const auto& o : overlaps) keyed.emplace_back(glm::length(o.collider->ClosestPoint(center) - center), o.collider);
    // A stable sort keeps colliders at equal distance in the order the overlap query found them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Collider*> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}

// Truncates like the RaycastHit overload. The overlap lists arrive sorted, so a span of two keeps
// the two nearest colliders.
int CopyOut(const std::vector<Collider*>& found, std::span<Collider*> results) {
    size_t n = std::min(found.size(), results.size());
    std::copy_n(found.begin(), n, results.begin());
    return static_cast<int>(n);
}


}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    // Non-finite input gives an empty list before anything reaches Bullet; the NonAlloc form then
    // returns 0.
    if (!IsFinite(center) || !IsFinite(radius)) return {};
    impl_->Flush();
    btSphereShape shape(std::max(std::fabs(radius), MinRadius));
    std::vector<detail::WorldImpl::Overlap> found;
    impl_->OverlapShape(shape, detail::MakeBt(center, QuatIdentity()), impl_->MakeFilter(layerMask, triggers), found);
    return SortedByDistance(found, center);
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results, int layerMask,
                                        QueryTriggerInteraction triggers) {
    return CopyOut(OverlapSphere(center, radius, layerMask, triggers), results);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                                int layerMask, QueryTriggerInteraction triggers) {
    if (!IsFinite(center) || !IsFinite(halfExtents) || !IsFinite(orientation)) return {};
    impl_->Flush();
    // Half extents of (1, 0, 1) are queried as a slab with a half thickness of MinRadius rather
    // than being refused.
    btBoxShape shape = MakeBox(halfExtents);
    std::vector<detail::WorldImpl::Overlap> found;
    impl_->OverlapShape(shape, detail::MakeBt(center, SafeNormalize(orientation)), impl_->MakeFilter(layerMask, triggers),
                        found);
    return SortedByDistance(found, center);
}

int PhysicsWorld::OverlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents, std::span<Collider*> results,
                                     const Quat& orientation, int layerMask, QueryTriggerInteraction triggers) {
    return CopyOut(OverlapBox(center, halfExtents, orientation, layerMask, triggers), results);
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(const Vec3& point0, const Vec3& point1, float radius,
                                                    int layerMask, QueryTriggerInteraction triggers) {
    if (!IsFinite(point0) || !IsFinite(point1) || !IsFinite(radius)) return {};
    impl_->Flush();
    btCapsuleShape shape(std::max(std::fabs(radius), MinRadius), glm::length(point1 - point0));
    std::vector<detail::WorldImpl::Overlap> found;
    impl_->OverlapShape(shape, CapsulePose(point0, point1), impl_->MakeFilter(layerMask, triggers), found);
    // Distances are taken from the capsule's midpoint, not from its axis. With points (0,0,0) and
    // (0,4,0) the reference is (0,2,0), so a collider touching one end can sort after one beside
    // the middle.
    return SortedByDistance(found, (point0 + point1) * 0.5f);
}

bool PhysicsWorld::CheckSphere(const Vec3& center, float radius, int layerMask, QueryTriggerInteraction triggers) {
    if (!IsFinite(center) || !IsFinite(radius)) return false;
    impl_->Flush();
    btSphereShape shape(std::max(std::fabs(radius), MinRadius));
    std::vector<detail::WorldImpl::Overlap> found;
    // Passes two more arguments than OverlapSphere does. Just the emptiness of the list matters,
    // so it is not sorted.
    impl_->OverlapShape(shape, detail::MakeBt(center, QuatIdentity()), impl_->MakeFilter(layerMask, triggers), found,
                        0.0f, true);
    return !found.empty();
}

bool PhysicsWorld::CheckBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation, int layerMask,
                            QueryTriggerInteraction triggers) {
    if (!IsFinite(center) || !IsFinite(halfExtents) || !IsFinite(orientation)) return false;
    impl_->Flush();
    // Zero half extents still test a tiny box of MinRadius, which acts almost as a point test at
    // center.
    btBoxShape shape = MakeBox(halfExtents);
    std::vector<detail::WorldImpl::Overlap> found;
    impl_->OverlapShape(shape, detail::MakeBt(center, SafeNormalize(orientation)), impl_->MakeFilter(layerMask, triggers),
                        found, 0.0f, true);
    return !found.empty();
}

bool PhysicsWorld::CheckCapsule(const Vec3& point0, const Vec3& point1, float radius, int layerMask,
                                QueryTriggerInteraction triggers) {
    if (!IsFinite(point0) || !IsFinite(point1) || !IsFinite(radius)) return false;
    impl_->Flush();
    // Same shape and pose as in OverlapCapsule, so keep the two in step if the radius or height
    // rule changes.
    btCapsuleShape shape(std::max(std::fabs(radius), MinRadius), glm::length(point1 - point0));
    std::vector<detail::WorldImpl::Overlap> found;
    impl_->OverlapShape(shape, CapsulePose(point0, point1), impl_->MakeFilter(layerMask, triggers), found, 0.0f, true);
    return !found.empty();
}

}  // namespace engine
