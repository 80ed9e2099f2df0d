#pragma once
// Input for headless tests: events queued during a test are delivered together as one frame's
// input, through the same input state the game reads. The queue is an input backend, so it can
// either be delivered directly before a step (DeliverFrame) or polled by the engine's own input
// update at the start of each frame.
//
// WithInput<Fixture> adds the usual verbs on top of any scene fixture: held keys and buttons stay
// held until released, and every queued event goes into the next Frame().
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Input/Input.h"
#include "engine/Input/InputBackend.h"
#include "engine/Input/InputFrame.h"
#include "engine/Input/InputState.h"

namespace testing_support {

class QueuedFrameInput : public engine::InputBackend {
public:
    using Event = std::function<void(engine::InputFrame&)>;

    void Add(Event e) { pending_.push_back(std::move(e)); }

    // Hands what was queued to the frame being built and empties the queue.
    void Poll(engine::InputFrame& frame, double) override {
        for (Event& e : pending_) e(frame);
        pending_.clear();
    }
    // Feeds what was queued to the input state as one whole frame.
    void DeliverFrame() { engine::Input::State().Update({this}, 0.0); }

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

// Real key events for tests that play the game as a player does and step frames their own way:
// queued with Down and Up, delivered through the input state at the start of the next frame,
// where the intent sampler reads them like the keyboard's.
class KeyboardFrames {
public:
    void Down(engine::Key k) { input_.Add([k](engine::InputFrame& f) { f.KeyDown(k); }); }
    void Up(engine::Key k) { input_.Add([k](engine::InputFrame& f) { f.KeyUp(k); }); }
    // Runs `n` frames with `step` (the fixture's one-frame step); the queued events arrive in the first.
    template <typename StepOneFrame>
    void Frames(int n, StepOneFrame&& step) {
        for (int i = 0; i < n; ++i) {
            input_.DeliverFrame();
            step();
        }
    }

private:
    QueuedFrameInput input_;
};

template <typename Fixture>
class WithInput : public Fixture {
protected:
    void SetUp() override {
        engine::Input::State().Reset();
        Fixture::SetUp();
    }
    void TearDown() override {
        Fixture::TearDown();
        engine::Input::State().Reset();
    }

    void Queue(QueuedFrameInput::Event e) { input_.Add(std::move(e)); }
    void Press(engine::Key k) { Queue([k](engine::InputFrame& f) { f.KeyDown(k); }); }
    void Release(engine::Key k) { Queue([k](engine::InputFrame& f) { f.KeyUp(k); }); }
    void MouseDown(engine::MouseButton b) { Queue([b](engine::InputFrame& f) { f.MouseDown(b); }); }
    void MouseUp(engine::MouseButton b) { Queue([b](engine::InputFrame& f) { f.MouseUp(b); }); }
    void Mouse(float dx, float dy) { Queue([dx, dy](engine::InputFrame& f) { f.MouseMove(dx, dy); }); }
    void Wheel(float dy) { Queue([dy](engine::InputFrame& f) { f.Wheel(0, dy); }); }
    void TypeText(std::string text) { Queue([text = std::move(text)](engine::InputFrame& f) { f.Text(text); }); }

    // Applies what is queued as an input frame of its own, without stepping the engine.
    void DeliverInput() { input_.DeliverFrame(); }
    // Input delivered, then one engine frame, `frames` times.
    void Frame(int frames = 1, float dt = Fixture::FrameTime) {
        for (int i = 0; i < frames; ++i) {
            input_.DeliverFrame();
            this->Step(1, dt);
        }
    }
    void Seconds(float s, float dt = Fixture::FrameTime) { Frame(static_cast<int>(s / dt + 0.5f), dt); }
    // The key goes down for one engine frame and is up again as soon as it returns.
    void Tap(engine::Key k) {
        Press(k);
        Frame();
        Release(k);
        DeliverInput();
    }

    QueuedFrameInput input_;
};

}  // namespace testing_support
