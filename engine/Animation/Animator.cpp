/*
 * Plays a controller on one object: it moves the layer clocks, picks transitions, builds a pose
 * and writes it to the bones. Evaluate() drives this in a fixed order: AdvanceLayer() for each
 * layer, then BuildPose(), which stacks the layers into result_, then WritePose(). The arrays of
 * values, layers and bones follow the index order of the controller's own lists, so
 * SetController() rebuilds them together. The parameter setters only store a value, which the next
 * Evaluate() reads.
 */
#include "engine/Animation/Animator.h"

#include <cmath>

#include "engine/Animation/AnimatorSystem.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"

namespace engine {

namespace {
// GetCurrentStateName() returns a reference, so its empty answer needs a string that outlives the
// call.
const std::string EmptyName;

Object* FindDescendant(Object& root, std::string_view name) {
    Object* found = nullptr;
    root.VisitSubtree(true, [&](const Object& o) {
        // The visitor receives const objects; the cast is allowed because root itself came in as
        // non-const.
        if (o.Name() == name) found = const_cast<Object*>(&o);
        return found == nullptr;
    });
    return found;
}
}  // namespace

// ---- PoseContext ----

float& PoseContext::Memory(int slot) {
    // A slot out of range, negative or too large, is sent to the last slot, so a bad index stays
    // inside the array but shares that slot's value.
    if (slot < 0 || slot >= MemorySlots) slot = MemorySlots - 1;
    return memory_[slot];
}
float PoseContext::Variation() const {
    return animator_->variation_;
}
float PoseContext::Float(std::string_view name) const {
    return animator_->GetFloat(name);
}
int PoseContext::Int(std::string_view name) const {
    return animator_->GetInt(name);
}
bool PoseContext::Bool(std::string_view name) const {
    return animator_->GetBool(name);
}

// ---- Animator ----

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
    SetController(std::move(controller));
}

// Everything indexed by the old controller is dropped first, captured rest poses and past warnings
// included. With a null or refused controller the arrays stay empty, LayerCount() is 0 and the
// layer methods return at their range checks.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    if (controller && !controller->IsCompiled()) {
        Log::Error("Animator", Str("Controller '{}' is not compiled; ignored.", controller->Name()));
        controller.reset();
    }
    controller_ = std::move(controller);
    warned_.clear();
    bones_.clear();
    restCaptured_.clear();
    rest_.clear();
    result_.clear();
    bound_ = false;
    ResetParameters();
    ResetLayers();
    // Before Awake() the hierarchy is not searched from here; Awake() does the binding for a
    // controller set earlier.
    if (awake_) BindBones();
}

void Animator::WarnOnce(std::string_view key, const std::string& message) const {
    // The insertion succeeds only the first time a key is seen, so later calls with that key stay
    // silent. The set is mutable because const getters warn too.
    if (warned_.emplace(key).second) Log::Warning("Animator", message);
}

// A result of 0 or more is also a valid index into values_, which ResetParameters() fills in the
// controller's parameter order. Callers only have to test for a negative result.
int Animator::Resolve(std::string_view name, AnimatorParameterType type, bool triggerOrBool) const {
    const int index = controller_ ? controller_->FindParameter(name) : -1;
    if (index < 0) {
        WarnOnce(name, Str("Parameter '{}' does not exist.", name));
        return -1;
    }
    const AnimatorParameterType actual = controller_->Parameters()[static_cast<size_t>(index)].type;
    // With triggerOrBool set, bool and trigger stand in for each other; GetBool() uses this so
    // that it can read a trigger as well.
    const bool fits = actual == type ||
                      (triggerOrBool &&
                       (actual == AnimatorParameterType::Bool || actual == AnimatorParameterType::Trigger) &&
                       (type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger));
    if (!fits) {
        WarnOnce(name, Str("Parameter '{}' has another type.", name));
        return -1;
    }
    return index;
}

void Animator::ResetParameters() {
    values_.clear();
    if (!controller_) return;
    for (const AnimatorParameter& p : controller_->Parameters()) {
        Value v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        // A trigger starts unset whatever its defaultBool says.
        v.b = p.type == AnimatorParameterType::Bool && p.defaultBool;
        values_.push_back(v);
    }
}

bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

