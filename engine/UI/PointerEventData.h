#pragma once
// What the event system tells a widget about one pointer: the mouse (id -1) or a finger
// (ids 0, 1, 2, ... in the order fingers touch down, reused after they lift). Positions are
// screen pixels from the bottom-left corner, y up.
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {

class Object;

struct PointerEventData {
    static constexpr int MousePointerId = -1;

    int pointerId = MousePointerId;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};  // movement since the last event of this pointer
    Vec2 pressPosition{0.0f};
    Ref<Object> pointerPress;     // the object that took the press (down handler, else click handler)
    Ref<Object> pointerDrag;      // the object that receives the drags of this press
    Ref<Object> pointerEnter;     // the object under the pointer (the mouse's hover target)
    Ref<Object> rawPointerPress;  // the graphic's object hit at the press
    bool pressed = false;         // the pointer is down
    bool eligibleForClick = false;
    bool dragging = false;  // moved while down

    bool IsTouch() const { return pointerId >= 0; }
};

}  // namespace engine
