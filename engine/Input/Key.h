#pragma once
// Names of the physical inputs: keyboard keys, mouse buttons, gamepad buttons and axes.
// Keys are physical positions named after a US layout (the key left of S is Key::A whatever the
// layout types there); typed characters arrive separately as text.
#include <optional>
#include <string_view>

namespace engine {

enum class Key {
    Unknown = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Return, Escape, Tab, Backspace, BackQuote,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, Comma, Period, Slash,
    CapsLock,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, LeftSuper, RightSuper,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Insert, Delete, Home, End, PageUp, PageDown,
    PrintScreen, ScrollLock, Pause, NumLock, Menu,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
    KeypadEquals,
    Count
};
inline constexpr int KeyCount = static_cast<int>(Key::Count);

// Canonical name of a key: "W", "0", "F1", "Space", "LeftShift", "UpArrow", "Keypad5", ...
// Key::Unknown and out-of-range values give "Unknown".
std::string_view KeyName(Key key);
// Inverse of KeyName, ignoring letter case; also accepts the aliases "Enter" (Return),
// "Esc", "Alpha0".."Alpha9" and "Up"/"Down"/"Left"/"Right". Unknown names give nullopt.
std::optional<Key> KeyFromName(std::string_view name);

enum class MouseButton { Left, Right, Middle, Count };
inline constexpr int MouseButtonCount = static_cast<int>(MouseButton::Count);
std::string_view MouseButtonName(MouseButton button);  // "Left", "Right", "Middle"
std::optional<MouseButton> MouseButtonFromName(std::string_view name);  // any letter case

// Gamepad buttons by position: South is the bottom face button whatever its label says.
enum class GamepadButton {
    South, East, West, North,
    LeftShoulder, RightShoulder, LeftStick, RightStick,
    Start, Back, Guide,
    DPadUp, DPadDown, DPadLeft, DPadRight,
    Count
};
inline constexpr int GamepadButtonCount = static_cast<int>(GamepadButton::Count);
std::string_view GamepadButtonName(GamepadButton button);
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name);  // any letter case

// Sticks are in [-1, 1] with y up positive; triggers are in [0, 1].
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
inline constexpr int GamepadAxisCount = static_cast<int>(GamepadAxis::Count);
std::string_view GamepadAxisName(GamepadAxis axis);
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name);  // any letter case

}  // namespace engine
