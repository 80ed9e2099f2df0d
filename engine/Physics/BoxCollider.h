#pragma once
// A box collider: full size and centre in the object's local space.
#include "engine/Physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(const Vec3& size, const Vec3& center = Vec3(0.0f));

    Vec3 Size() const { return size_; }
    // Negative sizes count as their magnitude; non-finite values are refused.
    void SetSize(const Vec3& size);
    Vec3 Center() const { return center_; }
    void SetCenter(const Vec3& center);

    ColliderShape Shape() const override;

private:
    Vec3 size_{1.0f};
    Vec3 center_{0.0f};
};

}  // namespace engine
