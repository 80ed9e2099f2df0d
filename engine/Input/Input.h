#pragma once
// Input: what the player does this frame, read by game code through static accessors such as
// Input::GetKey(Key::W). Every accessor reads the one process-wide InputState (Input::State()),
// which the app's loop updates once per frame, first thing, from its backends: the SDL backend
// in a window (keyboard, mouse, touch, gamepad), the script player for scripted runs, both
// feeding the same frame. Headless runs have no SDL backend, only scripts.
//
// Units and invariants (see InputState.h for the details):
// - Keys are physical positions named after a US layout; typed characters arrive as UTF-8 text
//   through InputString(), so a Russian layout's letters come through.
// - GetKeyDown is a press this frame, never an OS auto-repeat; a key pressed in a frame reads
//   held in that frame even if it was released in it too.
// - Positions are window pixels from the bottom-left corner with y up; deltas are y up positive.
// - Axes are unsmoothed: "Horizontal"/"Vertical" in [-1, 1], "Mouse X"/"Mouse Y" in mouse
//   pixels x 0.1 per frame plus the right stick.
// - Cursor lock and visibility are requests; the SDL backend applies them on its next poll.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input/InputState.h"
#include "engine/Input/Key.h"

namespace engine {

class Input {
public:
    static InputState& State();

    static bool GetKey(Key key) { return State().GetKey(key); }
    static bool GetKeyDown(Key key) { return State().GetKeyDown(key); }
    static bool GetKeyUp(Key key) { return State().GetKeyUp(key); }
    static bool AnyKey() { return State().AnyKey(); }
    static bool AnyKeyDown() { return State().AnyKeyDown(); }
    static const std::string& InputString() { return State().InputString(); }

    static bool GetMouseButton(MouseButton b) { return State().GetMouseButton(b); }
    static bool GetMouseButtonDown(MouseButton b) { return State().GetMouseButtonDown(b); }
    static bool GetMouseButtonUp(MouseButton b) { return State().GetMouseButtonUp(b); }
    static glm::vec2 MousePosition() { return State().MousePosition(); }
    static glm::vec2 MouseDelta() { return State().MouseDelta(); }
    static glm::vec2 MouseScrollDelta() { return State().MouseScrollDelta(); }

    static float GetAxis(std::string_view name) { return State().GetAxis(name); }
    static float GetAxisRaw(std::string_view name) { return State().GetAxisRaw(name); }

    static void SetCursorLocked(bool locked) { State().SetCursorLocked(locked); }
    static bool CursorLocked() { return State().CursorLocked(); }
    static void SetCursorVisible(bool visible) { State().SetCursorVisible(visible); }
    static bool CursorVisible() { return State().CursorVisible(); }

    static bool GamepadConnected() { return State().GamepadConnected(); }
    static bool GetGamepadButton(GamepadButton b) { return State().GetGamepadButton(b); }
    static bool GetGamepadButtonDown(GamepadButton b) { return State().GetGamepadButtonDown(b); }
    static bool GetGamepadButtonUp(GamepadButton b) { return State().GetGamepadButtonUp(b); }
    static float GetGamepadAxis(GamepadAxis a) { return State().GetGamepadAxis(a); }

    static const std::vector<Touch>& Touches() { return State().Touches(); }

    static std::vector<std::string> ConsumeConsoleCommands() {
        return State().ConsumeConsoleCommands();
    }
    static bool QuitRequested() { return State().QuitRequested(); }
};

}  // namespace engine
