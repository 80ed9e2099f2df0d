// Rays, sweeps and overlaps against a world, with layer masks and the trigger rule.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/Core/Object.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Detail/SweepMath.h"
#include "engine/Physics/Detail/WorldImpl.h"
#include "engine/Physics/Rigidbody.h"

namespace engine::detail {
namespace {

// Answers ray casts, shape sweeps and overlap tests against the Bullet world and turns the results
// into RaycastHit or Overlap records. Each query hands Bullet a callback: ProxyWanted refuses
// whole objects early, and Accepts decides on the collider that was hit. RayAll and Sweep collect
// RawHit entries, which SortUnique reduces to one per collider before FillHit converts them. Sweep
// looks for overlaps at the start first, then sweeps, with static concave meshes handled apart by
// MeshSweep. Directions have to be unit length, since distances are computed as fraction times
// length.
ObjectTag* TagOf(const btCollisionObject* o) { return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr; }

// One hit before it becomes a RaycastHit. distance is in world units along the cast, and triangle
// is -1 when no mesh triangle is known. Rays leave point at zero, since RayFirst and RayAll
// recompute it from distance.
struct RawHit {
    Collider* collider;
    float distance;
    Vec3 point;
    Vec3 normal;
    int triangle;
};

// Sorts by distance and keeps the nearest hit of each collider. Entries earlier in the list win
// ties, so overlaps at the start (listed first) beat sweep hits at distance 0.
void SortUnique(std::vector<RawHit>& hits) {
    std::stable_sort(hits.begin(), hits.end(), [](const RawHit& a, const RawHit& b) { return a.distance < b.distance; });
    std::vector<RawHit> out;
    out.reserve(hits.size());
    // The list is sorted, so a collider's first entry is its nearest: A at 3, B at 1, A at 2
    // becomes B at 1, A at 2.
    for (const RawHit& h : hits) {
        bool seen = false;
        for (const RawHit& o : out) {
            if (o.collider == h.collider) {
                seen = true;
                break;
            }
        }
        if (!seen) out.push_back(h);
    }
    hits.swap(out);
}

// Filters whole objects early; compound children are checked when they are hit.
bool ProxyWanted(const WorldImpl& w, const QueryFilter& f, btBroadphaseProxy* proxy, const btCollisionObject* self) {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj == self || obj == f.excludeObject) return false;
    const ObjectTag* tag = TagOf(obj);
    if (!tag) return false;
    // Every collider of a body sits under the body's object: a body in the excluded hierarchy
    // has nothing to report, so it is not swept at all.
    if (tag->kind == ObjectTag::Kind::Body) {
        return !(f.excludeHierarchy && tag->body && tag->body->GetTransform().IsChildOf(f.excludeHierarchy));
    }
    return tag->collider && w.Accepts(f, *tag->collider);
}

// The collider a query hit landed on, when the filter accepts it. For bodies the shape index
// names the compound child; for static meshes it is the triangle, passed back in `triangle`.
Collider* AcceptedHitCollider(const WorldImpl& w, const QueryFilter& f, const btCollisionObject* obj,
                              const btCollisionWorld::LocalShapeInfo* info, int& triangle) {
    const ObjectTag* tag = TagOf(obj);
    if (!tag) return nullptr;
    // Without shape info the child stays -1, and ColliderOf can then name a collider only for a
    // body that has exactly one child.
    int child = -1;
    triangle = -1;
    if (info) {
        if (tag->kind == ObjectTag::Kind::Body) child = info->m_triangleIndex;
        else triangle = info->m_triangleIndex;
    }
    Collider* c = w.ColliderOf(obj, child);
    return c && w.Accepts(f, *c) ? c : nullptr;
}

// Where a ray from `from` to `to` (world) enters a box, as a fraction of the ray, with the face's
// world normal. Bullet's convex cast misses about one short ray in a hundred on a box of city
// size (a wheel's suspension ray then finds no road for a step and the car thumps); the slabs
// are exact. False when the ray starts inside (left to Bullet) and `inside` is set.
bool RayEntersBox(const btBoxShape& box, const btTransform& pose, const btVector3& from, const btVector3& to,
                  btScalar& fraction, btVector3& normal, bool& inside) {
    const btTransform inv = pose.inverse();
    const btVector3 a = inv * from, d = inv * to - a;
    const btVector3 half = box.getHalfExtentsWithMargin();
    btScalar enter = -1.0f, leave = 1.0f;
    int axis = -1;
    inside = true;
    for (int i = 0; i < 3; ++i) {
        if (a[i] < -half[i] || a[i] > half[i]) inside = false;
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) enter = t0, axis = i;
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (inside || axis < 0 || enter < 0.0f || enter > 1.0f) return false;
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
    normal = pose.getBasis() * n;
    fraction = enter;
    return true;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(const WorldImpl& w, const QueryFilter& f, bool all, float length, std::vector<RawHit>& out,
                const btVector3& from, const btVector3& to)
        : w(w), f(f), all(all), length(length), out(out), from(from), to(to) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ProxyWanted(w, f, proxy, nullptr)) return false;
        // Plain boxes are met here with exact slabs; everything else goes to Bullet.
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = obj->getCollisionShape();
        if (!shape || shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
        btScalar fraction = 0.0f;
        btVector3 normal;
        bool inside = false;
        if (RayEntersBox(*static_cast<const btBoxShape*>(shape), obj->getWorldTransform(), from, to, fraction, normal, inside)) {
            btCollisionWorld::LocalRayResult r(obj, nullptr, normal, fraction);
            const_cast<RayCallback*>(this)->addSingleResult(r, true);
        }
        return inside;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int triangle = -1;
        Collider* c = AcceptedHitCollider(w, f, r.m_collisionObject, r.m_localShapeInfo, triangle);
        if (!c) return m_closestHitFraction;
        if (!all && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RawHit h{c, r.m_hitFraction * length, Vec3(0.0f), SafeNormalize(FromBt(n)), triangle};
        if (all) {
            out.push_back(h);
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = h;
        return m_closestHitFraction;
    }
    const WorldImpl& w;
    const QueryFilter& f;
    bool all;
    float length;
    std::vector<RawHit>& out;
    btVector3 from, to;
    RawHit best{};
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const WorldImpl& w, const QueryFilter& f, bool all, float length, std::vector<RawHit>& out)
        : w(w), f(f), all(all), length(length), out(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ProxyWanted(w, f, proxy, nullptr)) return false;
        // Static triangle meshes are swept separately (see MeshSweep).
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ObjectTag* tag = TagOf(obj);
        if (tag->kind == ObjectTag::Kind::Static && obj->getCollisionShape()->isConcave()) {
            meshes.push_back(obj);
            return false;
        }
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int triangle = -1;
        Collider* c = AcceptedHitCollider(w, f, r.m_hitCollisionObject, r.m_localShapeInfo, triangle);
        if (!c) return m_closestHitFraction;
        if (!all && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Despite its name, m_hitPointLocal is in world space for convex sweeps, so it is stored
        // unchanged.
        RawHit h{c, r.m_hitFraction * length, FromBt(r.m_hitPointLocal), SafeNormalize(FromBt(n)), triangle};
        if (all) {
            out.push_back(h);
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        best = h;
        hasBest = true;
        return m_closestHitFraction;
    }
    const WorldImpl& w;
    const QueryFilter& f;
    bool all;
    float length;
    std::vector<RawHit>& out;
    RawHit best{};
    bool hasBest = false;
    mutable std::vector<const btCollisionObject*> meshes;
};

// The triangles of one static mesh against a swept convex shape, in the mesh's local space.
// A plane test comes first: most triangles near a sweep (the ground under a sideways move, a
// wall slid along) are never reached, and they skip Bullet's iterative cast.
struct MeshSweep : btTriangleConvexcastCallback {
    // limit caps the search: a triangle has to be reached at a smaller fraction to count, so an
    // earlier hit on another object shortens this one.
    MeshSweep(const btConvexShape& shape, const btTransform& from, const btTransform& to, float limit)
        : btTriangleConvexcastCallback(&shape, from, to, btTransform::getIdentity(), 0.0f) {
        m_hitFraction = limit;
        m_allowedPenetration = 0.0f;
        motion = to.getOrigin() - from.getOrigin();
        // A sphere, or a capsule moving along its axis, touches only with a sphere: exact maths.
        if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            sphere = true;
            sphereCenter = from.getOrigin();
            sphereRadius = static_cast<const btSphereShape&>(shape).getRadius();
        } else if (shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            btVector3 axis = from.getBasis().getColumn(capsule.getUpAxis());
            btScalar len = motion.length();
            // The axis has unit length, so the cross product is len times the sine of the angle:
            // for a motion of 10 it has to stay below 0.001. The length test keeps a zero motion
            // out.
            if (len > 1e-9f && axis.cross(motion).length() < 1e-4f * len) {
                sphere = true;
                // Picks the leading cap. With the axis up, motion down and a half height of 0.5,
                // the sphere centre lies 0.5 below the capsule's.
                btScalar side = axis.dot(motion) > 0 ? 1.0f : -1.0f;
                sphereCenter = from.getOrigin() + axis * (capsule.getHalfHeight() * side);
                sphereRadius = capsule.getRadius();
            }
        }
    }
    void processTriangle(btVector3* tri, int partId, int triangleIndex) override {
        btVector3 n = (tri[1] - tri[0]).cross(tri[2] - tri[0]);
        btScalar len2 = n.length2();
        // A sliver or collapsed triangle has no usable normal, and dividing by its tiny length
        // would make the plane test meaningless.
        if (len2 < 1e-12f) return;
        n /= btSqrt(len2);
        // The shape's extent along the normal, at the start and at the end of the sweep.
        const btMatrix3x3& basis = m_convexShapeFrom.getBasis();
        // n * basis turns the normal into the shape's local space, where Bullet finds the farthest
        // vertex; the transform brings it back. hi and lo are thus the shape's span along n at the
        // start. The sweep doesn't rotate, so adding shift gives the span at the end.
        btScalar hi = n.dot(m_convexShapeFrom(m_convexShape->localGetSupportingVertex(n * basis)));
        btScalar lo = n.dot(m_convexShapeFrom(m_convexShape->localGetSupportingVertex(-n * basis)));
        btScalar plane = n.dot(tri[0]);
        btScalar shift = n.dot(motion);
        constexpr btScalar slack = 1e-3f;
        // With the plane at 0, a sphere of radius 0.5 centred at 2 has lo 1.5. A shift of -1
        // leaves 0.5 and the triangle is skipped; a shift of -1.6 reaches -0.1 and goes on to the
        // real cast.
        if (std::min(lo, lo + shift) - plane > slack) return;  // stays in front of the plane
        if (std::max(hi, hi + shift) - plane < -slack) return;  // stays behind it
        if (sphere) {
            SphereSweepHit h;
            h.fraction = m_hitFraction;
            if (SweepSphereTriangle(sphereCenter, motion, sphereRadius, tri, h)) {
                reportHit(h.normal, h.point, h.fraction, partId, triangleIndex);
            }
            return;
        }
        btTriangleConvexcastCallback::processTriangle(tri, partId, triangleIndex);
    }
    btScalar reportHit(const btVector3& normal, const btVector3& point, btScalar fraction, int, int triangleIndex) override {
        // m_hitFraction is also the limit that later triangles are measured against, so it only
        // shrinks; on a tie the first triangle stays.
        if (fraction >= m_hitFraction) return m_hitFraction;
        m_hitFraction = fraction;
        hitNormal = normal;
        hitPoint = point;
        triangle = triangleIndex;
        hit = true;
        return fraction;
    }
    btVector3 motion;
    bool sphere = false;
    btVector3 sphereCenter{0, 0, 0};
    btScalar sphereRadius = 0.0f;
    btVector3 hitNormal{0, 1, 0};
    btVector3 hitPoint{0, 0, 0};
    int triangle = -1;
    bool hit = false;
};

// The nearest triangle of one static mesh that a shape swept from `start` to `end` meets before
// `limit` (a fraction of the sweep), with its world point and normal.
bool SweepStaticMesh(const btConvexShape& shape, const btCollisionObject& obj, const btTransform& start,
                     const btTransform& end, float limit, RawHit& out, float& fraction) {
    const btTransform& toWorld = obj.getWorldTransform();
    btTransform toLocal = toWorld.inverse();
    btTransform from = toLocal * start, to = toLocal * end;
    btVector3 mn, mx, mn2, mx2;
    shape.getAabb(from, mn, mx);
    shape.getAabb(to, mn2, mx2);
    mn.setMin(mn2);
    mx.setMax(mx2);
    MeshSweep ms(shape, from, to, limit);
    static_cast<const btConcaveShape*>(obj.getCollisionShape())->processAllTriangles(&ms, mn, mx);
    if (!ms.hit) return false;
    fraction = ms.m_hitFraction;
    out = RawHit{TagOf(&obj)->collider, 0.0f, FromBt(toWorld * ms.hitPoint),
                 SafeNormalize(FromBt(toWorld.getBasis() * ms.hitNormal)), ms.triangle};
    return true;
}

// The deepest accepted overlap of the query shape at its start pose, kept without a list.
struct DeepestOverlap : btCollisionWorld::ContactResultCallback {
    DeepestOverlap(const WorldImpl& w, const QueryFilter& f, const btCollisionObject& query, const Vec3& dir,
                   float skipNormalY)
        : w(w), f(f), query(query), dir(dir), skipNormalY(skipNormalY) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyWanted(w, f, proxy, &query); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0.0f) return 0;
        const bool queryIsA = w0->getCollisionObject() == &query;
        Collider* c = w.ColliderOf(queryIsA ? w1 : w0, queryIsA ? index1 : index0);
        if (!c || !w.Accepts(f, *c)) return 0;
        Vec3 n = FromBt(cp.m_normalWorldOnB) * (queryIsA ? 1.0f : -1.0f);
        if (glm::dot(n, n) <= 0.5f) n = -dir;
        if (n.y >= skipNormalY) {
            skipped = true;
            return 0;
        }
        const float depth = std::max(-cp.getDistance(), 0.0f);
        if (best.collider && depth <= bestDepth) return 0;
        best = RawHit{c, 0.0f, FromBt(queryIsA ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA()), n, -1};
        bestDepth = depth;
        return 0;
    }
    const WorldImpl& w;
    const QueryFilter& f;
    const btCollisionObject& query;
    Vec3 dir;
    float skipNormalY;
    RawHit best{};
    float bestDepth = 0.0f;
    bool skipped = false;
};

