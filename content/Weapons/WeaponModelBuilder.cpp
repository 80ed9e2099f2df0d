/*
 * Builds the weapon models out of simple shapes, together with the animator controllers that move
 * them. BuildWeaponModel makes a root with a Body point, lets the weapon's own builder hang parts
 * and moving points on it, then adds the muzzle and ejection points and an Animator. The
 * controller is shared by all models of a weapon and computes its poses in code from the
 * normalised time of the state. Bones are found by name in the model and by index in the pose
 * functions, so the point names, the order in BonesOf and those indices have to change together.
 */
#include "content/Weapons/WeaponModelBuilder.h"

#include <cmath>
#include <string>

#include "content/Characters/ModelParts.h"
#include "engine/Animation/Animator.h"
#include "engine/Animation/AnimatorController.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"

namespace content {

using namespace engine;

namespace {

constexpr Color Steel{0.22f, 0.22f, 0.24f, 1.0f};
constexpr Color Blued{0.09f, 0.09f, 0.1f, 1.0f};
constexpr Color Wood{0.47f, 0.28f, 0.13f, 1.0f};
constexpr Color BatWood{0.80f, 0.62f, 0.38f, 1.0f};
constexpr Color Tape{0.06f, 0.06f, 0.06f, 1.0f};
constexpr Color Skin{0.89f, 0.68f, 0.55f, 1.0f};
constexpr Color Sleeve{0.2f, 0.22f, 0.26f, 1.0f};

// Shapes along z (barrels, handles) are cylinders turned from y to z.
const Quat AlongZ = Euler(90.0f, 0.0f, 0.0f);

// Only the first `count` names are set; the rest are null and must not be read as strings.
struct Rig {
    const char* bones[3];
    int count;
};

// The position of a name is the bone index that the pose functions pass to Offset, with Body at 0
// for every weapon. Each name has to match a point made by the weapon's builder.
Rig BonesOf(WeaponModel w) {
    switch (w) {
        case WeaponModel::Fists:
            return {{"Body", "LeftFist", "RightFist"}, 3};
        case WeaponModel::Pistol:
            return {{"Body", "Slide", "Magazine"}, 3};
        case WeaponModel::Shotgun:
            return {{"Body", "Pump", nullptr}, 2};
        case WeaponModel::TommyGun:
            return {{"Body", "Magazine", nullptr}, 2};
        case WeaponModel::Bat:
            break;
    }
    return {{"Body", nullptr, nullptr}, 1};
}

// A quick rise to 1 at `peak`, then an eased return to 0 at the end.
float Kick(float u, float peak) {
    // `peak` has to lie strictly between 0 and 1, or one of the divisions fails. With a peak of
    // 0.2 the pistol's 0.18 second kick is at its height after 0.036 seconds.
    return u < peak ? SmoothStep(0.0f, 1.0f, u / peak)
                    : 1.0f - SmoothStep(0.0f, 1.0f, (u - peak) / (1.0f - peak));
}
// 0 outside [a, b], up to 1 and back inside.
float Bump(float u, float a, float b) {
    if (u <= a || u >= b) return 0.0f;
    // Rescales the window to 0..1 and folds it at the middle: for a window of 0.45 to 0.95, u =
    // 0.7 gives t = 0.5 and the full 1.
    const float t = (u - a) / (b - a);
    return SmoothStep(0.0f, 1.0f, t < 0.5f ? t * 2.0f : 2.0f - t * 2.0f);
}
// Eases in over the first 15%, holds, eases out over the last 15%.
float Hold(float u) {
    // Depends on SmoothStep clamping its input: at u = 0.5 the arguments are about 3.3 and -2.3,
    // which give 1 and 0, so the product is 1.
    return SmoothStep(0.0f, 1.0f, u / 0.15f) * (1.0f - SmoothStep(0.0f, 1.0f, (u - 0.85f) / 0.15f));
}

// Sets a bone relative to its rest pose, not to its current one, so a second call for the same
// bone replaces the first instead of adding to it. `move` is measured in the bone's own rest axes.
void Offset(PoseContext& c, int bone, const Vec3& move, const Quat& turn = QuatIdentity()) {
    // A weapon with fewer bones skips the call silently.
    if (bone >= c.BoneCount()) return;
    c.Bone(bone).position = c.Rest(bone).position + c.Rest(bone).rotation * move;
    c.Bone(bone).rotation = c.Rest(bone).rotation * turn;
}

// Each returned function gets a time from 0 to 1, stretched over WeaponFireSeconds, and ends with
// its bones back at rest so that the return to Idle does not jump. A value outside the enum gives
// an empty function.
PoseFunction FirePose(WeaponModel w) {
    switch (w) {
        case WeaponModel::Fists:
            return [](PoseContext& c) {
                const float k = Kick(c.NormalizedTime(), 0.35f);
                // The right fist, bone 2, does the punching: 0.32 forward, slightly up and to the
                // left. The left one draws back a little as a counter move.
                Offset(c, 2, Vec3(-0.06f, 0.05f, 0.32f) * k, Euler(0.0f, -10.0f * k, 0.0f));
                Offset(c, 1, Vec3(0.0f, 0.0f, -0.03f) * k);
            };
        case WeaponModel::Bat:
            return [](PoseContext& c) {
                const float u = c.NormalizedTime();
                // Wind up, strike across to the left, come back.
                const Quat wind = Euler(-25.0f, 25.0f, 0.0f), strike = Euler(55.0f, -75.0f, -10.0f);
                Quat turn;
                Vec3 move(0.0f);
                // Three phases that meet at the same pose: wind up until 0.3, strike until 0.55,
                // then return. Over the 0.55 seconds of the swing that is about 0.17, 0.14 and
                // 0.25 seconds. When a limit changes, the divisor of its phase has to change too,
                // or the bat jumps at the seam.
                if (u < 0.3f) {
                    turn = Slerp(QuatIdentity(), wind, SmoothStep(0.0f, 1.0f, u / 0.3f));
                } else if (u < 0.55f) {
                    const float t = SmoothStep(0.0f, 1.0f, (u - 0.3f) / 0.25f);
                    turn = Slerp(wind, strike, t);
                    move = Vec3(-0.1f, -0.1f, 0.1f) * t;
                } else {
                    const float t = SmoothStep(0.0f, 1.0f, (u - 0.55f) / 0.45f);
                    turn = Slerp(strike, QuatIdentity(), t);
                    // Takes back the shift that the strike built up, from full to none.
                    move = Vec3(-0.1f, -0.1f, 0.1f) * (1.0f - t);
                }
                Offset(c, 0, move, turn);
            };
        case WeaponModel::Pistol:
            return [](PoseContext& c) {
                const float u = c.NormalizedTime();
                const float k = Kick(u, 0.2f);
                // A negative turn about x lifts the muzzle.
                Offset(c, 0, Vec3(0.0f, 0.006f, -0.035f) * k, Euler(-9.0f * k, 0.0f, 0.0f));
                // The slide peaks before the body, at 0.12 against 0.2 of the time. It is a child
                // of Body, so its travel adds to the body's own kick.
                Offset(c, 1, Vec3(0.0f, 0.0f, -0.035f) * Kick(u, 0.12f));
            };
        case WeaponModel::Shotgun:
            return [](PoseContext& c) {
                const float u = c.NormalizedTime();
                const float k = Kick(u, 0.15f);
                Offset(c, 0, Vec3(0.0f, 0.01f, -0.08f) * k, Euler(-14.0f * k, 0.0f, 0.0f));
                // The pump stroke waits until the kick has mostly settled: it runs from 0.45 to
                // 0.95 of 0.7 seconds, about 0.32 to 0.67. The left hand is built onto the pump
                // and goes along.
                Offset(c, 1, Vec3(0.0f, 0.0f, -0.09f) * Bump(u, 0.45f, 0.95f));
            };
        case WeaponModel::TommyGun:
            return [](PoseContext& c) {
                const float k = Kick(c.NormalizedTime(), 0.25f);
                Offset(c, 0, Vec3(0.0f, 0.004f, -0.025f) * k, Euler(-4.0f * k, 0.0f, 0.0f));
            };
    }
    return {};
}

PoseFunction ReloadPose(WeaponModel w) {
    // Fists and bat get no pose, but BuildController still makes their Reload state, with the 0.5
    // second fallback length.
    if (w == WeaponModel::Fists || w == WeaponModel::Bat) return {};
    // `w` is captured by value because the function lives on inside the controller.
    return [w](PoseContext& c) {
        const float u = c.NormalizedTime();
        const float e = Hold(u);
        const float roll = w == WeaponModel::Shotgun ? 35.0f : 28.0f;
        // Shells go in one by one: the gun bobs with each.
        const float bob = w == WeaponModel::Shotgun ? 0.015f * std::fabs(std::sin(4.0f * Pi * u)) * e : 0.0f;
        // Every term is scaled by `e`, directly or through `bob`, so the gun starts and ends at
        // rest. In between it sinks, tips its muzzle down by 12 degrees and rolls. The shotgun's
        // bob peaks four times, at u = 0.125, 0.375, 0.625 and 0.875.
        Offset(c, 0, Vec3(0.0f, -0.06f * e - bob, -0.02f * e), Euler(12.0f * e, 0.0f, roll * e));
        if (w != WeaponModel::Shotgun) Offset(c, 1, Vec3(0.0f, -0.22f * Bump(u, 0.2f, 0.75f), 0.0f));
    };
}

std::shared_ptr<const AnimatorController> BuildController(WeaponModel w) {
    auto c = std::make_shared<AnimatorController>(std::string("Weapon_") + WeaponModelName(w));
    const Rig rig = BonesOf(w);
    // Copies just the first `count` names, since building a string from one of the null entries
    // would be undefined behaviour.
    c->SetBones(std::vector<std::string>(rig.bones, rig.bones + rig.count));
    c->AddTrigger("Fire");
    c->AddTrigger("Reload");
    AnimatorLayer& base = c->AddLayer("Base Layer");
    base.AddState("Idle");
    // The length comes from the public timing function, so callers can ask for the same duration
    // that the animation uses.
    AnimatorState& fire = base.AddState("Fire", FirePose(w), WeaponFireSeconds(w), false);
    AnimatorState& reload = base.AddState("Reload", ReloadPose(w), WeaponReloadSeconds(w), false);
    // A new shot restarts the kick (automatic fire comes faster than the kick ends).
    base.AddAnyStateTransition("Fire").When("Fire").Duration(0.0f).ToSelf();
    // Blends in over 0.05 seconds, where a shot cuts in at once. Both start from any state, so a
    // Fire trigger can also break off a reload.
    base.AddAnyStateTransition("Reload").When("Reload").Duration(0.05f);
    fire.AddTransition("Idle").ExitTime(1.0f).Duration(0.05f);
    reload.AddTransition("Idle").ExitTime(1.0f).Duration(0.1f);
    std::string errors;
    // A failed compile is only logged and the controller is still returned, so look in the log
    // when a weapon does not move.
    if (!c->Compile(&errors)) Log::Error("WeaponModelBuilder", errors);
    return c;
}

// Both positions are in the space of `parent`, and the hand moves with it, so the choice of parent
// decides which bone carries the hand. `sleeveFrom` is the far end of the sleeve.
void Hand(Object& parent, const Vec3& at, const Vec3& sleeveFrom, bool left) {
    AddPart(parent, left ? "Geo_LeftHand" : "Geo_RightHand", PartShape::Box, at, Vec3(0.085f, 0.095f, 0.1f),
            Skin);
    // The sleeve runs from the wrist back towards the camera.
    const Vec3 wrist = at + Vec3(0.0f, -0.02f, -0.05f);
    const Vec3 mid = (wrist + sleeveFrom) * 0.5f;
    // `sleeveFrom` must differ from the wrist, or there is no direction to turn the sleeve to.
    const Vec3 dir = sleeveFrom - wrist;
    // The box is centred between both ends, with its z axis turned along the sleeve and its z size
    // set to the distance. For the pistol the wrist is at (0, -0.055, -0.065) and the sleeve comes
    // out about 0.37 long.
    AddPart(parent, left ? "Geo_LeftSleeve" : "Geo_RightSleeve", PartShape::Box, mid,
            Vec3(0.085f, 0.085f, glm::length(dir)), Sleeve, LookRotation(dir));
}

void BuildPistol(Object& body, bool view) {
    AddPart(body, "Geo_Grip", PartShape::Box, Vec3(0.0f, -0.04f, -0.012f), Vec3(0.03f, 0.11f, 0.045f), Blued,
            Euler(-12.0f, 0, 0));
    AddPart(body, "Geo_Frame", PartShape::Box, Vec3(0.0f, 0.022f, 0.05f), Vec3(0.028f, 0.03f, 0.17f), Steel);
    AddPart(body, "Geo_TriggerGuard", PartShape::Box, Vec3(0.0f, -0.006f, 0.028f),
            Vec3(0.01f, 0.022f, 0.045f), Blued);
    // A separate point lets the animation move the slide, and the sight hangs on it to travel
    // along.
    Object* slide = AddPoint(body, "Slide", Vec3(0.0f, 0.046f, 0.05f));
    AddPart(*slide, "Geo_Slide", PartShape::Box, Vec3(0.0f), Vec3(0.032f, 0.03f, 0.19f), Blued);
    AddPart(*slide, "Geo_Sight", PartShape::Box, Vec3(0.0f, 0.018f, 0.085f), Vec3(0.006f, 0.008f, 0.01f),
            Blued);
    // Tilted by the same 12 degrees as the grip, so the point's y axis runs along the grip.
    Object* mag = AddPoint(body, "Magazine", Vec3(0.0f, -0.045f, -0.012f), Euler(-12.0f, 0, 0));
    AddPart(*mag, "Geo_MagazineBase", PartShape::Box, Vec3(0.0f, -0.05f, 0.0f), Vec3(0.032f, 0.012f, 0.048f),
            Steel);
    // The pistol is held with the right hand alone.
    if (view) Hand(body, Vec3(0.0f, -0.035f, -0.015f), Vec3(0.04f, -0.14f, -0.42f), false);
}

void BuildShotgun(Object& body, bool view) {
    AddPart(body, "Geo_Stock", PartShape::Box, Vec3(0.0f, -0.005f, -0.22f), Vec3(0.04f, 0.08f, 0.34f), Wood,
            Euler(-6.0f, 0, 0));
    AddPart(body, "Geo_Grip", PartShape::Box, Vec3(0.0f, -0.03f, -0.03f), Vec3(0.036f, 0.08f, 0.045f), Wood,
            Euler(-20.0f, 0, 0));
    AddPart(body, "Geo_Receiver", PartShape::Box, Vec3(0.0f, 0.03f, 0.05f), Vec3(0.045f, 0.06f, 0.2f), Blued);
    // Centred at 0.42 with a length of 0.56, the barrel reaches z = 0.70, just short of the muzzle
    // point at 0.71. The two have to be changed together.
    AddPart(body, "Geo_Barrel", PartShape::Cylinder, Vec3(0.0f, 0.047f, 0.42f), Vec3(0.03f, 0.56f, 0.03f),
            Steel, AlongZ);
    AddPart(body, "Geo_Tube", PartShape::Cylinder, Vec3(0.0f, 0.017f, 0.37f), Vec3(0.026f, 0.46f, 0.026f),
            Blued, AlongZ);
    Object* pump = AddPoint(body, "Pump", Vec3(0.0f, 0.017f, 0.36f));
    AddPart(*pump, "Geo_Pump", PartShape::Box, Vec3(0.0f), Vec3(0.05f, 0.045f, 0.16f), Wood);
    if (view) {
        Hand(body, Vec3(0.0f, -0.03f, -0.03f), Vec3(0.05f, -0.15f, -0.42f), false);
        // Hangs on the pump and not on the body, so the position is relative to the pump and the
        // hand follows its stroke.
        Hand(*pump, Vec3(0.0f, -0.035f, 0.0f), Vec3(-0.2f, -0.15f, -0.2f), true);
    }
}

void BuildTommyGun(Object& body, bool view) {
    AddPart(body, "Geo_Stock", PartShape::Box, Vec3(0.0f, 0.0f, -0.21f), Vec3(0.04f, 0.075f, 0.3f), Wood,
            Euler(-4.0f, 0, 0));
    AddPart(body, "Geo_Receiver", PartShape::Box, Vec3(0.0f, 0.03f, 0.05f), Vec3(0.046f, 0.06f, 0.26f),
            Blued);
    AddPart(body, "Geo_Grip", PartShape::Box, Vec3(0.0f, -0.045f, -0.02f), Vec3(0.032f, 0.1f, 0.042f), Wood,
            Euler(-15.0f, 0, 0));
    AddPart(body, "Geo_ForeGrip", PartShape::Box, Vec3(0.0f, -0.035f, 0.28f), Vec3(0.032f, 0.09f, 0.036f),
            Wood, Euler(-8.0f, 0, 0));
    AddPart(body, "Geo_Fins", PartShape::Cylinder, Vec3(0.0f, 0.035f, 0.28f), Vec3(0.046f, 0.2f, 0.046f),
            Steel, AlongZ);
    AddPart(body, "Geo_Barrel", PartShape::Cylinder, Vec3(0.0f, 0.035f, 0.44f), Vec3(0.022f, 0.13f, 0.022f),
            Blued, AlongZ);
    Object* drum = AddPoint(body, "Magazine", Vec3(0.0f, -0.05f, 0.12f));
    // The flat cylinder is turned about z so that its round faces look left and right.
    AddPart(*drum, "Geo_Drum", PartShape::Cylinder, Vec3(0.0f), Vec3(0.17f, 0.045f, 0.17f), Blued,
            Euler(0.0f, 0.0f, 90.0f));
    if (view) {
        Hand(body, Vec3(0.0f, -0.04f, -0.025f), Vec3(0.05f, -0.15f, -0.42f), false);
        // Placed at the fore grip, z = 0.28, and fixed to the body.
        Hand(body, Vec3(0.0f, -0.045f, 0.28f), Vec3(-0.2f, -0.16f, -0.1f), true);
    }
}

// The pieces overlap slightly along z to leave no gaps: handle -0.07 to 0.23, taper 0.22 to 0.44,
// barrel 0.43 to 0.81, where the end cap sits. Moving one means moving its neighbours.
void BuildBat(Object& body, bool view) {
    AddPart(body, "Geo_Knob", PartShape::Sphere, Vec3(0.0f, 0.0f, -0.07f), Vec3(0.042f), Tape);
    AddPart(body, "Geo_Handle", PartShape::Cylinder, Vec3(0.0f, 0.0f, 0.08f), Vec3(0.03f, 0.3f, 0.03f), Tape,
            AlongZ);
    AddPart(body, "Geo_Taper", PartShape::Cylinder, Vec3(0.0f, 0.0f, 0.33f), Vec3(0.045f, 0.22f, 0.045f),
            BatWood, AlongZ);
    AddPart(body, "Geo_Barrel", PartShape::Cylinder, Vec3(0.0f, 0.0f, 0.62f), Vec3(0.066f, 0.38f, 0.066f),
            BatWood, AlongZ);
    AddPart(body, "Geo_End", PartShape::Sphere, Vec3(0.0f, 0.0f, 0.81f), Vec3(0.066f, 0.066f, 0.03f),
            BatWood);
    if (view) {
        Hand(body, Vec3(0.0f, 0.0f, 0.02f), Vec3(0.08f, -0.25f, -0.25f), false);
        Hand(body, Vec3(0.0f, 0.0f, 0.12f), Vec3(-0.15f, -0.28f, -0.15f), true);
    }
}

void BuildFists(Object& body, bool view) {
    // Both points are made before the check on `view`, so the bones named by the controller exist
    // in the world model too.
    Object* left = AddPoint(body, "LeftFist", Vec3(-0.38f, 0.02f, 0.05f));
    Object* right = AddPoint(body, "RightFist", Vec3(0.0f));
    if (!view) return;  // a character's own hands are the world model
    Hand(*left, Vec3(0.0f), Vec3(0.05f, -0.2f, -0.4f), true);
    Hand(*right, Vec3(0.0f), Vec3(0.05f, -0.2f, -0.4f), false);
}

}  // namespace

// The names go into template, object and controller names, so changing one renames all of these.
const char* WeaponModelName(WeaponModel weapon) {
    switch (weapon) {
        case WeaponModel::Fists:
            return "Fists";
        case WeaponModel::Bat:
            return "Bat";
        case WeaponModel::Pistol:
            return "Pistol";
        case WeaponModel::Shotgun:
            return "Shotgun";
        case WeaponModel::TommyGun:
            return "TommyGun";
    }
    return "Fists";
}

// Length of the Fire state in seconds; the pose functions take their time as a fraction of it.
float WeaponFireSeconds(WeaponModel weapon) {
    switch (weapon) {
        case WeaponModel::Fists:
            return 0.35f;
        case WeaponModel::Bat:
            return 0.55f;
        case WeaponModel::Pistol:
            return 0.18f;
        case WeaponModel::Shotgun:
            return 0.7f;
        case WeaponModel::TommyGun:
            return 0.09f;
    }
    return 0.3f;
}

// Used for the Reload state and also for the guns' reloadTime in the weapon definitions, so a
// change here moves both. The click times of the reload sounds are written separately.
float WeaponReloadSeconds(WeaponModel weapon) {
    switch (weapon) {
        case WeaponModel::Pistol:
            return 1.2f;
        case WeaponModel::Shotgun:
            return 2.0f;
        case WeaponModel::TommyGun:
            return 1.8f;
        case WeaponModel::Fists:
        case WeaponModel::Bat:
            break;
    }
    return 0.5f;
}

const std::shared_ptr<const AnimatorController>& WeaponAnimatorController(WeaponModel weapon) {
    // The order has to follow WeaponModel, since the enum value is the index below. All five are
    // built on the first call and then shared, so models of one weapon do not each compile their
    // own.
    static const std::shared_ptr<const AnimatorController> controllers[] = {
        BuildController(WeaponModel::Fists), BuildController(WeaponModel::Bat),
        BuildController(WeaponModel::Pistol), BuildController(WeaponModel::Shotgun),
        BuildController(WeaponModel::TommyGun)};
    const int i = static_cast<int>(weapon);
    // A value out of range gets the fists' controller.
    return controllers[i >= 0 && i < 5 ? i : 0];
}

Object* BuildWeaponModel(Scene& scene, WeaponModel weapon, WeaponModelKind kind, Transform* parent) {
    const bool view = kind == WeaponModelKind::View;
    Object* root = scene.CreateObject(
        std::string("Weapon_") + WeaponModelName(weapon) + (view ? "_View" : "_World"), parent);
    // Without a parent the root keeps its default layer.
    if (parent) root->SetLayer(parent->GetObject().Layer());
    Object* body = AddPoint(*root, "Body", Vec3(0.0f));
    // Starting values for a weapon that no case below matches; fists and bat also keep the
    // ejection point at the origin.
    Vec3 muzzle(0.0f, 0.0f, 0.05f), eject(0.0f);
    switch (weapon) {
        case WeaponModel::Fists:
            BuildFists(*body, view);
            muzzle = {0.0f, 0.0f, 0.08f};
            break;
        case WeaponModel::Bat:
            BuildBat(*body, view);
            // Only the view model is tilted; in the world model the bat stays along z.
            if (view)
                body->GetTransform().SetLocalPose(Vec3(0.02f, 0.0f, 0.0f),
                                                  Euler(-55.0f, -12.0f, 0.0f));  // over the shoulder
            muzzle = {0.0f, 0.0f, 0.84f};
            break;
        case WeaponModel::Pistol:
            BuildPistol(*body, view);
            muzzle = {0.0f, 0.046f, 0.15f};
            eject = {0.02f, 0.052f, 0.06f};
            break;
        case WeaponModel::Shotgun:
            BuildShotgun(*body, view);
            muzzle = {0.0f, 0.047f, 0.71f};
            eject = {0.025f, 0.04f, 0.06f};
            break;
        case WeaponModel::TommyGun:
            BuildTommyGun(*body, view);
            muzzle = {0.0f, 0.035f, 0.51f};
            eject = {0.025f, 0.05f, 0.05f};
            break;
    }
    // Hangs on the root and not on Body, so the point stays still while the recoil moves the gun.
    AddPoint(*root, "MuzzlePoint", muzzle);
    // Cases fly out to the right and a little up.
    AddPoint(*root, "ShellEjectPoint", eject, LookRotation(Vec3(1.0f, 0.35f, 0.0f)));
    // Added last, when the points named in the controller exist and Body has its final rest pose.
    root->AddComponent<Animator>(WeaponAnimatorController(weapon));
    return root;
}

}  // namespace content
