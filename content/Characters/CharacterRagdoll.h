#pragma once
// The ragdoll parts of a humanoid: a rigid body and a collider on eleven bones (hips, chest,
// head, upper and lower arms and legs) and a joint from each to its parent part. Built in the
// rest pose, animated: the bodies start kinematic and the colliders off, for the ragdoll
// controller to switch when the body goes limp. Masses sum to about 60 kg times `bulk`.
#include <array>

#include "engine/Animation/HumanoidRig.h"

namespace engine {
class Object;
}  // namespace engine
namespace game {
class NpcHealth;
}  // namespace game

namespace content {

inline constexpr std::array<engine::HumanoidBone, 11> RagdollBones = {
    engine::HumanoidBone::Hips,         engine::HumanoidBone::Spine1,      engine::HumanoidBone::Head,
    engine::HumanoidBone::LeftArm,      engine::HumanoidBone::LeftForeArm, engine::HumanoidBone::RightArm,
    engine::HumanoidBone::RightForeArm, engine::HumanoidBone::LeftUpLeg,   engine::HumanoidBone::LeftLeg,
    engine::HumanoidBone::RightUpLeg,   engine::HumanoidBone::RightLeg,
};

void AddRagdollParts(engine::HumanoidRig& rig, float bulk);

// Makes an NPC built with ragdoll parts fall limp: a ragdoll controller on its "Model" (the
// body), a damage relay to its health on every part, the NPC ragdoll controller (limp on heavy
// hits and death, get-up) and an impulse router on the root. Call it while the NPC is
// inactive, after its health and brain are on it, so every look-up finds them when it wakes.
void AddNpcRagdoll(engine::Object& npc, game::NpcHealth& health);

// Every push on a limp NPC is this many times its force: one push moves the whole body through
// the hips, which carry about a fifth of its mass.
inline constexpr float NpcRagdollImpulseMultiplier = 3.0f;
// The impulse from which a hit floors an NPC: above a pistol round (12), so shots wound and
// blasts, cars and falls knock down.
inline constexpr float NpcKnockDownImpulse = 15.0f;

}  // namespace content
