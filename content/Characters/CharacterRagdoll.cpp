/*
 * Gives a built humanoid the physics it needs to collapse, and an NPC the components that drive
 * it. One function puts bodies, disabled colliders and joints on eleven bones, sized from the
 * rig's dimensions and the character's bulk. The other adds the controllers to the NPC and links
 * each body to its health. It works on the bodies it finds under the model, so the parts have to
 * be added first.
 */
#include "content/Characters/CharacterRagdoll.h"

#include <utility>

#include "engine/Core/Object.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/ConeTwistJoint.h"
#include "engine/Physics/HingeJoint.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/SphereCollider.h"
#include "game/Core/Damage/RagdollDamageRelay.h"
#include "game/Core/Physics/ImpulseRouter.h"
#include "game/Core/Physics/RagdollController.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/NpcRagdollController.h"

namespace content {

using namespace engine;
using B = HumanoidBone;

namespace {

// Returns the body so that the joints of child parts can connect to it.
Rigidbody* AddBody(Object& bone, float mass) {
    auto* body = bone.AddComponent<Rigidbody>();
    body->SetMass(mass);
    body->SetKinematic(true);
    body->SetAngularDrag(0.5f);
    body->SetDrag(0.05f);
    return body;
}

// Colliders stay off while the character is animated.
template <typename C, typename... Args>
C* AddCollider(Object& bone, Args&&... args) {
    C* c = bone.AddComponent<C>(std::forward<Args>(args)...);
    c->SetEnabled(false);
    return c;
}

// The joint sits on the child bone and points to the parent's body. The axis is the one the bone
// twists about; the limits are in degrees.
void Cone(Object& bone, Rigidbody* parent, const Vec3& axis, const Vec3& secondary, float swing1,
          float swing2, float twist) {
    auto* j = bone.AddComponent<ConeTwistJoint>();
    j->SetAxis(axis);
    j->SetSecondaryAxis(secondary);
    j->SetLimits(swing1, swing2, twist);
    j->SetConnectedBody(parent);
}

// Elbows and knees share the same x axis, so only the sign of the limits decides which way they
// fold.
void Hinge(Object& bone, Rigidbody* parent, float minAngle, float maxAngle) {
    auto* j = bone.AddComponent<HingeJoint>();
    j->SetAxis(Vec3(1, 0, 0));
    j->SetSecondaryAxis(Vec3(0, -1, 0));
    j->SetLimits(true, minAngle, maxAngle);
    j->SetConnectedBody(parent);
}

}  // namespace

// The rig must already have every bone used here, Spine2 included, since the bones are
// dereferenced unchecked. At a bulk of 1 the masses add up to 60.6, and at 1.35 to about 80.
void AddRagdollParts(HumanoidRig& rig, float bulk) {
    const HumanoidDimensions& d = rig.Dimensions();
    const float s = d.scale;
    // A bulk that is not finite is replaced before the clamp, because comparisons with NaN would
    // let it through. A bulk of 2 becomes 1.35.
    const float b = Clamp(IsFinite(bulk) ? bulk : 1.0f, 0.8f, 1.35f);
    auto bone = [&](B which) -> Object& { return *rig.BoneObject(which); };
    auto length = [&](B child) { return glm::length(rig.Bone(child)->LocalPosition()); };

    // Bodies first, so every joint finds its parent body when it is built.
    Rigidbody* hips = AddBody(bone(B::Hips), 11.0f * b);
    AddCollider<BoxCollider>(bone(B::Hips),
                             Vec3(2.0f * (d.hipHalfWidth + 0.07f * s) * b, 0.22f * s, 0.22f * s * b));

    // One body on Spine1 stands for the whole chest. The box is raised by half its height, so its
    // bottom lies at the bone's origin, where the waist joint turns.
    const float chest = length(B::Spine2) + 0.14f * s;
    Rigidbody* chestBody = AddBody(bone(B::Spine1), 13.0f * b);
    AddCollider<BoxCollider>(bone(B::Spine1), Vec3(0.36f * s * b, chest, 0.22f * s * b),
                             Vec3(0, chest * 0.5f, 0));

    // Mass and sphere ignore the bulk, so heavy and slim characters have equally heavy heads.
    AddBody(bone(B::Head), 5.0f);
    AddCollider<SphereCollider>(bone(B::Head), 0.12f * s, Vec3(0, 0.1f * s, 0.01f * s));

    // Kept for the second loop, where the elbow and knee hinges need them; index 0 is the left
    // side.
    Rigidbody* upper[2]{};
    Rigidbody* thigh[2]{};
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        Object& arm = bone(left ? B::LeftArm : B::RightArm);
        upper[side] = AddBody(arm, 2.2f * b);
        AddCollider<CapsuleCollider>(arm, 0.055f * s * b, d.upperArm + 0.02f * s, CapsuleCollider::Y,
                                     Vec3(0, -d.upperArm * 0.5f, 0));
        Object& foreArm = bone(left ? B::LeftForeArm : B::RightForeArm);
        AddBody(foreArm, 1.6f * b);
        // The hand has no body of its own, so the forearm's capsule covers 80 percent of it.
        const float foreLength = d.foreArm + 0.8f * d.hand;
        AddCollider<CapsuleCollider>(foreArm, 0.05f * s * b, foreLength, CapsuleCollider::Y,
                                     Vec3(0, -foreLength * 0.5f, 0));

        Object& upLeg = bone(left ? B::LeftUpLeg : B::RightUpLeg);
        thigh[side] = AddBody(upLeg, 7.5f * b);
        AddCollider<CapsuleCollider>(upLeg, 0.08f * s * b, d.thigh + 0.04f * s, CapsuleCollider::Y,
                                     Vec3(0, -d.thigh * 0.5f, 0));
        Object& leg = bone(left ? B::LeftLeg : B::RightLeg);
        AddBody(leg, 4.5f * b);
        // The foot has no body either; adding the ankle height takes the capsule down to the sole.
        const float shinLength = d.shin + d.ankleHeight;
        AddCollider<CapsuleCollider>(leg, 0.065f * s * b, shinLength, CapsuleCollider::Y,
                                     Vec3(0, -shinLength * 0.5f, 0));
    }