void Animator::SetFloat(std::string_view name, float value) {
    const int i = Resolve(name, AnimatorParameterType::Float);
    if (i < 0) return;
    if (!IsFinite(value)) {
        // The suffix gives this warning its own key, so an earlier type warning for the same name
        // does not silence it.
        WarnOnce(std::string(name) + "#nonfinite", Str("Parameter '{}': non-finite value refused.", name));
        return;
    }
    values_[static_cast<size_t>(i)].f = value;
}
void Animator::SetInt(std::string_view name, int value) {
    const int i = Resolve(name, AnimatorParameterType::Int);
    if (i >= 0) values_[static_cast<size_t>(i)].i = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    const int i = Resolve(name, AnimatorParameterType::Bool);
    if (i >= 0) values_[static_cast<size_t>(i)].b = value;
}
void Animator::SetTrigger(std::string_view name) {
    const int i = Resolve(name, AnimatorParameterType::Trigger);
    if (i >= 0) values_[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    const int i = Resolve(name, AnimatorParameterType::Trigger);
    if (i >= 0) values_[static_cast<size_t>(i)].b = false;
}
float Animator::GetFloat(std::string_view name) const {
    const int i = Resolve(name, AnimatorParameterType::Float);
    return i < 0 ? 0.0f : values_[static_cast<size_t>(i)].f;
}
int Animator::GetInt(std::string_view name) const {
    const int i = Resolve(name, AnimatorParameterType::Int);
    return i < 0 ? 0 : values_[static_cast<size_t>(i)].i;
}
bool Animator::GetBool(std::string_view name) const {
    const int i = Resolve(name, AnimatorParameterType::Bool, true);
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    const int i = Resolve(name, AnimatorParameterType::Trigger);
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}

// ---- Layers ----

int Animator::GetLayerIndex(std::string_view name) const {
    return controller_ ? controller_->FindLayer(name) : -1;
}
std::string Animator::GetLayerName(int layer) const {
    if (!controller_ || layer < 0 || layer >= LayerCount()) return {};
    return controller_->Layers()[static_cast<size_t>(layer)].name;
}
float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0.0f;
    return layers_[static_cast<size_t>(layer)].weight;
}
void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= LayerCount() || !IsFinite(weight)) return;
    layers_[static_cast<size_t>(layer)].weight = Clamp01(weight);
}
bool Animator::SetLayerWeight(std::string_view layerName, float weight) {
    const int layer = GetLayerIndex(layerName);
    if (layer < 0) {
        WarnOnce(std::string("layer:") + std::string(layerName),
                 Str("Layer '{}' does not exist.", layerName));
        return false;
    }
    SetLayerWeight(layer, weight);
    return true;
}

// Each layer restarts in its default state with its clock at 0, no fade and zeroed pose memory.
// Weights set at run time go back to the defaults as well.
void Animator::ResetLayers() {
    layers_.clear();
    if (!controller_) return;
    for (const AnimatorLayer& l : controller_->Layers()) {
        LayerRun run;
        run.weight = Clamp01(l.defaultWeight);
        run.current.state = l.defaultStateIndex;
        layers_.push_back(run);
    }
}

// ---- States ----

const std::string& Animator::GetCurrentStateName(int layer) const {
    // Layers are created only from a controller, so an index in range also means that controller_
    // is set.
    if (layer < 0 || layer >= LayerCount()) return EmptyName;
    const int s = layers_[static_cast<size_t>(layer)].current.state;
    if (s < 0) return EmptyName;
    return controller_->Layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(s)].name;
}
bool Animator::IsInState(int layer, std::string_view stateName) const {
    // Without this check a bad layer would match an empty stateName, because GetCurrentStateName()
    // answers with an empty string.
    if (layer < 0 || layer >= LayerCount()) return false;
    return GetCurrentStateName(layer) == stateName;
}
bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && layers_[static_cast<size_t>(layer)].fading;
}
float Animator::GetCurrentStateTime(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0.0f;
    return layers_[static_cast<size_t>(layer)].current.time;
}
float Animator::GetCurrentStateNormalizedTime(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0.0f;
    const LayerRun& run = layers_[static_cast<size_t>(layer)];
    const AnimatorState& s =
        controller_->Layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(run.current.state)];
    return NormalizedTime(s, run.current.time);
}

