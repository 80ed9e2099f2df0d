/*
 * Builds humanoid characters in a scene and checks their skeleton, proportions, walking, and
 * lying, aiming and idle poses by where the bones end up. Poses reach the bones by two routes.
 * Some tests set parameters on an animator and call Evaluate, which runs the small state graph
 * built below. Others go through Pose, which hands a rest pose to one pose function and writes the
 * result straight to the bones. Either way the tests then read bone transforms back through the
 * rig, so a reading reflects whichever pose was applied last.
 */
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "engine/Animation/Animator.h"
#include "engine/Animation/HumanoidPoses.h"
#include "engine/Animation/HumanoidRig.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

using B = HumanoidBone;

// A humanoid graph just big enough for the tests: Idle <-> Locomotion on "IsMoving", with the
// stride driven by "Speed" and root motion forwards at that speed.
std::shared_ptr<AnimatorController> WalkerController() {
    // A new controller is made for each character. The bone names fix the bone order, and the two
    // parameters have to exist under the same names that the states, the transitions and the tests
    // use.
    auto c = std::make_shared<AnimatorController>("Walker");
    c->SetBones(HumanoidBoneNames());
    c->AddFloat("Speed");
    c->AddBool("IsMoving");
    AnimatorLayer& base = c->AddLayer("Base Layer");
    AnimatorState& idle = base.AddState("Idle", [](PoseContext& ctx) {
        HumanoidPoses::Idle(ctx.Pose(), ctx.RestPose(), ctx.Time(), ctx.Variation());
    });
    AnimatorState& walk = base.AddState("Locomotion", [](PoseContext& ctx) {
        const float v = ctx.Float("Speed");
        // Memory(0) is a reference to a float that has to keep its value between evaluations. The
        // stride phase is accumulated there from the speed and the time step, so a change of speed
        // alters how fast the phase advances and does not make it jump.
        float& phase = ctx.Memory(0);
        phase = HumanoidPoses::AdvancePhase(phase, ctx.DeltaTime(), v);
        HumanoidPoses::Locomotion(ctx.Pose(), ctx.RestPose(), phase, v, 0.0f, ctx.Variation());
        // Root motion is the distance for this one step, not a velocity. At 1.4 m/s and a step of
        // 1/120 s it is about 0.0117 m along +z. It uses the same v that advances the phase, which
        // is what lets a planted foot stay in place while the body moves over it.
        ctx.RootMotion() = {0.0f, 0.0f, v * ctx.DeltaTime()};
    });
    // The transitions have zero duration, so the tests don't have to allow for a long blend
    // between the two states.
    idle.AddTransition("Locomotion").When("IsMoving").Duration(0.0f);
    walk.AddTransition("Idle").When("IsMoving", AnimatorConditionMode::IfNot).Duration(0.0f);
    // EXPECT does not return from the function, so a graph that fails to compile is reported and
    // still handed to the caller.
    EXPECT_TRUE(c->Compile());
    return c;
}

class HumanoidTest : public testing_support::SceneFixture {
protected:
    // Plain pointers to one built character, which this struct does not free. World reads the live
    // transform, so a value needed after the next pose must be copied first.
    struct Character {
        Object* model = nullptr;
        HumanoidRig* rig = nullptr;
        Animator* animator = nullptr;
        Vec3 World(B bone) const { return rig->Bone(bone)->Position(); }
    };

    // The rig is built before the animator is added, so the bone objects already exist under the
    // model by then. The variation goes to the animator alone; tests that use Pose pass their own
    // value to the pose function.
    Character Make(const char* name, float variation = 0.3f, const HumanoidProportions& p = {}) {
        Character c;
        c.model = Create(name);
        c.rig = HumanoidRig::Build(*c.model, p);
        c.animator = c.model->AddComponent<Animator>(WalkerController());
        c.animator->SetVariation(variation);
        return c;
    }

