#pragma once
// The autopilot's mouse: the UI reads the pointer, so the autopilot presses buttons, toggles and
// sliders the way a player does, by moving the pointer onto them and clicking. A click is three
// frames (move there, press, release), so the UI sees the pointer enter before it goes down.
// Positions are window pixels from the bottom-left corner, as the input events take them.
#include <cstddef>
#include <deque>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Input/InputBackend.h"

namespace game {

class AutopilotPointer final : public engine::InputBackend {
public:
    // Queues a left click at `at`.
    void Click(engine::Vec2 at);
    // Presses at `from`, drags to `to` over a few frames and lets go (a slider's knob).
    void Drag(engine::Vec2 from, engine::Vec2 to);
    // True while queued frames are still to be delivered.
    bool Busy() const { return !frames_.empty(); }
    size_t Clicks() const { return clicks_; }

    void Poll(engine::InputFrame& frame, double gameTime) override;

private:
    std::deque<std::vector<engine::InputEvent>> frames_;
    size_t clicks_ = 0;
};

}  // namespace game
