/*
 * Checks and stores a capsule's local dimensions one field at a time, and copies them into a
 * ColliderShape on request. A refused value returns before ShapeChanged(), so the old shape
 * stands.
 */
#include "engine/Physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"

namespace engine {

// Going through the setters applies their checks; a NaN radius, for example, leaves the default
// 0.5.
CapsuleCollider::CapsuleCollider(float radius, float height, int direction, const Vec3& center) {
    SetRadius(radius);
    SetHeight(height);
    SetDirection(direction);
    SetCenter(center);
}

void CapsuleCollider::SetRadius(float radius) {
    if (!IsFinite(radius)) {
        Log::Warning("CapsuleCollider", "Radius is not finite; kept the old one.");
        return;
    }
    radius_ = std::fabs(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (!IsFinite(height)) {
        Log::Warning("CapsuleCollider", "Height is not finite; kept the old one.");
        return;
    }
    height_ = std::fabs(height);
    ShapeChanged();
}

// An int is always finite, so nothing is refused here: -1 becomes 0 (X) and 5 becomes 2 (Z).
void CapsuleCollider::SetDirection(int direction) {
    direction_ = std::clamp(direction, 0, 2);
    ShapeChanged();
}

void CapsuleCollider::SetCenter(const Vec3& center) {
    if (!IsFinite(center)) {
        Log::Warning("CapsuleCollider", "Center is not finite; kept the old one.");
        return;
    }
    center_ = center;
    ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Capsule;
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    s.center = center_;
    return s;
}

}  // namespace engine
