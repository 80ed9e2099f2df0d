#pragma once
// Axis-aligned boxes and rays in world (or any one) space, used for renderer bounds, culling and
// picking. A Bounds is a centre and non-negative half-extents in metres; an empty box has zero
// extents at its centre.
#include "engine/Core/Math.h"

namespace engine {

struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  // half the size on each axis, never negative

    Bounds() = default;
    Bounds(const Vec3& c, const Vec3& size) : center(c), extents(glm::abs(size) * 0.5f) {}
    static Bounds FromMinMax(const Vec3& min, const Vec3& max);

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }

    // Grows the box to hold the point or the other box.
    void Encapsulate(const Vec3& point);
    void Encapsulate(const Bounds& other);
    void Expand(float amount) { extents += Vec3(amount * 0.5f); }

    bool Contains(const Vec3& point) const;
    bool Intersects(const Bounds& other) const;
    // Distance along the ray to the first point inside the box (0 when the origin is inside);
    // false when the ray misses. `direction` need not be unit length.
    bool IntersectRay(const Vec3& origin, const Vec3& direction, float& distance) const;
    Vec3 ClosestPoint(const Vec3& point) const;

    // The box around this box after the transform (eight corners, tight for rotations).
    Bounds Transformed(const Mat4& m) const;
};

// The six planes of a view volume (normals point inwards), taken from a view-projection matrix
// whose clip depth runs -w..w (OpenGL).
struct Frustum {
    Vec4 planes[6];  // left, right, bottom, top, near, far: dot(n, p) + d >= 0 inside

    static Frustum FromMatrix(const Mat4& viewProjection);
    bool Contains(const Vec3& point) const;
    // Conservative: true for boxes inside or crossing the volume (and a few near its corners).
    bool Intersects(const Bounds& box) const;
};

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length when made by the engine

    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