// The nearest accepted hit of a sweep. Static triangle meshes are swept as the broad phase
// meets them, within the nearest hit so far, so no list of them is kept either.
struct NearestSweepCallback : btCollisionWorld::ConvexResultCallback {
    NearestSweepCallback(const WorldImpl& w, const QueryFilter& f, const btConvexShape& shape, const btTransform& start,
                         const btTransform& end, const Vec3& dir, float length, float skipNormalY)
        : w(w), f(f), shape(shape), start(start), end(end), dir(dir), length(length), skipNormalY(skipNormalY) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ProxyWanted(w, f, proxy, nullptr)) return false;
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (TagOf(obj)->kind == ObjectTag::Kind::Static && obj->getCollisionShape()->isConcave()) {
            // Bullet declares this const; the callback itself is not.
            const_cast<NearestSweepCallback*>(this)->SweepMesh(*obj);
            return false;
        }
        return true;
    }
    void SweepMesh(const btCollisionObject& obj) {
        RawHit h;
        float fraction = 1.0f;
        if (SweepStaticMesh(shape, obj, start, end, m_closestHitFraction, h, fraction)) {
            Offer(h.collider, fraction, h.point, h.normal, h.triangle);
        }
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int triangle = -1;
        Collider* c = AcceptedHitCollider(w, f, r.m_hitCollisionObject, r.m_localShapeInfo, triangle);
        if (!c) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Offer(c, r.m_hitFraction, FromBt(r.m_hitPointLocal), FromBt(n), triangle);
        return m_closestHitFraction;
    }
    // Normals point against the motion, as the collecting sweep reports them.
    void Offer(Collider* c, float fraction, const Vec3& point, const Vec3& normal, int triangle) {
        if (!c || fraction >= m_closestHitFraction) return;
        Vec3 n = SafeNormalize(normal);
        if (glm::dot(n, dir) > 0.0f && fraction > 0.0f) n = -n;
        if (n.y >= skipNormalY) {
            skipped = true;
            return;
        }
        m_closestHitFraction = fraction;
        best = RawHit{c, fraction * length, point, n, triangle};
    }
    const WorldImpl& w;
    const QueryFilter& f;
    const btConvexShape& shape;
    const btTransform& start;
    const btTransform& end;
    Vec3 dir;
    float length;
    float skipNormalY;
    RawHit best{};
    bool skipped = false;
};

