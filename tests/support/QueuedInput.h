#pragma once
// Input for headless tests: events queued during a test are delivered together as the next
// frame's input, through the same input state the game reads.
#include <functional>
#include <utility>
#include <vector>

#include "engine/Input/Input.h"
#include "engine/Input/InputFrame.h"
#include "engine/Input/InputState.h"

namespace testing_support {

class QueuedFrameInput {
public:
    using Event = std::function<void(engine::InputFrame&)>;

    void Add(Event e) { pending_.push_back(std::move(e)); }

    // Feeds what was queued to the input state as one frame and empties the queue.
    void DeliverFrame() {
        engine::InputFrame f;
        engine::InputState& s = engine::Input::State();
        s.BeginFrame(f);
        for (Event& e : pending_) e(f);
        pending_.clear();
        s.Apply(f);
        s.EndFrame();
    }

    // A key held for exactly one frame: down in one frame, up in the next; `step` runs a frame.
    template <typename StepFn>
    void PressKey(engine::Key key, StepFn&& step) {
        Add([key](engine::InputFrame& f) { f.KeyDown(key); });
        DeliverFrame();
        step();
        Add([key](engine::InputFrame& f) { f.KeyUp(key); });
        DeliverFrame();
        step();
    }

private:
    std::vector<Event> pending_;
};

}  // namespace testing_support
