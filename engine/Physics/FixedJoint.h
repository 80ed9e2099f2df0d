#pragma once
// Holds the two bodies in the relative pose they had when the joint was built.
#include "engine/Physics/Joint.h"

namespace engine {

class FixedJoint : public Joint {
public:
    Type JointType() const override { return Type::Fixed; }
};

}  // namespace engine
