#include <memory>
#include <string>

#include "engine/Animation/Animator.h"
#include "engine/Animation/AnimatorController.h"
#include "engine/Core/Log.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/Physics/RagdollController.h"
#include "support/SceneFixture.h"

using engine::Vec3;
using game::RagdollController;

namespace {

constexpr float HipsMass = 2.0f;
constexpr float AnimatedYaw = 30.0f;

struct Behaviour : engine::Component {};

// A two-part body: "Hips" (2 kg, the root body the pushes reach) and "Chest" above it, both
// built animated (kinematic, colliders off), under a root that carries the animator, a capsule
// and a behaviour to switch off while limp. The animator poses the hips turned 30 degrees.
class RagdollTest : public testing_support::SceneFixture {
protected:
    static std::shared_ptr<engine::AnimatorController> Controller() {
        auto c = std::make_shared<engine::AnimatorController>("Pose");
        c->SetBones({"Hips"});
        c->AddLayer("Base Layer").AddState("Idle", [](engine::PoseContext& ctx) {
            ctx.Bone(0).rotation = engine::Euler(0.0f, AnimatedYaw, 0.0f);
        });
        EXPECT_TRUE(c->Compile());
        return c;
    }

    RagdollController* Make(bool startActive = false, bool withBodies = true) {
        root = Create("Character");
        root->SetActive(false);
        root->GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
        root->AddComponent<engine::Animator>(Controller());
        capsule = root->AddComponent<engine::CharacterController>();
        behaviour = root->AddComponent<Behaviour>();
        if (withBodies) {
            hips = Create("Hips", &root->GetTransform());
            hips->GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
            hipsBody = hips->AddComponent<engine::Rigidbody>();
            hipsBody->SetMass(HipsMass);
            hipsBody->SetKinematic(true);
            hipsBody->SetUseGravity(false);
            hips->AddComponent<engine::BoxCollider>(Vec3(0.3f))->SetEnabled(false);
            engine::Object* chest = Create("Chest", &hips->GetTransform());
            chest->GetTransform().SetLocalPosition({0.0f, 0.5f, 0.0f});
            chestBody = chest->AddComponent<engine::Rigidbody>();
            chestBody->SetKinematic(true);
            chestBody->SetUseGravity(false);
            chest->AddComponent<engine::BoxCollider>(Vec3(0.3f))->SetEnabled(false);
        }
        auto* r = root->AddComponent<RagdollController>();
        r->startActive = startActive;
        r->disableOnRagdoll.emplace_back(behaviour);
        root->SetActive(true);
        return r;
    }

    static void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    void ExpectAnimated(const RagdollController& r) {
        EXPECT_FALSE(r.IsRagdoll());
        EXPECT_TRUE(root->GetComponent<engine::Animator>()->Enabled());
        EXPECT_TRUE(behaviour->Enabled());
        ASSERT_EQ(r.Bodies().size(), 2u);
        for (auto& b : r.Bodies()) EXPECT_TRUE(b->IsKinematic());
        // Every gathered collider is off while animated; the capsule is not among them and is on.
        ASSERT_EQ(r.Colliders().size(), 2u);
        for (auto& c : r.Colliders()) EXPECT_FALSE(c->Enabled()) << c->GetObject().Name();
        EXPECT_TRUE(capsule->Enabled());
    }

