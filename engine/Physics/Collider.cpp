/*
 * Turns a collider's shape description and its object's transform into world-space geometry:
 * bounds, nearest points, triangles and single-collider ray hits. Bounds, nearest points and
 * triangles call Shape(), ShapeWorldPose() and ShapeScale() afresh, so they need no physics world.
 * Raycast is different: it needs the registered state and tests the Bullet object with the
 * transform stored there. Enabling registers the collider with its scene's world and disabling
 * removes it. The setters store their value first and then have the world rebuild the collider, if
 * it is registered.
 */
#include "engine/Physics/Collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Physics/CollisionMesh.h"
#include "engine/Physics/Detail/WorldImpl.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Physics/Rigidbody.h"

namespace engine {
namespace {

// Counting starts at 1, and the atomic increment gives distinct ids even to colliders constructed
// on different threads.
std::atomic<std::uint64_t> nextColliderId{1};

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Dimensions of a primitive after scaling, in its shape frame (a capsule lies along y).
struct Scaled {
    Vec3 half{0.0f};      // box
    float radius = 0.0f;  // sphere, capsule
    float halfSegment = 0.0f;
};

// Absolute values keep the dimensions non-negative under a mirroring scale.
Scaled ScaleShape(const ColliderShape& s, const Vec3& scale) {
    Scaled out;
    switch (s.type) {
        case ColliderShape::Type::Box:
            out.half = glm::abs(s.size * scale) * 0.5f;
            break;
        case ColliderShape::Type::Sphere:
            // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5
            // with scale (1, 2, 3) becomes 1.5.
            out.radius = std::fabs(s.radius) * std::max(std::fabs(scale.x), MaxAbs(scale.y, scale.z));
            break;
        case ColliderShape::Type::Capsule: {
            int d = std::clamp(s.direction, 0, 2);
            // The axis scale stretches the height and the larger of the other two scales the
            // radius. With direction 1, radius 0.5, height 2 and scale (2, 3, 1), the radius is 1,
            // h is 6 and halfSegment is 3 - 1 = 2. If the caps alone exceed the height,
            // halfSegment clamps to 0 and the capsule becomes a sphere.
            out.radius = std::fabs(s.radius) * MaxAbs(scale[(d + 1) % 3], scale[(d + 2) % 3]);
            float h = std::fabs(s.height * scale[d]);
            out.halfSegment = std::max(h * 0.5f - out.radius, 0.0f);
            break;
        }
        // Mesh shapes leave all dimensions at zero; their callers scale the vertices or the local
        // bounds instead.
        default:
            break;
    }
    return out;
}

Vec3 ClosestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A sphere passes two equal end points; returning here avoids dividing by zero.
    if (len2 <= Epsilon) return a;
    float t = Clamp01(glm::dot(p - a, ab) / len2);
    return a + ab * t;
}

// Appends a triangle wound so that its normal points away from `inside`.
void AddOutward(std::vector<Vec3>& verts, std::vector<int>& idx, int a, int b, int c, const Vec3& inside) {
    // This reference stays valid because only `idx` grows in this function, never `verts`.
    const Vec3& pa = verts[static_cast<size_t>(a)];
    Vec3 n = glm::cross(verts[static_cast<size_t>(b)] - pa, verts[static_cast<size_t>(c)] - pa);
    Vec3 centroid = (pa + verts[static_cast<size_t>(b)] + verts[static_cast<size_t>(c)]) / 3.0f;
    // A negative dot product means the normal faces the inside point; swapping two corners
    // reverses it. The callers can therefore pass corners in either winding.
    if (glm::dot(n, centroid - inside) < 0.0f) std::swap(b, c);
    idx.insert(idx.end(), {a, b, c});
}

// A coarse sphere-swept segment (a sphere when halfSegment is 0): rings of latitude, the upper
// hemisphere lifted by halfSegment and the lower one lowered by it.
void AppendRounded(const Pose& pose, float radius, float halfSegment, std::vector<Vec3>& verts,
                   std::vector<int>& idx) {
    // A sphere yields 5 rings, so 42 vertices and 80 triangles; a capsule has a second equator,
    // giving 6 rings, 50 vertices and 96 triangles.
    constexpr int Slices = 8;
    constexpr int HalfStacks = 3;
    const int base = static_cast<int>(verts.size());
    verts.push_back(pose.TransformPoint({0.0f, halfSegment + radius, 0.0f}));  // top pole
    std::vector<float> ringY, ringR;
    for (int i = 1; i <= HalfStacks; ++i) {  // upper hemisphere down to the equator
        // The angle is the latitude: i = 1, 2, 3 gives 60, 30 and 0 degrees. The pole at 90
        // degrees is a single vertex added separately.
        float a = (Pi * 0.5f) * (1.0f - static_cast<float>(i) / HalfStacks);
        ringY.push_back(halfSegment + radius * std::sin(a));
        ringR.push_back(radius * std::cos(a));
    }
    for (int i = 0; i < HalfStacks; ++i) {  // lower hemisphere from the equator down
        float a = (Pi * 0.5f) * (static_cast<float>(i) / HalfStacks);
        if (i == 0 && halfSegment <= 0.0f) continue;  // a sphere shares the equator
        ringY.push_back(-halfSegment - radius * std::sin(a));
        ringR.push_back(radius * std::cos(a));
    }
    const int rings = static_cast<int>(ringY.size());
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < Slices; ++s) {
            float a = 2.0f * Pi * static_cast<float>(s) / Slices;
            verts.push_back(pose.TransformPoint({ringR[static_cast<size_t>(r)] * std::cos(a), ringY[static_cast<size_t>(r)],
                                                 ringR[static_cast<size_t>(r)] * std::sin(a)}));
        }
    }
    const int bottom = static_cast<int>(verts.size());
    verts.push_back(pose.TransformPoint({0.0f, -halfSegment - radius, 0.0f}));
    Vec3 top = pose.TransformPoint({0.0f, halfSegment, 0.0f});
    Vec3 low = pose.TransformPoint({0.0f, -halfSegment, 0.0f});
    // The reference point is the spot on the core segment nearest the triangle's centroid, so the
    // direction from it to the centroid roughly follows the surface normal, on the caps as well as
    // on the side.
    auto inside = [&](int a, int b, int c) {
        Vec3 centroid = (verts[static_cast<size_t>(a)] + verts[static_cast<size_t>(b)] + verts[static_cast<size_t>(c)]) / 3.0f;
        return ClosestOnSegment(low, top, centroid);
    };
    // The extra 1 skips the top pole, and the modulo closes the ring: ring(1, 8) is the same
    // vertex as ring(1, 0), namely base + 9.
    auto ring = [&](int r, int s) { return base + 1 + r * Slices + (s % Slices); };
    for (int s = 0; s < Slices; ++s) {
        int a = base, b = ring(0, s), c = ring(0, s + 1);
        AddOutward(verts, idx, a, b, c, inside(a, b, c));
    }
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < Slices; ++s) {
            int a = ring(r, s), b = ring(r + 1, s), c = ring(r + 1, s + 1), d = ring(r, s + 1);
            AddOutward(verts, idx, a, b, c, inside(a, b, c));
            AddOutward(verts, idx, a, c, d, inside(a, c, d));
        }
    }
    for (int s = 0; s < Slices; ++s) {
        int a = bottom, b = ring(rings - 1, s + 1), c = ring(rings - 1, s);
        AddOutward(verts, idx, a, b, c, inside(a, b, c));
    }
}

