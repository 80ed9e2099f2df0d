#pragma once
// An axis-aligned box given by its corners, in world space unless said otherwise; what collider
// bounds are reported in. An empty box has min > max.
#include <algorithm>

#include "engine/Core/Math.h"

namespace engine {

struct Aabb {
    Vec3 min{Infinity};
    Vec3 max{-Infinity};

    static Aabb FromCenterExtents(const Vec3& center, const Vec3& extents) {
        return {center - glm::abs(extents), center + glm::abs(extents)};
    }
    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Extents() const { return (max - min) * 0.5f; }
    Vec3 Size() const { return max - min; }
    void Encapsulate(const Vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Encapsulate(const Aabb& b) {
        if (b.IsEmpty()) return;
        min = glm::min(min, b.min);
        max = glm::max(max, b.max);
    }
    bool Contains(const Vec3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    bool Intersects(const Aabb& b) const {
        return min.x <= b.max.x && max.x >= b.min.x && min.y <= b.max.y && max.y >= b.min.y &&
               min.z <= b.max.z && max.z >= b.min.z;
    }
    // The point itself when inside.
    Vec3 ClosestPoint(const Vec3& p) const { return glm::clamp(p, min, max); }
};

}  // namespace engine