// Collects touching colliders with one entry each, keeping the deepest contact, since a mesh or
// box can yield several contacts per collider.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const WorldImpl& w, const QueryFilter& f, const btCollisionObject& query, float tolerance,
                    std::vector<WorldImpl::Overlap>& out, bool firstOnly)
        : w(w), f(f), query(query), tolerance(tolerance), out(out), firstOnly(firstOnly) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Stops further objects from being tested once one is found. The object in progress can
        // still add other children, so out may hold more than one entry.
        if (firstOnly && !out.empty()) return false;
        return ProxyWanted(w, f, proxy, &query);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // A positive distance is a gap. With tolerance 0.02 a gap of 0.01 is recorded with depth
        // 0; with -0.05 a penetration of 0.02 is ignored.
        if (cp.getDistance() > tolerance) return 0;
        const bool queryIsA = w0->getCollisionObject() == &query;
        const btCollisionObjectWrapper* other = queryIsA ? w1 : w0;
        Collider* c = w.ColliderOf(other, queryIsA ? index1 : index0);
        if (!c || !w.Accepts(f, *c)) return 0;
        // Bullet's normal points from B to A: out of the other shape when the query is A.
        Vec3 normal = FromBt(cp.m_normalWorldOnB) * (queryIsA ? 1.0f : -1.0f);
        Vec3 point = FromBt(queryIsA ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
        float depth = std::max(-cp.getDistance(), 0.0f);
        for (WorldImpl::Overlap& o : out) {
            if (o.collider != c) continue;
            if (depth > o.depth) o = WorldImpl::Overlap{c, normal, point, depth};
            return 0;
        }
        out.push_back(WorldImpl::Overlap{c, normal, point, depth});
        return 0;
    }
    const WorldImpl& w;
    const QueryFilter& f;
    const btCollisionObject& query;
    float tolerance;
    std::vector<WorldImpl::Overlap>& out;
    bool firstOnly;
};

}  // namespace

