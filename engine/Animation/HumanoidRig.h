#pragma once
// The procedural humanoid skeleton: 20 bones from the hips to the feet, carrying the names the
// game looks bones up by. HumanoidRig::Build creates them as Objects under a model root and adds
// the HumanoidRig component there, which keeps the bones by name and the measured proportions.
//
// Rest pose (what every pose function starts from): the character stands on the model root's
// origin facing +z (y up, x right), legs straight, arms hanging at the sides; every bone's rest
// local rotation is the identity and each bone sits straight along its parent's axes (the knee
// right under the hip joint, the elbow under the shoulder joint), so poses can rotate bones
// without knowing the rest frames. Distances in metres; the model root is at the soles.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"

namespace engine {

enum class HumanoidBone : int {
    Hips,
    Spine,
    Spine1,
    Spine2,
    Neck,
    Head,
    LeftShoulder,
    LeftArm,
    LeftForeArm,
    LeftHand,
    RightShoulder,
    RightArm,
    RightForeArm,
    RightHand,
    LeftUpLeg,
    LeftLeg,
    LeftFoot,
    RightUpLeg,
    RightLeg,
    RightFoot,
};
inline constexpr int HumanoidBoneCount = 20;
inline constexpr int BoneIndex(HumanoidBone b) {
    return static_cast<int>(b);
}

// The object name of a bone ("mixamorig:Hips" ...), in the order of the enum.
std::string_view HumanoidBoneName(HumanoidBone bone);
const std::vector<std::string>& HumanoidBoneNames();
// -1 when the name is not one of the 20.
int HumanoidBoneIndex(std::string_view name);
// The parent bone, or -1 for the hips.
int HumanoidBoneParent(int boneIndex);

struct HumanoidProportions {
    float height = 1.78f;         // soles to the top of the head, 1.2 .. 2.3
    float legFraction = 0.52f;    // hip joint height / height, 0.44 .. 0.58
    float armFraction = 0.33f;    // shoulder joint to wrist / height, 0.27 .. 0.38
    float shoulderWidth = 0.38f;  // between the shoulder joints, 0.26 .. 0.56 (scaled by height / 1.78)
    float hipWidth = 0.18f;       // between the hip joints, 0.12 .. 0.30 (scaled by height / 1.78)

    // Every field clamped into its range; non-finite fields take their defaults.
    HumanoidProportions Clamped() const;
};

// Measures derived from proportions (all at rest, metres, heights above the soles).
struct HumanoidDimensions {
    float scale = 1.0f;  // height / 1.78
    float ankleHeight = 0.0f;
    float hipJointHeight = 0.0f;
    float hipsHeight = 0.0f;
    float thigh = 0.0f, shin = 0.0f;
    float shoulderHeight = 0.0f;                 // shoulder joints
    float neckHeight = 0.0f, headHeight = 0.0f;  // the Neck and Head bone joints
    float upperArm = 0.0f, foreArm = 0.0f, hand = 0.0f;
    float shoulderHalfWidth = 0.0f, hipHalfWidth = 0.0f;
    float footLength = 0.0f;

    static HumanoidDimensions From(const HumanoidProportions& p);
};

class HumanoidRig : public Component {
public:
    // Creates the bones under `modelRoot` (the hips become its first child) and adds the rig
    // component to it. Returns the rig (an existing rig on modelRoot is returned unchanged).
    static HumanoidRig* Build(Object& modelRoot, const HumanoidProportions& proportions = {});

    Transform* Bone(HumanoidBone bone) const;
    Object* BoneObject(HumanoidBone bone) const;
    // By object name ("mixamorig:LeftHand"); null for other names.
    Transform* FindBone(std::string_view name) const;
    const HumanoidProportions& Proportions() const { return proportions_; }
    const HumanoidDimensions& Dimensions() const { return dimensions_; }

private:
    std::array<Ref<Object>, HumanoidBoneCount> bones_{};
    HumanoidProportions proportions_;
    HumanoidDimensions dimensions_;
};

}  // namespace engine
