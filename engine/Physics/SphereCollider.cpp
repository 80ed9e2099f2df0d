/*
 * Stores a sphere's radius and centre, refusing non-finite values, calls ShapeChanged after each
 * accepted change, and hands the current values out as a ColliderShape.
 */
#include "engine/Physics/SphereCollider.h"

#include <cmath>

#include "engine/Core/Log.h"

namespace engine {

SphereCollider::SphereCollider(float radius, const Vec3& center) {
    // Using the setters gives constructor arguments the same checks, so a NaN radius leaves the
    // default 0.5.
    SetRadius(radius);
    SetCenter(center);
}

void SphereCollider::SetRadius(float radius) {
    if (!IsFinite(radius)) {
        Log::Warning("SphereCollider", "Radius is not finite; kept the old one.");
        return;
    }
    radius_ = std::fabs(radius);
    ShapeChanged();
}

void SphereCollider::SetCenter(const Vec3& center) {
    if (!IsFinite(center)) {
        Log::Warning("SphereCollider", "Center is not finite; kept the old one.");
        return;
    }
    center_ = center;
    ShapeChanged();
}

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Sphere;
    s.radius = radius_;
    s.center = center_;
    return s;
}

}  // namespace engine
