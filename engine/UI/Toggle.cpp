/*
 * Holds one switch's state and settles each change with its group before showing it and telling
 * listeners. Clicks and setters end in Set, which may overrule a switch-off. The group counts just
 * its registered toggles, so enabling and disabling join and leave it.
 */
#include "engine/UI/Toggle.h"

#include "engine/UI/Graphic.h"
#include "engine/UI/ToggleGroup.h"

namespace engine {

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get(); old && old != group) old->Unregister(*this);
    group_ = group;
    if (group && IsActiveAndEnabled()) {
        group->Register(*this);
        // A toggle that joins while on turns the group's other toggles off.
        if (isOn_ && group->IsActiveAndEnabled()) group->NotifyToggleOn(*this, true);
    }
}

void Toggle::Set(bool value, bool notify) {
    bool old = isOn_;
    isOn_ = value;
    ToggleGroup* group = group_.Get();
    if (group && group->IsActiveAndEnabled() && IsActiveAndEnabled()) {
        // isOn_ is already changed here, so the group's answer includes the new value. Switching
        // off the last one on puts it back to true, which equals old, and no event fires.
        if (isOn_ || (!group->AnyTogglesOn() && !group->allowSwitchOff)) {
            isOn_ = true;
            if (!old) group->NotifyToggleOn(*this, notify);
        }
    }
    ShowGraphic();
    if (isOn_ != old && notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetTint(Color::White.WithAlpha(isOn_ ? 1.0f : 0.0f));
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* group = group_.Get()) group->Register(*this);
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* group = group_.Get()) group->Unregister(*this);
    Selectable::OnDisable();
}

}  // namespace engine
