#pragma once
// The way back from death and arrest, beside the player's PlayerState (which adds it and keeps
// the tuning: prices, texts, templates, camera distances). Die or ArrestAt on the state starts a
// sequence: the body (a ragdoll copy) or a handcuffed figure is spawned, the camera swoops over
// it with "WASTED" or "BUSTED" on the HUD while the player's controls, weapons and interactor
// are off, then the paid and the free way back are offered; the choice (or, without a HUD, the
// paid way at once) brings the player back at the hospital or the arrest point.
// Invariants: one sequence at a time; while a flow is active the player takes no damage, the
// pointer stays free and his mode leaves Dead only through CompleteRecovery. Times are game
// seconds; every routine of the flow belongs to this component.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Routine.h"
#include "game/Player/RecoveryFlowType.h"

namespace engine {
class Camera;
class Template;
}  // namespace engine

namespace game {

class HUDController;
class PlayerState;
class RagdollController;

class PlayerRecovery : public engine::Component {
public:
    // From the start of a death or arrest sequence until the recovery.
    bool IsFlowActive() const;
    bool IsWaitingForChoice() const { return waitingForRecoveryChoice_; }
    RecoveryFlowType PendingFlow() const { return pendingRecoveryFlow_; }
    // The choice's flow while it is open, else the running sequence's (None before any).
    RecoveryFlowType ShownFlow() const;
    RagdollController* SpawnedRagdoll() const { return spawnedRagdoll_.Get(); }
    engine::Object* SpawnedArrestedNpc() const { return spawnedArrestedNpc_.Get(); }
    engine::Object* CutsceneTarget() const { return cutsceneTarget_.Get(); }

    // The sequences (the state checks who may start one and sets the mode first).
    void BeginDeathSequence(bool wasDriving);
    void BeginArrest(engine::Object* point, bool wasDriving);

    void ShowRecoveryOptions(RecoveryFlowType flow);
    void ResolveRecoverySelection(bool spendMoney);
    // Brings the player back at `point` (where he is without one); clearWanted after a death.
    void CompleteRecovery(engine::Object* point, bool clearWanted);
    // A child of the respawn root picked at random, else the root, else the respawn point.
    engine::Object* ResolveRespawnPoint();
    // Shows or hides every renderer the player had at creation.
    void SetPlayerVisual(bool visible);

    void Awake() override;

private:
    void StartSequenceMusic(const engine::AudioClipPtr& clip);
    PlayerState& S() const;
    void GatherRenderers();
    void BeginArrestSequence(bool wasDriving);
    void LeaveVehicleForSequence();
    void SpawnDeathRagdoll();
    void SpawnArrestedFigure();
    engine::Object* SpawnCopy(const engine::Template& tmpl);
    void BeginCutscene(engine::Object* target, const std::string& overlayText);
    engine::Routine DeathCameraRoutine(engine::Ref<engine::Camera> camera, std::uint64_t serial);
    void FinishCutscene(std::uint64_t serial);
    void BindRecoveryButtons(HUDController& hud);
    std::string OverlayTextFor(RecoveryFlowType flow) const;
    std::string PrimaryOptionTextFor(RecoveryFlowType flow) const;
    std::string SecondaryOptionText() const;
    int PriceFor(RecoveryFlowType flow) const;
    void SetPointerFree(bool free);
    void RestoreDeathCamera();

    engine::Ref<PlayerState> state_;
    bool waitingForRecoveryChoice_ = false;
    RecoveryFlowType pendingRecoveryFlow_ = RecoveryFlowType::None;
    engine::Ref<RagdollController> spawnedRagdoll_;
    engine::Ref<engine::Object> spawnedRagdollCopy_;  // the copy's root (the controller may sit below)
    engine::Ref<engine::Object> spawnedArrestedNpc_;
    std::vector<engine::Ref<engine::Component>> cachedRenderers_;
    engine::Ref<engine::Camera> cachedDeathCam_;
    // The death camera's place under the player before a sequence moved it.
    engine::Vec3 deathCamLocalPosition_{0.0f};
    engine::Quat deathCamLocalRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Ref<engine::Object> cutsceneTarget_;
    std::function<void()> onCutsceneComplete_;
    engine::Ref<engine::Object> pendingArrestPoint_;
    // Set from the start of a sequence to the recovery: the cutscene target may be removed
    // (the ragdoll's lifetime) while the sequence still runs.
    bool flowActive_ = false;
    RecoveryFlowType activeFlow_ = RecoveryFlowType::None;  // the sequence that set flowActive_
    // Each cutscene start gets a new serial; a routine finishing for an older one is stale.
    std::uint64_t cutsceneSerial_ = 0;
    engine::RoutineId cutsceneRoutine_{};
};

}  // namespace game
