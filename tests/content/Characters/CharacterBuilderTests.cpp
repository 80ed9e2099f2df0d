/*
 * Builds characters in a test scene and checks the skeleton, the colours and clothing, the ragdoll
 * parts and the animator's states. CharacterTest gives the tests lookups into a built character;
 * HumanoidGraphTest adds one ready police character for the animator tests. Those set parameters
 * or triggers, advance the scene by steps or seconds, and then read state names or bone positions,
 * so the waits depend on how long the transitions and clips last.
 */
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "content/Characters/CharacterBuilder.h"
#include "content/Characters/CharacterRagdoll.h"
#include "content/Characters/HumanoidAnimatorController.h"
#include "engine/Animation/Animator.h"
#include "engine/Animation/HumanoidPoses.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/HingeJoint.h"
#include "engine/Physics/Joint.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Rendering/MeshRenderer.h"
#include "support/SceneFixture.h"

using namespace engine;
using namespace content;

namespace {

using P = HumanoidParams;

// AnimatorOf and RigOf go through the child named "Model" without a null check, so they suit only
// characters that have one. Find returns the first object with the name, which can be the root
// itself, or null.
class CharacterTest : public testing_support::SceneFixture {
protected:
    Animator* AnimatorOf(Object* character) {
        return character->FindChild("Model")->GetComponent<Animator>();
    }
    HumanoidRig* RigOf(Object* character) {
        return character->FindChild("Model")->GetComponent<HumanoidRig>();
    }
    Object* Find(Object* root, const std::string& name) {
        Object* found = nullptr;
        root->VisitSubtree(true, [&](const Object& o) {
            if (o.Name() == name) found = const_cast<Object*>(&o);
            return found == nullptr;
        });
        return found;
    }
};

TEST_F(CharacterTest, ModelChildHoldsTheRigAndTheAnimator) {
    Object* c = BuildCharacter(GetScene(), CharacterRole::Civilian, 7);
    Object* model = c->FindChild("Model");
    ASSERT_NE(model, nullptr);
    // The skeleton leads the model's children, where ragdoll code looks for it.
    EXPECT_EQ(model->GetTransform().GetChild(0)->GetObject().Name(), "mixamorig:Hips");
    Animator* animator = model->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->HasController());
    EXPECT_FALSE(animator->ApplyRootMotion());
    // The animator's bone indices must run in the order of HumanoidBoneNames: index i has to give
    // the very transform found under the i-th name.
    for (int i = 0; i < HumanoidBoneCount; ++i) {
        const std::string& name = HumanoidBoneNames()[static_cast<size_t>(i)];
        Object* bone = Find(model, name);
        ASSERT_NE(bone, nullptr) << name;
        EXPECT_EQ(animator->BoneTransform(i), &bone->GetTransform()) << name;
    }
    ASSERT_NE(FindWeaponHolder(*c), nullptr);
    EXPECT_TRUE(FindWeaponHolder(*c)->IsChildOf(RigOf(c)->Bone(HumanoidBone::RightHand)));
    // Shapes hang off the bones and everything sits on the character layer.
    EXPECT_GT(c->GetComponentsInChildren<MeshRenderer>().size(), 20u);
    c->VisitSubtree(true, [](const Object& o) {
        EXPECT_EQ(o.Layer(), GameLayers::Character) << o.Name();
        return true;
    });
}