    // Poses a rig directly with one of the pose functions (no animator involved).
    template <typename F>
    void Pose(Character& c, F&& fn) {
        // Collects the local transforms the bones have now, in bone index order, which is also the
        // order in which the result is written back.
        PoseBuffer rest, pose;
        for (int i = 0; i < HumanoidBoneCount; ++i) {
            const Transform* t = c.rig->Bone(static_cast<B>(i));
            rest.push_back({t->LocalPosition(), t->LocalRotation()});
        }
        // Only the first call for a model records its transforms as the rest pose. On later calls
        // the bones still hold the previous pose, so the stored copy replaces what was just read.
        // The first Pose call must therefore come before anything else has moved the bones.
        if (rests_.count(c.model) == 0) rests_[c.model] = rest;
        rest = rests_[c.model];
        // The pose starts as a copy of the rest pose, so a bone that the pose function leaves
        // alone ends up at rest and keeps nothing from an earlier call.
        pose = rest;
        fn(pose, rest);
        for (int i = 0; i < HumanoidBoneCount; ++i)
            c.rig->Bone(static_cast<B>(i))->SetLocalPose(pose[i].position, pose[i].rotation);
    }

    // Rest pose per model, filled by the first Pose call. GoogleTest makes a new fixture object
    // for each test, so the map starts out empty.
    std::map<Object*, PoseBuffer> rests_;
};