// Sets only the mask and the trigger rule; the exclude and skip fields keep their defaults.
// UseGlobal defers to the setting in Physics at the time of the call.
QueryFilter WorldImpl::MakeFilter(int layerMask, QueryTriggerInteraction triggers) const {
    QueryFilter f;
    f.layerMask = layerMask;
    f.hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                    (triggers == QueryTriggerInteraction::UseGlobal && Physics::QueriesHitTriggers());
    return f;
}

QueryFilter WorldImpl::MakeFilter(const CastFilter& filter) const {
    QueryFilter f = MakeFilter(filter.layerMask, filter.triggers);
    f.excludeHierarchy = filter.excludeHierarchy;
    return f;
}

bool WorldImpl::Accepts(const QueryFilter& f, const Collider& c) const {
    if (&c == f.exclude) return false;
    if (f.skipCharacters && c.IsCharacterCapsule()) return false;
    if ((f.skipStatic || f.skipDynamic) && c.State()) {
        const ColliderState& st = *c.State();
        if (f.skipStatic && st.tag.kind == ObjectTag::Kind::Static && st.childIndex < 0) return false;
        if (f.skipDynamic && st.childIndex >= 0 && st.body && st.body->State() && st.body->State()->tag.dynamic) return false;
    }
    if (!f.hitTriggers && c.IsTrigger()) return false;
    if (!LayerMask::Contains(f.layerMask, c.GetObject().Layer())) return false;
    if (f.excludeHierarchy) {
        const ColliderState* st = c.State();
        // Static colliders never ride along with a character; everything else may belong to it.
        bool mayBelong = !st || st->tag.kind != ObjectTag::Kind::Static || st->childIndex >= 0;
        if (mayBelong && c.GetTransform().IsChildOf(f.excludeHierarchy)) return false;
    }
    return true;
}

