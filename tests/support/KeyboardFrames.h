#pragma once
// Real key events for tests that play the game as a player does: queued with Down and Up and
// delivered through the input state at the start of the next frame, where the intent sampler
// reads them like the keyboard's.
#include <vector>

#include "engine/Input/Input.h"
#include "engine/Input/InputFrame.h"
#include "engine/Input/InputState.h"
#include "engine/Input/Key.h"

namespace testing_support {

class KeyboardFrames {
public:
    void Down(engine::Key k) { pending_.push_back(engine::input_event::KeyDown{k, false}); }
    void Up(engine::Key k) { pending_.push_back(engine::input_event::KeyUp{k}); }
    // Runs `n` frames with `step` (the fixture's one-frame step); the queued events arrive in the first.
    template <typename StepOneFrame>
    void Frames(int n, StepOneFrame&& step) {
        for (int i = 0; i < n; ++i) {
            engine::InputFrame f;
            engine::InputState& state = engine::Input::State();
            state.BeginFrame(f);
            for (auto& e : pending_) f.Push(e);
            pending_.clear();
            state.Apply(f);
            state.EndFrame();
            step();
        }
    }

private:
    std::vector<engine::InputEvent> pending_;
};

}  // namespace testing_support