// Compares several ways to reach the same bone: by scene search, by the rig's name lookup, by
// index and through the animator. They must agree on one transform, because poses are written by
// index while the bones are named objects in the scene.
TEST_F(HumanoidTest, EveryBoneIsFoundByNameInABuiltRig) {
    Character c = Make("Model");
    ASSERT_NE(c.rig, nullptr);
    EXPECT_EQ(c.model->GetTransform().GetChild(0)->GetObject().Name(), "mixamorig:Hips");
    ASSERT_EQ(HumanoidBoneNames().size(), 20u);
    for (int i = 0; i < HumanoidBoneCount; ++i) {
        const std::string& name = HumanoidBoneNames()[static_cast<size_t>(i)];
        Object* found = GetScene().FindObject(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(c.rig->FindBone(name), &found->GetTransform()) << name;
        EXPECT_EQ(HumanoidBoneIndex(name), i);
        // A negative parent index marks the root bone, which hangs directly under the model.
        const int parent = HumanoidBoneParent(i);
        const Transform* expectedParent =
            parent < 0 ? &c.model->GetTransform() : c.rig->Bone(static_cast<B>(parent));
        EXPECT_EQ(found->GetTransform().Parent(), expectedParent) << name;
        EXPECT_EQ(c.animator->BoneTransform(i), &found->GetTransform());
    }
    EXPECT_EQ(
        c.model->FindChild(
            "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:Neck/mixamorig:Head"),
        &c.rig->Bone(B::Head)->GetObject());
    // Lookup needs the full name with its prefix; the short form must find nothing.
    EXPECT_EQ(c.rig->FindBone("Hips"), nullptr);

    // Heights follow the proportions.
    const HumanoidDimensions& d = c.rig->Dimensions();
    EXPECT_NEAR(c.World(B::Head).y, d.headHeight, 1e-4f);
    EXPECT_NEAR(c.World(B::LeftFoot).y, d.ankleHeight, 1e-4f);
    EXPECT_NEAR(c.World(B::RightArm).x - c.World(B::LeftArm).x, 2.0f * d.shoulderHalfWidth, 1e-4f);
    EXPECT_LT(c.World(B::LeftHand).y, c.World(B::LeftUpLeg).y);  // arms hang at rest
}

// Covers the three ways a proportion can be wrong. A height of 9 comes down to the upper limit of
// 2.3, a width of -1 goes up to the lower limit of 0.26, and NaN, which cannot be clamped to
// either end, becomes the default.
TEST_F(HumanoidTest, ProportionsAreClampedAndNonFiniteOnesTakeDefaults) {
    HumanoidProportions p;
    p.height = 9.0f;
    p.legFraction = std::nanf("");
    p.shoulderWidth = -1.0f;
    const HumanoidProportions c = p.Clamped();
    EXPECT_FLOAT_EQ(c.height, 2.3f);
    EXPECT_FLOAT_EQ(c.legFraction, HumanoidProportions{}.legFraction);
    EXPECT_FLOAT_EQ(c.shoulderWidth, 0.26f);
    // The raw values are passed here, not the clamped copy, so Build has to clean them itself. A
    // NaN leg fraction that got through would make the head height NaN and fail the comparison.
    Character tall = Make("Tall", 0.3f, p);
    EXPECT_NEAR(tall.World(B::Head).y, tall.rig->Dimensions().headHeight, 1e-4f);
    EXPECT_GT(tall.World(B::Head).y, 2.0f);
}

TEST_F(HumanoidTest, PoseEvaluationIsDeterministic) {
    Character a = Make("A", 0.42f);
    Character b = Make("B", 0.42f);
    Character other = Make("Other", 0.9f);
    b.model->GetTransform().SetPosition({5, 0, 3});  // where the model stands must not matter
    // Moving is on for frames 41 to 159. The speed climbs by 0.02 a frame to 2.98 at frame 149 and
    // drops to 0 at frame 150, so the run covers both transitions and a sudden speed change in the
    // middle of walking.
    auto drive = [](Character& c, int frame) {
        c.animator->SetBool("IsMoving", frame > 40 && frame < 160);
        c.animator->SetFloat("Speed", 0.02f * static_cast<float>(frame % 150));
        c.animator->Evaluate(1.0f / 60.0f);
    };
    bool variationShows = false;
    for (int frame = 0; frame < 200; ++frame) {
        drive(a, frame);
        drive(b, frame);
        drive(other, frame);
        for (int i = 0; i < HumanoidBoneCount; ++i) {
            const Transform* ta = a.rig->Bone(static_cast<B>(i));
            const Transform* tb = b.rig->Bone(static_cast<B>(i));
            const Quat qa = ta->LocalRotation(), qb = tb->LocalRotation();
            const Vec3 pa = ta->LocalPosition(), pb = tb->LocalPosition();
            // Compares the raw bytes, so even a difference in the last bit fails. Two characters
            // with equal inputs must do exactly the same arithmetic.
            ASSERT_EQ(std::memcmp(&qa, &qb, sizeof(Quat)), 0) << "bone " << i << " frame " << frame;
            ASSERT_EQ(std::memcmp(&pa, &pb, sizeof(Vec3)), 0) << "bone " << i << " frame " << frame;
            if (QuatAngle(qa, other.rig->Bone(static_cast<B>(i))->LocalRotation()) > 0.5f)
                variationShows = true;
        }
    }
    EXPECT_TRUE(variationShows);  // another variation gives another character

    // Evaluating again without advancing time gives the same pose.
    const Quat before = a.rig->Bone(B::LeftUpLeg)->LocalRotation();
    a.animator->Evaluate(0.0f);
    EXPECT_LT(QuatAngle(before, a.rig->Bone(B::LeftUpLeg)->LocalRotation()), 1e-3f);
}

// One stretch during which the ankle stood still: where it began, and the greatest distance from
// that point seen while it lasted.
struct Plant {
    Vec3 start;
    float spread = 0.0f;
};

// Walks a character at a constant speed (root motion on) and returns the places where its left
// foot stood flat on the ground, with how far the ankle wandered while it stood there.
std::vector<Plant> Plants(Animator& animator, const Transform& ankle, float speed, float seconds) {
    animator.SetApplyRootMotion(true);
    animator.SetBool("IsMoving", true);
    animator.SetFloat("Speed", speed);
    const float dt = 1.0f / 120.0f;
    std::vector<Plant> plants;
    Vec3 prev = ankle.Position();
    bool inPlant = false;
    // At 1.4 m/s the body moves about 0.0117 m per step, and the foot counts as still below 2% of
    // that, about 0.00023 m. Scaling the limit with the speed keeps the test equally strict for
    // slow and fast walks.
    const float still = 0.02f * speed * dt;  // far below the body's own motion per frame
    for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
        animator.Evaluate(dt);
        const Vec3 now = ankle.Position();
        // The first eleven steps are skipped so that the change from idle to walking is not taken
        // for a plant. Height is ignored here, but the spread below is measured in all three
        // dimensions.
        const bool planted = i > 10 && glm::length(Horizontal(now - prev)) < still;
        // A plant opens on the step where the foot changes from moving to still. Its start is the
        // previous position, because the small movement just measured began there.
        if (planted && !inPlant) plants.push_back({prev, 0.0f});
        if (planted)
            plants.back().spread = std::max(plants.back().spread, glm::length(now - plants.back().start));
        inPlant = planted;
        prev = now;
    }
    return plants;
}

