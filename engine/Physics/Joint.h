#pragma once
// Base of the joints that tie the body on this object to `connectedBody` (or to the world when
// none is set). The joint's frame is `anchor` and `axis` in this object's local space; the
// connected side is taken from where the bodies are when the joint is first built, so build the
// ragdoll in its rest pose. Collisions between the two bodies are off unless `enableCollision`.
// A joint whose constraint impulse in a step exceeds breakForce * dt breaks and stays broken.
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"

namespace engine {

class Rigidbody;

namespace detail {
class WorldImpl;
struct JointState;
}  // namespace detail

class Joint : public Component {
public:
    enum class Type { Fixed, Hinge, ConeTwist };

    Joint();
    ~Joint() override;

    virtual Type JointType() const = 0;

    Rigidbody* ConnectedBody() const { return connected_.Get(); }
    void SetConnectedBody(Rigidbody* body);
    Vec3 Anchor() const { return anchor_; }
    void SetAnchor(const Vec3& local);
    // Main axis (hinge axis, twist axis) and the secondary axis fixing the rest of the frame.
    Vec3 Axis() const { return axis_; }
    void SetAxis(const Vec3& local);
    Vec3 SecondaryAxis() const { return secondaryAxis_; }
    void SetSecondaryAxis(const Vec3& local);
    bool EnableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);
    float BreakForce() const { return breakForce_; }
    void SetBreakForce(float force);  // newtons; infinity (the default) never breaks
    bool IsBroken() const { return broken_; }
    // Whether the constraint is in the world now (both bodies present).
    bool IsBuilt() const;
    Event<Joint&>& Broken() { return brokenEvent_; }

    void OnEnable() override;
    void OnDisable() override;

    detail::JointState* State() const { return state_.get(); }

protected:
    // Rebuilds the constraint (frames kept) after a parameter changed.
    void ParametersChanged();
    // Pushes limit values to a built constraint.
    void LimitsChanged();

private:
    friend class detail::WorldImpl;
    std::unique_ptr<detail::JointState> state_;
    detail::WorldImpl* world_ = nullptr;
    Ref<Rigidbody> connected_;
    Vec3 anchor_{0.0f};
    Vec3 axis_{1.0f, 0.0f, 0.0f};
    Vec3 secondaryAxis_{0.0f, 1.0f, 0.0f};
    bool enableCollision_ = false;
    float breakForce_ = Infinity;
    bool broken_ = false;
    Event<Joint&> brokenEvent_;
};

}  // namespace engine