bool Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (layer < 0 || layer >= LayerCount() || !IsFinite(normalizedTime)) return false;
    const AnimatorLayer& def = controller_->Layers()[static_cast<size_t>(layer)];
    const int s = def.FindState(stateName);
    if (s < 0) {
        WarnOnce(std::string("state:") + std::string(stateName),
                 Str("State '{}' does not exist in layer '{}'.", stateName, def.name));
        return false;
    }
    // Turns the normalized start into seconds: 0.25 in a state of length 2 starts at 0.5. A
    // negative start becomes 0, while one above 1 is kept.
    const float length = std::max(def.states[static_cast<size_t>(s)].length, 0.0001f);
    EnterState(layers_[static_cast<size_t>(layer)], s, 0.0f, std::max(normalizedTime, 0.0f) * length);
    return true;
}

bool Animator::CrossFade(std::string_view stateName, float duration, int layer) {
    if (layer < 0 || layer >= LayerCount() || !IsFinite(duration)) return false;
    const AnimatorLayer& def = controller_->Layers()[static_cast<size_t>(layer)];
    const int s = def.FindState(stateName);
    if (s < 0) {
        WarnOnce(std::string("state:") + std::string(stateName),
                 Str("State '{}' does not exist in layer '{}'.", stateName, def.name));
        return false;
    }
    // A duration of zero or less switches at once, as Play() does. Fading to the state already
    // playing restarts it and blends from a copy of its old run.
    EnterState(layers_[static_cast<size_t>(layer)], s, std::max(duration, 0.0f));
    return true;
}

// Only two runs are kept per layer. A fade that begins during another one takes the current run as
// its source and drops the older source.
void Animator::EnterState(LayerRun& run, int state, float duration, float time) {
    if (duration > 0.0f && run.current.state >= 0) {
        run.previous = run.current;
        run.fading = true;
        run.fadeElapsed = 0.0f;
        run.fadeDuration = duration;
    } else {
        run.fading = false;
    }
    // A fresh run clears the pose memory along with the clock. During a fade the outgoing state
    // keeps its own copy in previous, so the two pose functions do not disturb each other.
    run.current = StateRun{};
    run.current.state = state;
    run.current.time = time;
}

// The result is not wrapped: time 5 in a state of length 2 gives 2.5, even when the state loops.
// The lower bound on the length avoids dividing by zero.
float Animator::NormalizedTime(const AnimatorState& s, float time) const {
    return time / std::max(s.length, 0.0001f);
}

// The exit time and every condition must hold together. Because normalized time does not wrap, an
// exit time of 0.9 stays satisfied in later loops of a state that runs forward.
bool Animator::TransitionReady(const AnimatorTransition& t, const AnimatorState& from,
                               const StateRun& run) const {
    if (t.hasExitTime && NormalizedTime(from, run.time) < t.exitTime) return false;
    for (const AnimatorCondition& c : t.conditions) {
        const Value& v = values_[static_cast<size_t>(c.parameterIndex)];
        const AnimatorParameterType type =
            controller_->Parameters()[static_cast<size_t>(c.parameterIndex)].type;
        const float number = type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
        // Equals and NotEqual compare whole numbers, so a threshold of 2.6 is tested as 3. Greater
        // and Less use the threshold unrounded.
        const int rounded = static_cast<int>(std::lround(c.threshold));
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = number > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = number < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = v.i == rounded;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v.i != rounded;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Clears the triggers that the fired transition tests, and leaves other triggers set. Layers share
// these values and advance in index order, so a trigger used by layer 0 is already unset when
// layer 1 is tested in the same evaluation.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        if (controller_->Parameters()[static_cast<size_t>(c.parameterIndex)].type ==
            AnimatorParameterType::Trigger) {
            values_[static_cast<size_t>(c.parameterIndex)].b = false;
        }
    }
}

