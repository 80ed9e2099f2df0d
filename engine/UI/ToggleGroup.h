#pragma once
// Keeps at most one of its toggles on; without allowSwitchOff exactly one stays on (the first
// registered one is turned on at the start when none is, and a second one that is on is
// turned off). Toggles join a group with Toggle::SetGroup.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    std::vector<Toggle*> Toggles() const;
    // Turns every toggle off, even without allowSwitchOff.
    void SetAllTogglesOff(bool notify = true);
    void EnsureValidState();

    void Start() override { EnsureValidState(); }
    void OnEnable() override { EnsureValidState(); }

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    void NotifyToggleOn(Toggle& toggle, bool notify);

    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
