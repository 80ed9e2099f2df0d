#pragma once
// An on/off switch: a click flips it, `graphic` (the checkmark) is shown while it is on, and
// onValueChanged hears every change made with notification. In a ToggleGroup, turning one
// toggle on turns the others off, and without allowSwitchOff the last one on stays on.
#include "engine/Core/Ref.h"
#include "engine/UI/Selectable.h"
#include "engine/UI/UiEvent.h"

namespace engine {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    ToggleGroup* Group() const { return group_.Get(); }
    // Moves the toggle into a group (or out of any with null).
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override { ShowGraphic(); }

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void ShowGraphic();

    bool isOn_ = true;
    Ref<ToggleGroup> group_;
};

}  // namespace engine
