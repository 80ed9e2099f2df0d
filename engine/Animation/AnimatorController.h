#pragma once
// The graph an Animator plays: its parameters (with defaults), the bones it drives (by name),
// and its layers. Each layer is a small state machine: states carry a pose function and a length,
// transitions fire on parameter conditions and/or an exit time and cross-fade over a duration.
// Content builds a controller once and shares it (std::shared_ptr<const AnimatorController>)
// between every animator that plays it; the per-character state lives in the Animator.
//
// Building: add parameters, bones and layers, then Compile(), which resolves state and parameter
// names to indices and reports every mistake (unknown state, unknown parameter, a condition that
// does not fit its parameter's type, duplicate names). An uncompiled controller is refused.
// References returned by the Add* helpers stay valid while the controller lives (states and
// layers are kept in deques); a transition reference is valid until the next transition is added
// to the same list.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Animation/AnimationPose.h"

namespace engine {

class Animator;

// Hash for string-keyed maps that are looked up with string_views.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameIndex = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// If / IfNot test a bool or a trigger; Greater / Less a float or int; Equals / NotEqual an int
// (the threshold is rounded).
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
    int parameterIndex = -1;  // set by Compile
};

struct AnimatorTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1.0f;             // normalised time of the source state
    float duration = 0.15f;            // cross-fade, seconds (0 switches at once)
    bool canTransitionToSelf = false;  // any-state transitions only
    int destinationIndex = -1;         // set by Compile

    AnimatorTransition& When(std::string parameter, AnimatorConditionMode mode = AnimatorConditionMode::If,
                             float threshold = 0.0f);
    AnimatorTransition& ExitTime(float normalized);
    AnimatorTransition& Duration(float seconds);
    AnimatorTransition& ToSelf(bool allowed = true);
};

class PoseContext;
// Writes a pose into ctx.Pose() (which starts as the pose of the layers below, or the rest pose).
using PoseFunction = std::function<void(PoseContext&)>;

struct AnimatorState {
    std::string name;
    PoseFunction pose;    // empty: the layer adds nothing while in this state
    float length = 1.0f;  // seconds of one pass (normalised time = time / length)
    bool loop = true;     // a state that does not loop holds its last pose
    float speed = 1.0f;
    std::vector<AnimatorTransition> transitions;

    AnimatorTransition& AddTransition(std::string destination);
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1.0f;
    std::vector<std::string> mask;  // bone names the layer may change; empty = every bone
    std::string defaultState;       // empty: the first state
    std::deque<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;  // checked before the current state's transitions

    // Set by Compile.
    int defaultStateIndex = 0;
    std::vector<bool> maskBits;
    NameIndex stateIndex;

    AnimatorState& AddState(std::string name, PoseFunction pose = {}, float length = 1.0f, bool loop = true);
    AnimatorTransition& AddAnyStateTransition(std::string destination);
    int FindState(std::string_view name) const;
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

class AnimatorController {
public:
    explicit AnimatorController(std::string name = "Controller") : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }

    void AddFloat(std::string name, float defaultValue = 0.0f);
    void AddInt(std::string name, int defaultValue = 0);
    void AddBool(std::string name, bool defaultValue = false);
    void AddTrigger(std::string name);

    // The bones the animator binds by name under its object; pose functions index them in this
    // order.
    void SetBones(std::vector<std::string> names) {
        bones_ = std::move(names);
        compiled_ = false;
    }
    const std::vector<std::string>& Bones() const { return bones_; }

    AnimatorLayer& AddLayer(std::string name, float defaultWeight = 1.0f);

    // Resolves names; false with every problem in `errors` (one per line).
    bool Compile(std::string* errors = nullptr);
    bool IsCompiled() const { return compiled_; }

    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    int FindParameter(std::string_view name) const;
    const std::deque<AnimatorLayer>& Layers() const { return layers_; }
    int FindLayer(std::string_view name) const;
    int FindBone(std::string_view name) const;

private:
    void AddParameter(AnimatorParameter p);

    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    NameIndex parameterIndex_;
    NameIndex layerIndex_;
    NameIndex boneIndex_;
    std::vector<std::string> bones_;
    std::deque<AnimatorLayer> layers_;
    bool compiled_ = false;
};

// What a pose function sees: its state's clock and memory, the animator's parameters, the rest
// pose and the pose being built. Memory slots start at 0 when the state is entered and persist
// while it plays (a locomotion cycle keeps its phase there).
class PoseContext {
public:
    static constexpr int MemorySlots = 8;

    float DeltaTime() const { return dt_; }
    float Time() const { return time_; }
    float NormalizedTime() const { return normalized_; }
    float& Memory(int slot);
    // A per-animator number in [0,1) that poses use for small differences between characters.
    float Variation() const;

    float Float(std::string_view name) const;
    int Int(std::string_view name) const;
    bool Bool(std::string_view name) const;

    int BoneCount() const { return static_cast<int>(pose_->size()); }
    BoneLocal& Bone(int index) { return (*pose_)[static_cast<size_t>(index)]; }
    const BoneLocal& Rest(int index) const { return (*rest_)[static_cast<size_t>(index)]; }
    PoseBuffer& Pose() { return *pose_; }
    const PoseBuffer& RestPose() const { return *rest_; }
    // Displacement of the animator's object this evaluation, in its local frame (applied when
    // root motion is on).
    Vec3& RootMotion() { return rootMotion_; }

private:
    friend class Animator;
    const Animator* animator_ = nullptr;
    PoseBuffer* pose_ = nullptr;
    const PoseBuffer* rest_ = nullptr;
    float* memory_ = nullptr;
    float dt_ = 0.0f;
    float time_ = 0.0f;
    float normalized_ = 0.0f;
    Vec3 rootMotion_{0.0f};
};

}  // namespace engine
