/*
 * Works out which of four states a widget is in and sends the matching tint to its graphic. The
 * state is not stored: the pointer handlers update the set of pressed pointers and the inside
 * flag, and RefreshVisuals derives the state afresh from those and the interactable flags.
 * Disabled wins over pressed, and pressed over highlighted.
 */
#include "engine/UI/Selectable.h"

#include <algorithm>

#include "engine/UI/CanvasGroup.h"
#include "engine/UI/Graphic.h"

namespace engine {

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    // The walk starts at the widget's own object, so a group beside the widget counts as well.
    for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->GetObject().GetComponents<CanvasGroup>()) {
            if (!g->IsActiveAndEnabled()) continue;
            if (!g->interactable) return false;
            // Noted rather than acted on at once, so the remaining groups on this same object can
            // still forbid interaction.
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return true;
}

Selectable::SelectionState Selectable::CurrentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (IsPressed()) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::RefreshVisuals() {
    Graphic* graphic = targetGraphic.Get();
    if (!graphic) return;
    Color tint = colors.normalColor;
    switch (CurrentSelectionState()) {
        case SelectionState::Normal:
            tint = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            tint = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            tint = colors.pressedColor;
            break;
        case SelectionState::Disabled:
            tint = colors.disabledColor;
            break;
    }
    float multiplier = IsFinite(colors.colorMultiplier) ? Clamp(colors.colorMultiplier, 1.0f, 5.0f) : 1.0f;
    graphic->SetTint(tint * multiplier);
}

void Selectable::OnEnable() {
    RefreshVisuals();
}

void Selectable::OnDisable() {
    // Forget the pointers, or a widget disabled in mid-press would still count as pressed when
    // enabled again.
    pressedPointers_.clear();
    pointerInside_ = false;
    RefreshVisuals();
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    // Each pointer id is held once, so a single release is enough to remove it.
    if (std::find(pressedPointers_.begin(), pressedPointers_.end(), eventData.pointerId) ==
        pressedPointers_.end()) {
        pressedPointers_.push_back(eventData.pointerId);
    }
    RefreshVisuals();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    // With two pointers down, releasing one leaves the widget pressed. An id that is not held is
    // ignored.
    std::erase(pressedPointers_, eventData.pointerId);
    RefreshVisuals();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    RefreshVisuals();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    RefreshVisuals();
}

}  // namespace engine
