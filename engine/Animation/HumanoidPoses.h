#pragma once
// Procedural poses of the humanoid rig (HumanoidRig.h). Each function writes bone local poses
// into a PoseBuffer indexed like HumanoidBone, measuring the skeleton from the rest pose it is
// given, so one set of poses fits every body proportion. They are pure functions of their
// arguments: the same inputs always give the same pose.
//
// Locomotion keeps the feet planted: a foot in stance moves backwards under the hips at exactly
// the walking speed (the model is expected to move forwards at `speed`), so the step length is
// speed / step rate and grows with speed. Legs and arms reach their targets with two-bone IK;
// the hips drop when a target would be out of reach.
//
// Units: metres, seconds, degrees. Times `t01` run from 0 to 1 over the motion.
#include "engine/Animation/AnimationPose.h"

namespace engine {

class HumanoidPoses {
public:
    // Steps per second for a speed in m/s (fleeing steps faster); at least 1.2.
    static float StepRate(float speed, float flee = 0.0f);
    // Metres covered by one step: speed / StepRate.
    static float StepLength(float speed, float flee = 0.0f);
    // Advances a locomotion phase (cycles of two steps, wrapped to [0,1)).
    static float AdvancePhase(float phase, float dt, float speed, float flee = 0.0f);

    // Standing with breathing, weight shift and a wandering gaze; `variation` in [0,1) gives
    // each character its own stance and rhythm.
    static void Idle(PoseBuffer& pose, const PoseBuffer& rest, float time, float variation);
    // Walk blending into run as speed rises; flee (0..1) raises the arms in panic.
    static void Locomotion(PoseBuffer& pose, const PoseBuffer& rest, float phase, float speed, float flee,
                           float variation);

    enum class Aim { Fists, Bat, PistolTwoHands, Rifle, PistolOneHand };
    // Upper body only (chest, neck, head, arms); follows the hips.
    static void UpperBody(PoseBuffer& pose, const PoseBuffer& rest, Aim aim, float time);
    static void Punch(PoseBuffer& pose, const PoseBuffer& rest, float t01);
    static void BatSwing(PoseBuffer& pose, const PoseBuffer& rest, float t01);

    // Standing with the hands behind the head.
    static void Arrested(PoseBuffer& pose, const PoseBuffer& rest, float time);
    // Lying on the back (faceUp) or the front.
    static void Dead(PoseBuffer& pose, const PoseBuffer& rest, bool faceUp, float variation);
    // From lying (t01 = 0) to standing at rest (t01 = 1).
    static void GetUp(PoseBuffer& pose, const PoseBuffer& rest, bool faceUp, float t01);
    // Menu idle variants: look down at a lifted shoe / raise a hand and look at it.
    static void CheckShoe(PoseBuffer& pose, const PoseBuffer& rest, float t01);
    static void Inspect(PoseBuffer& pose, const PoseBuffer& rest, float t01);
};

}  // namespace engine
