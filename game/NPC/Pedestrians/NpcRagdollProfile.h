#pragma once
// Tuning of the NPC ragdoll and get-up (see NpcRagdollController for what each value does). The
// controller copies these over its own fields when it is created.
#include <string>
#include <vector>

namespace game {

struct NpcRagdollProfile {
    std::string name;
    std::string ragdollLayerName = "Ragdoll";
    std::string ragdollLightLayerName = "RagdollLight";
    bool detachRagdollWhileActive = true;
    bool followRagdollRootWhileActive = false;  // kept for content; nothing reads it
    float recoverDelay = 5.5f;
    float recoverMinTime = 0.35f;
    float recoverStillVelocity = 0.25f;
    float recoverStillAngularVelocity = 5.0f;
    float recoverNavmeshSnapDistance = 2.0f;
    bool playGetUpAnimation = true;
    std::string getUpFaceUpTrigger = "GetUpFaceUp";
    std::string getUpFaceDownTrigger = "GetUpFaceDown";
    float getUpDuration = 1.6f;
    std::vector<std::string> boneNames;  // empty: the controller keeps its own
};

}  // namespace game
