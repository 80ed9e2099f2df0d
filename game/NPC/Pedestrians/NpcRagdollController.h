#pragma once
// The ragdoll of an NPC on foot, around the generic RagdollController of its body. A heavy hit or
// a death throws the body limp: the brain (pedestrians), the agent and the standing collider are
// switched off, the body is taken out of the NPC's hierarchy (keeping where it is) and moved to
// the ragdoll layers (the hips on "Ragdoll", every other part on "RagdollLight"). A dead body
// stays limp until the NPC is reset (despawn, respawn). A knocked-down survivor waits until its
// body comes to rest (recoverMinTime at least, recoverDelay at most), reads whether it lies on
// its back or its front, moves its root onto the navigation mesh where the hips lie, snaps the
// model back to its animated pose and plays the matching get-up; then the brain takes over again
// and Recovered is raised. While limp or getting up the NPC is incapacitated: its brain does
// nothing and it cannot be hurt.
//
// Invariants: the layers the body had are snapshotted each time it goes limp (so what was added
// after creation, a weapon in the hand, gets its own layer back) and restored by every reset;
// a reset always puts the body back under its NPC with the rest pose of every bone found.
// Units: metres, seconds, m/s, rad/s.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/NPC/INpcRagdoll.h"
#include "game/NPC/Pedestrians/NpcRagdollProfile.h"

namespace engine {
class Animator;
class Collider;
class NavMeshAgent;
}  // namespace engine

namespace game {

class NpcHealth;
class PedestrianAnimator;
class PedestrianController;
class RagdollController;

class NpcRagdollController : public engine::Component, public INpcRagdoll {
public:
    std::shared_ptr<const NpcRagdollProfile> ragdollProfile;
    // Found at creation when not set: the first ragdoll below the NPC, the pedestrian brain on the
    // NPC, the standing collider (a character capsule on the NPC, else its first capsule
    // collider outside the body), the agent, the pedestrian animator and the animator.
    engine::Ref<RagdollController> ragdoll;
    engine::Ref<PedestrianController> brain;
    engine::Ref<engine::Collider> standingCollider;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<PedestrianAnimator> animatorDriver;
    engine::Ref<engine::Animator> animator;

    bool disableBrainOnRagdoll = true;
    bool disableAgentOnRagdoll = true;
    bool resetOnEnable = true;
    bool recoverAfterHit = true;
    float recoverDelay = 5.5f;
    float recoverMinTime = 0.35f;
    float recoverStillVelocity = 0.25f;
    float recoverStillAngularVelocity = 5.0f;
    float recoverNavmeshSnapDistance = 2.0f;  // at least 0.5
    float recoverNavmeshFallbackDistance = 12.0f;
    std::string ragdollLayerName = "Ragdoll";
    std::string ragdollLightLayerName = "RagdollLight";
    bool detachRagdollWhileActive = true;
    bool playGetUpAnimation = true;
    std::string getUpFaceUpTrigger = "GetUpFaceUp";
    std::string getUpFaceDownTrigger = "GetUpFaceDown";
    float getUpDuration = 1.6f;  // at least 0.05
    bool logGetUp = false;
    bool logMissingBones = true;
    // The root of the skinned model whose bones get their rest pose back: the first child of
    // "Model" when not set.
    engine::Ref<engine::Object> modelRoot;
    // The bones whose rest pose is restored; the first one is the hips.
    std::vector<std::string> boneNames = DefaultBoneNames();

    static std::vector<std::string> DefaultBoneNames();

    // Raised when a get-up has finished.
    engine::Event<> Recovered;
    engine::Event<>* RecoveredEvent() override { return &Recovered; }

    // --- INpcRagdoll ---
    bool IsRagdoll() const override;
    bool IsGettingUp() const override { return isGettingUp_; }
    void EnableRagdoll(const DamageInfo& info, bool isDeath) override;
    void StopOnDeathNoRagdoll() override;
    void ResetRagdoll() override;

    bool IsIncapacitated() const { return IsRagdoll() || isGettingUp_; }
    bool IsRecovering() const { return recoveryRoutine_ != 0; }
    bool LastFaceUp() const { return lastFaceUp_; }
    engine::Vec3 LastFlatForward() const { return lastFlatForward_; }
    // Whether the body lies on its back now (from its current pose).
    bool ComputeFaceUp() const;
    // Every part of the body slower than the still thresholds (true without a body).
    bool IsBodyAtRest() const;
    int GetUpCount() const { return getUps_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct RestPose {
        engine::Ref<engine::Object> bone;
        engine::Vec3 position;
        engine::Quat rotation;
        engine::Vec3 scale;
    };

    engine::Object* Body() const;
    engine::Transform* Hips() const;
    void CacheHipsOffset();
    void CacheBodyPlacement();
    void CacheRestPose();
    void SnapshotLayers();
    void ApplyLimpLayers();
    void RestoreLayers();
    void StopGetUp();
    void StopRecovery();
    void CaptureFaceUp();
    void MoveRootToBody();
    bool SampleMesh(const engine::Vec3& p, engine::Vec3& out) const;
    engine::Vec3 BodyFront(const engine::Transform& reference) const;
    void StartGetUp();
    engine::Routine RecoveryRoutine();
    engine::Routine GetUpRoutine(float duration);
    void SetBrainEnabled(bool on);
    void ReattachBody();

    engine::Ref<NpcHealth> health_;
    engine::Ref<engine::Object> hips_, head_, leftShoulder_, rightShoulder_, leftUpLeg_, rightUpLeg_;
    engine::Vec3 hipsRootLocalAtRest_{0.0f, 0.9f, 0.0f};
    engine::Ref<engine::Object> bodyParent_;
    engine::Vec3 bodyLocalPosition_{0.0f};
    engine::Quat bodyLocalRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool bodyDetached_ = false;
    std::vector<RestPose> restPose_;
    std::vector<std::pair<engine::Ref<engine::Object>, int>> originalLayers_;
    bool limpLayersApplied_ = false;
    bool lastFaceUp_ = true;
    engine::Vec3 lastFlatForward_{0.0f, 0.0f, 1.0f};
    bool isGettingUp_ = false;
    int getUps_ = 0;
    engine::RoutineId recoveryRoutine_ = 0;
    engine::RoutineId getUpRoutine_ = 0;
};

}  // namespace game
