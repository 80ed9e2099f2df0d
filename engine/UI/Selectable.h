#pragma once
// The base of the interactive widgets: an interactable flag (also switched off by any canvas
// group above with interactable off) and four tints for the target graphic: normal,
// highlighted (the mouse is over it), pressed (a pointer is down on it) and disabled. The tint
// is applied through the graphic's Tint, so the graphic's own colour stays the content's.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/UI/EventInterfaces.h"

namespace engine {

class Graphic;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

    struct ColorBlock {
        Color normalColor = Color::White;
        Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
        Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        float colorMultiplier = 1.0f;  // clamped to [1, 5] where it is read
    };

    bool interactable = true;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;  // a graphic on the same object when none is set at creation

    // The own flag and every canvas group above allow interaction.
    bool IsInteractable() const;
    SelectionState CurrentSelectionState() const;
    // Puts the tint of the current state on the target graphic (done every frame as well).
    void RefreshVisuals();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override { RefreshVisuals(); }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

protected:
    bool IsPressed() const { return !pressedPointers_.empty(); }

private:
    std::vector<int> pressedPointers_;
    bool pointerInside_ = false;
};

}  // namespace engine