// Slow, constant slip could stay under the per-step limit used to detect a plant, so the total
// drift over each plant is checked as well and must stay below 2 mm.
TEST_F(HumanoidTest, PlantedFeetDoNotSlideAndTheStrideGrowsWithSpeed) {
    float previousStride = 0.0f;
    int n = 0;
    for (float speed : {0.8f, 1.4f, 2.5f, 4.0f, 6.0f}) {
        // Each speed gets a new character, so no phase or position carries over. The temporary
        // string lives until the end of the full expression, which keeps the pointer valid
        // throughout Make.
        Character c = Make(("Walker" + std::to_string(n++)).c_str());
        const std::vector<Plant> plants = Plants(*c.animator, *c.rig->Bone(B::LeftFoot), speed, 4.0f);
        // This stops the test when there are too few plants, because the first two are indexed
        // below without another check.
        ASSERT_GE(plants.size(), 3u) << "speed " << speed;
        for (const Plant& p : plants) EXPECT_LT(p.spread, 0.002f) << "speed " << speed;  // no sliding
        // A planted foot comes down again one cycle (two steps) further on.
        for (size_t i = 1; i < plants.size(); ++i) {
            const float stride = plants[i].start.z - plants[i - 1].start.z;
            EXPECT_NEAR(stride, 2.0f * HumanoidPoses::StepLength(speed), 0.01f) << "speed " << speed;
        }
        const float stride = plants[1].start.z - plants[0].start.z;
        EXPECT_GT(stride, previousStride + 0.05f) << "speed " << speed;
        previousStride = stride;
        // The foot rests on the ground, and the body stays upright enough to read as walking.
        EXPECT_NEAR(plants[0].start.y, c.rig->Dimensions().ankleHeight, 0.005f);
        EXPECT_GT(c.World(B::Head).y, 0.85f * c.rig->Dimensions().headHeight);
    }
}

// Step length times step rate must give back the speed, or the feet would cover a different
// distance than the body. NaN and negative speeds give a step length of exactly zero.
TEST(HumanoidPosesTest, StepLengthFollowsSpeed) {
    float previous = 0.0f;
    for (float speed : {0.5f, 1.0f, 1.5f, 3.0f, 5.0f, 8.0f, 11.0f}) {
        const float step = HumanoidPoses::StepLength(speed);
        EXPECT_GT(step, previous) << speed;
        EXPECT_NEAR(step * HumanoidPoses::StepRate(speed), speed, 1e-4f);
        previous = step;
    }
    EXPECT_GT(HumanoidPoses::StepRate(3.0f, 1.0f),
              HumanoidPoses::StepRate(3.0f, 0.0f));  // fleeing steps faster
    EXPECT_EQ(HumanoidPoses::StepLength(std::nanf("")), 0.0f);
    EXPECT_EQ(HumanoidPoses::StepLength(-2.0f), 0.0f);
}

