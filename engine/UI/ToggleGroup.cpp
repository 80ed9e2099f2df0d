/*
 * Keeps a list of weakly held toggles in registration order and enforces the one-on rule by
 * calling back into them. Toggle::Set reports a switch-on through NotifyToggleOn, which switches
 * the others off by the same Set. Loops run over copies from Toggles(), so handlers may change the
 * list meanwhile.
 */
#include "engine/UI/ToggleGroup.h"

#include <algorithm>

#include "engine/UI/Toggle.h"

namespace engine {

void ToggleGroup::Register(Toggle& toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), &toggle) == toggles_.end())
        toggles_.emplace_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) {
    std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t == &toggle; });
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& t : toggles_) {
        if (Toggle* p = t.Get()) out.push_back(p);
    }
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : Toggles()) {
        if (t->IsOn()) return true;
    }
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles()) {
        if (t->IsOn()) out.push_back(t);
    }
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    for (Toggle* t : Toggles()) {
        if (t != &toggle && t->IsOn()) t->Set(false, notify);
    }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool saved = allowSwitchOff;
    // Without this, Toggle::Set would turn the last toggle straight back on.
    allowSwitchOff = true;
    for (Toggle* t : Toggles()) t->Set(false, notify);
    allowSwitchOff = saved;
}

void ToggleGroup::EnsureValidState() {
    std::vector<Toggle*> toggles = Toggles();
    if (!allowSwitchOff && !toggles.empty() && !AnyTogglesOn()) {
        toggles.front()->SetIsOn(true);
    }
    // Collected again because the step above may have switched one on; the earliest registered one
    // stays on.
    std::vector<Toggle*> on = ActiveToggles();
    for (size_t i = 1; i < on.size(); ++i) on[i]->SetIsOn(false);
}

}  // namespace engine
