#pragma once
// The animator graph every humanoid character plays (NPCs, the menu character, the arrested
// copy of the player). Parameters, layers and state names are the ones the game's components
// set and look up.
//
// Base Layer: "Idle" <-> "Locomotion" ("IsMoving"; stride and cadence from "Speed", arms up and
// faster steps with "IsFleeing"), "Arrested" ("IsArrested"), "Dead" ("IsDead"), the get-ups
// "GetUpFaceUp" / "GetUpFaceDown" (triggers of those names, 1.6 s, then "Idle"), and the menu
// idle variants "CheckShoe" / "Inspect" (triggers "DoCheckShoe" / "DoInspect", only from "Idle").
// Upper Body Layer (weight 0 until a combat controller raises it): "UpperBodyPose" 1 fists,
// 2 bat, 3 pistol in both hands, 4 rifle-like (tommy gun, shotgun), 0 or anything else none;
// the blows "UpperBodyAttack_Fists" / "UpperBodyAttack_Bat". Upper Body Layer Pistol: the
// one-handed pistol while "UpperBodyPose" is 3. Both upper layers let go while dead or arrested.
#include <memory>

namespace engine {
class AnimatorController;
}

namespace content {

struct HumanoidParams {
    static constexpr const char* Speed = "Speed";
    static constexpr const char* IsMoving = "IsMoving";
    static constexpr const char* IsFleeing = "IsFleeing";
    static constexpr const char* IsArrested = "IsArrested";
    static constexpr const char* IsDead = "IsDead";
    static constexpr const char* UpperBodyPose = "UpperBodyPose";
    static constexpr const char* UpperBodyAttackFists = "UpperBodyAttack_Fists";
    static constexpr const char* UpperBodyAttackBat = "UpperBodyAttack_Bat";
    static constexpr const char* GetUpFaceUp = "GetUpFaceUp";
    static constexpr const char* GetUpFaceDown = "GetUpFaceDown";
    static constexpr const char* DoCheckShoe = "DoCheckShoe";
    static constexpr const char* DoInspect = "DoInspect";

    static constexpr const char* BaseLayer = "Base Layer";
    static constexpr const char* UpperBodyLayer = "Upper Body Layer";
    static constexpr const char* UpperBodyLayerPistol = "Upper Body Layer Pistol";

    static constexpr float GetUpSeconds = 1.6f;
};

// Built and compiled once, shared by every humanoid animator.
const std::shared_ptr<const engine::AnimatorController>& HumanoidAnimatorController();

}  // namespace content