// Moves the clocks before testing transitions, so an exit time reached in this step can fire at
// once. Each successful transition returns immediately, which is what limits a layer to one per
// evaluation.
void Animator::AdvanceLayer(int layerIndex, LayerRun& run, float dt) {
    const AnimatorLayer& def = controller_->Layers()[static_cast<size_t>(layerIndex)];
    const AnimatorState& cur = def.states[static_cast<size_t>(run.current.state)];
    run.current.time += dt * cur.speed;
    if (run.fading) {
        const AnimatorState& prev = def.states[static_cast<size_t>(run.previous.state)];
        // The outgoing state keeps playing at its own speed while it fades out, instead of
        // freezing.
        run.previous.time += dt * prev.speed;
        run.fadeElapsed += dt;
        if (run.fadeElapsed >= run.fadeDuration) run.fading = false;
    }

    for (const AnimatorTransition& t : def.anyState) {
        // Otherwise an any-state transition whose condition stays true would restart its own
        // destination at every evaluation.
        if (t.destinationIndex == run.current.state && !t.canTransitionToSelf) continue;
        // For an any-state transition, the exit time is measured on the state now playing.
        if (!TransitionReady(t, cur, run.current)) continue;
        ConsumeTriggers(t);
        EnterState(run, t.destinationIndex, std::max(t.duration, 0.0f));
        return;
    }
    // The flag was updated above, so a fade that ends in this step no longer holds back the
    // state's own transitions.
    if (run.fading) return;
    for (const AnimatorTransition& t : cur.transitions) {
        if (!TransitionReady(t, cur, run.current)) continue;
        ConsumeTriggers(t);
        EnterState(run, t.destinationIndex, std::max(t.duration, 0.0f));
        return;
    }
}

// ---- Binding and posing ----

void Animator::BindBones() {
    bones_.clear();
    bound_ = false;
    if (!controller_) return;
    const std::vector<std::string>& names = controller_->Bones();
    bones_.resize(names.size());
    rest_.resize(names.size());
    restCaptured_.resize(names.size(), false);
    for (size_t i = 0; i < names.size(); ++i) {
        Object* bone = FindDescendant(GetObject(), names[i]);
        if (!bone) {
            WarnOnce(std::string("bone:") + names[i],
                     Str("Bone '{}' not found under '{}'.", names[i], GetObject().Name()));
            // The entry stays empty and its rest pose keeps the default value, so the indices of
            // the other bones do not shift.
            continue;
        }
        bones_[i] = Ref<Object>(bone);
        if (!restCaptured_[i]) {
            rest_[i] = {bone->GetTransform().LocalPosition(), bone->GetTransform().LocalRotation()};
            restCaptured_[i] = true;
        }
    }
    result_ = rest_;
    // Set even when some bones were missing, so Evaluate() does not search the hierarchy again
    // each time; Rebind() does.
    bound_ = true;
}

void Animator::Rebind() {
    if (!controller_) return;
    BindBones();
    ResetLayers();
}

Transform* Animator::BoneTransform(int index) const {
    if (index < 0 || index >= BoneCount()) return nullptr;
    Object* o = bones_[static_cast<size_t>(index)].Get();
    return o ? &o->GetTransform() : nullptr;
}

void Animator::SetSpeed(float speed) {
    if (IsFinite(speed)) speed_ = Clamp(speed, 0.0f, 10.0f);
}
void Animator::SetVariation(float v) {
    if (IsFinite(v)) variation_ = Clamp(v, 0.0f, 0.9999f);
}

// Calls the state's pose function on a pose the caller has already filled. It returns false and
// leaves both pose and rootMotion alone when the state has no function.
bool Animator::RunPose(const AnimatorState& s, StateRun& run, float dt, PoseBuffer& pose, Vec3& rootMotion) {
    if (!s.pose) return false;
    PoseContext ctx;
    ctx.animator_ = this;
    ctx.pose_ = &pose;
    ctx.rest_ = &rest_;
    ctx.memory_ = run.memory.data();
    // dt already includes the animator's speed, so the state's speed is the only factor left to
    // apply.
    ctx.dt_ = dt * s.speed;
    const float length = std::max(s.length, 0.0001f);
    // A looping state passes its running time on, and any wrapping is left to the pose function.
    // At time 5 with length 2 the function sees time 5 and normalized 2.5 when looping, but 2 and
    // 1 when not.
    ctx.time_ = s.loop ? run.time : std::min(run.time, length);
    ctx.normalized_ = ctx.time_ / length;
    s.pose(ctx);
    rootMotion = ctx.rootMotion_;
    return true;
}

