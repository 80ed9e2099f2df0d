#pragma once
// A capsule collider: radius, full height (caps included, never less than the diameter), the
// local axis it lies along and its centre, in the object's local space.
#include "engine/Physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    enum Axis { X = 0, Y = 1, Z = 2 };

    CapsuleCollider() = default;
    CapsuleCollider(float radius, float height, int direction = Y, const Vec3& center = Vec3(0.0f));

    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    int Direction() const { return direction_; }
    // 0, 1 or 2; other values are clamped.
    void SetDirection(int direction);
    Vec3 Center() const { return center_; }
    void SetCenter(const Vec3& center);

    ColliderShape Shape() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = Y;
    Vec3 center_{0.0f};
};

}  // namespace engine
