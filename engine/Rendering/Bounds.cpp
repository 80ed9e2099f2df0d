/*
 * Box, ray and view-volume tests used for culling and picking. Boxes made from corners go through
 * FromMinMax, which both Encapsulate overloads reuse, while the overlap tests work on centre and
 * half-extents directly. Frustum::FromMatrix yields inward-facing planes that Contains and
 * Intersects try in turn, stopping at the first plane that rejects the input.
 */
#include "engine/Rendering/Bounds.h"

#include <algorithm>

namespace engine {

Bounds Bounds::FromMinMax(const Vec3& min, const Vec3& max) {
    Bounds b;
    // Sorting per axis accepts any two opposite corners and keeps the half-extents non-negative:
    // (3,0,0) and (1,2,0) give centre (2,1,0) and extents (1,1,0).
    Vec3 lo = glm::min(min, max);
    Vec3 hi = glm::max(min, max);
    b.center = (lo + hi) * 0.5f;
    b.extents = (hi - lo) * 0.5f;
    return b;
}

void Bounds::Encapsulate(const Vec3& point) {
    *this = FromMinMax(glm::min(Min(), point), glm::max(Max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    *this = FromMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
}

bool Bounds::Contains(const Vec3& p) const {
    Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    Vec3 d = glm::abs(o.center - center);
    Vec3 r = extents + o.extents;
    return d.x <= r.x && d.y <= r.y && d.z <= r.z;
}

bool Bounds::IntersectRay(const Vec3& origin, const Vec3& direction, float& distance) const {
    Vec3 lo = Min(), hi = Max();
    // tMin..tMax is the stretch of ray inside the slabs handled so far; starting at 0 rejects
    // boxes behind the origin. From z = -5 along (0,0,2), a box spanning z -1..1 gives 2..3, so
    // distance is 2, counted in lengths of direction.
    float tMin = 0.0f, tMax = Infinity;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a slab is inside it for its whole length or not at all, and dividing
        // by its component could overflow.
        if (std::abs(direction[i]) < 1e-12f) {
            if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
            continue;
        }
        float inv = 1.0f / direction[i];
        float t0 = (lo[i] - origin[i]) * inv;
        float t1 = (hi[i] - origin[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax) return false;
    }
    distance = tMin;
    return true;
}

Vec3 Bounds::ClosestPoint(const Vec3& p) const {
    return glm::clamp(p, Min(), Max());
}

Bounds Bounds::Transformed(const Mat4& m) const {
    // Centre moves with the matrix; the new half-extents are |M3| * extents (Arvo's method).
    Vec3 c = Vec3(m * Vec4(center, 1.0f));
    Vec3 e(0.0f);
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) e[row] += std::abs(m[col][row]) * extents[col];
    }
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

Frustum Frustum::FromMatrix(const Mat4& m) {
    // Rows of the matrix (glm is column-major: m[col][row]).
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    // Clip space keeps -w <= x <= w, so w + x >= 0 and w - x >= 0 become two planes; y and z
    // follow the same pattern.
    f.planes[0] = r3 + r0;
    f.planes[1] = r3 - r0;
    f.planes[2] = r3 + r1;
    f.planes[3] = r3 - r1;
    f.planes[4] = r3 + r2;
    f.planes[5] = r3 - r2;
    for (Vec4& p : f.planes) {
        float len = glm::length(Vec3(p));
        if (len > 0.0f) p /= len;
    }
    return f;
}

bool Frustum::Contains(const Vec3& point) const {
    for (const Vec4& p : planes) {
        if (glm::dot(Vec3(p), point) + p.w < 0.0f) return false;
    }
    return true;
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Vec4& p : planes) {
        Vec3 n(p);
        // Distance of the box corner furthest along the plane normal.
        float r =
            box.extents.x * std::abs(n.x) + box.extents.y * std::abs(n.y) + box.extents.z * std::abs(n.z);
        if (glm::dot(n, box.center) + p.w + r < 0.0f) return false;
    }
    return true;
}

}  // namespace engine
