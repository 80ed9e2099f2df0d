#pragma once
// A ball joint with a cone limit: the twist about `axis` is held within ±twistSpan and the axis
// may swing within an elliptic cone of ±swingSpan1 (turning about the third axis, axis x
// secondary) and ±swingSpan2 (turning about the secondary axis). Degrees; the usual joint of
// ragdoll limbs.
#include "engine/Physics/Joint.h"

namespace engine {

class ConeTwistJoint : public Joint {
public:
    Type JointType() const override { return Type::ConeTwist; }

    float SwingSpan1() const { return swing1_; }
    float SwingSpan2() const { return swing2_; }
    float TwistSpan() const { return twist_; }
    // Each clamped to [0, 180].
    void SetLimits(float swingSpan1, float swingSpan2, float twistSpan);

private:
    float swing1_ = 45.0f;
    float swing2_ = 45.0f;
    float twist_ = 30.0f;
};

}  // namespace engine
