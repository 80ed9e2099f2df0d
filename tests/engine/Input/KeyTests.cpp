/*
 * Checks that keys, gamepad buttons and gamepad axes survive the trip from enum value to name and
 * back, and that lookup by name takes the expected aliases and refuses other text. The first test
 * walks the enum ranges by number; the second compares a table of names with the values they must
 * give.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/Input/Key.h"

using namespace engine;

TEST(KeyNames, EveryKeyHasADistinctNameThatReadsBack) {
    std::set<std::string> seen;
    // Starts at 1, unlike the gamepad loops below. Key::Unknown could not pass this round trip,
    // because KeyFromName refuses the name "Unknown".
    for (int i = 1; i < KeyCount; ++i) {
        Key key = static_cast<Key>(i);
        std::string name(KeyName(key));
        ASSERT_FALSE(name.empty()) << i;
        EXPECT_TRUE(seen.insert(name).second) << "duplicate name " << name;
        EXPECT_EQ(KeyFromName(name), key) << name;
    }
    for (int i = 0; i < GamepadButtonCount; ++i) {
        auto b = static_cast<GamepadButton>(i);
        EXPECT_EQ(GamepadButtonFromName(GamepadButtonName(b)), b);
    }
    for (int i = 0; i < GamepadAxisCount; ++i) {
        auto a = static_cast<GamepadAxis>(i);
        EXPECT_EQ(GamepadAxisFromName(GamepadAxisName(a)), a);
    }
}

TEST(KeyNames, LookupsAndAliases) {
    struct Case {
        const char* name;
        std::optional<Key> key;
    };
    const Case cases[] = {
        {"W", Key::W},           {"w", Key::W},                {"0", Key::Digit0},
        {"Alpha7", Key::Digit7}, {"F12", Key::F12},            {"space", Key::Space},
        {"Enter", Key::Return},  {"Esc", Key::Escape},         {"Up", Key::UpArrow},
        {"UpArrow", Key::UpArrow}, {"leftshift", Key::LeftShift}, {"BackQuote", Key::BackQuote},
        {"Foo", std::nullopt},   {"", std::nullopt},           {"Unknown", std::nullopt},
        {"F13", std::nullopt},   {"WW", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;

    EXPECT_EQ(KeyName(Key::Unknown), "Unknown");
    // A value outside the enum must give the same fallback name as Key::Unknown.
    EXPECT_EQ(KeyName(static_cast<Key>(9999)), "Unknown");
    EXPECT_EQ(MouseButtonFromName("left"), MouseButton::Left);
    EXPECT_EQ(MouseButtonFromName("Middle"), MouseButton::Middle);
    EXPECT_EQ(MouseButtonFromName("x1"), std::nullopt);
    EXPECT_EQ(GamepadButtonFromName("dpadleft"), GamepadButton::DPadLeft);
}