TEST_F(CharacterTest, LooksFollowRoleAndSeed) {
    // The same pair always gives the same look.
    const CharacterLook a = MakeCharacterLook(CharacterRole::Civilian, 42);
    const CharacterLook b = MakeCharacterLook(CharacterRole::Civilian, 42);
    EXPECT_EQ(a.shirt, b.shirt);
    EXPECT_EQ(a.skin, b.skin);
    EXPECT_FLOAT_EQ(a.body.height, b.body.height);

    std::set<std::tuple<float, float, float>> shirts;
    std::set<int> heights;
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        const CharacterLook civ = MakeCharacterLook(CharacterRole::Civilian, seed);
        shirts.insert({civ.shirt.r, civ.shirt.g, civ.shirt.b});
        // Heights are counted in steps of 0.01: 1.789 becomes 178, so civilians whose heights are
        // nearly the same count once in the set.
        heights.insert(static_cast<int>(civ.body.height * 100.0f));
        EXPECT_FALSE(civ.cap || civ.badge || civ.bandana);
        EXPECT_NE(civ.shirt, PoliceBlue);
        EXPECT_NE(civ.shirt, GangColor);

        const CharacterLook cop = MakeCharacterLook(CharacterRole::Police, seed);
        EXPECT_EQ(cop.shirt, PoliceBlue);
        EXPECT_TRUE(cop.cap);
        EXPECT_TRUE(cop.badge);

        const CharacterLook gang = MakeCharacterLook(CharacterRole::Gang, seed);
        EXPECT_EQ(gang.shirt, GangColor);
        EXPECT_TRUE(gang.bandana);
        EXPECT_FALSE(gang.cap);
    }
    EXPECT_GE(shirts.size(), 8u);  // civilians are a varied crowd
    EXPECT_GE(heights.size(), 15u);

    // The built models wear it: a cap on police heads, a bandana on gang faces.
    Object* cop = BuildCharacter(GetScene(), CharacterRole::Police, 3);
    Object* gang = BuildCharacter(GetScene(), CharacterRole::Gang, 3);
    EXPECT_NE(Find(cop, "Geo_Cap"), nullptr);
    EXPECT_EQ(Find(gang, "Geo_Cap"), nullptr);
    ASSERT_NE(Find(gang, "Geo_Bandana"), nullptr);
    // The expected colour comes from a separate call with the same role and seed, which works
    // because the same pair gives the same look.
    EXPECT_EQ(Find(gang, "Geo_Bandana")->GetComponent<MeshRenderer>()->SharedMaterial()->MainColor(),
              MakeCharacterLook(CharacterRole::Gang, 3).accent);
    EXPECT_EQ(Find(cop, "Geo_Chest")->GetComponent<MeshRenderer>()->SharedMaterial()->MainColor(),
              PoliceBlue);
}

TEST_F(CharacterTest, RagdollPartsWaitKinematicWithCollidersOff) {
    Object* c = BuildCharacter(GetScene(), CharacterRole::Gang, 5);
    HumanoidRig* rig = RigOf(c);
    const std::vector<Rigidbody*> bodies = c->GetComponentsInChildren<Rigidbody>(true);
    // Equal counts, together with the body found on each ragdoll bone below, mean that no other
    // object in the character carries a Rigidbody.
    ASSERT_EQ(bodies.size(), RagdollBones.size());
    float mass = 0.0f;
    for (HumanoidBone b : RagdollBones) {
        Object* bone = rig->BoneObject(b);
        Rigidbody* body = bone->GetComponent<Rigidbody>();
        ASSERT_NE(body, nullptr) << bone->Name();
        EXPECT_TRUE(body->IsKinematic());
        mass += body->Mass();
        for (Collider* col : bone->GetComponents<Collider>()) EXPECT_FALSE(col->Enabled()) << bone->Name();
        // The hips are the top of the ragdoll, so there is no part above them to be joined to.
        if (b != HumanoidBone::Hips) {
            Joint* joint = bone->GetComponent<Joint>();
            ASSERT_NE(joint, nullptr) << bone->Name();
            // Each joint ties a part to the nearest part above it.
            ASSERT_NE(joint->ConnectedBody(), nullptr);
            EXPECT_TRUE(bone->GetTransform().IsChildOf(&joint->ConnectedBody()->GetTransform()))
                << bone->Name();
        }
    }
    EXPECT_GT(mass, 45.0f);
    EXPECT_LT(mass, 95.0f);
    // No collider under the model is live while it is animated.
    for (Collider* col : c->GetComponentsInChildren<Collider>(true)) EXPECT_FALSE(col->Enabled());
}

