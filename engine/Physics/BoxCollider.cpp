/*
 * Stores a box's local size and centre once they prove finite, and copies both into a
 * ColliderShape on request. ShapeChanged() follows every accepted value, even an unchanged one.
 */
#include "engine/Physics/BoxCollider.h"

#include "engine/Core/Log.h"

namespace engine {

// A refused argument leaves that member's default, 1 on each axis for size or zero for centre.
BoxCollider::BoxCollider(const Vec3& size, const Vec3& center) {
    SetSize(size);
    SetCenter(center);
}

void BoxCollider::SetSize(const Vec3& size) {
    if (!IsFinite(size)) {
        Log::Warning("BoxCollider", "Size is not finite; kept the old one.");
        return;
    }
    size_ = glm::abs(size);
    ShapeChanged();
}

void BoxCollider::SetCenter(const Vec3& center) {
    if (!IsFinite(center)) {
        Log::Warning("BoxCollider", "Center is not finite; kept the old one.");
        return;
    }
    center_ = center;
    ShapeChanged();
}

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Box;
    s.size = size_;
    s.center = center_;
    return s;
}

}  // namespace engine