// Starts from the rest pose and blends each layer over the result of those below it. Root motion
// is cleared first, so a base layer without a pose yields none.
void Animator::BuildPose(float dt) {
    result_ = rest_;
    lastRootMotion_ = Vec3(0.0f);
    for (int li = 0; li < LayerCount(); ++li) {
        const AnimatorLayer& def = controller_->Layers()[static_cast<size_t>(li)];
        LayerRun& run = layers_[static_cast<size_t>(li)];
        const float weight = li == 0 ? 1.0f : run.weight;
        if (weight <= 0.0f) continue;

        const float fade = run.fading ? Clamp01(run.fadeElapsed / std::max(run.fadeDuration, 0.0001f)) : 1.0f;
        Vec3 curMotion(0.0f), prevMotion(0.0f);
        // The pose function starts from the result so far, so bones it does not touch keep what
        // the lower layers gave them.
        layerPose_ = result_;
        const bool curHas = RunPose(def.states[static_cast<size_t>(run.current.state)], run.current, dt,
                                    layerPose_, curMotion);
        bool prevHas = false;
        if (run.fading) {
            scratchPose_ = result_;
            prevHas = RunPose(def.states[static_cast<size_t>(run.previous.state)], run.previous, dt,
                              scratchPose_, prevMotion);
        }
        if (!curHas && !prevHas) continue;

        float layerWeight = weight;
        if (run.fading) {
            if (curHas && prevHas) {
                // Both states have poses, so the outgoing one is moved towards the current one by
                // fade. The swap puts the mix in layerPose_ without copying it.
                BlendPose(scratchPose_, layerPose_, fade);
                layerPose_.swap(scratchPose_);
            } else if (prevHas) {
                layerPose_.swap(scratchPose_);
                // With only one pose, the fade changes the layer's weight so that the layers below
                // show through. At weight 0.8 and fade 0.25, an outgoing pose gets 0.6 and an
                // incoming one 0.2.
                layerWeight *= 1.0f - fade;
            } else {
                layerWeight *= fade;
            }
        }
        BlendPose(result_, layerPose_, layerWeight, def.maskBits);
        // Root motion follows the same fade: at 0.25 it is three quarters of the outgoing motion
        // plus one quarter of the current one.
        if (li == 0) lastRootMotion_ = prevMotion * (1.0f - fade) + curMotion * (run.fading ? fade : 1.0f);
    }
}

void Animator::WritePose() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        Object* bone = bones_[i].Get();
        if (!bone) continue;
        const BoneLocal& b = result_[i];
        if (!IsFinite(b.position) || !IsFinite(b.rotation)) {
            WarnOnce(std::string("nonfinite:") + controller_->Bones()[i],
                     Str("Pose of bone '{}' is not finite; not written.", controller_->Bones()[i]));
            continue;
        }
        // Rotations are normalized here, after all blending, so the pose functions' output need
        // not have unit length.
        bone->GetTransform().SetLocalPose(b.position, SafeNormalize(b.rotation));
    }
}

// A negative or non-finite dt is treated as 0. The clocks then stand still, but transitions are
// still tested and the pose is written again.
void Animator::Evaluate(float dt) {
    if (!controller_) return;
    if (!IsFinite(dt) || dt < 0.0f) dt = 0.0f;
    dt *= speed_;
    if (!bound_) BindBones();
    // All layers advance before any pose is built, so pose functions see the parameters after
    // triggers have been consumed.
    for (int li = 0; li < LayerCount(); ++li) AdvanceLayer(li, layers_[static_cast<size_t>(li)], dt);
    BuildPose(dt);
    WritePose();
    // The motion is in this object's local frame, so it is turned into a world offset before being
    // added to the position. With dt at 0, as when the speed is 0, the object stays where it is.
    if (applyRootMotion_ && dt > 0.0f) {
        Transform& t = GetTransform();
        const Vec3 delta = t.TransformVector(lastRootMotion_);
        if (IsFinite(delta)) t.SetPosition(t.Position() + delta);
    }
}

// ---- Lifecycle ----

void Animator::Awake() {
    awake_ = true;
    if (controller_ && !bound_) BindBones();
}

void Animator::OnEnable() {
    GetScene().GetOrAddSystem<AnimatorSystem>().Register(*this);
}

// Uses GetSystem() so that disabling does not create a system merely to unregister from it.
void Animator::OnDisable() {
    if (AnimatorSystem* s = GetScene().GetSystem<AnimatorSystem>()) s->Unregister(*this);
}

}  // namespace engine