TEST_F(CharacterTest, LimpBodyFallsInOnePieceAndBendsKneesTheRightWay) {
    Object* ground = Create("Ground");
    // A box 1 high centred at y = -0.5 has its top at y = 0, which is the level the height checks
    // below count from.
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(Vec3(20, 1, 20));
    Object* c = BuildCharacter(GetScene(), CharacterRole::Civilian, 9);
    HumanoidRig* rig = RigOf(c);
    Step(2);
    // Taken in the order of RagdollBones while the animator still poses the body, so index i here
    // and in the loop below means the same bone.
    std::vector<Vec3> restLocal;
    for (HumanoidBone b : RagdollBones) restLocal.push_back(rig->Bone(b)->LocalPosition());
    // Go limp the way the ragdoll controller does: animator off, bodies simulated, colliders on.
    AnimatorOf(c)->SetEnabled(false);
    for (Collider* col : c->GetComponentsInChildren<Collider>(true)) col->SetEnabled(true);
    for (Rigidbody* body : c->GetComponentsInChildren<Rigidbody>(true)) body->SetKinematic(false);
    rig->BoneObject(HumanoidBone::Spine1)
        ->GetComponent<Rigidbody>()
        ->AddForce({0, 0, 120.0f}, ForceMode::Impulse);
    StepSeconds(3.0f);

    EXPECT_LT(rig->Bone(HumanoidBone::Hips)->Position().y, 0.4f);
    EXPECT_GT(rig->Bone(HumanoidBone::Head)->Position().y, -0.05f);  // on the ground, not through it
    for (size_t i = 1; i < RagdollBones.size(); ++i) {
        // Joints hold: each part stays where the part above carries it.
        const Transform* bone = rig->Bone(RagdollBones[i]);
        EXPECT_TRUE(IsFinite(bone->Position()));
        // Turning a joint does not change a bone's local position, so a shift of 0.03 or more
        // means that the part has been pulled away from its parent.
        EXPECT_LT(glm::length(bone->LocalPosition() - restLocal[i]), 0.03f) << bone->GetObject().Name();
    }
    for (HumanoidBone knee : {HumanoidBone::LeftLeg, HumanoidBone::RightLeg}) {
        auto* hinge = rig->BoneObject(knee)->GetComponent<HingeJoint>();
        ASSERT_NE(hinge, nullptr);
        EXPECT_GT(hinge->Angle(), -8.0f);  // never bent backwards
        // The shin bends behind the thigh, never in front of it.
        const Transform* shin = rig->Bone(knee);
        const Vec3 thighDown = shin->Parent()->Rotation() * Vec3Down();
        const Vec3 shinDown = shin->Rotation() * Vec3Down();
        const Vec3 thighFront = shin->Parent()->Rotation() * Vec3Forward();
        // thighDown is at right angles to thighFront, so this is the sine of the shin's forward
        // swing. A shin folded back by 90 degrees gives -1 and passes, one 30 degrees in front
        // gives 0.5 and fails; 0.15 allows about 8.6 degrees of slack.
        EXPECT_LT(glm::dot(shinDown - thighDown, thighFront), 0.15f);
    }
}

// ---- The humanoid animator graph ----

class HumanoidGraphTest : public CharacterTest {
protected:
    // GoogleTest makes a new fixture for each test, so parameters and triggers set in one do not
    // reach the next. The base is set up first because BuildCharacter needs the scene it provides.
    void SetUp() override {
        CharacterTest::SetUp();
        character = BuildCharacter(GetScene(), CharacterRole::Police, 1);
        animator = AnimatorOf(character);
        rig = RigOf(character);
    }
    Object* character = nullptr;
    Animator* animator = nullptr;
    HumanoidRig* rig = nullptr;
};