    engine::Object* root = nullptr;
    engine::Object* hips = nullptr;
    engine::Rigidbody* hipsBody = nullptr;
    engine::Rigidbody* chestBody = nullptr;
    engine::CharacterController* capsule = nullptr;
    engine::Component* behaviour = nullptr;
};

TEST_F(RagdollTest, CreationGathersTheBodiesAndStartsAnimatedOrLimp) {
    RagdollController* r = Make();
    EXPECT_EQ(r->RootBody(), hipsBody);  // no body on the root: the first one below it
    ExpectAnimated(*r);
    EXPECT_EQ(&r->CameraTarget(), &root->GetTransform());
    r->impulseBody = chestBody;
    EXPECT_EQ(&r->CameraTarget(), &chestBody->GetTransform());

    RagdollController* limp = Make(/*startActive=*/true);
    EXPECT_TRUE(limp->IsRagdoll());
    for (auto& b : limp->Bodies()) EXPECT_FALSE(b->IsKinematic());
    EXPECT_FALSE(root->GetComponent<engine::Animator>()->Enabled());
    // The capsule goes with the animator: off while limp.
    EXPECT_FALSE(capsule->Enabled());
    EXPECT_FALSE(behaviour->Enabled());
    EXPECT_EQ(hipsBody->Velocity(), Vec3(0.0f));  // starting limp gives no push
}

TEST_F(RagdollTest, WithoutBodiesItWarnsAndStillSwitches) {
    engine::LogCapture log;
    RagdollController* r = Make(false, /*withBodies=*/false);
    EXPECT_TRUE(log.Contains("RagdollController: No Rigidbodies found under ragdollRoot 'Character'."));
    r->EnableRagdoll(Vec3(0, 1, 0), 10.0f, Vec3(0.0f));
    EXPECT_TRUE(r->IsRagdoll());
    EXPECT_FALSE(root->GetComponent<engine::Animator>()->Enabled());
    EXPECT_FALSE(behaviour->Enabled());
    EXPECT_FALSE(capsule->Enabled());  // off while limp, whatever the collider pass does
}

struct RagdollPushCase {
    const char* name;
    Vec3 direction;
    float force;
    Vec3 pointFromCentre;  // added to the hips' centre; (NaN) for the origin itself
    bool atOrigin;
    float multiplier;
    Vec3 velocity;  // of the hips right after going limp
};

class RagdollPushTable : public RagdollTest, public ::testing::WithParamInterface<RagdollPushCase> {};

TEST_P(RagdollPushTable, PushesTheRootBodyOnceAsItGoesLimp) {
    const RagdollPushCase& c = GetParam();
    RagdollController* r = Make();
    r->impulseMultiplier = c.multiplier;
    const Vec3 centre = hipsBody->WorldCenterOfMass();
    ASSERT_NEAR(centre.y, 6.0f, 1e-4f);
    game::DamageInfo info;
    info.hitNormal = c.direction;
    info.impulse = c.force;
    info.hitPoint = c.atOrigin ? Vec3(0.0f) : centre + c.pointFromCentre;
    r->EnableRagdoll(info);
    EXPECT_TRUE(r->IsRagdoll());
    ExpectNear(hipsBody->Velocity(), c.velocity);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RagdollPushTable,
    ::testing::Values(
        // A death record without point or direction throws the body straight up.
        RagdollPushCase{"NoPointNoDirection", Vec3(0.0f), 4.0f, Vec3(0.0f), true, 1.0f, {0, 4.0f / HipsMass, 0}},
        RagdollPushCase{
            "DirectionIsNormalised", Vec3(5, 0, 0), 4.0f, Vec3(0.0f), false, 1.0f, {4.0f / HipsMass, 0, 0}},
        // Without a direction the push runs from the point through the centre of mass.
        RagdollPushCase{"AwayFromThePoint", Vec3(0.0f), 4.0f, Vec3(0, 0, -1), false, 1.0f, {0, 0, 4.0f / HipsMass}},
        RagdollPushCase{"Multiplied", Vec3(0, 0, 1), 2.0f, Vec3(0.0f), true, 3.0f, {0, 0, 6.0f / HipsMass}},
        RagdollPushCase{"AtTheThresholdNothing", Vec3(1, 0, 0), 0.1f, Vec3(0.0f), true, 1.0f, Vec3(0.0f)},
        RagdollPushCase{"JustAboveItPushes", Vec3(1, 0, 0), 0.11f, Vec3(0.0f), true, 1.0f, {0.11f / HipsMass, 0, 0}},
        RagdollPushCase{"NotANumberNothing", Vec3(1, 0, 0), std::nanf(""), Vec3(0.0f), true, 1.0f, Vec3(0.0f)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RagdollTest, OnlyTheFirstEnablePushesWhileApplyImpulseNeedsALimpBody) {
    RagdollController* r = Make();
    game::ImpulseInfo push;
    push.direction = Vec3(1, 0, 0);
    push.force = 2.0f;
    r->ApplyImpulse(push);  // animated: ignored
    EXPECT_FALSE(r->IsRagdoll());
    EXPECT_TRUE(hipsBody->IsKinematic());

    r->EnableRagdoll(push);
    ExpectNear(hipsBody->Velocity(), {1.0f, 0, 0});
    r->EnableRagdoll(Vec3(0, 0, 1), 100.0f, Vec3(0.0f));  // already limp: no push, no reset
    ExpectNear(hipsBody->Velocity(), {1.0f, 0, 0});
    r->ApplyImpulse(push);
    ExpectNear(hipsBody->Velocity(), {2.0f, 0, 0});
}

TEST_F(RagdollTest, DisableRightAfterGoingLimpStopsTheBodiesAndSnapsThePose) {
    RagdollController* r = Make();
    Step(2);
    const Vec3 restLocal = hips->GetTransform().LocalPosition();
    r->EnableRagdoll(Vec3(1, 0, 0), 20.0f, Vec3(0, 7, 0));  // above the centre: it spins too
    Step(6);
    ASSERT_GT(glm::length(hips->GetTransform().LocalPosition() - restLocal), 0.05f);

    r->DisableRagdoll();
    ExpectAnimated(*r);
    EXPECT_EQ(hipsBody->Velocity(), Vec3(0.0f));
    EXPECT_EQ(hipsBody->AngularVelocity(), Vec3(0.0f));
    ExpectNear(hips->GetTransform().LocalPosition(), restLocal);
    EXPECT_NEAR(engine::QuatToEuler(hips->GetTransform().LocalRotation()).y, AnimatedYaw, 0.01f);

    r->DisableRagdoll();  // already animated: nothing
    ExpectAnimated(*r);
}

}  // namespace