// Treats the point as a sphere of radius zero and lets GJK measure its distance to a temporary
// hull. The hull is rebuilt from every vertex on each call, so the cost grows with the mesh.
Vec3 ClosestOnConvexMesh(const CollisionMesh& mesh, const Vec3& scale, const Pose& pose, const Vec3& point) {
    btConvexHullShape hull;
    // Scale is baked into the vertices because the transform given to GJK below is rigid. Passing
    // false puts off the bounds update, which then runs once after the loop.
    for (const Vec3& v : mesh.Vertices()) hull.addPoint(detail::ToBt(v * scale), false);
    hull.recalcLocalAabb();
    // Without this, the hull's collision margin would count as part of its surface and shift the
    // result outwards.
    hull.setMargin(0.0f);
    btSphereShape probe(0.0f);
    probe.setMargin(0.0f);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&hull, &probe, &simplex, &epa);
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_transformA = detail::ToBt(pose);
    in.m_transformB = btTransform(btQuaternion::getIdentity(), detail::ToBt(point));
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    // No result, or a distance of practically zero or less, means the point touches the hull or
    // lies inside it, and is its own nearest point.
    if (!out.m_hasResult || out.m_distance <= 1e-5f) return point;
    // The collector's point lies on the probe; step back along the normal onto the hull.
    return detail::FromBt(out.m_pointInWorld + out.m_normalOnBInWorld * out.m_distance);
}

}  // namespace

Collider::Collider() : id_(nextColliderId++) {}

// Defined here because the header only forward-declares ColliderState, and unique_ptr needs the
// complete type to delete it.
Collider::~Collider() = default;

void Collider::OnEnable() { detail::WorldImpl::For(GetScene()).AddCollider(*this); }