    // Joints at each bone's origin (the anatomical joint); twist runs along the bone.
    Cone(bone(B::Spine1), hips, Vec3(0, 1, 0), Vec3(1, 0, 0), 25.0f, 25.0f, 20.0f);
    // Joined straight to the chest body, because the bones between have none.
    Cone(bone(B::Head), chestBody, Vec3(0, 1, 0), Vec3(1, 0, 0), 40.0f, 40.0f, 35.0f);
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        Cone(bone(left ? B::LeftArm : B::RightArm), chestBody, Vec3(0, -1, 0), Vec3(0, 0, 1), 80.0f, 80.0f,
             45.0f);
        // The elbow folds the forearm forwards (negative turn about x), the knee the shin backwards.
        Hinge(bone(left ? B::LeftForeArm : B::RightForeArm), upper[side], -140.0f, 5.0f);
        Cone(bone(left ? B::LeftUpLeg : B::RightUpLeg), hips, Vec3(0, -1, 0), Vec3(1, 0, 0), 70.0f, 35.0f,
             20.0f);
        // Mirrors the elbow's range. The 5 degrees on the other side of zero leave a little give
        // when the limb is straight.
        Hinge(bone(left ? B::LeftLeg : B::RightLeg), thigh[side], -5.0f, 140.0f);
    }
}

// Without a "Model" child nothing at all is added, and the health keeps its old threshold.
void AddNpcRagdoll(Object& npc, game::NpcHealth& health) {
    Object* model = npc.FindChild("Model");
    if (!model) return;
    auto* ragdoll = model->AddComponent<game::RagdollController>();
    ragdoll->impulseMultiplier = NpcRagdollImpulseMultiplier;
    // Each body gets its own relay and all of them point to the same health, so this component has
    // to stay alive as long as the relays use it.
    for (Rigidbody* body : model->GetComponentsInChildren<Rigidbody>(true)) {
        auto* relay = body->GetObject().AddComponent<game::RagdollDamageRelay>();
        relay->SetTarget(&health);
    }
    health.ragdollImpulseThreshold = NpcKnockDownImpulse;
    npc.AddComponent<game::NpcRagdollController>();
    npc.AddComponent<game::ImpulseRouter>();
}

}  // namespace content