TEST_F(HumanoidGraphTest, HasTheParametersAndLayersTheGameUses) {
    for (const char* name : {P::Speed, P::IsMoving, P::IsFleeing, P::IsArrested, P::IsDead, P::UpperBodyPose,
                             P::UpperBodyAttackFists, P::UpperBodyAttackBat, P::GetUpFaceUp, P::GetUpFaceDown,
                             P::DoCheckShoe, P::DoInspect}) {
        EXPECT_TRUE(animator->HasParameter(name)) << name;
    }
    EXPECT_EQ(animator->GetLayerIndex("Base Layer"), 0);
    EXPECT_EQ(animator->GetLayerIndex("Upper Body Layer"), 1);
    EXPECT_EQ(animator->GetLayerIndex("Upper Body Layer Pistol"), 2);
    // Both upper layers start without influence. Their states still follow the parameters, as the
    // pose test below shows, but do not show on the body until a weight is raised.
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.0f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(2), 0.0f);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Idle");
}

TEST_F(HumanoidGraphTest, BaseLayerStatesFollowTheParameters) {
    struct Case {
        const char* param;
        const char* state;
    };
    for (const Case& cs :
         {Case{P::IsMoving, "Locomotion"}, Case{P::IsArrested, "Arrested"}, Case{P::IsDead, "Dead"}}) {
        animator->SetBool(cs.param, true);
        Step(2);
        EXPECT_EQ(animator->GetCurrentStateName(0), cs.state) << cs.param;
        animator->SetBool(cs.param, false);
        StepSeconds(0.5f);
        EXPECT_EQ(animator->GetCurrentStateName(0), "Idle") << cs.param;
    }
    // Dead wins over arrested.
    animator->SetBool(P::IsArrested, true);
    // Both bools go up before the graph is stepped, so neither state has a head start and the
    // result shows which one has priority.
    animator->SetBool(P::IsDead, true);
    StepSeconds(0.5f);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Dead");
    EXPECT_LT(rig->Bone(HumanoidBone::Head)->Position().y, 0.4f);
}

TEST_F(HumanoidGraphTest, GetUpPlaysAboutOnePointSixSecondsThenIdles) {
    for (const char* trigger : {P::GetUpFaceUp, P::GetUpFaceDown}) {
        animator->SetTrigger(trigger);
        Step();
        EXPECT_EQ(animator->GetCurrentStateName(0), trigger);
        // Entering the state must use up the trigger; left set, it could start the get-up again
        // after Idle.
        EXPECT_FALSE(animator->IsTriggerSet(trigger));
        EXPECT_LT(rig->Bone(HumanoidBone::Head)->Position().y, 0.6f);  // starts on the ground
        StepSeconds(1.4f);
        EXPECT_EQ(animator->GetCurrentStateName(0), trigger);
        // After one step and 1.4 seconds the state is still active, and 0.4 seconds later it must
        // be over, which places its end between about 1.4 and 1.8 seconds.
        StepSeconds(0.4f);
        EXPECT_EQ(animator->GetCurrentStateName(0), "Idle");
        EXPECT_GT(rig->Bone(HumanoidBone::Head)->Position().y, 1.4f);
    }
}

TEST_F(HumanoidGraphTest, MenuVariantsPlayOnlyFromIdleAndReturnToIt) {
    animator->SetTrigger(P::DoCheckShoe);
    Step();
    EXPECT_EQ(animator->GetCurrentStateName(0), "CheckShoe");
    // A second variant asked for meanwhile waits for Idle, then plays.
    animator->SetTrigger(P::DoInspect);
    StepSeconds(1.0f);
    EXPECT_EQ(animator->GetCurrentStateName(0), "CheckShoe");
    // DoInspect has to stay raised through the first variant: still CheckShoe at about 1 second,
    // Inspect by 3, and Idle again by 6.3.
    StepSeconds(2.0f);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Inspect");
    StepSeconds(3.3f);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Idle");
}

