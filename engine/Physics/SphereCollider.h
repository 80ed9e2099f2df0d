#pragma once
// A sphere collider: radius and centre in the object's local space (scaled by the largest axis
// of the object's scale).
#include "engine/Physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    explicit SphereCollider(float radius, const Vec3& center = Vec3(0.0f));

    float Radius() const { return radius_; }
    // Negative radii count as their magnitude; non-finite values are refused.
    void SetRadius(float radius);
    Vec3 Center() const { return center_; }
    void SetCenter(const Vec3& center);

    ColliderShape Shape() const override;

private:
    float radius_ = 0.5f;
    Vec3 center_{0.0f};
};

}  // namespace engine
