#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/Animation/Animator.h"
#include "engine/Animation/AnimatorSystem.h"
#include "engine/Rendering/Camera.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Poses that turn bone "A" (and "B") by a fixed yaw, so tests can see which state is showing.
PoseFunction Yaw(float degrees, bool alsoB = false) {
    return [degrees, alsoB](PoseContext& ctx) {
        ctx.Bone(0).rotation = Euler(0, degrees, 0);
        if (alsoB) ctx.Bone(1).rotation = Euler(0, degrees, 0);
    };
}

float YawOf(const Transform& t) {
    return SignedAngle(Vec3Forward(), t.LocalRotation() * Vec3Forward(), Vec3Up());
}

// Base layer: Idle <-> Fire (trigger, any state), Idle -> Jump (trigger "Jump" and bool
// "Grounded"), Jump -> Idle at the end; an upper layer masked to bone A.
std::shared_ptr<AnimatorController> MakeController() {
    auto c = std::make_shared<AnimatorController>("Test");
    c->AddTrigger("Fire");
    c->AddTrigger("Jump");
    c->AddBool("Grounded");
    c->AddFloat("Speed");
    c->AddInt("Pose");
    c->SetBones({"A", "B"});

    AnimatorLayer& base = c->AddLayer("Base Layer");
    AnimatorState& idle = base.AddState("Idle", Yaw(0), 1.0f, true);
    base.AddState("Fire", Yaw(40), 0.25f, false).AddTransition("Idle").ExitTime(1.0f).Duration(0);
    base.AddState("Jump", Yaw(-40), 0.5f, false).AddTransition("Idle").ExitTime(1.0f).Duration(0);
    base.AddState("Run", Yaw(90, true), 1.0f, true)
        .AddTransition("Idle")
        .When("Speed", AnimatorConditionMode::Less, 0.5f)
        .Duration(0.5f);
    base.AddAnyStateTransition("Fire").When("Fire").Duration(0);
    idle.AddTransition("Jump").When("Jump").When("Grounded").Duration(0);
    idle.AddTransition("Run").When("Speed", AnimatorConditionMode::Greater, 0.5f).Duration(0.5f);

    AnimatorLayer& upper = c->AddLayer("Upper Body Layer", 0.0f);
    upper.mask = {"A"};
    upper.AddState("Empty");
    upper.AddState("Aim", Yaw(80, true))
        .AddTransition("Empty")
        .When("Pose", AnimatorConditionMode::Equals, 0)
        .Duration(0);
    upper.states.front().AddTransition("Aim").When("Pose", AnimatorConditionMode::Equals, 3).Duration(0);
    std::string errors;
    EXPECT_TRUE(c->Compile(&errors)) << errors;
    return c;
}

class AnimatorTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        model = Create("Model");
        a = Create("A", &model->GetTransform());
        b = Create("B", &a->GetTransform());
        a->GetTransform().SetLocalPosition({0, 1, 0});
        b->GetTransform().SetLocalPosition({0, 0.5f, 0});
        animator = model->AddComponent<Animator>(MakeController());
    }
    // One evaluation step of `dt` seconds, outside the frame loop.
    void Tick(float dt = 1.0f / 60.0f) { animator->Evaluate(dt); }

    Object* model = nullptr;
    Object* a = nullptr;
    Object* b = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionConsumesIt) {
    // Jump needs Grounded as well: the trigger waits, set, for as long as that is false.
    animator->SetTrigger("Jump");
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_TRUE(animator->IsInState(0, "Idle"));
    EXPECT_TRUE(animator->IsTriggerSet("Jump"));

    animator->SetBool("Grounded", true);
    Tick();
    EXPECT_TRUE(animator->IsInState(0, "Jump"));
    EXPECT_FALSE(animator->IsTriggerSet("Jump"));  // consumed by the transition

    // Consumed once: after Jump ends the state machine goes back to Idle and stays there.
    for (int i = 0; i < 60; ++i) Tick();
    EXPECT_TRUE(animator->IsInState(0, "Idle"));
}

TEST_F(AnimatorTest, ResetTriggerCancelsAPendingTrigger) {
    animator->SetTrigger("Jump");
    animator->ResetTrigger("Jump");
    animator->SetBool("Grounded", true);
    Tick();
    EXPECT_TRUE(animator->IsInState(0, "Idle"));
    EXPECT_FALSE(animator->IsTriggerSet("Jump"));
}

