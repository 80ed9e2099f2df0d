/*
 * Builds humanoid poses by calculation from plain numbers such as time, walk phase, speed or
 * progress from 0 to 1. A pose method checks the buffer sizes, measures the rest pose into a
 * Skeleton, and then works outwards from hips and spine to the limbs, mostly with two-bone IK.
 * That order matters because rotations are stored relative to the parent bone: a parent must be
 * final before a child gets a model-space target or rotation. Nothing is remembered between calls,
 * so the caller holds the walk phase and moves it on with AdvancePhase. In model space left is -x,
 * up is +y and forward is +z.
 */
#include "engine/Animation/HumanoidPoses.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/Animation/HumanoidRig.h"

namespace engine {

namespace {

using B = HumanoidBone;
constexpr int I(B b) {
    return BoneIndex(b);
}
constexpr float TwoPi = 2.0f * Pi;

// A position and rotation in model space, or in whatever space its parent is given in. The
// defaults are the identity, which is what ParentFrame returns for the root.
struct Frame {
    Vec3 pos{0.0f};
    Quat rot{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 Point(const Vec3& local) const { return pos + rot * local; }
};

// Model-space pose of a bone (the model is the animator's object, parent of the hips).
Frame ModelFrame(const PoseBuffer& p, int bone) {
    // Parents are found by walking upwards, but transforms must be applied from the root down, so
    // the chain is collected first and then read backwards. The bound on n keeps the walk inside
    // the array.
    std::array<int, HumanoidBoneCount> chain{};
    int n = 0;
    for (int b = bone; b >= 0 && n < HumanoidBoneCount; b = HumanoidBoneParent(b))
        chain[static_cast<size_t>(n++)] = b;
    Frame f;
    for (int i = n - 1; i >= 0; --i) {
        const BoneLocal& l = p[static_cast<size_t>(chain[static_cast<size_t>(i)])];
        // The offset is turned by the rotation gathered so far, before this bone's own rotation is
        // added: a bone's rotation moves its children, not itself.
        f.pos = f.pos + f.rot * l.position;
        f.rot = f.rot * l.rotation;
    }
    return f;
}

Frame ParentFrame(const PoseBuffer& p, int bone) {
    const int parent = HumanoidBoneParent(bone);
    return parent < 0 ? Frame{} : ModelFrame(p, parent);
}

// Writes only the rotation. Bone offsets stay as the buffer holds them, so bone lengths are kept;
// the hips are the one bone whose position this code moves.
void SetLocal(PoseBuffer& p, B bone, const Quat& q) {
    p[static_cast<size_t>(I(bone))].rotation = q;
}
void SetLocal(PoseBuffer& p, B bone, float pitch, float yaw, float roll) {
    SetLocal(p, bone, Euler(pitch, yaw, roll));
}

void SetModelRotation(PoseBuffer& p, int bone, const Quat& modelRot) {
    // Since model = parent * local, the local rotation is inverse(parent) * model. The result
    // holds only for the parents as they are now: turning one of them afterwards carries this bone
    // along and loses the requested model rotation.
    p[static_cast<size_t>(bone)].rotation = SafeNormalize(Inverse(ParentFrame(p, bone).rot) * modelRot);
}

Quat FromAxes(const Vec3& x, const Vec3& y, const Vec3& z) {
    // The axes become the matrix columns, so they must be perpendicular, of unit length and
    // right-handed (x = y cross z); a mirrored set has no matching quaternion.
    return SafeNormalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Vec3 AnyPerpendicular(const Vec3& v) {
    // The helper axis must not be nearly parallel to v or the cross product shrinks towards zero,
    // so a steep v (|y| of 0.9 or more) is crossed with x instead of y.
    const Vec3 a = std::fabs(v.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    return SafeNormalize(glm::cross(v, a), Vec3(0, 0, 1));
}

// Two-bone IK for upper -> upper+1 -> upper+2 (arm, forearm, hand or up-leg, leg, foot): the end
// joint goes to `target` (or as close as the bones reach) and the middle joint bends towards
// `pole`. Knee-like limbs keep their local +z towards the bend (knees point forwards at rest),
// the others their local -z (elbows point backwards at rest), so the rest pose is unchanged.
void SolveLimb(PoseBuffer& p, int upper, const Vec3& target, const Vec3& pole, bool kneeLike) {
    const int lower = upper + 1, end = upper + 2;
    const Frame parent = ParentFrame(p, upper);
    // The limb hangs from its parent's current frame, so hips, spine and shoulder have to be posed
    // before this runs. Bone lengths come from the child offsets, with a small floor that keeps
    // the divisions below finite.
    const Vec3 root = parent.Point(p[static_cast<size_t>(upper)].position);
    const float a = std::max(glm::length(p[static_cast<size_t>(lower)].position), 1e-4f);
    const float b = std::max(glm::length(p[static_cast<size_t>(end)].position), 1e-4f);

    Vec3 toTarget = target - root;
    float d = glm::length(toTarget);
    // A target on top of the root joint gives no direction, so the limb then points down in the
    // parent's frame.
    const Vec3 dir = d > 1e-5f ? toTarget / d : parent.rot * Vec3(0, -1, 0);
    // Keeps the triangle from collapsing: just under a + b the limb never quite straightens, and
    // just over |a - b| it never folds flat. A target out of reach is therefore approached along
    // the same direction rather than met.
    d = Clamp(d, std::fabs(a - b) + 1e-4f, a + b - 1e-4f);
    // Law of cosines for the angle at the root joint. With a = b = 0.5 and d = 0.8, cosA = 0.64 /
    // 0.8 = 0.8 and sinA = 0.6, so the middle joint lies 0.4 along the line to the target and 0.3
    // out towards the bend.
    const float cosA = Clamp((a * a + d * d - b * b) / (2.0f * a * d), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));

    // Only the part of the pole at right angles to the limb can steer the bend. When the pole runs
    // along the limb nothing is left of it, and an arbitrary perpendicular is used so the result
    // stays defined.
    Vec3 bend = pole - dir * glm::dot(pole, dir);
    bend = glm::length(bend) > 1e-4f ? glm::normalize(bend) : AnyPerpendicular(dir);
    const Vec3 knee = root + dir * (a * cosA) + bend * (a * sinA);
    const Vec3 tip = root + dir * d;

    // Bones run along their local -y, so +y points from the middle joint back to the root. The
    // child offset is used for its length only; its direction is taken to be -y.
    const Vec3 yU = SafeNormalize(root - knee, Vec3(0, 1, 0));
    Vec3 zU = bend - yU * glm::dot(bend, yU);
    zU = SafeNormalize(kneeLike ? zU : -zU, AnyPerpendicular(yU));
    const Vec3 xU = glm::cross(yU, zU);
    const Quat upperRot = FromAxes(xU, yU, zU);

    const Vec3 yL = SafeNormalize(knee - tip, yU);
    // Reusing xU for the lower bone makes the middle joint a pure hinge: it turns about one shared
    // axis and never twists.
    const Vec3 zL = SafeNormalize(glm::cross(xU, yL), zU);
    const Quat lowerRot = FromAxes(xU, yL, zL);

    p[static_cast<size_t>(upper)].rotation = SafeNormalize(Inverse(parent.rot) * upperRot);
    // The lower bone's parent is the upper bone, so its local rotation is taken against upperRot,
    // not against the limb's parent. The end bone is left alone, and callers set its rotation
    // after this call because it depends on both rotations written here.
    p[static_cast<size_t>(lower)].rotation = SafeNormalize(Inverse(upperRot) * lowerRot);
}

// Skeleton measures taken from the rest pose.
struct Skeleton {
    // Literal distances in the poses are multiplied by this so that they fit smaller and larger
    // rigs.
    float s = 1.0f;  // body scale (1 for a 1.78 m rig)
    float hipsY = 0.0f;
    Vec3 upLeg[2];  // hip joints in the hips' frame (left, right)
    float thigh = 0.0f, shin = 0.0f, ankleY = 0.0f;
    Vec3 chest;  // Spine2 in the model, at rest
    Vec3 shoulderInChest[2];
    float hipHalf = 0.0f;
    float ball = 0.0f, heel = 0.0f;  // ankle to the ball of the foot / to the heel, along the ground
};

// Leg lengths and hip width are read from the left side only, which takes the rig to be symmetric.
// It must be given the rest pose, not the pose being built, or the measures would change with the
// animation.
Skeleton Measure(const PoseBuffer& rest) {
    Skeleton k;
    k.hipsY = rest[static_cast<size_t>(I(B::Hips))].position.y;
    k.upLeg[0] = rest[static_cast<size_t>(I(B::LeftUpLeg))].position;
    k.upLeg[1] = rest[static_cast<size_t>(I(B::RightUpLeg))].position;
    k.thigh = glm::length(rest[static_cast<size_t>(I(B::LeftLeg))].position);
    k.shin = glm::length(rest[static_cast<size_t>(I(B::LeftFoot))].position);
    // With straight, vertical legs at rest, what remains of the hip height below thigh and shin is
    // the ankle's height above the ground. The floor keeps the ankle above ground on rigs whose
    // legs are longer than that height.
    k.ankleY = std::max(k.hipsY + k.upLeg[0].y - k.thigh - k.shin, 0.02f);
    k.hipHalf = std::fabs(k.upLeg[0].x);
    const Frame chest = ModelFrame(rest, I(B::Spine2));
    k.chest = chest.pos;
    k.shoulderInChest[0] = Inverse(chest.rot) * (ModelFrame(rest, I(B::LeftArm)).pos - chest.pos);
    k.shoulderInChest[1] = Inverse(chest.rot) * (ModelFrame(rest, I(B::RightArm)).pos - chest.pos);
    const float headY = ModelFrame(rest, I(B::Head)).pos.y;
    // Scale comes from the height of the head bone: a head at 1.427 gives 0.9. The lower bound
    // stops a flat or empty rest pose from shrinking every distance to nothing.
    k.s = std::max(headY / 1.586f, 0.3f);
    k.ball = 0.13f * k.s;
    k.heel = 0.05f * k.s;
    return k;
}

bool Fits(const PoseBuffer& pose, const PoseBuffer& rest) {
    // The poses index bones by their fixed humanoid number, so this has to pass before any access.
    // Larger buffers are accepted and their further bones are left as they are.
    return pose.size() >= static_cast<size_t>(HumanoidBoneCount) &&
           rest.size() >= static_cast<size_t>(HumanoidBoneCount);
}

int Side(int side, B left, B right) {
    return I(side == 0 ? left : right);
}
// Side 0 is left and side 1 right throughout, so multiplying by this mirrors a sideways distance,
// a yaw or a roll.
float SideSign(int side) {
    return side == 0 ? -1.0f : 1.0f;
}

// Lowers the hips until both ankle targets are within reach of straight-enough legs.
void FitHips(PoseBuffer& p, const Skeleton& k, const Vec3 (&ankles)[2]) {
    BoneLocal& hips = p[static_cast<size_t>(I(B::Hips))];
    // Slightly less than full leg length, so that a planted leg keeps a small bend and the knee
    // does not snap straight.
    const float reach = 0.995f * (k.thigh + k.shin);
    float drop = 0.0f;
    for (int side = 0; side < 2; ++side) {
        const Vec3 joint = hips.position + hips.rotation * k.upLeg[side];
        const Vec3 d = ankles[side] - joint;
        const float h2 = d.x * d.x + d.z * d.z;
        // The highest point the hip joint may have and still reach this ankle, by Pythagoras. With
        // reach 0.8955, an ankle at height 0.08 and 0.4 of horizontal distance, it is 0.08 + 0.801
        // = 0.881, so a joint at 0.92 asks for a drop of 0.039. The larger need of the two legs
        // wins, and hips that are already low enough are never raised.
        const float highest = ankles[side].y + std::sqrt(std::max(reach * reach - h2, 0.0f));
        drop = std::max(drop, joint.y - highest);
    }
    // Hip rotation must be set before this call, since it moves the joints measured above, and the
    // feet placed after it, since PlaceFoot solves from the lowered hips.
    hips.position.y -= drop;
}

void PlaceFoot(PoseBuffer& p, int side, const Vec3& ankle, const Quat& footModelRot) {
    // The hips are the root bone, so their local rotation is also their model rotation. The knees
    // thus follow the way the hips face, with a slight outward lean.
    const Quat hipsRot = p[static_cast<size_t>(I(B::Hips))].rotation;
    const Vec3 pole = hipsRot * Vec3(0.0f, 0.0f, 1.0f) + Vec3(SideSign(side) * 0.08f, 0.0f, 0.0f);
    const int upLeg = Side(side, B::LeftUpLeg, B::RightUpLeg);
    SolveLimb(p, upLeg, ankle, pole, true);
    // The foot's rotation is given in model space, which keeps the sole as asked however the shin
    // ends up. It must come after SolveLimb, whose result it is measured against.
    SetModelRotation(p, upLeg + 2, footModelRot);
}

// Standing feet: planted a little apart with the toes turned out.
void StandingFeet(PoseBuffer& p, const Skeleton& k, float spread, float stagger) {
    // A positive stagger puts the left foot forward and the right one back by the same amount.
    Vec3 ankles[2];
    for (int side = 0; side < 2; ++side) {
        ankles[side] = {SideSign(side) * (k.hipHalf + spread * k.s), k.ankleY,
                        (side == 0 ? stagger : -stagger) * k.s};
    }
    FitHips(p, k, ankles);
    for (int side = 0; side < 2; ++side)
        PlaceFoot(p, side, ankles[side], Euler(0.0f, SideSign(side) * 8.0f, 0.0f));
}

// The chest frame the upper-body poses work in: the chest bone turned to `relative` against
// the hips, so aims follow the body (also while it lies or gets up).
Frame AlignChest(PoseBuffer& p, const Quat& relative) {
    const Quat hipsRot = p[static_cast<size_t>(I(B::Hips))].rotation;
    // Only Spine2 is written. Whatever bend the lower spine bones have is cancelled by it, so the
    // chest faces the same way over idle, walking or lying poses, though its position still
    // follows them. Call this before PlaceHand and LookForward, which build on the chest, and do
    // not move the hips or spine while the returned frame is in use.
    SetModelRotation(p, I(B::Spine2), hipsRot * relative);
    return ModelFrame(p, I(B::Spine2));
}

void LookForward(PoseBuffer& p, float pitch) {
    const Quat hipsRot = p[static_cast<size_t>(I(B::Hips))].rotation;
    const Quat chestRot = ModelFrame(p, I(B::Spine2)).rot;
    // The gaze is relative to the hips, not the chest, so a twisted chest does not turn the face
    // away. The neck takes half of the difference and is written first, because the head's local
    // rotation is worked out against it.
    const Quat head = hipsRot * Euler(pitch, 0.0f, 0.0f);
    SetModelRotation(p, I(B::Neck), Slerp(chestRot, head, 0.5f));
    SetModelRotation(p, I(B::Head), head);
}

// A hand placed at a point of the chest frame (scaled by body size), its rotation given in the
// chest frame too.
void PlaceHand(PoseBuffer& p, const Skeleton& k, const Frame& chest, int side, const Vec3& chestPoint,
               const Vec3& pole, const Quat& handInChest) {
    const int arm = Side(side, B::LeftArm, B::RightArm);
    // The point is multiplied by the body scale here, so callers pass it in the units of a rig
    // with scale 1; a real distance has to be divided by k.s first. The pole must not be zero, as
    // it is normalised without a fallback.
    SolveLimb(p, arm, chest.Point(chestPoint * k.s), chest.rot * glm::normalize(pole), false);
    SetModelRotation(p, arm + 2, chest.rot * handInChest);
}

// A hand rotation whose fingers (-y) run along `dir` with the back of the hand (+z) up: how a
// hand holds a gun that points along dir.
Quat GripAlong(const Vec3& dir) {
    // For dir = (0, 0, 1), y is (0, 0, -1), z is straight up and x is (1, 0, 0). Removing y's
    // share from the up vector keeps the axes perpendicular when dir slopes; a vertical dir leaves
    // nothing of it and takes the fallback.
    const Vec3 y = -SafeNormalize(dir, Vec3(0, 0, 1));
    const Vec3 z = SafeNormalize(Vec3(0, 1, 0) - y * y.y, Vec3(0, 0, 1));
    return FromAxes(glm::cross(y, z), y, z);
}

// Swings between -1 and 1. The period is in the unit of time and must not be zero; the offset is
// in radians.
float Wave(float time, float period, float offset = 0.0f) {
    return std::sin(TwoPi * time / period + offset);
}

// Idle body: breathing, a slow weight shift between the feet and a wandering gaze.
void IdleBody(PoseBuffer& p, const Skeleton& k, float time, float v, bool arms) {
    // The value v changes both periods and starting phases, so characters with different values do
    // not breathe and sway in step. Breathing takes 3.6 units of time at v = 0 and 4.8 at v = 1.
    const float breath = Wave(time, 3.6f + 1.2f * v);
    const float shift = Wave(time, 6.5f + 3.0f * v, v * 17.0f);
    BoneLocal& hips = p[static_cast<size_t>(I(B::Hips))];
    // This adds to the current hip position, so callers must put the hips back to rest first, or
    // the offset would stack on whatever the buffer already holds.
    hips.position += Vec3(0.022f * k.s * shift, -0.012f * k.s, 0.0f);
    hips.rotation = Euler(0.0f, 2.0f * shift, -1.5f * shift);
    // The spine leans against the hips so that the shoulders stay almost level: at shift = 1 the
    // hips roll by -1.5 degrees and the three spine bones give back 0.8 + 0.5 + 0.3 = 1.6.
    SetLocal(p, B::Spine, 1.0f + 0.7f * breath, -1.0f * shift, 0.8f * shift);
    SetLocal(p, B::Spine1, 0.6f * breath, -0.5f * shift, 0.5f * shift);
    SetLocal(p, B::Spine2, -0.8f * breath, 0.0f, 0.3f * shift);
    // Two sines with unrelated periods make the gaze wander without an obvious repeat. Their
    // weights add up to 1, so it stays within 14 degrees to either side, shared between neck (0.4)
    // and head (0.6).
    const float look = 14.0f * (0.7f * Wave(time, 7.1f, v * 31.0f) + 0.3f * Wave(time, 3.3f, v * 7.3f));
    const float nod = 2.0f + 3.0f * Wave(time, 5.3f, v * 11.0f);
    SetLocal(p, B::Neck, nod * 0.4f, look * 0.4f, 0.0f);
    SetLocal(p, B::Head, nod * 0.6f, look * 0.6f, 0.0f);
    if (arms) {
        for (int side = 0; side < 2; ++side) {
            const float out = 5.0f + 4.0f * v + 0.8f * breath;
            SetLocal(p, static_cast<B>(Side(side, B::LeftArm, B::RightArm)), -2.0f + 1.5f * breath, 0.0f,
                     SideSign(side) * out);
            SetLocal(p, static_cast<B>(Side(side, B::LeftForeArm, B::RightForeArm)), -(9.0f + 6.0f * v), 0.0f,
                     0.0f);
            SetLocal(p, static_cast<B>(Side(side, B::LeftHand, B::RightHand)), -4.0f, 0.0f, 0.0f);
        }
    }
    // Feet come last: they are solved from the moved hips and stay planted while the body sways
    // above them.
    StandingFeet(p, k, 0.025f + 0.03f * v, 0.03f * (v - 0.5f));
}

// ---- Lying and getting up: key poses blended in sequence ----

void LieFlat(PoseBuffer& p, const Skeleton& k, bool faceUp, float spread) {
    BoneLocal& hips = p[static_cast<size_t>(I(B::Hips))];
    // Position is set outright, so the body lies around the model origin wherever the hips were
    // before. The hands are not written and keep what the buffer holds.
    hips.position = {0.0f, 0.12f * k.s, 0.0f};
    hips.rotation = Euler(faceUp ? -90.0f : 90.0f, 0.0f, 0.0f);
    for (B b : {B::Spine, B::Spine1, B::Spine2, B::Neck}) SetLocal(p, b, QuatIdentity());
    SetLocal(p, B::Head, faceUp ? 0.0f : -10.0f, faceUp ? 0.0f : 70.0f, 0.0f);
    for (int side = 0; side < 2; ++side) {
        const float sign = SideSign(side);
        SetLocal(p, static_cast<B>(Side(side, B::LeftArm, B::RightArm)), 0.0f, 0.0f, sign * (12.0f + spread));
        SetLocal(p, static_cast<B>(Side(side, B::LeftForeArm, B::RightForeArm)), -8.0f, 0.0f, 0.0f);
        SetLocal(p, static_cast<B>(Side(side, B::LeftUpLeg, B::RightUpLeg)), 0.0f, 0.0f, sign * 4.0f);
        SetLocal(p, static_cast<B>(Side(side, B::LeftLeg, B::RightLeg)), 3.0f, 0.0f, 0.0f);
        SetLocal(p, static_cast<B>(Side(side, B::LeftFoot, B::RightFoot)), faceUp ? 10.0f : 60.0f, 0.0f,
                 0.0f);
    }
}

void SitUp(PoseBuffer& p, const Skeleton& k) {
    BoneLocal& hips = p[static_cast<size_t>(I(B::Hips))];
    hips.position = {0.0f, 0.13f * k.s, 0.0f};
    hips.rotation = Euler(-18.0f, 0.0f, 0.0f);
    SetLocal(p, B::Spine, 8.0f, 0.0f, 0.0f);
    SetLocal(p, B::Spine1, 6.0f, 0.0f, 0.0f);
    SetLocal(p, B::Spine2, 4.0f, 0.0f, 0.0f);
    SetLocal(p, B::Neck, 5.0f, 0.0f, 0.0f);
    SetLocal(p, B::Head, 5.0f, 0.0f, 0.0f);
    Vec3 ankles[2];
    for (int side = 0; side < 2; ++side)
        ankles[side] = {SideSign(side) * (k.hipHalf + 0.04f * k.s), k.ankleY, 0.55f * k.s};
    for (int side = 0; side < 2; ++side) {
        const int upLeg = Side(side, B::LeftUpLeg, B::RightUpLeg);
        // The legs reach forwards here, so the forward pole of PlaceFoot would lie almost along
        // them and hardly steer the knees. This pole points mainly up, which raises the knees off
        // the ground.
        SolveLimb(p, upLeg, ankles[side], Vec3(SideSign(side) * 0.2f, 1.0f, 0.3f), true);
        SetModelRotation(p, upLeg + 2, QuatIdentity());
    }
    // Hands pressed flat on the ground behind the hips, fingers forwards.
    for (int side = 0; side < 2; ++side) {
        const int arm = Side(side, B::LeftArm, B::RightArm);
        SolveLimb(p, arm, Vec3(SideSign(side) * 0.26f * k.s, 0.04f * k.s, -0.22f * k.s),
                  Vec3(SideSign(side), 0.0f, -1.0f), false);
        SetModelRotation(p, arm + 2, Euler(-90.0f, 0.0f, 0.0f));
    }
}

void HandsAndKnees(PoseBuffer& p, const Skeleton& k) {
    BoneLocal& hips = p[static_cast<size_t>(I(B::Hips))];
    hips.rotation = Euler(78.0f, 0.0f, 0.0f);
    // The up-leg pitch of -78 undoes the hips' 78, so the thighs stand upright and the hips need
    // one thigh length plus a little for the knee. The 88 degrees at the knee then lay the shins
    // back along the ground.
    hips.position = {0.0f, k.thigh + 0.06f * k.s, -0.1f * k.s};
    for (B b : {B::Spine, B::Spine1, B::Spine2}) SetLocal(p, b, -4.0f, 0.0f, 0.0f);
    // Neck and head bend back so that the face looks ahead: 78 from the hips, -12 from the spine
    // and -50 from here leave the head pitched by 16 degrees.
    SetLocal(p, B::Neck, -20.0f, 0.0f, 0.0f);
    SetLocal(p, B::Head, -30.0f, 0.0f, 0.0f);
    for (int side = 0; side < 2; ++side) {
        SetLocal(p, static_cast<B>(Side(side, B::LeftUpLeg, B::RightUpLeg)), -78.0f, 0.0f,
                 SideSign(side) * 3.0f);
        SetLocal(p, static_cast<B>(Side(side, B::LeftLeg, B::RightLeg)), 88.0f, 0.0f, 0.0f);
        SetLocal(p, static_cast<B>(Side(side, B::LeftFoot, B::RightFoot)), 20.0f, 0.0f, 0.0f);
    }
    for (int side = 0; side < 2; ++side) {
        const int arm = Side(side, B::LeftArm, B::RightArm);
        // Read after hips and spine are set, so the hand lands under the shoulder where it really
        // is, slightly wider and further forward.
        const Vec3 shoulder = ModelFrame(p, arm).pos;
        SolveLimb(p, arm, Vec3(shoulder.x * 1.1f, 0.05f * k.s, shoulder.z + 0.08f * k.s),
                  Vec3(SideSign(side), 0.0f, -0.5f), false);
        // Knuckles on the ground: a quarter turn from the arms-at-the-sides pose it comes from.
        SetModelRotation(p, arm + 2, QuatIdentity());
    }
}

void Crouch(PoseBuffer& p, const Skeleton& k, bool oneKnee) {
    BoneLocal& hips = p[static_cast<size_t>(I(B::Hips))];
    hips.position = {0.0f, (oneKnee ? 0.56f : 0.50f) * k.s, -0.05f * k.s};
    hips.rotation = Euler(oneKnee ? 25.0f : 35.0f, 0.0f, 0.0f);
    for (B b : {B::Spine, B::Spine1, B::Spine2}) SetLocal(p, b, 8.0f, 0.0f, 0.0f);
    SetLocal(p, B::Neck, -15.0f, 0.0f, 0.0f);
    SetLocal(p, B::Head, -20.0f, 0.0f, 0.0f);
    for (int side = 0; side < 2; ++side) {
        Vec3 ankle{SideSign(side) * (k.hipHalf + 0.03f * k.s), k.ankleY, 0.12f * k.s};
        Vec3 pole{SideSign(side) * 0.1f, 0.0f, 1.0f};
        Quat foot = QuatIdentity();
        // The pole points mainly downwards here, which drives the right knee to the ground instead
        // of forwards. The other foot is set further ahead to widen the base.
        if (oneKnee && side == 1) {  // right knee on the ground, the foot behind on its toes
            ankle = {k.hipHalf, 0.09f * k.s, -0.42f * k.s};
            pole = {0.0f, -1.0f, 0.6f};
            foot = Euler(45.0f, 0.0f, 0.0f);
        } else if (oneKnee) {
            ankle.z = 0.32f * k.s;
        }
        const int upLeg = Side(side, B::LeftUpLeg, B::RightUpLeg);
        SolveLimb(p, upLeg, ankle, pole, true);
        SetModelRotation(p, upLeg + 2, foot);
    }
    for (int side = 0; side < 2; ++side) {
        SetLocal(p, static_cast<B>(Side(side, B::LeftArm, B::RightArm)), -35.0f, 0.0f,
                 SideSign(side) * 10.0f);
        SetLocal(p, static_cast<B>(Side(side, B::LeftForeArm, B::RightForeArm)), -30.0f, 0.0f, 0.0f);
    }
}

void Rising(PoseBuffer& p, const Skeleton& k) {
    BoneLocal& hips = p[static_cast<size_t>(I(B::Hips))];
    // Unlike the other key poses this one moves the hips relative to where they are, so it needs
    // them at rest when called; PlayKeys provides that by starting every key from the rest pose.
    hips.position.y -= 0.12f * k.s;
    hips.position.z -= 0.03f * k.s;
    hips.rotation = Euler(16.0f, 0.0f, 0.0f);
    for (B b : {B::Spine, B::Spine1, B::Spine2}) SetLocal(p, b, 3.0f, 0.0f, 0.0f);
    SetLocal(p, B::Head, -12.0f, 0.0f, 0.0f);
    for (int side = 0; side < 2; ++side) {
        SetLocal(p, static_cast<B>(Side(side, B::LeftArm, B::RightArm)), -18.0f, 0.0f, SideSign(side) * 8.0f);
        SetLocal(p, static_cast<B>(Side(side, B::LeftForeArm, B::RightForeArm)), -20.0f, 0.0f, 0.0f);
    }
    StandingFeet(p, k, 0.03f, 0.0f);
}

using KeyPose = void (*)(PoseBuffer&, const Skeleton&);

// Plays key poses at the given times with eased blends between neighbours.
void PlayKeys(PoseBuffer& p, const PoseBuffer& rest, const Skeleton& k, const KeyPose* keys,
              const float* times, int count, float t01) {
    t01 = Clamp01(t01);
    // Finds the pair of keys around t01. The times must rise and count must be at least 2; the
    // limit count - 2 keeps seg + 1 a valid index when t01 is 1.
    int seg = 0;
    while (seg < count - 2 && t01 > times[seg + 1]) ++seg;
    const float span = std::max(times[seg + 1] - times[seg], 1e-4f);
    // With times 0, 0.22, 0.5, 0.78, 1 and t01 = 0.36, seg is 1 and u is SmoothStep of 0.14 / 0.28
    // = 0.5, an even mix of keys 1 and 2. Easing brings the motion to a brief rest at each key.
    const float u = SmoothStep(0.0f, 1.0f, (t01 - times[seg]) / span);
    // Both keys are built on fresh copies of the rest pose, so the result does not depend on what
    // p held and one key cannot leak into the other.
    PoseBuffer a(rest.begin(), rest.begin() + HumanoidBoneCount);
    PoseBuffer b = a;
    // A null key stands for the rest pose itself, which is how GetUp ends standing.
    if (keys[seg]) keys[seg](a, k);
    if (keys[seg + 1]) keys[seg + 1](b, k);
    BlendPose(a, b, u);
    std::copy(a.begin(), a.end(), p.begin());
}

void LieUpKey(PoseBuffer& p, const Skeleton& k) {
    LieFlat(p, k, true, 0.0f);
}
void LieDownKey(PoseBuffer& p, const Skeleton& k) {
    LieFlat(p, k, false, 0.0f);
}
void CrouchKey(PoseBuffer& p, const Skeleton& k) {
    Crouch(p, k, false);
}
void KneelKey(PoseBuffer& p, const Skeleton& k) {
    Crouch(p, k, true);
}

}  // namespace

// ---- Stepping ----

float HumanoidPoses::StepRate(float speed, float flee) {
    if (!IsFinite(speed)) speed = 0.0f;
    if (!IsFinite(flee)) flee = 0.0f;
    // Steps per second: 2.8 at speed 3 without fleeing. The upper limit is met at a speed of about
    // 7.4, and beyond it only the steps get longer. Full flee makes the steps 18 % quicker and so
    // shorter at the same speed.
    return Clamp(1.45f + 0.45f * std::max(speed, 0.0f), 1.2f, 4.8f) * (1.0f + 0.18f * Clamp01(flee));
}

float HumanoidPoses::StepLength(float speed, float flee) {
    if (!IsFinite(speed)) return 0.0f;
    // Distance covered per step, so rate times length gives back the speed: 3 / 2.8 = 1.07. The
    // rate is always above zero, so the division holds at standstill too.
    return std::max(speed, 0.0f) / StepRate(speed, flee);
}

float HumanoidPoses::AdvancePhase(float phase, float dt, float speed, float flee) {
    if (!IsFinite(phase)) phase = 0.0f;
    if (!IsFinite(dt) || dt < 0.0f) dt = 0.0f;
    // One cycle is two steps, hence the half. At speed 3, dt = 0.1 adds 0.1 * 2.8 * 0.5 = 0.14,
    // and a phase of 0.95 wraps to 0.09. Pass the same speed and flee as to Locomotion, which
    // derives its stride from the same rate; otherwise the planted feet slide.
    return Repeat(phase + dt * StepRate(speed, flee) * 0.5f, 1.0f);
}

// ---- Full-body poses ----

void HumanoidPoses::Idle(PoseBuffer& p, const PoseBuffer& rest, float time, float variation) {
    if (!Fits(p, rest)) return;
    const Skeleton k = Measure(rest);
    // Resets the hips, since IdleBody adds its sway to them.
    p[static_cast<size_t>(I(B::Hips))] = rest[static_cast<size_t>(I(B::Hips))];
    IdleBody(p, k, IsFinite(time) ? time : 0.0f, Clamp01(variation), true);
}

void HumanoidPoses::Locomotion(PoseBuffer& p, const PoseBuffer& rest, float phase, float speed, float flee,
                               float variation) {
    if (!Fits(p, rest)) return;
    const Skeleton k = Measure(rest);
    speed = IsFinite(speed) ? Clamp(speed, 0.0f, 12.0f) : 0.0f;
    flee = IsFinite(flee) ? Clamp01(flee) : 0.0f;
    phase = IsFinite(phase) ? Repeat(phase, 1.0f) : 0.0f;
    variation = IsFinite(variation) ? Clamp01(variation) : 0.0f;

    // 0 up to a speed of 1.9 (walk) and 1 from 3.6 (run), with an eased change between. Most gait
    // values below are blended by it.
    const float run = SmoothStep(0.0f, 1.0f, InverseLerp(1.9f, 3.6f, speed));
    const float step = StepLength(speed, flee);
    // Above half, both feet are down together for part of the cycle, as in walking; below half
    // there are moments with neither foot down, as in running.
    const float duty = Lerp(0.58f, 0.34f, run);            // share of the cycle a foot is planted
    // A foot is planted for duty * 2 / rate seconds, in which the body covers speed * duty * 2 /
    // rate, that is 2 * step * duty. At speed 1.5 this is 2 * 0.706 * 0.58 = 0.82, with the foot
    // landing 0.29 ahead of the hips and leaving 0.52 behind them.
    const float travel = 2.0f * step * duty;               // how far a planted foot moves under the hips
    const float front = travel * Lerp(0.36f, 0.42f, run);  // where it lands, ahead of the hips
    // Fades twist, sway, arm swing and most of the foot lift towards standstill, so that a slow
    // character does not march on the spot.
    const float moving = Clamp01(speed / 0.8f);
    const float lift = k.s * Lerp(0.07f, 0.19f, run) * Lerp(0.4f, 1.0f, moving);
    const float toeOff = Lerp(40.0f, 28.0f, run);
    const float heelStrike = Lerp(12.0f, 4.0f, run);
    const float c = std::cos(TwoPi * phase);

    // Hips: lean into the motion and turn with the legs (the left leg leads at phase 0).
    const float lean = Lerp(2.0f, 7.0f, run) * (1.0f - 0.5f * flee);
    const float twist = Lerp(5.0f, 3.0f, run) * c * moving;
    BoneLocal& hips = p[static_cast<size_t>(I(B::Hips))];
    hips.rotation = Euler(lean, twist, 0.0f);
    // Starts from the rest position, so no earlier offset carries over. The sway peaks towards -x
    // in the middle of the left foot's contact, which puts the weight over the standing leg, and
    // it vanishes when running.
    hips.position =
        rest[static_cast<size_t>(I(B::Hips))].position +
        Vec3(-0.015f * k.s * (1.0f - run) * moving * std::cos(TwoPi * (phase - duty * 0.5f)), 0.0f, 0.0f);

    // Feet. A planted foot rolls from the heel onto the flat foot and off over the ball; the
    // contact point (heel, sole, ball) moves back at exactly the body's speed, so it stays put
    // on the ground.
    Vec3 ankles[2];
    Quat feet[2];
    const float sinOff = std::sin(toeOff * Deg2Rad), cosOff = std::cos(toeOff * Deg2Rad);
    const float sinStrike = std::sin(-heelStrike * Deg2Rad), cosStrike = std::cos(-heelStrike * Deg2Rad);
    for (int side = 0; side < 2; ++side) {
        const float x = SideSign(side) * (k.hipHalf + 0.01f * k.s);
        // The right foot runs half a cycle behind the left. From 0 to duty the foot is planted;
        // the rest is its swing through the air.
        const float u = Repeat(phase + 0.5f * static_cast<float>(side), 1.0f);
        // Ankle above a ball contact at (z) with the foot pitched by `pitch` (degrees, toes down).
        auto overBall = [&](float ballZ, float sinP, float cosP) {
            // Rotates the offset from ball to ankle, (0, ankleY, -ball), by the foot's pitch. At
            // pitch 0 the ankle is ankleY up and one ball length behind the contact, so this meets
            // the flat-foot case without a jump. The heel version works alike with the heel's
            // offset.
            return Vec3(x, k.ankleY * cosP + k.ball * sinP, ballZ + k.ankleY * sinP - k.ball * cosP);
        };
        auto overHeel = [&](float heelZ, float sinP, float cosP) {
            return Vec3(x, k.ankleY * cosP - k.heel * sinP, heelZ + k.ankleY * sinP + k.heel * cosP);
        };
        if (u < duty) {
            const float s = u / duty;
            const float flatZ = front - travel * s;
            if (s < 0.12f) {
                const float w = 1.0f - s / 0.12f;
                const float pitch = -heelStrike * w * w;
                ankles[side] = overHeel(flatZ - k.heel, std::sin(pitch * Deg2Rad), std::cos(pitch * Deg2Rad));
                feet[side] = Euler(pitch, 0.0f, 0.0f);
            } else if (s > 0.65f) {
                const float w = (s - 0.65f) / 0.35f;
                // Squared so that the roll starts without a jerk from the flat foot. At s = 0.825,
                // w is 0.5 and a walking toe-off of 40 degrees has reached 10.
                const float pitch = toeOff * w * w;
                ankles[side] = overBall(flatZ + k.ball, std::sin(pitch * Deg2Rad), std::cos(pitch * Deg2Rad));
                feet[side] = Euler(pitch, 0.0f, 0.0f);
            } else {
                ankles[side] = {x, k.ankleY, flatZ};
                feet[side] = QuatIdentity();
            }
        } else {
            const float s = (u - duty) / (1.0f - duty);
            const float e = SmoothStep(0.0f, 1.0f, s);
            // The swing starts exactly where the roll over the ball ended and finishes where the
            // heel strike begins, in position and pitch. The added lift is zero at both ends, so
            // neither hand-over jumps; changing one end here means changing the planted case too.
            const Vec3 from = overBall(front - travel + k.ball, sinOff, cosOff);
            const Vec3 to = overHeel(front - k.heel, sinStrike, cosStrike);
            ankles[side] = Lerp(from, to, e) + Vec3(0.0f, lift * std::sin(Pi * s), 0.0f);
            feet[side] = Slerp(Euler(toeOff, 0.0f, 0.0f), Euler(-heelStrike, 0.0f, 0.0f), e);
        }
    }
    // Waits for both ankles, because the hips have to suit the more demanding leg, and comes
    // before the feet are solved.
    FitHips(p, k, ankles);
    for (int side = 0; side < 2; ++side) PlaceFoot(p, side, ankles[side], feet[side]);

    // Spine turns against the hips so the shoulders swing opposite to the legs.
    SetLocal(p, B::Spine, lean * 0.3f, -twist * 0.8f, 0.0f);
    // Over the three spine bones the counter-turn is 1.8 * twist, so with the hips' own twist the
    // chest ends about 0.8 * twist the other way. Neck and head give back 0.6, which keeps the
    // gaze nearly ahead.
    SetLocal(p, B::Spine1, lean * 0.2f, -twist * 0.6f, 0.0f);
    SetLocal(p, B::Spine2, 0.0f, -twist * 0.4f, 0.0f);
    const float lookBack = 18.0f * flee * std::sin(TwoPi * phase);
    SetLocal(p, B::Neck, -lean * 0.4f, twist * 0.3f + lookBack * 0.4f, 0.0f);
    SetLocal(p, B::Head, -lean * 0.5f, twist * 0.3f + lookBack * 0.6f, 0.0f);

    // Arms swing against the legs; fleeing throws them up beside the head.
    const float swing = Lerp(14.0f, 32.0f, run) * moving * (0.9f + 0.2f * variation);
    const float elbow = Lerp(14.0f, 80.0f, run);
    for (int side = 0; side < 2; ++side) {
        const float sign = SideSign(side);
        // Positive pitch moves an arm backwards, so at phase 0, when the left foot lands in front,
        // the left arm is behind and the right one ahead.
        const float pitch = (side == 0 ? swing : -swing) * c;
        const Quat upper = Euler(pitch - 6.0f * run, 0.0f, sign * (6.0f + 6.0f * run));
        // The elbow bends up to 8 degrees more while its arm is in front. The floor of 1 avoids a
        // division by zero when the swing has faded out.
        const Quat fore = Euler(-elbow - 8.0f * std::max(0.0f, -pitch / std::max(swing, 1.0f)), 0.0f, 0.0f);
        const float flail = 12.0f * std::sin(2.0f * TwoPi * phase + Pi * static_cast<float>(side));
        const Quat upperFlee = Euler(-150.0f + flail, 0.0f, sign * 25.0f);
        const Quat foreFlee = Euler(-45.0f, 0.0f, 0.0f);
        SetLocal(p, static_cast<B>(Side(side, B::LeftArm, B::RightArm)), Slerp(upper, upperFlee, flee));
        SetLocal(p, static_cast<B>(Side(side, B::LeftForeArm, B::RightForeArm)), Slerp(fore, foreFlee, flee));
        SetLocal(p, static_cast<B>(Side(side, B::LeftHand, B::RightHand)),
                 Euler(-5.0f - 15.0f * flee, 0.0f, 0.0f));
    }
}

// ---- Upper body ----

void HumanoidPoses::UpperBody(PoseBuffer& p, const PoseBuffer& rest, Aim aim, float time) {
    if (!Fits(p, rest)) return;
    const Skeleton k = Measure(rest);
    const float sh = k.shoulderInChest[1].y;
    // A small rise and fall of the hands, applied to the hand targets because the arms are solved
    // by IK and would not show breathing otherwise.
    const float breath = 0.006f * Wave(IsFinite(time) ? time : 0.0f, 3.5f);
    const Vec3 b(0.0f, breath, 0.0f);
    // Writes chest, neck, head and arms and never hips or legs, so it can be laid over a standing
    // or walking pose already in p. A value without a case leaves the pose as it was.
    switch (aim) {
        case Aim::PistolTwoHands: {
            const Frame chest = AlignChest(p, Euler(3.0f, 0.0f, 0.0f));
            PlaceHand(p, k, chest, 1, Vec3(0.03f, sh - 0.02f, 0.48f) + b, {0.7f, -0.7f, 0.0f},
                      Euler(-90.0f, 0.0f, 0.0f));
            PlaceHand(p, k, chest, 0, Vec3(-0.01f, sh - 0.05f, 0.45f) + b, {-0.7f, -0.7f, 0.0f},
                      Euler(-90.0f, 0.0f, 35.0f));
            LookForward(p, 4.0f);
            break;
        }
        case Aim::PistolOneHand: {
            const Frame chest = AlignChest(p, Euler(0.0f, -12.0f, 0.0f));
            PlaceHand(p, k, chest, 1, Vec3(0.10f, sh + 0.02f, 0.56f) + b, {0.6f, -0.8f, 0.0f},
                      Euler(-92.0f, 12.0f, 0.0f));
            SetLocal(p, B::LeftArm, -4.0f, 0.0f, -8.0f);
            SetLocal(p, B::LeftForeArm, -14.0f, 0.0f, 0.0f);
            SetLocal(p, B::LeftHand, -4.0f, 0.0f, 0.0f);
            LookForward(p, 2.0f);
            break;
        }
        case Aim::Rifle: {
            // Held at the hip line with the support hand on the fore grip: the gun lies along
            // the line between the hands, pointing ahead.
            const Frame chest = AlignChest(p, Euler(4.0f, 8.0f, 0.0f));
            const Vec3 right = Vec3(0.15f, sh - 0.15f, 0.18f) + b, left = Vec3(0.07f, sh - 0.14f, 0.47f) + b;
            // Both hands carry the same breathing offset, so it cancels in left - right and the
            // direction stays fixed at (-0.08, 0.01, 0.29) in the chest frame. Moving either hand
            // re-aims the grip by itself.
            PlaceHand(p, k, chest, 1, right, {0.8f, -0.6f, -0.1f}, GripAlong(left - right));
            PlaceHand(p, k, chest, 0, left, {-0.6f, -0.8f, 0.0f},
                      GripAlong(left - right) * Euler(0.0f, 0.0f, 60.0f));
            LookForward(p, 5.0f);
            break;
        }
        case Aim::Fists: {
            const Frame chest = AlignChest(p, Euler(6.0f, -5.0f, 0.0f));
            PlaceHand(p, k, chest, 1, Vec3(0.09f, sh + 0.03f, 0.27f) + b, {0.5f, -0.85f, 0.0f},
                      Euler(-75.0f, 0.0f, 0.0f));
            PlaceHand(p, k, chest, 0, Vec3(-0.08f, sh + 0.06f, 0.33f) - b, {-0.5f, -0.85f, 0.0f},
                      Euler(-75.0f, 0.0f, 0.0f));
            LookForward(p, 6.0f);
            break;
        }
        case Aim::Bat: {
            const Frame chest = AlignChest(p, Euler(2.0f, 10.0f, 0.0f));
            const Quat hand = Euler(140.0f, 0.0f, 0.0f);
            const Vec3 right = Vec3(0.18f, sh + 0.04f, 0.08f) + b;
            PlaceHand(p, k, chest, 1, right, {0.8f, -0.5f, -0.3f}, hand);
            // The left hand sits 0.09 from the right, measured against the right hand's finger
            // direction. Because the offset is turned by the hand's rotation, both hands stay on
            // one handle; BatSwing does the same through the whole swing.
            PlaceHand(p, k, chest, 0, right - hand * Vec3(0.0f, -0.09f, 0.0f), {-0.3f, -0.9f, 0.2f}, hand);
            LookForward(p, 2.0f);
            break;
        }
    }
}

void HumanoidPoses::Punch(PoseBuffer& p, const PoseBuffer& rest, float t01) {
    if (!Fits(p, rest)) return;
    const Skeleton k = Measure(rest);
    t01 = IsFinite(t01) ? Clamp01(t01) : 1.0f;
    // The blow goes out in the first 35 % and returns more slowly in the rest. At e = 0 the chest
    // and right hand match Aim::Fists apart from breathing, so the punch joins that stance; a
    // progress that is not finite counts as finished.
    const float e = t01 < 0.35f ? SmoothStep(0.0f, 1.0f, t01 / 0.35f)
                                : 1.0f - SmoothStep(0.0f, 1.0f, (t01 - 0.35f) / 0.65f);
    const float sh = k.shoulderInChest[1].y;
    const Frame chest = AlignChest(p, Euler(6.0f, -5.0f - 18.0f * e, 0.0f));
    PlaceHand(p, k, chest, 1, Lerp(Vec3(0.09f, sh + 0.03f, 0.27f), Vec3(0.02f, sh + 0.02f, 0.60f), e),
              {0.5f, -0.85f, 0.0f}, Euler(-75.0f - 15.0f * e, 0.0f, -60.0f * e));
    PlaceHand(p, k, chest, 0, Vec3(-0.08f, sh + 0.06f, 0.30f), {-0.5f, -0.85f, 0.0f},
              Euler(-75.0f, 0.0f, 0.0f));
    LookForward(p, 6.0f);
}

void HumanoidPoses::BatSwing(PoseBuffer& p, const PoseBuffer& rest, float t01) {
    if (!Fits(p, rest)) return;
    const Skeleton k = Measure(rest);
    t01 = IsFinite(t01) ? Clamp01(t01) : 1.0f;
    const float sh = k.shoulderInChest[1].y;
    struct Key {
        float t;
        Vec3 hand;
        float yaw;
        Quat rot;
    };
    // The first and last keys repeat the chest and right hand of Aim::Bat, so the swing starts
    // from and returns to that stance. Change them together.
    const Key keys[] = {
        {0.0f, {0.18f, sh + 0.04f, 0.08f}, 10.0f, Euler(140.0f, 0.0f, 0.0f)},
        {0.28f, {0.24f, sh + 0.08f, -0.02f}, 25.0f, Euler(160.0f, 20.0f, 0.0f)},
        {0.5f, {0.02f, sh - 0.16f, 0.42f}, -20.0f, Euler(-90.0f, -60.0f, 0.0f)},
        {0.72f, {-0.22f, sh - 0.06f, 0.24f}, -45.0f, Euler(-50.0f, -120.0f, 0.0f)},
        {1.0f, {0.18f, sh + 0.04f, 0.08f}, 10.0f, Euler(140.0f, 0.0f, 0.0f)},
    };
    int seg = 0;
    while (seg < 3 && t01 > keys[seg + 1].t) ++seg;
    // At t01 = 0.39 the segment is 0.28 to 0.5 and u is 0.5, which gives a chest yaw of (25 - 20)
    // / 2 = 2.5 degrees. Key times must differ, as their distance is the divisor.
    const float u = SmoothStep(0.0f, 1.0f, (t01 - keys[seg].t) / (keys[seg + 1].t - keys[seg].t));
    const Vec3 right = Lerp(keys[seg].hand, keys[seg + 1].hand, u);
    const float yaw = Lerp(keys[seg].yaw, keys[seg + 1].yaw, u);
    const Quat hand = Slerp(keys[seg].rot, keys[seg + 1].rot, u);
    const Frame chest = AlignChest(p, Euler(2.0f, yaw, 0.0f));
    PlaceHand(p, k, chest, 1, right, {0.8f, -0.5f, -0.3f}, hand);
    PlaceHand(p, k, chest, 0, right - hand * Vec3(0.0f, -0.09f, 0.0f), {-0.3f, -0.9f, 0.2f}, hand);
    LookForward(p, 2.0f);
}

// ---- Other full-body states ----

void HumanoidPoses::Arrested(PoseBuffer& p, const PoseBuffer& rest, float time) {
    if (!Fits(p, rest)) return;
    const Skeleton k = Measure(rest);
    time = IsFinite(time) ? time : 0.0f;
    p[static_cast<size_t>(I(B::Hips))] = rest[static_cast<size_t>(I(B::Hips))];
    // Runs the idle body at a slower clock and without its arms, which are placed below.
    // AlignChest and LookForward then replace its chest, neck and head.
    IdleBody(p, k, time * 0.6f, 0.2f, false);
    const float headUp = ModelFrame(rest, I(B::Head)).pos.y - k.chest.y;
    const Frame chest = AlignChest(p, Euler(4.0f, 0.0f, 0.0f));
    // headUp is a real distance on this rig and PlaceHand multiplies by k.s, so dividing first
    // keeps the hands at the head on every body size.
    PlaceHand(p, k, chest, 1, Vec3(0.05f, headUp / k.s + 0.07f, -0.10f), {1.0f, 0.35f, 0.25f},
              Euler(0.0f, 0.0f, -90.0f));
    PlaceHand(p, k, chest, 0, Vec3(-0.05f, headUp / k.s + 0.07f, -0.10f), {-1.0f, 0.35f, 0.25f},
              Euler(0.0f, 0.0f, 90.0f));
    LookForward(p, 20.0f + 3.0f * Wave(time, 4.0f));
}

void HumanoidPoses::Dead(PoseBuffer& p, const PoseBuffer& rest, bool faceUp, float variation) {
    if (!Fits(p, rest)) return;
    const Skeleton k = Measure(rest);
    const float v = IsFinite(variation) ? Clamp01(variation) : 0.0f;
    LieFlat(p, k, faceUp, 15.0f + 35.0f * v);
    // Overrides the head from LieFlat, so it has to follow that call. The sign picks the side: v =
    // 0.25 gives -27.5 degrees and v = 0.75 gives 42.5. No time is involved, so a given variation
    // always lies the same way.
    const float head = (v < 0.5f ? -1.0f : 1.0f) * (20.0f + 30.0f * v);
    SetLocal(p, B::Head, faceUp ? 0.0f : -10.0f, faceUp ? head : 70.0f, 0.0f);
    // One leg drawn up a little, the other straight.
    const int bent = v < 0.5f ? 0 : 1;
    SetLocal(p, static_cast<B>(Side(bent, B::LeftUpLeg, B::RightUpLeg)), faceUp ? -25.0f : 0.0f, 0.0f,
             SideSign(bent) * (faceUp ? 14.0f : 22.0f));
    SetLocal(p, static_cast<B>(Side(bent, B::LeftLeg, B::RightLeg)), faceUp ? 40.0f : 50.0f, 0.0f, 0.0f);
    SetLocal(p, static_cast<B>(Side(1 - bent, B::LeftForeArm, B::RightForeArm)), -55.0f * v, 0.0f, 0.0f);
}

void HumanoidPoses::GetUp(PoseBuffer& p, const PoseBuffer& rest, bool faceUp, float t01) {
    if (!Fits(p, rest)) return;
    const Skeleton k = Measure(rest);
    t01 = IsFinite(t01) ? t01 : 1.0f;
    // Shared by both key lists below, so each must keep the same five entries. The last, null key
    // ends both in the rest pose, which is also the result for a progress that is not finite.
    static const float times[] = {0.0f, 0.22f, 0.5f, 0.78f, 1.0f};
    static const KeyPose up[] = {LieUpKey, SitUp, CrouchKey, Rising, nullptr};
    static const KeyPose down[] = {LieDownKey, HandsAndKnees, KneelKey, Rising, nullptr};
    PlayKeys(p, rest, k, faceUp ? up : down, times, 5, t01);
}

void HumanoidPoses::CheckShoe(PoseBuffer& p, const PoseBuffer& rest, float t01) {
    if (!Fits(p, rest)) return;
    const Skeleton k = Measure(rest);
    t01 = IsFinite(t01) ? Clamp01(t01) : 1.0f;
    // Rises over the first fifth and falls over the last. The foot's own lift below starts later
    // and ends earlier (0.15 to 0.35 and 0.7 to 0.85), so the weight has shifted before the foot
    // leaves the ground and stays shifted until it is back.
    const float e = SmoothStep(0.0f, 1.0f, t01 / 0.2f) * (1.0f - SmoothStep(0.0f, 1.0f, (t01 - 0.8f) / 0.2f));
    const float lift =
        SmoothStep(0.0f, 1.0f, (t01 - 0.15f) / 0.2f) * (1.0f - SmoothStep(0.0f, 1.0f, (t01 - 0.7f) / 0.15f));
    BoneLocal& hips = p[static_cast<size_t>(I(B::Hips))];
    hips = rest[static_cast<size_t>(I(B::Hips))];
    hips.position += Vec3(-0.05f * k.s * e, -0.03f * k.s * e, 0.0f);
    hips.rotation = Euler(4.0f * e, 0.0f, 2.0f * e);
    SetLocal(p, B::Spine, 10.0f * e, 0.0f, 0.0f);
    SetLocal(p, B::Spine1, 12.0f * e, 0.0f, 0.0f);
    SetLocal(p, B::Spine2, 8.0f * e, 0.0f, 0.0f);
    SetLocal(p, B::Neck, 15.0f * e, -6.0f * e, 0.0f);
    SetLocal(p, B::Head, 22.0f * e, -10.0f * e, 0.0f);
    // The right foot comes up and turns to show the shoe.
    const Vec3 left{-(k.hipHalf + 0.03f * k.s), k.ankleY, 0.0f};
    const Vec3 right{k.hipHalf + 0.06f * k.s, k.ankleY + 0.12f * k.s * lift, 0.18f * k.s * lift};
    const float turn = 14.0f * std::sin(TwoPi * 3.0f * t01) * lift;
    // The hips are fitted as if the right foot were still on the ground, so raising it does not
    // change the height of the body.
    Vec3 ankles[2] = {left, Vec3(right.x, k.ankleY, 0.0f)};
    FitHips(p, k, ankles);
    PlaceFoot(p, 0, left, Euler(0.0f, -8.0f, 0.0f));
    PlaceFoot(p, 1, right, Euler(-20.0f * lift, 8.0f + turn, 0.0f));
    // Left hand on the hip, right arm loose.
    const Frame chest = ModelFrame(p, I(B::Spine2));
    const Vec3 hipPoint = ModelFrame(p, I(B::Hips)).Point(Vec3(-0.17f * k.s, 0.05f * k.s, 0.0f));
    // Turns a point beside the hips into the chest frame that PlaceHand expects, divided by k.s to
    // undo its scaling.
    const Vec3 hipInChest = Inverse(chest.rot) * (hipPoint - chest.pos) / k.s;
    // The hand-on-hip arm is solved on a copy that already has the final hips and spine. Blending
    // the joint rotations by e then moves the arm from hanging to the hip without solving for
    // points in between.
    PoseBuffer arms = p;
    PlaceHand(arms, k, chest, 0, hipInChest, {-1.0f, 0.0f, -0.3f}, Euler(0.0f, 0.0f, 100.0f));
    SetLocal(p, B::RightArm, -20.0f * e, 0.0f, 8.0f);
    SetLocal(p, B::RightForeArm, -15.0f, 0.0f, 0.0f);
    SetLocal(p, B::LeftArm, 0.0f, 0.0f, -6.0f);
    SetLocal(p, B::LeftForeArm, -9.0f, 0.0f, 0.0f);
    for (B b : {B::LeftArm, B::LeftForeArm, B::LeftHand}) {
        BoneLocal& dst = p[static_cast<size_t>(I(b))];
        dst.rotation = Slerp(dst.rotation, arms[static_cast<size_t>(I(b))].rotation, e);
    }
}

void HumanoidPoses::Inspect(PoseBuffer& p, const PoseBuffer& rest, float t01) {
    if (!Fits(p, rest)) return;
    const Skeleton k = Measure(rest);
    t01 = IsFinite(t01) ? Clamp01(t01) : 1.0f;
    const float e =
        SmoothStep(0.0f, 1.0f, t01 / 0.18f) * (1.0f - SmoothStep(0.0f, 1.0f, (t01 - 0.82f) / 0.18f));
    p[static_cast<size_t>(I(B::Hips))] = rest[static_cast<size_t>(I(B::Hips))];
    IdleBody(p, k, t01 * 3.0f, 0.4f, true);
    SetLocal(p, B::Neck, 6.0f * e, -8.0f * e, 0.0f);
    SetLocal(p, B::Head, 12.0f * e, -12.0f * e, 0.0f);
    // The left hand comes up in front of the face and turns over and back.
    const float sh = k.shoulderInChest[0].y;
    const Frame chest = ModelFrame(p, I(B::Spine2));
    PoseBuffer raised = p;
    // One and a half waves over the whole pose: the hand passes its neutral turn at 0, 1/3, 2/3
    // and 1, so it begins and ends unturned.
    const float turn = 70.0f * std::sin(TwoPi * 1.5f * t01);
    PlaceHand(raised, k, chest, 0, Vec3(-0.05f, sh + 0.06f, 0.32f), {-1.0f, -0.6f, 0.0f},
              Euler(-80.0f, 0.0f, 0.0f) * AngleAxis(turn, Vec3(0.0f, 1.0f, 0.0f)));
    for (B b : {B::LeftArm, B::LeftForeArm, B::LeftHand}) {
        BoneLocal& dst = p[static_cast<size_t>(I(b))];
        // At e = 0 this is the idle arm and at 1 the raised one, so the pose fades in from and out
        // to the idle stance.
        dst.rotation = Slerp(dst.rotation, raised[static_cast<size_t>(I(b))].rotation, e);
    }
}

}  // namespace engine