void WorldImpl::FillHit(RaycastHit& hit, Collider& c, const Vec3& point, const Vec3& normal, float distance,
                        int triangle) const {
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    hit.triangleIndex = triangle;
    hit.collider = Ref<Collider>(&c);
    hit.rigidbody = Ref<Rigidbody>(c.AttachedRigidbody());
    hit.object = Ref<Object>(&c.GetObject());
}

bool WorldImpl::RayFirst(const Vec3& origin, const Vec3& dir, float maxDistance, const QueryFilter& f, RaycastHit& hit) {
    // Bullet walks a mesh's tree along the whole ray even after a hit, so a long ray costs as
    // much as its length. Growing segments stop at the first one with a hit; each starts a
    // centimetre before the last one ended so nothing on the seam is missed.
    std::vector<RawHit> none;
    float begin = 0.0f, span = 8.0f;
    while (begin < maxDistance) {
        float from = std::max(begin - 0.01f, 0.0f);
        float to = std::min(begin + span, maxDistance);
        const btVector3 a = ToBt(origin + dir * from), b = ToBt(origin + dir * to);
        RayCallback cb(*this, f, false, to - from, none, a, b);
        world_->rayTest(a, b, cb);
        if (cb.m_collisionObject) {
            float d = from + cb.best.distance;
            FillHit(hit, *cb.best.collider, origin + dir * d, cb.best.normal, d, cb.best.triangle);
            return true;
        }
        begin = to;
        span *= 4.0f;
    }
    return false;
}