TEST_F(HumanoidTest, LyingPosesFaceTheRightWay) {
    struct Case {
        bool faceUp;
        float chestFrontDotUp;
    };
    for (const Case& cs : {Case{true, 1.0f}, Case{false, -1.0f}}) {
        Character c = Make(cs.faceUp ? "Up" : "Down");
        Pose(c, [&](PoseBuffer& p, const PoseBuffer& r) { HumanoidPoses::Dead(p, r, cs.faceUp, 0.3f); });
        EXPECT_LT(c.World(B::Hips).y, 0.25f);
        EXPECT_LT(c.World(B::Head).y, 0.35f);
        EXPECT_GT(c.World(B::Head).y, 0.0f);
        // The dot product is 1 when the chest faces straight up and -1 when it faces straight
        // down. A tolerance of 0.1 allows a tilt of about 25 degrees.
        EXPECT_NEAR(glm::dot(c.rig->Bone(B::Spine2)->Forward(), Vec3Up()), cs.chestFrontDotUp, 0.1f);
    }
}

// Samples the movement at 101 evenly spaced times from 0 to 1 and limits how far each bone may
// turn and the hips may rise or fall between neighbours. A jump anywhere in the sequence breaks
// one of those limits.
TEST_F(HumanoidTest, GetUpRisesSmoothlyFromLyingToTheRestPose) {
    for (bool faceUp : {true, false}) {
        Character c = Make(faceUp ? "GetUpFaceUp" : "GetUpFaceDown");
        std::vector<Quat> prev;
        float prevHips = 0.0f;
        for (int step = 0; step <= 100; ++step) {
            const float t = static_cast<float>(step) / 100.0f;
            Pose(c, [&](PoseBuffer& p, const PoseBuffer& r) { HumanoidPoses::GetUp(p, r, faceUp, t); });
            // World rotations are compared, so a jump in a parent bone also shows in the bones
            // below it.
            std::vector<Quat> now;
            for (int i = 0; i < HumanoidBoneCount; ++i)
                now.push_back(c.rig->Bone(static_cast<B>(i))->Rotation());
            if (!prev.empty()) {
                for (int i = 0; i < HumanoidBoneCount; ++i) {
                    EXPECT_LT(QuatAngle(prev[static_cast<size_t>(i)], now[static_cast<size_t>(i)]), 12.0f)
                        << "bone " << i << " t " << t << " faceUp " << faceUp;
                }
                EXPECT_LT(std::fabs(c.World(B::Hips).y - prevHips), 0.05f) << "t " << t;
            }
            if (step == 0) {
                EXPECT_LT(c.World(B::Head).y, 0.35f);
            }
            prev = now;
            prevHips = c.World(B::Hips).y;
        }
        // Ends exactly on the rest pose, so the idle that follows starts without a jump.
        const PoseBuffer& rest = rests_[c.model];
        for (int i = 0; i < HumanoidBoneCount; ++i) {
            const Transform* t = c.rig->Bone(static_cast<B>(i));
            EXPECT_LT(QuatAngle(t->LocalRotation(), rest[static_cast<size_t>(i)].rotation), 0.01f);
            EXPECT_LT(glm::length(t->LocalPosition() - rest[static_cast<size_t>(i)].position), 1e-4f);
        }
    }
}

TEST_F(HumanoidTest, ArrestedHandsAreBehindTheHead) {
    Character c = Make("Arrested");
    Pose(c, [](PoseBuffer& p, const PoseBuffer& r) { HumanoidPoses::Arrested(p, r, 1.3f); });
    for (B hand : {B::LeftHand, B::RightHand}) {
        EXPECT_GT(c.World(hand).y, c.World(B::Head).y);
        // Characters face +z, so a smaller z than the head's means behind it.
        EXPECT_LT(c.World(hand).z, c.World(B::Head).z);
        EXPECT_LT(glm::length(c.World(hand) - c.World(B::Head)), 0.3f);
    }
}

