/*
 * Turns input events into short text lines, so a test can compare a whole frame with a list of
 * strings and a failure prints something readable. The frame overload walks the events in order
 * and hands each to the single-event overload, which picks the wording from the type the variant
 * holds. Keys, buttons and axes are spelled by the engine's name functions, so expected strings
 * must use that spelling, such as Left or RightTrigger.
 */
#pragma once
// Test helper: input events as short readable lines, so tables can say what must arrive.
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Input/InputFrame.h"

namespace engine::input_test {

// A phase other than Down, Move and Up falls through to "cancel", so a new phase would need its
// own arm here.
inline const char* PhaseName(TouchPhase p) {
    return p == TouchPhase::Down   ? "down"
           : p == TouchPhase::Move ? "move"
           : p == TouchPhase::Up   ? "up"
                                   : "cancel";
}

// One readable line per event, so tables can say what a script line must produce.
inline std::string Describe(const InputEvent& event) {
    namespace ev = input_event;
    // Default stream formatting drops trailing zeros: 40.0f prints as 40, -2.5f as -2.5 and
    // negative zero as -0.
    std::ostringstream out;
    std::visit(
        [&out](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, ev::KeyDown>) {
                out << "key down " << KeyName(e.key) << (e.repeat ? " repeat" : "");
            } else if constexpr (std::is_same_v<T, ev::KeyUp>) {
                out << "key up " << KeyName(e.key);
            } else if constexpr (std::is_same_v<T, ev::Text>) {
                // The brackets make leading and trailing spaces visible in the comparison.
                out << "text [" << e.utf8 << "]";
            } else if constexpr (std::is_same_v<T, ev::MouseMove>) {
                out << "mouse move " << e.dx << " " << e.dy;
            } else if constexpr (std::is_same_v<T, ev::MousePosition>) {
                out << "mouse pos " << e.x << " " << e.y;
            } else if constexpr (std::is_same_v<T, ev::MouseDown>) {
                out << "mouse down " << MouseButtonName(e.button);
            } else if constexpr (std::is_same_v<T, ev::MouseUp>) {
                out << "mouse up " << MouseButtonName(e.button);
            } else if constexpr (std::is_same_v<T, ev::Wheel>) {
                out << "wheel " << e.dx << " " << e.dy;
            } else if constexpr (std::is_same_v<T, ev::Touch>) {
                out << "touch " << PhaseName(e.phase) << " " << e.fingerId << " " << e.x << " "
                    << e.y;
            } else if constexpr (std::is_same_v<T, ev::Console>) {
                out << "console [" << e.line << "]";
            } else if constexpr (std::is_same_v<T, ev::QuitRequest>) {
                out << "quit";
            } else if constexpr (std::is_same_v<T, ev::WindowResize>) {
                out << "resize " << e.width << " " << e.height;
            } else if constexpr (std::is_same_v<T, ev::FocusLost>) {
                out << "focus lost";
            } else if constexpr (std::is_same_v<T, ev::GamepadConnection>) {
                out << (e.connected ? "pad connected" : "pad disconnected");
            } else if constexpr (std::is_same_v<T, ev::GamepadButtonDown>) {
                out << "pad down " << GamepadButtonName(e.button);
            } else if constexpr (std::is_same_v<T, ev::GamepadButtonUp>) {
                out << "pad up " << GamepadButtonName(e.button);
            } else {
                // The last branch takes whatever is left, so this assertion stops the build if the
                // variant gains a type that has no branch above.
                static_assert(std::is_same_v<T, ev::GamepadAxisValue>);
                out << "pad axis " << GamepadAxisName(e.axis) << " " << e.value;
            }
        },
        event);
    return out.str();
}

// Keeps the order of arrival; an empty frame gives an empty vector, which is how tests state that
// nothing came.
inline std::vector<std::string> Describe(const InputFrame& frame) {
    std::vector<std::string> out;
    for (const InputEvent& e : frame.Events()) out.push_back(Describe(e));
    return out;
}

}  // namespace engine::input_test
