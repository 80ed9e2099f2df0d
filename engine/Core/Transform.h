#pragma once
// The pose of an Object in the hierarchy: local position, rotation and scale relative to the
// parent, with world values derived and cached (a change marks the object and its descendants
// dirty). Children keep their sibling order. World axes: y up, z forward, x right.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Core/Math.h"

namespace engine {

class Object;

class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& GetObject() const { return owner_; }

    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    void SetLocalPose(const Vec3& p, const Quat& q);
    Vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& degrees);

    Vec3 Position() const;
    Quat Rotation() const;
    // Product of the scales up the hierarchy (ignores shear from rotated, non-uniform parents).
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 EulerAngles() const;
    void SetEulerAngles(const Vec3& degrees);

    Vec3 Forward() const;
    Vec3 Right() const;
    Vec3 Up() const;
    void LookAt(const Vec3& worldPoint, const Vec3& up = Vec3(0, 1, 0));
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void Translate(const Vec3& delta, bool worldSpace = true);

    const Mat4& LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const;
    Vec3 InverseTransformDirection(const Vec3& d) const;
    Vec3 TransformVector(const Vec3& v) const;
    Vec3 InverseTransformVector(const Vec3& v) const;

    Transform* Parent() const { return parent_; }
    // worldPositionStays keeps the world pose (local values recomputed); otherwise the local
    // values are kept and the world pose moves with the new parent. A parent that is this
    // transform or one of its descendants is refused.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const Transform* ancestor) const;
    // Child path "A/B/C", relative to this transform.
    Transform* Find(std::string_view path) const;

    // Increases whenever the world pose of this transform changes (also through a parent).
    // Reading it brings the world pose up to date (see MarkDirty).
    std::uint64_t Version() const {
        Update();
        return version_;
    }

private:
    friend class Object;
    friend class Scene;
    void MarkDirty();
    void Update() const;
    void DetachFromParent();
    static Vec3 SafeScale(const Vec3& s);

    Object& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};

    mutable bool dirty_ = true;
    mutable Vec3 worldPosition_{0, 0, 0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1, 1, 1};
    mutable Mat4 localToWorld_{1.0f};
    std::uint64_t version_ = 1;
};

}  // namespace engine