void Collider::OnDisable() {
    // `world_` can already be null: removing a body clears it on the body's colliders before their
    // own OnDisable runs.
    if (world_) world_->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
    // An unregistered collider has no Bullet shape to rebuild and just keeps the new value in its
    // field.
    if (world_ && state_) world_->RebuildCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetFriction(float friction) {
    // A NaN or infinite value is ignored and the old friction stays, with no rebuild.
    if (!IsFinite(friction)) return;
    friction_ = Clamp(friction, 0.0f, 10.0f);
    ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
    if (!IsFinite(bounciness)) return;
    bounciness_ = Clamp01(bounciness);
    ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const { return state_ ? state_->body : nullptr; }

Pose Collider::ShapeWorldPose() const {
    const Transform& t = GetTransform();
    ColliderShape s = Shape();
    Pose p;
    p.position = t.TransformPoint(s.center);
    p.rotation = t.Rotation();
    // Turning y by -90 degrees about z gives +x, and by +90 degrees about x gives +z; direction 1
    // needs no turn. The turn is multiplied on the right, so it happens in the object's local
    // frame.
    if (s.type == ColliderShape::Type::Capsule) {
        // The capsule's own frame has its axis along y.
        if (s.direction == 0) p.rotation = p.rotation * AngleAxis(-90.0f, Vec3(0, 0, 1));
        if (s.direction == 2) p.rotation = p.rotation * AngleAxis(90.0f, Vec3(1, 0, 0));
    }
    return p;
}

Vec3 Collider::ShapeScale() const { return GetTransform().LossyScale(); }

Aabb Collider::WorldBounds() const {
    ColliderShape s = Shape();
    Pose pose = ShapeWorldPose();
    Vec3 scale = ShapeScale();
    Scaled d = ScaleShape(s, scale);
    glm::mat3 r = glm::mat3_cast(pose.rotation);
    glm::mat3 absR;
    // The absolute rotation matrix times the half extents gives the half extents of the enclosing
    // world-aligned box: (2, 1, 1) turned 90 degrees about z becomes (1, 2, 1).
    for (int i = 0; i < 3; ++i) absR[i] = glm::abs(r[i]);
    switch (s.type) {
        case ColliderShape::Type::Box:
            return Aabb::FromCenterExtents(pose.position, absR * d.half);
        case ColliderShape::Type::Sphere:
            return Aabb::FromCenterExtents(pose.position, Vec3(d.radius));
        case ColliderShape::Type::Capsule: {
            // The segment ends lie at plus and minus `axis` from the centre, and the radius pads
            // every side: an upright capsule with halfSegment 0.5 and radius 0.5 has extents (0.5,
            // 1, 0.5).
            Vec3 axis = pose.rotation * Vec3(0.0f, d.halfSegment, 0.0f);
            return Aabb::FromCenterExtents(pose.position, glm::abs(axis) + Vec3(d.radius));
        }
        default: {
            if (!s.mesh) return Aabb::FromCenterExtents(pose.position, Vec3(0.0f));
            Aabb local = s.mesh->LocalBounds();
            // The centre keeps the sign of the scale so that it moves to the mirrored side, while
            // the extents must stay positive. The result encloses the rotated local box, so it can
            // be larger than the tightest box around the vertices.
            Vec3 c = local.Center() * scale;
            Vec3 e = glm::abs(local.Extents() * scale);
            return Aabb::FromCenterExtents(pose.TransformPoint(c), absR * e);
        }
    }
}

Vec3 Collider::ClosestPoint(const Vec3& point) const {
    if (!IsFinite(point)) return point;
    ColliderShape s = Shape();
    Pose pose = ShapeWorldPose();
    Scaled d = ScaleShape(s, ShapeScale());
    switch (s.type) {
        case ColliderShape::Type::Box: {
            Vec3 local = pose.InverseTransformPoint(point);
            Vec3 clamped = glm::clamp(local, -d.half, d.half);
            // Clamping leaves an inside point exactly unchanged, so exact comparison works;
            // returning the original avoids rounding from the trip through local space.
            if (clamped == local) return point;
            return pose.TransformPoint(clamped);
        }
        case ColliderShape::Type::Sphere:
        case ColliderShape::Type::Capsule: {
            Vec3 a = pose.TransformPoint({0.0f, -d.halfSegment, 0.0f});
            Vec3 b = pose.TransformPoint({0.0f, d.halfSegment, 0.0f});
            Vec3 c = ClosestOnSegment(a, b, point);
            Vec3 off = point - c;
            float len = glm::length(off);
            // Past this line `len` is greater than a non-negative radius, so the division below
            // cannot be by zero. A point 2 m from the axis with radius 0.5 has its offset scaled
            // by 0.25.
            if (len <= d.radius) return point;
            return c + off * (d.radius / len);
        }
        case ColliderShape::Type::ConvexMesh:
            if (s.mesh) return ClosestOnConvexMesh(*s.mesh, ShapeScale(), pose, point);
            return pose.position;
        case ColliderShape::Type::TriangleMesh:
            return ClosestPointOnBounds(point);
    }
    return point;
}

void Collider::AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    ColliderShape s = Shape();
    Pose pose = ShapeWorldPose();
    Vec3 scale = ShapeScale();
    Scaled d = ScaleShape(s, scale);
    switch (s.type) {
        case ColliderShape::Type::Box: {
            const int base = static_cast<int>(vertices.size());
            // The bits of i choose the side on x, y and z: corner 5 (bits 0 and 2) is +x, -y, +z.
            // The face table relies on this numbering.
            for (int i = 0; i < 8; ++i) {
                Vec3 corner((i & 1) ? d.half.x : -d.half.x, (i & 2) ? d.half.y : -d.half.y, (i & 4) ? d.half.z : -d.half.z);
                vertices.push_back(pose.TransformPoint(corner));
            }
            // Faces as corner quads: -x, +x, -y, +y, -z, +z.
            static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                            {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
            // Each quad is split along its first diagonal. The table only has to list corners in
            // order around the face, since AddOutward settles the winding.
            for (const auto& f : faces) {
                AddOutward(vertices, indices, base + f[0], base + f[1], base + f[2], pose.position);
                AddOutward(vertices, indices, base + f[0], base + f[2], base + f[3], pose.position);
            }
            break;
        }
        case ColliderShape::Type::Sphere:
            AppendRounded(pose, d.radius, 0.0f, vertices, indices);
            break;
        case ColliderShape::Type::Capsule:
            AppendRounded(pose, d.radius, d.halfSegment, vertices, indices);
            break;
        case ColliderShape::Type::ConvexMesh:
        case ColliderShape::Type::TriangleMesh: {
            if (!s.mesh) break;
            const int base = static_cast<int>(vertices.size());
            // The lists may already hold other shapes, so the mesh's own indices are shifted by
            // `base` below.
            for (const Vec3& v : s.mesh->Vertices()) vertices.push_back(pose.TransformPoint(v * scale));
            // A mirroring scale turns the winding inside out; undo that.
            bool mirrored = scale.x * scale.y * scale.z < 0.0f;
            const auto& src = s.mesh->Indices();
            for (size_t i = 0; i + 2 < src.size(); i += 3) {
                int a = base + src[i], b = base + src[i + 1], c = base + src[i + 2];
                // Only an odd number of negative axes mirrors: scale (-1, 1, 1) swaps, while (-1,
                // -1, 1) is a plain rotation and does not.
                if (mirrored) std::swap(b, c);
                indices.insert(indices.end(), {a, b, c});
            }
            break;
        }
    }
}

bool Collider::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance) const {
    if (!state_ || !world_) return false;
    Vec3 dir = SafeNormalize(direction);
    // The negated comparison also rejects a NaN distance, which `maxDistance <= 0` would let
    // through.
    if (dir == Vec3(0.0f) || !IsFinite(origin) || !(maxDistance > 0.0f)) return false;
    // Keeps the ray's end point finite when the caller passes an infinite distance.
    maxDistance = std::min(maxDistance, 1e5f);
    // Flush comes first because everything below reads Bullet's objects and transforms, not the
    // component's Transform.
    world_->Flush();
    // A null object means the collider has none of its own; the ray then uses the body it is part
    // of.
    const btCollisionObject* obj = state_->object.get();
    btTransform shapeWorld;
    if (obj) {
        shapeWorld = obj->getWorldTransform();
    } else if (state_->body && state_->body->State() && state_->body->State()->body) {
        const detail::BodyState& bs = *state_->body->State();
        obj = bs.body.get();
        shapeWorld = bs.body->getWorldTransform();
        // RebuildBody makes the body frame equal the shape's frame in direct mode, so the body's
        // transform already fits; otherwise the child's place in the compound is added.
        if (!bs.direct) shapeWorld = shapeWorld * bs.compound->getChildTransform(state_->childIndex);
    } else {
        return false;
    }
    btVector3 from = detail::ToBt(origin), to = detail::ToBt(origin + dir * maxDistance);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btTransform rayFrom(btQuaternion::getIdentity(), from), rayTo(btQuaternion::getIdentity(), to);
    // Tests this one shape without a broadphase pass, so other colliders cannot block the ray.
    btCollisionWorld::rayTestSingle(rayFrom, rayTo, const_cast<btCollisionObject*>(obj), state_->shape.get(),
                                    shapeWorld, cb);
    if (!cb.hasHit()) return false;
    // `dir` has unit length, so the hit fraction converts straight to metres: 0.25 of a 20 m ray
    // is 5 m.
    float dist = cb.m_closestHitFraction * maxDistance;
    world_->FillHit(hit, const_cast<Collider&>(*this), origin + dir * dist, detail::FromBt(cb.m_hitNormalWorld), dist, -1);
    return true;
}

}  // namespace engine
