#pragma once
// Takes the clicks that land on its object so they do not reach a click handler above it: a
// dialog's window sits inside its backdrop, and a tap on the window must not count as a tap on
// the backdrop.
#include "engine/Core/Component.h"
#include "engine/UI/EventInterfaces.h"

namespace game {

class PointerBlocker : public engine::Component, public engine::IPointerClickHandler {
public:
    void OnPointerClick(engine::PointerEventData&) override {}
};

}  // namespace game