void WorldImpl::RayAll(const Vec3& origin, const Vec3& dir, float maxDistance, const QueryFilter& f,
                       std::vector<RaycastHit>& out) {
    std::vector<RawHit> raw;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayCallback cb(*this, f, true, maxDistance, raw, from, to);
    world_->rayTest(from, to, cb);
    SortUnique(raw);
    out.clear();
    out.reserve(raw.size());
    for (const RawHit& h : raw) {
        RaycastHit hit;
        FillHit(hit, *h.collider, origin + dir * h.distance, h.normal, h.distance, h.triangle);
        out.push_back(std::move(hit));
    }
}

void WorldImpl::Sweep(const btConvexShape& shape, const btTransform& start, const Vec3& dir, float maxDistance,
                      const QueryFilter& f, bool all, std::vector<RaycastHit>& out, bool startOverlaps) {
    out.clear();
    std::vector<RawHit> raw;
    if (startOverlaps) {
        std::vector<Overlap> overlaps;
        OverlapShape(shape, start, f, overlaps, 0.0f, false);
        std::sort(overlaps.begin(), overlaps.end(), [](const Overlap& a, const Overlap& b) { return a.depth > b.depth; });
        for (const Overlap& o : overlaps) {
            Vec3 n = glm::dot(o.normal, o.normal) > 0.5f ? o.normal : -dir;
            raw.push_back(RawHit{o.collider, 0.0f, o.point, n, -1});
        }
        if (!all && raw.size() > 1) raw.erase(raw.begin() + 1, raw.end());
    }
    if (all || raw.empty()) {
        btTransform end = start;
        end.setOrigin(start.getOrigin() + ToBt(dir * maxDistance));
        SweepCallback cb(*this, f, all, maxDistance, raw);
        world_->convexSweepTest(&shape, start, end, cb, 0.0f);
        for (const btCollisionObject* obj : cb.meshes) {
            RawHit h;
            float fraction = 1.0f;
            if (!SweepStaticMesh(shape, *obj, start, end, all || !cb.hasBest ? 1.0f : cb.best.distance / maxDistance, h,
                                 fraction)) {
                continue;
            }
            h.distance = fraction * maxDistance;
            if (all) {
                raw.push_back(h);
            } else {
                cb.best = h;
                cb.hasBest = true;
            }
        }
        if (!all && cb.hasBest) raw.push_back(cb.best);
    }
    SortUnique(raw);
    out.reserve(raw.size());
    for (const RawHit& h : raw) {
        Vec3 n = h.normal;
        if (glm::dot(n, dir) > 0.0f && h.distance > 0.0f) n = -n;  // always against the motion
        RaycastHit hit;
        FillHit(hit, *h.collider, h.point, n, h.distance, h.triangle);
        out.push_back(std::move(hit));
    }
}

bool WorldImpl::SweepNearest(const btConvexShape& shape, const btTransform& start, const Vec3& dir, float maxDistance,
                             const QueryFilter& f, float skipNormalY, RaycastHit& hit, bool* skippedUpFacing) {
    btCollisionObject query;
    query.setCollisionShape(const_cast<btConvexShape*>(&shape));
    query.setWorldTransform(start);
    DeepestOverlap overlap(*this, f, query, dir, skipNormalY);
    overlap.m_closestDistanceThreshold = 0.0f;
    world_->contactTest(&query, overlap);
    bool skipped = overlap.skipped;
    RawHit best = overlap.best;
    if (!best.collider) {
        btTransform end = start;
        end.setOrigin(start.getOrigin() + ToBt(dir * maxDistance));
        NearestSweepCallback cb(*this, f, shape, start, end, dir, maxDistance, skipNormalY);
        world_->convexSweepTest(&shape, start, end, cb, 0.0f);
        skipped = skipped || cb.skipped;
        best = cb.best;
    }
    if (skippedUpFacing) *skippedUpFacing = skipped;
    if (!best.collider) return false;
    FillHit(hit, *best.collider, best.point, best.normal, best.distance, best.triangle);
    return true;
}

// Tests a shape at one pose without adding it to the world. Results go into out without clearing
// it, and entries already there are merged by collider, so a caller that wants a fresh answer
// passes an empty list.
void WorldImpl::OverlapShape(const btCollisionShape& shape, const btTransform& pose, const QueryFilter& f,
                             std::vector<Overlap>& out, float tolerance, bool firstOnly) {
    btCollisionObject query;
    query.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    query.setWorldTransform(pose);
    OverlapCallback cb(*this, f, query, tolerance, out, firstOnly);
    // Lets Bullet report gaps up to the tolerance. A negative tolerance is clamped here, as
    // addSingleResult applies it to the contacts.
    cb.m_closestDistanceThreshold = std::max(tolerance, 0.0f);
    world_->contactTest(&query, cb);
}

}  // namespace engine::detail
