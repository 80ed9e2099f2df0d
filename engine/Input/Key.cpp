/*
 * Converts the input enums to display names and back through constant tables indexed by enum
 * value. Value to name is a bounds-checked array lookup; name to value is a linear scan ignoring
 * ASCII letter case, and the index found is cast back to the enum. Table order therefore is the
 * mapping, so a new enumerator needs its name at the same position here. Keyboard names also fall
 * back to a list of aliases. The returned views refer to string literals, so they stay valid for
 * the whole run.
 */
#include "engine/Input/Key.h"

#include <array>

namespace engine {
namespace {

// Names in enum order; the static_asserts keep the tables in step with the enums.
constexpr std::array<std::string_view, KeyCount> kKeyNames = {
    "Unknown",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Space", "Return", "Escape", "Tab", "Backspace", "BackQuote",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Quote", "Comma",
    "Period", "Slash",
    "CapsLock",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "LeftSuper",
    "RightSuper",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Insert", "Delete", "Home", "End", "PageUp", "PageDown",
    "PrintScreen", "ScrollLock", "Pause", "NumLock", "Menu",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7",
    "Keypad8", "Keypad9",
    "KeypadPeriod", "KeypadDivide", "KeypadMultiply", "KeypadMinus", "KeypadPlus", "KeypadEnter",
    "KeypadEquals",
};
// A std::array given too few names still compiles and fills its tail with empty views, so testing
// the last entry catches a forgotten name. It does not notice two names swapped in the middle.
static_assert(kKeyNames.back() == "KeypadEquals");

struct KeyAlias {
    std::string_view name;
    Key key;
};
// Read only by KeyFromName, so the aliases work one way: "Enter" parses to Key::Return, whose
// KeyName is "Return".
constexpr KeyAlias kKeyAliases[] = {
    {"Enter", Key::Return},       {"Esc", Key::Escape},          {"Up", Key::UpArrow},
    {"Down", Key::DownArrow},     {"Left", Key::LeftArrow},      {"Right", Key::RightArrow},
    {"Alpha0", Key::Digit0},      {"Alpha1", Key::Digit1},       {"Alpha2", Key::Digit2},
    {"Alpha3", Key::Digit3},      {"Alpha4", Key::Digit4},       {"Alpha5", Key::Digit5},
    {"Alpha6", Key::Digit6},      {"Alpha7", Key::Digit7},       {"Alpha8", Key::Digit8},
    {"Alpha9", Key::Digit9},
};

constexpr std::array<std::string_view, MouseButtonCount> kMouseNames = {"Left", "Right", "Middle"};

constexpr std::array<std::string_view, GamepadButtonCount> kPadButtonNames = {
    "South", "East", "West", "North", "LeftShoulder", "RightShoulder", "LeftStick", "RightStick",
    "Start", "Back", "Guide", "DPadUp", "DPadDown", "DPadLeft", "DPadRight",
};
static_assert(kPadButtonNames.back() == "DPadRight");

constexpr std::array<std::string_view, GamepadAxisCount> kPadAxisNames = {
    "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger",
};

// Folds only a-z by hand, so the result does not depend on the locale; other bytes must match
// exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The fallback covers Count and integers cast from outside the range: with three mouse names,
// MouseButton::Count is 3 and yields `fallback` instead of reading past the array.
template <typename E, size_t N>
std::string_view NameIn(const std::array<std::string_view, N>& names, E value,
                        std::string_view fallback) {
    int i = static_cast<int>(value);
    if (i < 0 || i >= static_cast<int>(N)) return fallback;
    return names[static_cast<size_t>(i)];
}

// The first match wins and its index becomes the enum value, so "east" matches entry 1 of the pad
// buttons and gives GamepadButton::East. `first` skips leading entries that must not be found.
template <typename E, size_t N>
std::optional<E> FindIn(const std::array<std::string_view, N>& names, std::string_view name,
                        size_t first = 0) {
    for (size_t i = first; i < N; ++i) {
        if (EqualsIgnoringCase(names[i], name)) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace

std::string_view KeyName(Key key) { return NameIn(kKeyNames, key, "Unknown"); }

std::optional<Key> KeyFromName(std::string_view name) {
    // Index 0 is Key::Unknown, which is not a key anyone can press.
    if (auto key = FindIn<Key>(kKeyNames, name, 1)) return key;
    // Reached only when no canonical name matched: "esc" is absent from kKeyNames and resolves
    // here to Key::Escape.
    for (const KeyAlias& alias : kKeyAliases) {
        if (EqualsIgnoringCase(alias.name, name)) return alias.key;
    }
    return std::nullopt;
}

std::string_view MouseButtonName(MouseButton button) {
    return NameIn(kMouseNames, button, "Unknown");
}
// Each device searches its own table, so "Left" is a mouse button here but the left arrow in
// KeyFromName.
std::optional<MouseButton> MouseButtonFromName(std::string_view name) {
    return FindIn<MouseButton>(kMouseNames, name);
}

std::string_view GamepadButtonName(GamepadButton button) {
    return NameIn(kPadButtonNames, button, "Unknown");
}
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
    return FindIn<GamepadButton>(kPadButtonNames, name);
}

std::string_view GamepadAxisName(GamepadAxis axis) {
    return NameIn(kPadAxisNames, axis, "Unknown");
}
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) {
    return FindIn<GamepadAxis>(kPadAxisNames, name);
}

}  // namespace engine
