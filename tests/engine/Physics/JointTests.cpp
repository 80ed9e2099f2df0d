// Joints: hinges turn about their axis within limits, cone twists hold their cone, fixed
// joints hold the pose, linked bodies do not collide, and joints break past their force.
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/Physics/ConeTwistJoint.h"
#include "engine/Physics/FixedJoint.h"
#include "engine/Physics/HingeJoint.h"

using namespace engine;

namespace {

class JointTest : public physics_test::PhysicsFixture {};

TEST_F(JointTest, HingeSwingsAboutItsAxisOnly) {
    // A pendulum: pivot 1 m above the bob, hinge axis x, pushed along z.
    Rigidbody* bob = DynamicBox("Bob", {0, 5, 0}, Vec3(0.3f));
    auto* hinge = bob->GetObject().AddComponent<HingeJoint>();
    hinge->SetAnchor({0, 1, 0});
    hinge->SetAxis({1, 0, 0});
    bob->SetVelocity({0, 0, 2});
    const Vec3 pivot(0, 6, 0);
    float maxAngle = 0.0f;
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        Vec3 p = bob->GetTransform().Position();
        EXPECT_NEAR(glm::length(p - pivot), 1.0f, 0.02f);
        EXPECT_NEAR(p.x, 0.0f, 1e-3f);
        maxAngle = std::max(maxAngle, std::fabs(hinge->Angle()));
    }
    EXPECT_GT(maxAngle, 20.0f);  // it did swing
    Vec3 w = bob->AngularVelocity();
    EXPECT_NEAR(w.y, 0.0f, 1e-3f);
    EXPECT_NEAR(w.z, 0.0f, 1e-3f);
}

TEST_F(JointTest, HingeLimitsHoldTheAngle) {
    Rigidbody* door = DynamicBox("Door", {0, 5, 0}, {0.1f, 2, 1});
    door->SetUseGravity(false);
    auto* hinge = door->GetObject().AddComponent<HingeJoint>();
    hinge->SetAnchor({0, 0, -0.5f});  // along the door's edge
    hinge->SetAxis({0, 1, 0});
    hinge->SetLimits(true, -10.0f, 10.0f);
    door->SetAngularVelocity({0, 8, 0});
    float maxAngle = 0.0f;
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        maxAngle = std::max(maxAngle, std::fabs(hinge->Angle()));
    }
    EXPECT_GT(maxAngle, 8.0f);
    EXPECT_LT(maxAngle, 13.0f);
}

TEST_F(JointTest, ConeTwistKeepsTheLimbInsideItsCone) {
    // An upper body held in place and a limb hanging below it on a 20 degree cone.
    Rigidbody* torso = DynamicBox("Torso", {0, 5, 0}, {0.5f, 0.5f, 0.5f});
    torso->SetKinematic(true);
    Rigidbody* limb = DynamicBox("Limb", {0, 4.25f, 0}, {0.2f, 0.6f, 0.2f});
    auto* cone = limb->GetObject().AddComponent<ConeTwistJoint>();
    cone->SetConnectedBody(torso);
    cone->SetAnchor({0, 0.35f, 0});
    cone->SetAxis({0, -1, 0});  // twist axis along the limb
    cone->SetLimits(20.0f, 20.0f, 10.0f);
    limb->AddForceAtPosition({1.5f, 0, 0}, limb->GetTransform().Position() + Vec3(0, -0.3f, 0), ForceMode::Impulse);
    float worst = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        Vec3 down = limb->GetTransform().TransformDirection({0, -1, 0});
        worst = std::max(worst, Angle(down, Vec3Down()));
    }
    EXPECT_GT(worst, 10.0f);
    EXPECT_LT(worst, 24.0f);
    EXPECT_TRUE(cone->IsBuilt());
}

TEST_F(JointTest, FixedJointHoldsThePoseAndLinkedBodiesDoNotCollide) {
    Ground();
    // Overlapping boxes: linked by a fixed joint they stay as they are instead of being
    // pushed apart.
    Rigidbody* a = DynamicBox("A", {0, 3, 0}, Vec3(1.0f));
    Rigidbody* b = DynamicBox("B", {0.8f, 3.2f, 0}, Vec3(1.0f));
    auto* joint = a->GetObject().AddComponent<FixedJoint>();
    joint->SetConnectedBody(b);
    Steps(100);
    Vec3 rel = a->GetTransform().InverseTransformPoint(b->GetTransform().Position());
    EXPECT_NEAR(rel.x, 0.8f, 0.02f);
    EXPECT_NEAR(rel.y, 0.2f, 0.02f);
    EXPECT_LT(a->GetTransform().Position().y, 1.0f);  // they fell together onto the ground
    EXPECT_EQ(World().ContactPairCount(), 2);         // each with the ground, none between them
}

TEST_F(JointTest, BreaksPastItsForceAndTellsOnce) {
    Rigidbody* heavy = DynamicBox("Heavy", {0, 5, 0}, Vec3(0.5f), 5.0f);
    auto* joint = heavy->GetObject().AddComponent<FixedJoint>();
    joint->SetBreakForce(10.0f);  // the weight is 49 N
    int broken = 0;
    joint->Broken().Subscribe([&](Joint&) { ++broken; });
    Steps(20);
    EXPECT_TRUE(joint->IsBroken());
    EXPECT_FALSE(joint->IsBuilt());
    EXPECT_EQ(broken, 1);
    EXPECT_LT(heavy->GetTransform().Position().y, 4.5f);

    Rigidbody* light = DynamicBox("Light", {5, 5, 0}, Vec3(0.5f), 0.5f);
    auto* strong = light->GetObject().AddComponent<FixedJoint>();
    strong->SetBreakForce(100.0f);
    Steps(20);
    EXPECT_FALSE(strong->IsBroken());
    EXPECT_NEAR(light->GetTransform().Position().y, 5.0f, 0.01f);
}

TEST_F(JointTest, SurvivesItsBodiesGoingKinematicAndBack) {
    Rigidbody* upper = DynamicBox("Upper", {0, 5, 0}, Vec3(0.4f));
    Rigidbody* lower = DynamicBox("Lower", {0, 4.4f, 0}, Vec3(0.4f));
    auto* hinge = lower->GetObject().AddComponent<HingeJoint>();
    hinge->SetConnectedBody(upper);
    hinge->SetAnchor({0, 0.3f, 0});
    upper->SetKinematic(true);
    lower->SetKinematic(true);
    Steps(5);
    EXPECT_TRUE(hinge->IsBuilt());
    lower->SetKinematic(false);  // limp limb below an animated one
    Steps(30);
    EXPECT_TRUE(hinge->IsBuilt());
    EXPECT_NEAR(glm::length(lower->GetTransform().Position() - Vec3(0, 4.4f, 0)), 0.0f, 0.02f);
    // The body going away takes the constraint with it; coming back rebuilds it.
    upper->SetEnabled(false);
    EXPECT_FALSE(hinge->IsBuilt());
    upper->SetEnabled(true);
    Steps(1);
    EXPECT_TRUE(hinge->IsBuilt());
}

}  // namespace