TEST_F(AnimatorTest, AnyStateTriggerFiresOnceAndDoesNotRestartItself) {
    animator->SetTrigger("Fire");
    Tick();
    EXPECT_TRUE(animator->IsInState(0, "Fire"));
    EXPECT_NEAR(YawOf(a->GetTransform()), 40.0f, 0.01f);
    // The any-state transition does not go to the state it is in (no self-transition).
    animator->SetTrigger("Fire");
    Tick();
    EXPECT_TRUE(animator->IsTriggerSet("Fire"));
    EXPECT_GT(animator->GetCurrentStateTime(0), 0.0f);
    // At the end (exit time 1 of 0.25 s) it goes back to Idle, where the pending trigger fires
    // again and is consumed.
    bool sawIdle = false;
    for (int i = 0; i < 20; ++i) {
        Tick();
        sawIdle = sawIdle || animator->IsInState(0, "Idle");
    }
    EXPECT_TRUE(sawIdle);
    EXPECT_TRUE(animator->IsInState(0, "Fire"));
    EXPECT_FALSE(animator->IsTriggerSet("Fire"));
}

TEST_F(AnimatorTest, StateNamesPerLayer) {
    EXPECT_EQ(animator->LayerCount(), 2);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Idle");
    EXPECT_EQ(animator->GetCurrentStateName(1), "Empty");
    animator->SetInt("Pose", 3);
    Tick();
    EXPECT_EQ(animator->GetCurrentStateName(1), "Aim");
    EXPECT_TRUE(animator->IsInState(1, "Aim"));
    EXPECT_FALSE(animator->IsInState(0, "Aim"));
    // Bad layers answer empty rather than failing.
    EXPECT_EQ(animator->GetCurrentStateName(7), "");
    EXPECT_EQ(animator->GetCurrentStateName(-1), "");
    EXPECT_FALSE(animator->IsInState(7, "Idle"));

    EXPECT_TRUE(animator->Play("Jump", 0, 0.5f));
    EXPECT_EQ(animator->GetCurrentStateName(0), "Jump");
    EXPECT_NEAR(animator->GetCurrentStateNormalizedTime(0), 0.5f, 1e-5f);
    EXPECT_FALSE(animator->Play("NoSuchState", 0));
}

TEST_F(AnimatorTest, LayerWeightByNameBlendsOnlyMaskedBones) {
    EXPECT_EQ(animator->GetLayerIndex("Upper Body Layer"), 1);
    EXPECT_EQ(animator->GetLayerIndex("Missing Layer"), -1);
    EXPECT_EQ(animator->GetLayerName(1), "Upper Body Layer");
    animator->SetInt("Pose", 3);

    Tick();
    EXPECT_NEAR(YawOf(a->GetTransform()), 0.0f, 0.01f);  // default weight 0

    EXPECT_TRUE(animator->SetLayerWeight("Upper Body Layer", 0.5f));
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.5f);
    Tick();
    EXPECT_NEAR(YawOf(a->GetTransform()), 40.0f, 0.05f);  // halfway to the layer's 80
    EXPECT_NEAR(YawOf(b->GetTransform()), 0.0f, 0.01f);   // B is outside the layer's mask

    animator->SetLayerWeight("Upper Body Layer", 7.0f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 1.0f);
    animator->SetLayerWeight(1, std::nanf(""));
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 1.0f);
    Tick();
    EXPECT_NEAR(YawOf(a->GetTransform()), 80.0f, 0.05f);

    // The base layer always plays at full weight.
    animator->SetLayerWeight("Base Layer", 0.0f);
    animator->SetLayerWeight("Upper Body Layer", 0.0f);
    animator->Play("Fire");
    Tick();
    EXPECT_NEAR(YawOf(a->GetTransform()), 40.0f, 0.05f);

    LogCapture log;
    EXPECT_FALSE(animator->SetLayerWeight("Missing Layer", 1.0f));
    EXPECT_FALSE(animator->SetLayerWeight("Missing Layer", 1.0f));
    EXPECT_EQ(log.CountContaining("Missing Layer"), 1);
}

TEST_F(AnimatorTest, UnknownAndMistypedParametersWarnOncePerName) {
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        animator->SetFloat("Nope", 1.0f);
        animator->SetTrigger("Nope");
        animator->SetBool("AlsoNope", true);
    }
    EXPECT_FALSE(animator->GetBool("Nope"));
    EXPECT_EQ(log.CountContaining("'Nope'"), 1);
    EXPECT_EQ(log.CountContaining("'AlsoNope'"), 1);

    // A parameter of another type is left alone, again with one warning.
    animator->SetInt("Speed", 3);
    animator->SetInt("Speed", 4);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.0f);
    EXPECT_EQ(log.CountContaining("'Speed'"), 1);

    // Non-finite floats are refused.
    animator->SetFloat("Speed", 2.0f);
    animator->SetFloat("Speed", std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 2.0f);
}

