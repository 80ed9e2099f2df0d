#pragma once
// Animation: the Animator plays an AnimatorController on the bones found by name under its
// object. It owns the per-character state: parameter values (float, int, bool, trigger), layer
// weights, the current state of each layer with its clock and any running cross-fade, and the
// rest pose of each bone (captured the first time the bone is bound).
//
// Each frame (the scene's AnimatorSystem, after every Update) the animator advances its layers'
// clocks, takes at most one transition per layer (any-state transitions first, then the current
// state's, in the order they were added), builds the pose from the rest pose up through the
// layers (layer 0 always at full weight) and writes it into the bone Transforms' local position
// and rotation. Units: seconds of game time (scaled by the animator's speed), weights in [0,1].
//
// Invariants: a trigger stays set until a transition that tests it fires (consuming it) or
// ResetTrigger; a transition does not fire while its layer is cross-fading unless it is an
// any-state transition; names that the controller does not know are ignored with one warning
// per name and animator; non-finite values are refused; a pose that comes out non-finite is not
// written. Without a controller the animator does nothing.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/Animation/AnimatorController.h"
#include "engine/Core/Component.h"

namespace engine {

class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    // A controller that has not been compiled is refused (the animator is left without one).
    // Setting a controller resets parameters, layers and the bone binding.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return controller_.get(); }
    bool HasController() const { return controller_ != nullptr; }

    // ---- Parameters ----
    bool HasParameter(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInt(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;

    // ---- Layers ----
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    // -1 when there is no such layer.
    int GetLayerIndex(std::string_view name) const;
    std::string GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const;
    // Clamped to [0,1]; the base layer (0) always plays at full weight whatever is stored.
    void SetLayerWeight(int layer, float weight);
    bool SetLayerWeight(std::string_view layerName, float weight);

    // ---- States ----
    // The state the layer is in (the destination while cross-fading); empty for a bad layer.
    const std::string& GetCurrentStateName(int layer) const;
    bool IsInState(int layer, std::string_view stateName) const;
    bool IsInTransition(int layer) const;
    float GetCurrentStateTime(int layer) const;
    float GetCurrentStateNormalizedTime(int layer) const;
    // Jump to a state at once / fade into it over `duration` seconds. False for unknown names.
    bool Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
    bool CrossFade(std::string_view stateName, float duration, int layer = 0);

    // ---- Playback ----
    bool ApplyRootMotion() const { return applyRootMotion_; }
    void SetApplyRootMotion(bool on) { applyRootMotion_ = on; }
    // Displacement the base layer asked for in the last evaluation (local frame of this object).
    Vec3 LastRootMotion() const { return lastRootMotion_; }
    float Speed() const { return speed_; }
    void SetSpeed(float speed);
    // Per-character number in [0,1) handed to pose functions for small differences.
    float Variation() const { return variation_; }
    void SetVariation(float v);

    // Finds the bones again (after the hierarchy changed, or to snap back from a ragdoll) and
    // restarts every layer in its default state. Parameter values and captured rest poses stay.
    void Rebind();
    // Advances by dt seconds (scaled by Speed) and writes the pose; Evaluate(0) just re-poses.
    void Evaluate(float dt);

    int BoneCount() const { return static_cast<int>(bones_.size()); }
    // The bound Transform of bone i (controller order), or null when it was not found.
    Transform* BoneTransform(int index) const;
    const PoseBuffer& CurrentPose() const { return result_; }
    const PoseBuffer& RestPose() const { return rest_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PoseContext;
    friend class AnimatorSystem;

    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct StateRun {
        int state = -1;
        float time = 0.0f;
        std::array<float, PoseContext::MemorySlots> memory{};
    };
    struct LayerRun {
        float weight = 1.0f;
        StateRun current;
        StateRun previous;
        bool fading = false;
        float fadeElapsed = 0.0f;
        float fadeDuration = 0.0f;
    };

    // Index of a parameter of the wanted type; -1 (with one warning per name) otherwise.
    int Resolve(std::string_view name, AnimatorParameterType type, bool triggerOrBool = false) const;
    void WarnOnce(std::string_view key, const std::string& message) const;
    void ResetParameters();
    void ResetLayers();
    void BindBones();
    void EnterState(LayerRun& run, int state, float duration, float time = 0.0f);
    void AdvanceLayer(int layerIndex, LayerRun& run, float dt);
    bool TransitionReady(const AnimatorTransition& t, const AnimatorState& from, const StateRun& run) const;
    void ConsumeTriggers(const AnimatorTransition& t);
    float NormalizedTime(const AnimatorState& s, float time) const;
    bool RunPose(const AnimatorState& s, StateRun& run, float dt, PoseBuffer& pose, Vec3& rootMotion);
    void BuildPose(float dt);
    void WritePose();

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    std::vector<LayerRun> layers_;
    std::vector<Ref<Object>> bones_;
    std::vector<bool> restCaptured_;
    PoseBuffer rest_, result_, layerPose_, scratchPose_;
    bool bound_ = false;
    bool awake_ = false;  // attached and awoken: the hierarchy can be searched
    bool applyRootMotion_ = false;
    Vec3 lastRootMotion_{0.0f};
    float speed_ = 1.0f;
    float variation_ = 0.0f;
    int systemSlot_ = -1;
    // The level of detail's: the game time not yet posed, and the tier of the last frame.
    float pendingDt_ = 0.0f;
    unsigned char detailTier_ = 0;
    mutable std::unordered_set<std::string> warned_;
};

}  // namespace engine
