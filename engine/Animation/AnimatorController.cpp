/*
 * Builds a controller from parameters, layers, states and transitions, then checks it and turns
 * its names into indices. The Add methods and the chained transition setters only store what they
 * are given. Compile() later fills the lookup maps, default states, mask bits and the indices held
 * by transitions and conditions. It has to run after the last change, because Animator refuses an
 * uncompiled controller and uses the stored indices without checking them again.
 */
#include "engine/Animation/AnimatorController.h"

#include <cmath>
#include <sstream>

#include "engine/Core/Log.h"

namespace engine {

AnimatorTransition& AnimatorTransition::When(std::string parameter, AnimatorConditionMode mode,
                                             float threshold) {
    // The index stays -1 until Compile() looks the parameter up by name.
    conditions.push_back({std::move(parameter), mode, threshold, -1});
    return *this;
}
// The value counts in lengths of the state being left: 0.5 on a state of length 2 is reached at
// time 1.
AnimatorTransition& AnimatorTransition::ExitTime(float normalized) {
    hasExitTime = true;
    exitTime = normalized;
    return *this;
}
AnimatorTransition& AnimatorTransition::Duration(float seconds) {
    duration = seconds;
    return *this;
}
AnimatorTransition& AnimatorTransition::ToSelf(bool allowed) {
    canTransitionToSelf = allowed;
    return *this;
}

// The destination is kept as a name, so it may refer to a state that is added later.
AnimatorTransition& AnimatorState::AddTransition(std::string destination) {
    transitions.emplace_back();
    transitions.back().destination = std::move(destination);
    return transitions.back();
}

// The speed and the transitions are not passed here; they keep their defaults until set through
// the returned reference.
AnimatorState& AnimatorLayer::AddState(std::string stateName, PoseFunction pose, float length, bool loop) {
    states.emplace_back();
    AnimatorState& s = states.back();
    s.name = std::move(stateName);
    s.pose = std::move(pose);
    s.length = length;
    s.loop = loop;
    return s;
}

AnimatorTransition& AnimatorLayer::AddAnyStateTransition(std::string destination) {
    anyState.emplace_back();
    anyState.back().destination = std::move(destination);
    return anyState.back();
}

// Uses the index once Compile() has filled it, and searches the list in order before that. Returns
// -1 for an unknown name.
int AnimatorLayer::FindState(std::string_view stateName) const {
    if (!stateIndex.empty()) {
        auto it = stateIndex.find(stateName);
        return it == stateIndex.end() ? -1 : it->second;
    }
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) return static_cast<int>(i);
    }
    return -1;
}

void AnimatorController::AddParameter(AnimatorParameter p) {
    // Adding a parameter or a layer withdraws the compiled mark, since the lookup maps do not
    // contain the new entry yet.
    compiled_ = false;
    parameters_.push_back(std::move(p));
}
void AnimatorController::AddFloat(std::string name, float defaultValue) {
    AnimatorParameter p{std::move(name), AnimatorParameterType::Float};
    p.defaultFloat = defaultValue;
    AddParameter(std::move(p));
}
void AnimatorController::AddInt(std::string name, int defaultValue) {
    AnimatorParameter p{std::move(name), AnimatorParameterType::Int};
    p.defaultInt = defaultValue;
    AddParameter(std::move(p));
}
void AnimatorController::AddBool(std::string name, bool defaultValue) {
    AnimatorParameter p{std::move(name), AnimatorParameterType::Bool};
    p.defaultBool = defaultValue;
    AddParameter(std::move(p));
}
void AnimatorController::AddTrigger(std::string name) {
    AddParameter({std::move(name), AnimatorParameterType::Trigger});
}

AnimatorLayer& AnimatorController::AddLayer(std::string name, float defaultWeight) {
    compiled_ = false;
    layers_.emplace_back();
    layers_.back().name = std::move(name);
    layers_.back().defaultWeight = defaultWeight;
    return layers_.back();
}

// The map is filled by Compile(), so before the first compile every name gives -1.
int AnimatorController::FindParameter(std::string_view name) const {
    auto it = parameterIndex_.find(name);
    return it == parameterIndex_.end() ? -1 : it->second;
}
int AnimatorController::FindLayer(std::string_view name) const {
    auto it = layerIndex_.find(name);
    return it == layerIndex_.end() ? -1 : it->second;
}
int AnimatorController::FindBone(std::string_view name) const {
    auto it = boneIndex_.find(name);
    return it == boneIndex_.end() ? -1 : it->second;
}

namespace {

// Matches each mode to the field that Animator::TransitionReady() reads for it. If and IfNot read
// the bool, and Equals and NotEqual read only the int, so a float parameter is refused there and
// can be tested only with Greater or Less.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
    using M = AnimatorConditionMode;
    using T = AnimatorParameterType;
    switch (mode) {
        case M::If:
        case M::IfNot:
            return type == T::Bool || type == T::Trigger;
        case M::Greater:
        case M::Less:
            return type == T::Float || type == T::Int;
        case M::Equals:
        case M::NotEqual:
            return type == T::Int;
    }
    return false;
}

}  // namespace

