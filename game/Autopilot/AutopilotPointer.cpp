/*
 * Turns clicks and drags into batches of mouse events, queued in order, of which each Poll hands
 * over one, so gestures queued back to back play one after another without mixing.
 */
#include "game/Autopilot/AutopilotPointer.h"

#include <utility>

#include "engine/Input/InputFrame.h"

namespace game {

namespace ev = engine::input_event;

void AutopilotPointer::Click(engine::Vec2 at) {
    frames_.push_back({ev::MousePosition{at.x, at.y}});
    frames_.push_back({ev::MouseDown{engine::MouseButton::Left}});
    frames_.push_back({ev::MouseUp{engine::MouseButton::Left}});
    ++clicks_;
}

void AutopilotPointer::Drag(engine::Vec2 from, engine::Vec2 to) {
    frames_.push_back({ev::MousePosition{from.x, from.y}});
    frames_.push_back({ev::MouseDown{engine::MouseButton::Left}});
    constexpr int Steps = 4;
    for (int i = 1; i <= Steps; ++i) {
        // A drag from x 100 to 200 passes 125, 150, 175 and ends on 200 exactly, before the button
        // is released.
        const engine::Vec2 p = from + (to - from) * (static_cast<float>(i) / Steps);
        frames_.push_back({ev::MousePosition{p.x, p.y}});
    }
    frames_.push_back({ev::MouseUp{engine::MouseButton::Left}});
    ++clicks_;
}

void AutopilotPointer::Poll(engine::InputFrame& frame, double) {
    if (frames_.empty()) return;
    for (engine::InputEvent& e : frames_.front()) frame.Push(std::move(e));
    frames_.pop_front();
}

}  // namespace game