TEST_F(HumanoidTest, AimPosesPutTheHandsWhereTheWeaponGoes) {
    Character c = Make("Aim");
    // Measured before the first Pose call, while the character still stands as it was built.
    const float shoulder = c.World(B::RightArm).y;
    const float reach = c.rig->Dimensions().upperArm + c.rig->Dimensions().foreArm;

    Pose(c, [](PoseBuffer& p, const PoseBuffer& r) {
        HumanoidPoses::UpperBody(p, r, HumanoidPoses::Aim::PistolTwoHands, 0.0f);
    });
    EXPECT_GT(c.World(B::RightHand).z, 0.4f);
    EXPECT_NEAR(c.World(B::RightHand).y, shoulder, 0.12f);
    EXPECT_LT(glm::length(c.World(B::RightHand) - c.World(B::LeftHand)), 0.12f);  // both hands on the grip
    // The direction in which a held weapon points is the hand's local down axis, turned into world
    // space by the bone's rotation. The rifle and bat checks below use the same axis.
    EXPECT_GT(glm::dot(c.rig->Bone(B::RightHand)->Rotation() * Vec3Down(), Vec3Forward()), 0.9f);

    Pose(c, [](PoseBuffer& p, const PoseBuffer& r) {
        HumanoidPoses::UpperBody(p, r, HumanoidPoses::Aim::PistolOneHand, 0.0f);
    });
    EXPECT_GT(glm::length(c.World(B::RightHand) - c.World(B::RightArm)), 0.9f * reach);  // arm out straight
    EXPECT_LT(c.World(B::LeftHand).y, c.World(B::LeftUpLeg).y + 0.1f);                   // the other hangs

    // A rifle points ahead along the line between the hands.
    Pose(c, [](PoseBuffer& p, const PoseBuffer& r) {
        HumanoidPoses::UpperBody(p, r, HumanoidPoses::Aim::Rifle, 0.0f);
    });
    const Vec3 barrel = c.rig->Bone(B::RightHand)->Rotation() * Vec3Down();
    EXPECT_GT(glm::dot(barrel, Vec3Forward()), 0.95f);
    EXPECT_GT(glm::dot(glm::normalize(c.World(B::LeftHand) - c.World(B::RightHand)), barrel), 0.95f);

    Pose(c, [](PoseBuffer& p, const PoseBuffer& r) {
        HumanoidPoses::UpperBody(p, r, HumanoidPoses::Aim::Bat, 0.0f);
    });
    EXPECT_GT(c.World(B::RightHand).y, shoulder - 0.1f);
    EXPECT_GT(glm::dot(c.rig->Bone(B::RightHand)->Rotation() * Vec3Down(), Vec3Up()),
              0.5f);  // the bat points up

    // A punch reaches out and comes back to the guard.
    Pose(c, [](PoseBuffer& p, const PoseBuffer& r) { HumanoidPoses::Punch(p, r, 0.35f); });
    // Copied before the next Pose call moves the hand again.
    const float extended = c.World(B::RightHand).z;
    Pose(c, [](PoseBuffer& p, const PoseBuffer& r) { HumanoidPoses::Punch(p, r, 1.0f); });
    EXPECT_GT(extended, c.World(B::RightHand).z + 0.2f);
}

// Samples times from 0 to 14.43 s in steps of 0.37 s. The foot has to stay within 1 mm of where it
// was at time 0, whatever the rest of the body does.
TEST_F(HumanoidTest, IdleKeepsTheFeetPlanted) {
    Character c = Make("Idle", 0.7f);
    Vec3 first{};
    for (int i = 0; i < 40; ++i) {
        const float t = 0.37f * static_cast<float>(i);
        Pose(c, [&](PoseBuffer& p, const PoseBuffer& r) { HumanoidPoses::Idle(p, r, t, 0.7f); });
        if (i == 0) first = c.World(B::LeftFoot);
        EXPECT_LT(glm::length(c.World(B::LeftFoot) - first), 1e-3f) << t;
    }
}

}  // namespace