TEST_F(AnimatorTest, CrossFadeBlendsAndHoldsOrdinaryTransitions) {
    animator->SetFloat("Speed", 2.0f);
    Tick();
    EXPECT_TRUE(animator->IsInState(0, "Run"));
    EXPECT_TRUE(animator->IsInTransition(0));
    Tick(0.25f);  // half of the 0.5 s fade
    EXPECT_NEAR(YawOf(a->GetTransform()), 45.0f, 0.1f);

    // An ordinary transition waits for the fade to finish...
    animator->SetFloat("Speed", 0.0f);
    Tick(0.1f);
    EXPECT_TRUE(animator->IsInState(0, "Run"));
    // ...an any-state transition does not.
    animator->SetTrigger("Fire");
    Tick(0.01f);
    EXPECT_TRUE(animator->IsInState(0, "Fire"));
}

TEST_F(AnimatorTest, RebindRestartsLayersAndKeepsTheRestPose) {
    animator->SetFloat("Speed", 2.0f);
    for (int i = 0; i < 60; ++i) Tick();
    EXPECT_TRUE(animator->IsInState(0, "Run"));

    // Something else (a ragdoll) throws the bone around; rebinding and evaluating at zero time
    // snaps it back to the animated pose built on the original rest position.
    a->GetTransform().SetLocalPose({3, 3, 3}, Euler(10, 20, 30));
    animator->SetFloat("Speed", 0.0f);
    animator->Rebind();
    EXPECT_TRUE(animator->IsInState(0, "Idle"));
    animator->Evaluate(0.0f);
    EXPECT_NEAR(glm::length(a->GetTransform().LocalPosition() - Vec3(0, 1, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(YawOf(a->GetTransform()), 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.0f);
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectOnlyWhenOn) {
    auto c = std::make_shared<AnimatorController>("Mover");
    c->SetBones({"A"});
    c->AddLayer("Base Layer").AddState("Walk", [](PoseContext& ctx) {
        ctx.RootMotion() = {0, 0, 2.0f * ctx.DeltaTime()};
    });
    ASSERT_TRUE(c->Compile());
    animator->SetController(c);
    model->GetTransform().SetRotation(Euler(0, 90, 0));
    Tick(0.5f);
    EXPECT_NEAR(model->GetTransform().Position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(animator->LastRootMotion().z, 1.0f, 1e-5f);
    animator->SetApplyRootMotion(true);
    Tick(0.5f);
    // One metre along the model's forward, which yaw 90 turned to +x.
    EXPECT_NEAR(model->GetTransform().Position().x, 1.0f, 1e-4f);
}

TEST_F(AnimatorTest, SceneSystemEvaluatesLiveAnimatorsAfterUpdate) {
    Step();
    ASSERT_NE(GetScene().GetSystem<AnimatorSystem>(), nullptr);
    animator->SetTrigger("Fire");
    Step();
    EXPECT_TRUE(animator->IsInState(0, "Fire"));
    EXPECT_NEAR(YawOf(a->GetTransform()), 40.0f, 0.01f);

    // A disabled animator stands still.
    animator->SetEnabled(false);
    const float t = animator->GetCurrentStateTime(0);
    Step(5);
    EXPECT_FLOAT_EQ(animator->GetCurrentStateTime(0), t);
    animator->SetEnabled(true);
    Step();
    EXPECT_GT(animator->GetCurrentStateTime(0), t);
}

// Level of detail against the main camera (at the origin, looking down +z): four animators at
// 10 m ahead, 40 m ahead, 80 m ahead and 10 m behind. The near one advances every frame, the
// mid one one frame in three with the time gathered since, the far and the unseen ones not at
// all; brought into view, an animator is posed that same frame and its clock catches up.
TEST_F(AnimatorTest, FarAndUnseenAnimatorsArePosedLessOrNotAtAll) {
    Object* camObject = Create("MainCamera");
    camObject->AddComponent<Camera>()->isMain = true;
    struct Placed {
        Vec3 at;
        Animator* animator = nullptr;
        Object* boneA = nullptr;
    };
    Placed placed[] = {{{0, 0, 10}}, {{0, 0, 40}}, {{0, 0, 80}}, {{0, 0, -10}}};
    model->SetActive(false);  // the fixture's own animator stays out of the counts
    for (Placed& p : placed) {
        Object* m = Create("Lod");
        m->GetTransform().SetPosition(p.at);
        p.boneA = Create("A", &m->GetTransform());
        Create("B", &p.boneA->GetTransform());
        p.animator = m->AddComponent<Animator>(MakeController());
    }
    Step();
    auto& system = *GetScene().GetSystem<AnimatorSystem>();
    EXPECT_EQ(system.Counts().full, 1);
    EXPECT_EQ(system.Counts().reduced, 1);
    EXPECT_EQ(system.Counts().frozen, 2);
    for (Placed& p : placed) p.animator->SetTrigger("Fire");
    int midPosed = 0;
    float last = placed[1].animator->GetCurrentStateTime(0);
    bool lastFire = false;
    for (int f = 0; f < 6; ++f) {
        Step();
        const float now = placed[1].animator->GetCurrentStateTime(0);
        const bool fire = placed[1].animator->IsInState(0, "Fire");
        if (now != last || fire != lastFire) ++midPosed;
        last = now;
        lastFire = fire;
    }
    EXPECT_TRUE(placed[0].animator->IsInState(0, "Fire"));
    EXPECT_NEAR(YawOf(placed[0].boneA->GetTransform()), 40.0f, 0.01f);
    EXPECT_EQ(midPosed, 2);
    EXPECT_TRUE(placed[1].animator->IsInState(0, "Fire"));
    for (int i : {2, 3}) {
        EXPECT_FALSE(placed[i].animator->IsInState(0, "Fire")) << i;
        EXPECT_NEAR(YawOf(placed[i].boneA->GetTransform()), 0.0f, 0.01f) << i;
    }
    // The one behind comes into view: posed at once, its clock caught up on the held time.
    placed[3].animator->GetTransform().SetPosition({0, 0, 8});
    Step();
    EXPECT_TRUE(placed[3].animator->IsInState(0, "Fire"));
    EXPECT_NEAR(YawOf(placed[3].boneA->GetTransform()), 40.0f, 0.01f);
    EXPECT_EQ(system.Counts().full, 2);
}

TEST_F(AnimatorTest, NonFinitePoseIsNotWritten) {
    auto c = std::make_shared<AnimatorController>("Broken");
    c->SetBones({"A"});
    c->AddLayer("Base Layer").AddState("Bad", [](PoseContext& ctx) {
        ctx.Bone(0).position = Vec3(std::nanf(""));
    });
    ASSERT_TRUE(c->Compile());
    animator->SetController(c);
    LogCapture log;
    Tick();
    Tick();
    EXPECT_TRUE(IsFinite(a->GetTransform().LocalPosition()));
    EXPECT_EQ(log.CountContaining("not finite"), 1);
}

TEST_F(AnimatorTest, MissingBonesAreReportedOnceAndSkipped) {
    auto c = std::make_shared<AnimatorController>("Partial");
    c->SetBones({"A", "Ghost"});
    c->AddLayer("Base Layer").AddState("Pose", Yaw(30, true));
    ASSERT_TRUE(c->Compile());
    LogCapture log;
    animator->SetController(c);
    Tick();
    Tick();
    EXPECT_EQ(log.CountContaining("'Ghost'"), 1);
    EXPECT_EQ(animator->BoneTransform(1), nullptr);
    EXPECT_NEAR(YawOf(a->GetTransform()), 30.0f, 0.01f);
}

TEST(AnimatorControllerTest, CompileReportsEveryMistake) {
    AnimatorController c("Bad");
    c.AddBool("Flag");
    c.AddFloat("Flag");
    c.SetBones({"A"});
    AnimatorLayer& l = c.AddLayer("Base Layer");
    l.mask = {"NotABone"};
    AnimatorState& s = l.AddState("Idle");
    s.AddTransition("Nowhere").When("Flag");
    s.AddTransition("Idle").When("Missing");
    s.AddTransition("Idle");
    l.AddState("Other").AddTransition("Idle").When("Flag", AnimatorConditionMode::Equals, 1);
    std::string errors;
    {
        LogCapture quiet;
        EXPECT_FALSE(c.Compile(&errors));
    }
    for (const char* expected :
         {"duplicate parameter 'Flag'", "mask bone 'NotABone'", "'Nowhere' goes to an unknown state",
          "unknown parameter 'Missing'", "neither conditions nor an exit time", "does not fit its type"}) {
        EXPECT_NE(errors.find(expected), std::string::npos) << expected << "\n" << errors;
    }

    // An animator refuses a controller that did not compile.
    Animator animator;
    LogCapture log;
    animator.SetController(std::make_shared<AnimatorController>(c));
    EXPECT_FALSE(animator.HasController());
    EXPECT_TRUE(log.Contains("not compiled"));
}

}  // namespace