TEST_F(HumanoidGraphTest, UpperBodyLayersFollowPoseAndLetGoWhileDead) {
    struct Case {
        int pose;
        const char* upper;
        const char* pistol;
    };
    // Pose 3 is the one case that fills both layers. 9 has no state of its own and must end in
    // Empty just as 0 does. The cases run straight on, so each pose also has to be reachable from
    // the one before it.
    for (const Case& cs :
         {Case{1, "Fists", "Empty"}, Case{2, "Bat", "Empty"}, Case{3, "Pistol", "PistolOneHand"},
          Case{4, "Tommy", "Empty"}, Case{9, "Empty", "Empty"}, Case{0, "Empty", "Empty"}}) {
        animator->SetInt(P::UpperBodyPose, cs.pose);
        StepSeconds(0.3f);
        EXPECT_EQ(animator->GetCurrentStateName(1), cs.upper) << cs.pose;
        EXPECT_EQ(animator->GetCurrentStateName(2), cs.pistol) << cs.pose;
    }
    // Both are set before the next step, with the layers in Empty after the last case, so IsDead
    // has to win over a pose that asks for Pistol and PistolOneHand.
    animator->SetInt(P::UpperBodyPose, 3);
    animator->SetBool(P::IsDead, true);
    StepSeconds(0.3f);
    EXPECT_EQ(animator->GetCurrentStateName(1), "Empty");
    EXPECT_EQ(animator->GetCurrentStateName(2), "Empty");
}

TEST_F(HumanoidGraphTest, BlowsPlayOnceAndReturnToThePose) {
    // Without a weight the arm would not move, and the punch distance at the end is read from the
    // real hand position.
    animator->SetLayerWeight("Upper Body Layer", 1.0f);
    animator->SetInt(P::UpperBodyPose, 2);
    StepSeconds(0.3f);
    animator->ResetTrigger(P::UpperBodyAttackBat);
    animator->SetTrigger(P::UpperBodyAttackBat);
    Step();
    EXPECT_EQ(animator->GetCurrentStateName(1), "AttackBat");
    EXPECT_FALSE(animator->IsTriggerSet(P::UpperBodyAttackBat));
    StepSeconds(0.8f);
    EXPECT_EQ(animator->GetCurrentStateName(1), "Bat");

    animator->SetInt(P::UpperBodyPose, 1);
    StepSeconds(0.3f);
    const float guard = rig->Bone(HumanoidBone::RightHand)->Position().z;
    animator->SetTrigger(P::UpperBodyAttackFists);
    StepSeconds(0.14f);
    EXPECT_EQ(animator->GetCurrentStateName(1), "AttackFists");
    // The police model faces +z: the punch reaches forwards.
    EXPECT_GT(rig->Bone(HumanoidBone::RightHand)->Position().z, guard + 0.15f);
}

TEST_F(HumanoidGraphTest, WalkingStrideGrowsWithSpeed) {
    // The animator's own root motion carries the model, so the planted foot can be watched.
    animator->SetApplyRootMotion(true);
    animator->SetBool(P::IsMoving, true);
    float previous = 0.0f;
    for (float speed : {1.0f, 1.8f, 3.2f, 5.0f}) {
        animator->SetFloat(P::Speed, speed);
        StepSeconds(1.0f);  // settle into the gait
        // The left foot's planted positions, one cycle apart.
        std::vector<float> plants;
        Vec3 prev = rig->Bone(HumanoidBone::LeftFoot)->Position();
        bool planted = false;
        for (int i = 0; i < 180; ++i) {
            Step();
            const Vec3 now = rig->Bone(HumanoidBone::LeftFoot)->Position();
            const bool still = glm::length(Horizontal(now - prev)) < 0.001f;
            // Only the first still step of each plant is recorded, so one plant gives one entry.
            // If sampling starts with the foot already down, that entry is still right, since a
            // planted foot hardly moves.
            if (still && !planted) plants.push_back(now.z);
            planted = still;
            prev = now;
        }
        ASSERT_GE(plants.size(), 2u) << speed;
        // One cycle of the same foot spans a left and a right step, hence twice StepLength: a step
        // length of 0.7 calls for a stride of 1.4, give or take 0.03.
        const float stride = plants[1] - plants[0];
        EXPECT_NEAR(stride, 2.0f * HumanoidPoses::StepLength(speed), 0.03f) << speed;
        // previous starts at 0, so the first speed only has to carry the foot towards +z; each
        // later one must beat the stride before it.
        EXPECT_GT(stride, previous) << speed;
        previous = stride;
    }
}

}  // namespace
