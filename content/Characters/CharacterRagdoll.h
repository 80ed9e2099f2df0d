#pragma once
// The ragdoll parts of a humanoid: a rigid body and a collider on eleven bones (hips, chest,
// head, upper and lower arms and legs) and a joint from each to its parent part. Built in the
// rest pose, animated: the bodies start kinematic and the colliders off, for the ragdoll
// controller to switch when the body goes limp. Masses sum to about 60 kg times `bulk`.
#include <array>

#include "engine/Animation/HumanoidRig.h"

namespace content {

inline constexpr std::array<engine::HumanoidBone, 11> RagdollBones = {
    engine::HumanoidBone::Hips,         engine::HumanoidBone::Spine1,      engine::HumanoidBone::Head,
    engine::HumanoidBone::LeftArm,      engine::HumanoidBone::LeftForeArm, engine::HumanoidBone::RightArm,
    engine::HumanoidBone::RightForeArm, engine::HumanoidBone::LeftUpLeg,   engine::HumanoidBone::LeftLeg,
    engine::HumanoidBone::RightUpLeg,   engine::HumanoidBone::RightLeg,
};

void AddRagdollParts(engine::HumanoidRig& rig, float bulk);

}  // namespace content
