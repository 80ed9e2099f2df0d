#pragma once
// A hinge: the bodies turn about `axis` only, optionally between two angles (degrees).
#include "engine/Physics/Joint.h"

namespace engine {

class HingeJoint : public Joint {
public:
    Type JointType() const override { return Type::Hinge; }

    bool UseLimits() const { return useLimits_; }
    float MinAngle() const { return minAngle_; }
    float MaxAngle() const { return maxAngle_; }
    // Degrees in [-180, 180]; a reversed pair is swapped.
    void SetLimits(bool useLimits, float minAngle = -90.0f, float maxAngle = 90.0f);
    // Current angle about the axis (degrees), 0 at the pose the joint was built in.
    float Angle() const;

private:
    bool useLimits_ = false;
    float minAngle_ = -90.0f;
    float maxAngle_ = 90.0f;
};

}  // namespace engine
