#pragma once
// A button: onClick is raised when a pointer that pressed on it is released over it, while it
// is interactable. Handlers are bound by name (see UiEvent.h), so a handler is never bound twice.
#include "engine/UI/Selectable.h"
#include "engine/UI/UiEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> onClick;

    // Clicks the button from code (does nothing when it is not live and interactable).
    void Press();

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine
