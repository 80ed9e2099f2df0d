#pragma once
// One frame's raw input events, in the order the backends delivered them. Backends append;
// InputState::Apply turns the list into held/pressed/released state. Positions are window pixels
// from the bottom-left corner (y up); mouse deltas are pixels with y up positive.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Input/Key.h"

namespace engine {

// Cancel: the platform took the touch away (a system gesture, an incoming call); the finger is
// let go without a click.
enum class TouchPhase { Down, Move, Up, Cancel };

namespace input_event {
struct KeyDown {
    Key key;
    bool repeat;  // an operating-system auto-repeat of a key already held
};
struct KeyUp {
    Key key;
};
struct Text {
    std::string utf8;
};
struct MouseMove {  // relative motion; also moves the pointer position by the same amount
    float dx, dy;
};
struct MousePosition {  // absolute pointer position; no delta
    float x, y;
};
struct MouseDown {
    MouseButton button;
};
struct MouseUp {
    MouseButton button;
};
struct Wheel {  // y positive scrolls up (away from the user)
    float dx, dy;
};
struct Touch {
    int64_t fingerId;
    TouchPhase phase;
    float x, y;
};
struct GamepadConnection {
    bool connected;
};
struct GamepadButtonDown {
    GamepadButton button;
};
struct GamepadButtonUp {
    GamepadButton button;
};
struct GamepadAxisValue {
    GamepadAxis axis;
    float value;
};
struct Console {
    std::string line;
};
struct QuitRequest {};
struct WindowResize {
    int width, height;
};
struct FocusLost {};  // the window lost focus: every key, button and finger held is let go
}  // namespace input_event

using InputEvent =
    std::variant<input_event::KeyDown, input_event::KeyUp, input_event::Text,
                 input_event::MouseMove, input_event::MousePosition, input_event::MouseDown,
                 input_event::MouseUp, input_event::Wheel, input_event::Touch,
                 input_event::GamepadConnection, input_event::GamepadButtonDown,
                 input_event::GamepadButtonUp, input_event::GamepadAxisValue,
                 input_event::Console, input_event::QuitRequest, input_event::WindowResize,
                 input_event::FocusLost>;

class InputFrame {
public:
    // What the game asks of the pointer this frame; InputState::BeginFrame fills it so that a
    // backend with a real pointer (the SDL one) can apply it while polling.
    struct CursorRequest {
        bool locked = false;
        bool visible = true;
    };

    void KeyDown(Key key, bool repeat = false) { events_.push_back(input_event::KeyDown{key, repeat}); }
    void KeyUp(Key key) { events_.push_back(input_event::KeyUp{key}); }
    void Text(std::string_view utf8) { events_.push_back(input_event::Text{std::string(utf8)}); }
    void MouseMove(float dx, float dy) { events_.push_back(input_event::MouseMove{dx, dy}); }
    void MousePosition(float x, float y) { events_.push_back(input_event::MousePosition{x, y}); }
    void MouseDown(MouseButton button) { events_.push_back(input_event::MouseDown{button}); }
    void MouseUp(MouseButton button) { events_.push_back(input_event::MouseUp{button}); }
    void Wheel(float dx, float dy) { events_.push_back(input_event::Wheel{dx, dy}); }
    void Touch(int64_t fingerId, TouchPhase phase, float x, float y) {
        events_.push_back(input_event::Touch{fingerId, phase, x, y});
    }
    void GamepadConnection(bool connected) {
        events_.push_back(input_event::GamepadConnection{connected});
    }
    void GamepadButtonDown(GamepadButton b) { events_.push_back(input_event::GamepadButtonDown{b}); }
    void GamepadButtonUp(GamepadButton b) { events_.push_back(input_event::GamepadButtonUp{b}); }
    void GamepadAxisValue(GamepadAxis axis, float value) {
        events_.push_back(input_event::GamepadAxisValue{axis, value});
    }
    void Console(std::string_view line) { events_.push_back(input_event::Console{std::string(line)}); }
    void RequestQuit() { events_.push_back(input_event::QuitRequest{}); }
    void WindowResized(int width, int height) {
        events_.push_back(input_event::WindowResize{width, height});
    }
    void FocusLost() { events_.push_back(input_event::FocusLost{}); }

    void Push(InputEvent event) { events_.push_back(std::move(event)); }

    const std::vector<InputEvent>& Events() const { return events_; }
    bool Empty() const { return events_.empty(); }
    void Clear() { events_.clear(); }

    CursorRequest cursor;

private:
    std::vector<InputEvent> events_;
};

}  // namespace engine