// Collects every problem instead of stopping at the first, so one run reports them all. The order
// matters: parameters and bones are indexed before the layers, whose masks and conditions look
// them up. Calling it again rebuilds the indices from the start.
bool AnimatorController::Compile(std::string* errors) {
    std::ostringstream err;
    int problems = 0;
    auto fail = [&](const std::string& what) {
        err << what << "\n";
        ++problems;
    };

    parameterIndex_.clear();
    for (size_t i = 0; i < parameters_.size(); ++i) {
        const AnimatorParameter& p = parameters_[i];
        if (p.name.empty()) fail("parameter with an empty name");
        if (!IsFinite(p.defaultFloat)) fail("parameter '" + p.name + "' has a non-finite default");
        // On a duplicate the map keeps the first index, and the failure keeps the controller from
        // counting as compiled.
        if (!parameterIndex_.emplace(p.name, static_cast<int>(i)).second)
            fail("duplicate parameter '" + p.name + "'");
    }
    boneIndex_.clear();
    for (size_t i = 0; i < bones_.size(); ++i) {
        if (!boneIndex_.emplace(bones_[i], static_cast<int>(i)).second)
            fail("duplicate bone '" + bones_[i] + "'");
    }
    layerIndex_.clear();
    if (layers_.empty()) fail("no layers");

    for (size_t li = 0; li < layers_.size(); ++li) {
        AnimatorLayer& layer = layers_[li];
        const std::string where = "layer '" + layer.name + "'";
        if (!layerIndex_.emplace(layer.name, static_cast<int>(li)).second) fail("duplicate " + where);
        if (!IsFinite(layer.defaultWeight)) fail(where + " has a non-finite weight");
        if (layer.states.empty()) fail(where + " has no states");

        // The state index must be complete before the default state and the transitions are
        // resolved, because FindState() relies on it once it has entries.
        layer.stateIndex.clear();
        for (size_t si = 0; si < layer.states.size(); ++si) {
            const AnimatorState& s = layer.states[si];
            if (!layer.stateIndex.emplace(s.name, static_cast<int>(si)).second) {
                fail(where + ": duplicate state '" + s.name + "'");
            }
            if (!IsFinite(s.length) || !IsFinite(s.speed))
                fail(where + ": state '" + s.name + "' has a non-finite length or speed");
        }
        // Without a named default, the first state added is the one a layer starts in.
        layer.defaultStateIndex = 0;
        if (!layer.defaultState.empty()) {
            int d = layer.FindState(layer.defaultState);
            if (d < 0)
                fail(where + ": unknown default state '" + layer.defaultState + "'");
            else
                layer.defaultStateIndex = d;
        }

        // Turns bone names into one flag per controller bone: with four bones and a mask naming
        // the second, the flags are false, true, false, false. They stay empty when there is no
        // mask, which BlendPose() takes as every bone.
        layer.maskBits.clear();
        if (!layer.mask.empty()) {
            layer.maskBits.assign(bones_.size(), false);
            for (const std::string& b : layer.mask) {
                int bi = FindBone(b);
                if (bi < 0)
                    fail(where + ": mask bone '" + b + "' is not a bone of the controller");
                else
                    layer.maskBits[static_cast<size_t>(bi)] = true;
            }
        }

        // Fills in the destination and parameter indices of one transition and checks its numbers.
        // It serves both any-state and ordinary transitions; the from text is used only in
        // messages.
        auto resolve = [&](AnimatorTransition& t, const std::string& from) {
            const std::string tw = where + ": transition " + from + " -> '" + t.destination + "'";
            t.destinationIndex = layer.FindState(t.destination);
            if (t.destinationIndex < 0) fail(tw + " goes to an unknown state");
            if (!IsFinite(t.exitTime) || !IsFinite(t.duration)) fail(tw + " has a non-finite time");
            // Such a transition would pass TransitionReady() at every test and leave its state at
            // once.
            if (!t.hasExitTime && t.conditions.empty()) fail(tw + " has neither conditions nor an exit time");
            for (AnimatorCondition& c : t.conditions) {
                c.parameterIndex = FindParameter(c.parameter);
                if (c.parameterIndex < 0) {
                    fail(tw + " tests an unknown parameter '" + c.parameter + "'");
                } else if (!ModeFits(c.mode, parameters_[static_cast<size_t>(c.parameterIndex)].type)) {
                    fail(tw + " tests parameter '" + c.parameter + "' in a way that does not fit its type");
                }
                if (!IsFinite(c.threshold)) fail(tw + " has a non-finite threshold");
            }
        };
        for (AnimatorTransition& t : layer.anyState) resolve(t, "any state");
        for (AnimatorState& s : layer.states) {
            for (AnimatorTransition& t : s.transitions) resolve(t, "'" + s.name + "'");
        }
    }

    compiled_ = problems == 0;
    // The caller's string is overwritten on success too, and is then empty.
    if (errors) *errors = err.str();
    if (!compiled_) {
        Log::Error("AnimatorController", Str("'{}' has {} problem(s):\n{}", name_, problems, err.str()));
    }
    return compiled_;
}

}  // namespace engine
