/*
 * Turns a handful of body proportions into a skeleton of scene objects and lets callers look its
 * bones up by enum or by name. Proportions are first clamped, then turned into heights and segment
 * lengths, then into one offset per bone from its parent, from which the objects are created. The
 * name table, the parent table, the offsets and the rig's references all share the index order of
 * HumanoidBone, so a change to that enum has to be carried through each of them.
 */
#include "engine/Animation/HumanoidRig.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"

namespace engine {

namespace {

// Indexed by BoneIndex, so the order must match the enum. The views point at string literals and
// stay valid for the whole run.
constexpr std::array<std::string_view, HumanoidBoneCount> BoneNames = {
    "mixamorig:Hips",         "mixamorig:Spine",      "mixamorig:Spine1",        "mixamorig:Spine2",
    "mixamorig:Neck",         "mixamorig:Head",       "mixamorig:LeftShoulder",  "mixamorig:LeftArm",
    "mixamorig:LeftForeArm",  "mixamorig:LeftHand",   "mixamorig:RightShoulder", "mixamorig:RightArm",
    "mixamorig:RightForeArm", "mixamorig:RightHand",  "mixamorig:LeftUpLeg",     "mixamorig:LeftLeg",
    "mixamorig:LeftFoot",     "mixamorig:RightUpLeg", "mixamorig:RightLeg",      "mixamorig:RightFoot",
};

using B = HumanoidBone;
// Each parent has a lower index than its child. Build relies on this: it creates bones in index
// order and needs the parent object to exist already.
constexpr std::array<int, HumanoidBoneCount> Parents = {
    -1,                           // Hips
    BoneIndex(B::Hips),           // Spine
    BoneIndex(B::Spine),          // Spine1
    BoneIndex(B::Spine1),         // Spine2
    BoneIndex(B::Spine2),         // Neck
    BoneIndex(B::Neck),           // Head
    BoneIndex(B::Spine2),         // LeftShoulder
    BoneIndex(B::LeftShoulder),   // LeftArm
    BoneIndex(B::LeftArm),        // LeftForeArm
    BoneIndex(B::LeftForeArm),    // LeftHand
    BoneIndex(B::Spine2),         // RightShoulder
    BoneIndex(B::RightShoulder),  // RightArm
    BoneIndex(B::RightArm),       // RightForeArm
    BoneIndex(B::RightForeArm),   // RightHand
    BoneIndex(B::Hips),           // LeftUpLeg
    BoneIndex(B::LeftUpLeg),      // LeftLeg
    BoneIndex(B::LeftLeg),        // LeftFoot
    BoneIndex(B::Hips),           // RightUpLeg
    BoneIndex(B::RightUpLeg),     // RightLeg
    BoneIndex(B::RightLeg),       // RightFoot
};

// The finite test comes first because a NaN would not be caught by clamping. An infinite height
// therefore becomes the default 1.78, while 3.0 becomes the limit 2.3.
float Pick(float v, float def, float lo, float hi) {
    return IsFinite(v) ? Clamp(v, lo, hi) : def;
}

}  // namespace

// A value cast from outside the enum's range gives an empty view.
std::string_view HumanoidBoneName(HumanoidBone bone) {
    const int i = BoneIndex(bone);
    return i >= 0 && i < HumanoidBoneCount ? BoneNames[static_cast<size_t>(i)] : std::string_view{};
}

// Built once, on the first call; later calls return the same vector.
const std::vector<std::string>& HumanoidBoneNames() {
    static const std::vector<std::string> names(BoneNames.begin(), BoneNames.end());
    return names;
}

// Matches the full name exactly, prefix included, so "Hips" alone gives -1.
int HumanoidBoneIndex(std::string_view name) {
    for (int i = 0; i < HumanoidBoneCount; ++i) {
        if (BoneNames[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

// An index out of range also gives -1, so the result alone does not tell it from the hips.
int HumanoidBoneParent(int boneIndex) {
    return boneIndex >= 0 && boneIndex < HumanoidBoneCount ? Parents[static_cast<size_t>(boneIndex)] : -1;
}

HumanoidProportions HumanoidProportions::Clamped() const {
    const HumanoidProportions d;
    HumanoidProportions p;
    p.height = Pick(height, d.height, 1.2f, 2.3f);
    p.legFraction = Pick(legFraction, d.legFraction, 0.44f, 0.58f);
    p.armFraction = Pick(armFraction, d.armFraction, 0.27f, 0.38f);
    p.shoulderWidth = Pick(shoulderWidth, d.shoulderWidth, 0.26f, 0.56f);
    p.hipWidth = Pick(hipWidth, d.hipWidth, 0.12f, 0.30f);
    return p;
}

// Clamps its input itself, so raw proportions may be passed. With the defaults the scale is 1, the
// hip joint sits at 0.52 * 1.78 = 0.926 and the leg down to the ankle is 0.846, split into a thigh
// of 0.440 and a shin of 0.406.
HumanoidDimensions HumanoidDimensions::From(const HumanoidProportions& raw) {
    const HumanoidProportions p = raw.Clamped();
    HumanoidDimensions d;
    const float s = p.height / 1.78f;
    d.scale = s;
    d.ankleHeight = 0.08f * s;
    d.hipJointHeight = p.legFraction * p.height;
    d.hipsHeight = d.hipJointHeight + 0.05f * s;
    const float leg = d.hipJointHeight - d.ankleHeight;
    d.thigh = leg * 0.52f;
    // Taken as the remainder, so thigh and shin add up to the leg and the foot joint lands at
    // ankleHeight. The forearm is found the same way.
    d.shin = leg - d.thigh;
    d.shoulderHeight = 0.818f * p.height;
    d.neckHeight = d.shoulderHeight + 0.03f * s;
    d.headHeight = d.neckHeight + 0.10f * s;
    const float arm = p.armFraction * p.height;
    d.upperArm = arm * 0.54f;
    d.foreArm = arm - d.upperArm;
    d.hand = 0.18f * s;
    d.shoulderHalfWidth = 0.5f * p.shoulderWidth * s;
    d.hipHalfWidth = 0.5f * p.hipWidth * s;
    d.footLength = 0.26f * s;
    return d;
}

// A second call on the same root returns the first rig and ignores the new proportions, so no
// second set of bones is created.
HumanoidRig* HumanoidRig::Build(Object& modelRoot, const HumanoidProportions& proportions) {
    if (HumanoidRig* existing = modelRoot.GetComponent<HumanoidRig>()) return existing;
    Scene& scene = modelRoot.GetScene();
    const HumanoidProportions p = proportions.Clamped();
    const HumanoidDimensions d = HumanoidDimensions::From(p);
    const float s = d.scale;

    // Torso: three spine segments share the height between the spine base and the chest bone,
    // which carries the collar bones a little below the shoulder joints.
    const float spineBase = 0.09f * s;
    const float collar = 0.10f * s;
    const float chestHeight = d.shoulderHeight - collar;  // Spine2
    // Two segments span what is left below the chest: by default (1.356 - 0.976 - 0.09) / 2 =
    // 0.145. The lower bound keeps a segment from collapsing or turning negative; even the longest
    // clamped legs leave about 0.092 * s.
    const float segment = std::max((chestHeight - d.hipsHeight - spineBase) * 0.5f, 0.04f * s);
    const float collarInset = 0.035f * s;

    // Offsets are relative to the parent bone, not heights above the soles. As all rest rotations
    // are identity, summing them up the chain gives a bone's position under the model root.
    std::array<Vec3, HumanoidBoneCount> local{};
    local[BoneIndex(B::Hips)] = {0.0f, d.hipsHeight, 0.0f};
    local[BoneIndex(B::Spine)] = {0.0f, spineBase, 0.0f};
    local[BoneIndex(B::Spine1)] = {0.0f, segment, 0.0f};
    local[BoneIndex(B::Spine2)] = {0.0f, segment, 0.0f};
    local[BoneIndex(B::Neck)] = {0.0f, d.neckHeight - chestHeight, 0.0f};
    local[BoneIndex(B::Head)] = {0.0f, d.headHeight - d.neckHeight, 0.0f};
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? -1.0f : 1.0f;
        // The +1, +2 and +3 steps below rely on the enum listing shoulder, arm, forearm and hand
        // in a row, and likewise upper leg, leg and foot.
        const int shoulder = BoneIndex(side == 0 ? B::LeftShoulder : B::RightShoulder);
        local[static_cast<size_t>(shoulder)] = {sign * collarInset, collar, 0.0f};
        // The inset is already covered by the collar bone, so only the rest is added: 0.035 +
        // 0.155 = 0.19 by default, half the shoulder width.
        local[static_cast<size_t>(shoulder + 1)] = {sign * (d.shoulderHalfWidth - collarInset), 0.0f, 0.0f};
        local[static_cast<size_t>(shoulder + 2)] = {0.0f, -d.upperArm, 0.0f};
        local[static_cast<size_t>(shoulder + 3)] = {0.0f, -d.foreArm, 0.0f};
        const int upLeg = BoneIndex(side == 0 ? B::LeftUpLeg : B::RightUpLeg);
        // The vertical part is negative, -0.05 * s, because the hips bone sits above the hip
        // joints.
        local[static_cast<size_t>(upLeg)] = {sign * d.hipHalfWidth, d.hipJointHeight - d.hipsHeight, 0.0f};
        local[static_cast<size_t>(upLeg + 1)] = {0.0f, -d.thigh, 0.0f};
        local[static_cast<size_t>(upLeg + 2)] = {0.0f, -d.shin, 0.0f};
    }

    std::array<Object*, HumanoidBoneCount> objects{};
    for (int i = 0; i < HumanoidBoneCount; ++i) {
        const int parent = Parents[static_cast<size_t>(i)];
        Transform* parentTransform =
            parent < 0 ? &modelRoot.GetTransform() : &objects[static_cast<size_t>(parent)]->GetTransform();
        Object* bone = scene.CreateObject(std::string(BoneNames[static_cast<size_t>(i)]), parentTransform);
        bone->SetLayer(modelRoot.Layer());
        bone->GetTransform().SetLocalPose(local[static_cast<size_t>(i)], QuatIdentity());
        objects[static_cast<size_t>(i)] = bone;
    }
    // The hips lead the model root's children, so "first child of the model" finds the skeleton.
    objects[0]->GetTransform().SetAsFirstSibling();

    HumanoidRig* rig = modelRoot.AddComponent<HumanoidRig>();
    for (int i = 0; i < HumanoidBoneCount; ++i)
        rig->bones_[static_cast<size_t>(i)] = Ref<Object>(objects[static_cast<size_t>(i)]);
    // Keeps the clamped values, which are the ones the bones were built from.
    rig->proportions_ = p;
    rig->dimensions_ = d;
    return rig;
}

Object* HumanoidRig::BoneObject(HumanoidBone bone) const {
    const int i = BoneIndex(bone);
    if (i < 0 || i >= HumanoidBoneCount) return nullptr;
    return bones_[static_cast<size_t>(i)].Get();
}

// Null when the bone is out of range or its reference yields no object, so callers must check.
Transform* HumanoidRig::Bone(HumanoidBone bone) const {
    Object* o = BoneObject(bone);
    return o ? &o->GetTransform() : nullptr;
}

Transform* HumanoidRig::FindBone(std::string_view name) const {
    const int i = HumanoidBoneIndex(name);
    return i < 0 ? nullptr : Bone(static_cast<HumanoidBone>(i));
}

}  // namespace engine
