/*
 * Assembles the one animation graph that humanoid characters share: a full-body layer for
 * standing, moving, getting up, arrest and death, and two masked layers above it for weapon poses
 * and blows. Build declares the parameters, fills the layers and compiles the result. The graph is
 * then steered by its parameters, and the state functions write poses from the rest pose and the
 * clock. As the graph is shared and const, these functions keep nothing of their own: what must
 * last between frames lives in the context's memory slots.
 */
#include "content/Characters/HumanoidAnimatorController.h"

#include <algorithm>
#include <string>

#include "engine/Animation/AnimatorController.h"
#include "engine/Animation/HumanoidPoses.h"
#include "engine/Animation/HumanoidRig.h"
#include "engine/Core/Log.h"

namespace content {

using namespace engine;
using P = HumanoidParams;
using Mode = AnimatorConditionMode;
using Aim = HumanoidPoses::Aim;

namespace {

// The bones the upper-body layers may change: the chest up, both arms.
std::vector<std::string> UpperBodyMask() {
    // Hips, lower spine and legs are left out, so the base layer keeps moving them while the arms
    // hold a weapon.
    std::vector<std::string> mask;
    for (HumanoidBone b : {HumanoidBone::Spine2, HumanoidBone::Neck, HumanoidBone::Head,
                           HumanoidBone::LeftShoulder, HumanoidBone::LeftArm, HumanoidBone::LeftForeArm,
                           HumanoidBone::LeftHand, HumanoidBone::RightShoulder, HumanoidBone::RightArm,
                           HumanoidBone::RightForeArm, HumanoidBone::RightHand}) {
        mask.emplace_back(HumanoidBoneName(b));
    }
    return mask;
}

// Memory slot 0 holds the stride phase and slot 1 the amount of panic. Panic is updated first
// because it feeds both the phase and the pose. With frames of 0.02 s it moves by 0.06 each, so
// the full change takes 17 frames.
void Locomotion(PoseContext& c) {
    const float speed = c.Float(P::Speed);
    float& phase = c.Memory(0);
    float& flee = c.Memory(1);
    // Panic comes on and wears off over a third of a second rather than at once.
    flee = MoveTowards(flee, c.Bool(P::IsFleeing) ? 1.0f : 0.0f, c.DeltaTime() * 3.0f);
    phase = HumanoidPoses::AdvancePhase(phase, c.DeltaTime(), speed, flee);
    HumanoidPoses::Locomotion(c.Pose(), c.RestPose(), phase, speed, flee, c.Variation());
    // The distance covered this frame along the character's own +z: speed 3 over 0.02 s gives
    // 0.06. A negative speed gives none.
    c.RootMotion() = {0.0f, 0.0f, std::max(speed, 0.0f) * c.DeltaTime()};
}

// `aim` is captured by value because the returned function outlives the caller's table of poses.
PoseFunction UpperBody(Aim aim) {
    return [aim](PoseContext& c) { HumanoidPoses::UpperBody(c.Pose(), c.RestPose(), aim, c.Time()); };
}

// Blocks the upper-body poses while the whole body is taken (dead, arrested).
AnimatorTransition& WhileFree(AnimatorTransition& t) {
    // Adds to the conditions the transition already has, and returns the same transition so that
    // the caller can go on chaining.
    return t.When(P::IsDead, Mode::IfNot).When(P::IsArrested, Mode::IfNot);
}

// The references taken here are used after further AddState calls, so the layer must not move its
// states in memory as it grows.
void BuildBaseLayer(AnimatorController& c) {
    AnimatorLayer& base = c.AddLayer(P::BaseLayer, 1.0f);
    AnimatorState& idle = base.AddState("Idle", [](PoseContext& ctx) {
        // The variation shifts the clock so that characters standing together do not move in step:
        // 0.4 puts one 20 seconds ahead.
        HumanoidPoses::Idle(ctx.Pose(), ctx.RestPose(), ctx.Time() + 50.0f * ctx.Variation(),
                            ctx.Variation());
    });
    AnimatorState& move = base.AddState("Locomotion", Locomotion);
    AnimatorState& arrested = base.AddState("Arrested", [](PoseContext& ctx) {
        HumanoidPoses::Arrested(ctx.Pose(), ctx.RestPose(), ctx.Time());
    });
    AnimatorState& dead = base.AddState("Dead", [](PoseContext& ctx) {
        HumanoidPoses::Dead(ctx.Pose(), ctx.RestPose(), true, ctx.Variation());
    });
    // The state shares its name with the trigger that starts it. Its pose follows normalized time,
    // so the length sets the pace of the whole movement.
    AnimatorState& upFaceUp = base.AddState(
        P::GetUpFaceUp,
        [](PoseContext& ctx) {
            HumanoidPoses::GetUp(ctx.Pose(), ctx.RestPose(), true, ctx.NormalizedTime());
        },
        P::GetUpSeconds, false);
    AnimatorState& upFaceDown = base.AddState(
        P::GetUpFaceDown,
        [](PoseContext& ctx) {
            HumanoidPoses::GetUp(ctx.Pose(), ctx.RestPose(), false, ctx.NormalizedTime());
        },
        P::GetUpSeconds, false);
    AnimatorState& checkShoe = base.AddState(
        "CheckShoe",
        [](PoseContext& ctx) { HumanoidPoses::CheckShoe(ctx.Pose(), ctx.RestPose(), ctx.NormalizedTime()); },
        2.6f, false);
    AnimatorState& inspect = base.AddState(
        "Inspect",
        [](PoseContext& ctx) { HumanoidPoses::Inspect(ctx.Pose(), ctx.RestPose(), ctx.NormalizedTime()); },
        3.0f, false);
    base.defaultState = "Idle";

    // Death and arrest take over from anywhere. A get-up starts at once without a blend: the
    // body it follows lies on the ground, whatever pose the model showed a moment before.
    base.AddAnyStateTransition("Dead").When(P::IsDead).Duration(0.25f);
    // The test on IsDead keeps this from competing with the transition above when both flags are
    // set: a character killed while arrested goes to Dead.
    base.AddAnyStateTransition("Arrested").When(P::IsArrested).When(P::IsDead, Mode::IfNot).Duration(0.3f);
    // ToSelf lets the trigger restart the get-up when it is already playing.
    base.AddAnyStateTransition(P::GetUpFaceUp).When(P::GetUpFaceUp).Duration(0.0f).ToSelf();
    base.AddAnyStateTransition(P::GetUpFaceDown).When(P::GetUpFaceDown).Duration(0.0f).ToSelf();

    idle.AddTransition("Locomotion").When(P::IsMoving).Duration(0.2f);
    idle.AddTransition("CheckShoe").When(P::DoCheckShoe).Duration(0.25f);
    idle.AddTransition("Inspect").When(P::DoInspect).Duration(0.25f);
    move.AddTransition("Idle").When(P::IsMoving, Mode::IfNot).Duration(0.25f);
    dead.AddTransition("Idle").When(P::IsDead, Mode::IfNot).Duration(0.3f);
    arrested.AddTransition("Idle").When(P::IsArrested, Mode::IfNot).Duration(0.3f);
    // These states play to their end before leaving. The route to Idle has no condition besides
    // the end, so with IsMoving set both routes hold at that moment; Locomotion is added ahead of
    // it.
    for (AnimatorState* s : {&upFaceUp, &upFaceDown, &checkShoe, &inspect}) {
        s->AddTransition("Locomotion").ExitTime(1.0f).When(P::IsMoving).Duration(0.2f);
        s->AddTransition("Idle").ExitTime(1.0f).Duration(0.15f);
    }
    // Starting to walk cuts a menu variant short.
    checkShoe.AddTransition("Locomotion").When(P::IsMoving).Duration(0.25f);
    inspect.AddTransition("Locomotion").When(P::IsMoving).Duration(0.25f);
}

void BuildUpperBodyLayer(AnimatorController& c, const std::vector<std::string>& mask) {
    AnimatorLayer& upper = c.AddLayer(P::UpperBodyLayer, 0.0f);
    upper.mask = mask;
    struct PoseState {
        const char* name;
        int value;
        Aim aim;
    };
    // `value` is the UpperBodyPose number that selects the row. A row with a value above 4 also
    // needs the Greater limit of the Empty routes below raised, or both routes would match.
    const PoseState poses[] = {{"Fists", 1, Aim::Fists},
                               {"Bat", 2, Aim::Bat},
                               {"Pistol", 3, Aim::PistolTwoHands},
                               {"Tommy", 4, Aim::Rifle}};
    upper.AddState("Empty");
    for (const PoseState& p : poses) upper.AddState(p.name, UpperBody(p.aim));
    upper.AddState(
        "AttackFists",
        [](PoseContext& ctx) { HumanoidPoses::Punch(ctx.Pose(), ctx.RestPose(), ctx.NormalizedTime()); },
        0.4f, false);
    upper.AddState(
        "AttackBat",
        [](PoseContext& ctx) { HumanoidPoses::BatSwing(ctx.Pose(), ctx.RestPose(), ctx.NormalizedTime()); },
        0.55f, false);
    upper.defaultState = "Empty";

    // Blows restart when they come again before the last one ended.
    WhileFree(upper.AddAnyStateTransition("AttackFists").When(P::UpperBodyAttackFists))
        .Duration(0.05f)
        .ToSelf();
    WhileFree(upper.AddAnyStateTransition("AttackBat").When(P::UpperBodyAttackBat)).Duration(0.05f).ToSelf();

    // Every held pose (and the end of a blow) goes to the pose the parameter asks for.
    auto addPoseRoutes = [&](AnimatorState& from, bool atEnd) {
        // Routes out of a blow get an exit time, so the blow finishes before a held pose returns;
        // routes between held poses carry none.
        auto route = [&](const char* to) -> AnimatorTransition& {
            AnimatorTransition& t = from.AddTransition(to).Duration(0.2f);
            if (atEnd) t.ExitTime(1.0f);
            return t;
        };
        // From Fists this adds routes to Bat, Pistol and Tommy. A blow gets all four, so it can
        // also return to the pose it was struck from.
        for (const PoseState& p : poses) {
            if (!atEnd && from.name == p.name) continue;
            WhileFree(route(p.name).When(P::UpperBodyPose, Mode::Equals, static_cast<float>(p.value)));
        }
        // Values 1 to 4 pick a pose, while 0, 5 or -1 lead to Empty. The alternatives are separate
        // transitions because the conditions on a single one must all hold together.
        if (from.name != "Empty" || atEnd) {
            route("Empty").When(P::UpperBodyPose, Mode::Equals, 0.0f);
            route("Empty").When(P::UpperBodyPose, Mode::Greater, 4.0f);
            route("Empty").When(P::UpperBodyPose, Mode::Less, 0.0f);
            route("Empty").When(P::IsDead);
            route("Empty").When(P::IsArrested);
        }
    };
    // Must come after the last AddState, or a later state would get no routes. The loop adds
    // transitions only, so the list it walks does not change.
    for (AnimatorState& s : upper.states) addPoseRoutes(s, s.name == "AttackFists" || s.name == "AttackBat");
}

// UpperBodyPose 3 drives this layer and the Pistol state of the other one at the same time. Both
// layers start at weight 0, so the weights raised later decide between the one-handed and the
// two-handed hold.
void BuildPistolLayer(AnimatorController& c, const std::vector<std::string>& mask) {
    AnimatorLayer& pistol = c.AddLayer(P::UpperBodyLayerPistol, 0.0f);
    pistol.mask = mask;
    AnimatorState& empty = pistol.AddState("Empty");
    AnimatorState& aim = pistol.AddState("PistolOneHand", UpperBody(Aim::PistolOneHand));
    pistol.defaultState = "Empty";
    WhileFree(empty.AddTransition("PistolOneHand").When(P::UpperBodyPose, Mode::Equals, 3.0f)).Duration(0.2f);
    aim.AddTransition("Empty").When(P::UpperBodyPose, Mode::NotEqual, 3.0f).Duration(0.2f);
    aim.AddTransition("Empty").When(P::IsDead).Duration(0.1f);
    aim.AddTransition("Empty").When(P::IsArrested).Duration(0.2f);
}

std::shared_ptr<const AnimatorController> Build() {
    auto c = std::make_shared<AnimatorController>("Humanoid");
    c->SetBones(HumanoidBoneNames());
    c->AddFloat(P::Speed);
    c->AddBool(P::IsMoving);
    c->AddBool(P::IsFleeing);
    c->AddBool(P::IsArrested);
    c->AddBool(P::IsDead);
    c->AddInt(P::UpperBodyPose);
    for (const char* t : {P::UpperBodyAttackFists, P::UpperBodyAttackBat, P::GetUpFaceUp, P::GetUpFaceDown,
                          P::DoCheckShoe, P::DoInspect}) {
        c->AddTrigger(t);
    }
    const std::vector<std::string> mask = UpperBodyMask();
    BuildBaseLayer(*c);
    BuildUpperBodyLayer(*c, mask);
    BuildPistolLayer(*c, mask);
    std::string errors;
    // Compiling comes last, when parameters, layers and transitions are all in place. A failure is
    // logged, and the controller is still returned.
    if (!c->Compile(&errors)) Log::Error("HumanoidAnimatorController", errors);
    return c;
}

}  // namespace

const std::shared_ptr<const AnimatorController>& HumanoidAnimatorController() {
    // Built on the first call; C++ runs the initializer of a static local once, even when threads
    // arrive together.
    static const std::shared_ptr<const AnimatorController> controller = Build();
    return controller;
}

}  // namespace content
