/*
 * Checks how action bindings are parsed, loaded from settings, changed at run time and saved
 * again. Each test builds its own ActionMap, so bindings pass from one map to another only through
 * a settings file in the temporary directory. One test runs a table of stored texts through Load
 * and then searches the whole map for clashes. The others cover the defaults, a chain of
 * fallbacks, refused rebinds and a save followed by a reload. Throughout, two actions that can be
 * in use together must not share a binding.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/Core/Log.h"
#include "engine/Platform/SettingsStore.h"
#include "game/Systems/ActionMap.h"

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Key;
using game::ActionMap;
using game::InputBinding;
using game::PlayerAction;

namespace {

class ActionMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        // The process id in the name keeps test processes running side by side from overwriting
        // each other's settings.
        file_ = std::filesystem::temp_directory_path() /
                ("h_actionmap_" + std::to_string(::getpid()) + ".json");
        // A file left by an earlier run with the same process id would otherwise be read as stored
        // bindings.
        std::filesystem::remove(file_);
    }
    void TearDown() override {
        std::filesystem::remove(file_);
        // Removing a path that does not exist is not an error, so this works whether or not a test
        // left such a file.
        std::filesystem::remove(file_.string() + ".bad");
        engine::Log::SetEcho(true);
    }
    // A settings file with exactly this text, read the way the game reads it.
    std::unique_ptr<engine::SettingsStore> StoreWith(const std::string& json) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the store opens it. Opening it also truncates it, so nothing from a
        // previous call remains.
        std::ofstream(file_) << json;
        return std::make_unique<engine::SettingsStore>(file_);
    }

    std::filesystem::path file_;
};

TEST_F(ActionMapTest, EveryDefaultNamesItselfReadsBackAndHasALabel) {
    ActionMap map;
    EXPECT_EQ(map.OverriddenCount(), 0);
    for (int i = 0; i < game::PlayerActionCount; ++i) {
        const auto a = static_cast<PlayerAction>(i);
        SCOPED_TRACE(std::string(ActionMap::Name(a)));
        EXPECT_EQ(ActionMap::FromName(ActionMap::Name(a)), a);
        EXPECT_FALSE(ActionMap::LabelKey(a).empty());
        EXPECT_FALSE(ActionMap::Defaults(a)[0].Empty());
        // Only the first default has to be filled; later slots may be empty and are skipped.
        // UserOf leaves out the action passed as its second argument, so an action does not clash
        // with its own binding.
        for (const InputBinding& b : ActionMap::Defaults(a)) {
            if (b.Empty()) continue;
            EXPECT_EQ(InputBinding::Parse(b.Name()), b) << b.Name();
            EXPECT_FALSE(b.Label().empty());
            // The defaults never clash, or a stored clash could not fall back to them.
            EXPECT_EQ(map.UserOf(b, a), std::nullopt) << b.Name();
        }
    }
    EXPECT_EQ(ActionMap::SettingsKey(PlayerAction::Jump), "Bind.Jump");
    EXPECT_EQ(InputBinding::Of(Key::LeftShift).Label(), "Left Shift");
    EXPECT_EQ(InputBinding::Axis(GamepadAxis::LeftY, -1).Label(), "Left Stick Down");
    // Parsing ignores letter case, and the trailing minus picks the negative half of the axis.
    EXPECT_EQ(InputBinding::Parse("pad:rightx-"), InputBinding::Axis(GamepadAxis::RightX, -1));
    EXPECT_EQ(InputBinding::Parse("Pad:LeftX"), std::nullopt);  // a stick needs its half
    EXPECT_EQ(InputBinding::Parse("Key:Unknown"), std::nullopt);
}

// One settings text and what Load should make of it. The first binding is compared in its stored
// form, where an empty string means a cleared slot and not a missing override.
struct StoredCase {
    const char* name;
    const char* json;
    PlayerAction action;               // the action whose outcome is checked
    const char* expectFirst;           // its first binding afterwards
    float expectSensitivity;
    const char* errorMentions;         // "" when the file is fine
};

// One bad entry discards the action's whole override: "Key:F,Key:F" gives Jump its default Space,
// not F, and four entries are not cut down to three. Sensitivity differs, since 50 is clamped to
// the maximum but still reported. Horn may share R with Reload, but not E with EnterExit or Escape
// with Pause.
const StoredCase kStored[] = {
    {"a rebound key", R"({"Bind.Jump": "Key:F,Pad:South"})", PlayerAction::Jump, "Key:F", 1.0f, ""},
    {"an empty first slot", R"({"Bind.Jump": ",Pad:South"})", PlayerAction::Jump, "", 1.0f, ""},
    {"an unknown key name", R"({"Bind.Jump": "Key:Foo"})", PlayerAction::Jump, "Key:Space", 1.0f, "unknown binding 'Key:Foo'"},
    {"an unknown device", R"({"Bind.Fire": "Joystick:1"})", PlayerAction::Fire, "Mouse:Left", 1.0f, "unknown binding"},
    {"a duplicate of another action's default", R"({"Bind.Jump": "Key:C"})", PlayerAction::Jump, "Key:Space", 1.0f,
     "Key:C is already bound to Crouch"},
    {"two overrides on one key: the later gives way", R"({"Bind.Jump": "Key:F", "Bind.Reload": "Key:F"})",
     PlayerAction::Reload, "Key:R", 1.0f, "Key:F is already bound to Jump"},
    {"listed twice in one action", R"({"Bind.Jump": "Key:F,Key:F"})", PlayerAction::Jump, "Key:Space", 1.0f, "listed twice"},
    {"too many entries", R"({"Bind.Jump": "Key:F,Key:G,Key:H,Key:J"})", PlayerAction::Jump, "Key:Space", 1.0f,
     "more than 3"},
    {"a number instead of a list", R"({"Bind.Jump": 5})", PlayerAction::Jump, "Key:Space", 1.0f, "not a list"},
    {"a driving action may share an on-foot key", R"({"Bind.Horn": "Key:R"})", PlayerAction::Horn, "Key:R", 1.0f, ""},
    {"but not one of its own group", R"({"Bind.Horn": "Key:E"})", PlayerAction::Horn, "Key:H", 1.0f,
     "already bound to EnterExit"},
    {"the pause key clashes with everything", R"({"Bind.Horn": "Key:Escape"})", PlayerAction::Horn, "Key:H", 1.0f,
     "already bound to Pause"},
    {"a sensitivity in range", R"({"GamepadLookSensitivity": 2.5})", PlayerAction::Jump, "Key:Space", 2.5f, ""},
    {"a sensitivity out of range is clamped", R"({"GamepadLookSensitivity": 50.0})", PlayerAction::Jump, "Key:Space",
     ActionMap::MaxLookSensitivity, "outside"},
    {"a non-finite sensitivity", R"({"GamepadLookSensitivity": "nan"})", PlayerAction::Jump, "Key:Space", 1.0f,
     "not a finite number"},
};

TEST_F(ActionMapTest, StoredBindingsAreReadBackAndEveryBadOneFallsBackToItsDefault) {
    for (const StoredCase& c : kStored) {
        SCOPED_TRACE(c.name);
        auto store = StoreWith(c.json);
        ActionMap map;
        map.Load(*store);
        EXPECT_EQ(map.Bindings(c.action)[0].Name(), c.expectFirst);
        EXPECT_FLOAT_EQ(map.LookSensitivity(), c.expectSensitivity);
        if (*c.errorMentions) {
            ASSERT_EQ(map.Errors().size(), 1u);
            EXPECT_NE(map.Errors()[0].find(c.errorMentions), std::string::npos) << map.Errors()[0];
        } else {
            // The streamed message is evaluated only when the expectation fails, so the empty list
            // is not indexed on success.
            EXPECT_TRUE(map.Errors().empty()) << map.Errors()[0];
        }
        // Looks at every action, not just the one in the row, because a fallback could cause a
        // clash elsewhere. Empty slots are included, so UserOf must not treat two cleared slots as
        // a clash.
        for (int i = 0; i < game::PlayerActionCount; ++i) {
            const auto a = static_cast<PlayerAction>(i);
            for (const InputBinding& b : map.Bindings(a)) {
                EXPECT_EQ(map.UserOf(b, a), std::nullopt) << "clash left on " << b.Name();
            }
        }
    }
}

// Two overrides that each took the other's default: reverting one must not leave the other
// clashing with the default it fell back to.
TEST_F(ActionMapTest, AFallbackThatMeetsAnotherOverrideRevertsThatOneToo) {
    // Both overrides claim R. Reload reverts first, but its default is R, which Fire still holds,
    // so Fire must go back to the left mouse button as well. Reverting Fire first would have left
    // Reload on F. Each reverted action adds one error.
    auto store = StoreWith(R"({"Bind.Fire": "Key:R", "Bind.Reload": "Key:F,Key:R"})");
    ActionMap map;
    map.Load(*store);
    EXPECT_EQ(map.Bindings(PlayerAction::Reload)[0], InputBinding::Of(Key::R));
    EXPECT_EQ(map.Bindings(PlayerAction::Fire)[0], InputBinding::Of(engine::MouseButton::Left));
    EXPECT_EQ(map.Errors().size(), 2u);
}

TEST_F(ActionMapTest, RebindRefusesAUsedBindingSayingWhoHasIt) {
    ActionMap map;
    std::string why;
    EXPECT_FALSE(map.Rebind(PlayerAction::Jump, 0, InputBinding::Of(Key::C), &why));
    EXPECT_EQ(why, "C is already bound to Crouch / slide");
    EXPECT_EQ(map.Bindings(PlayerAction::Jump)[0], InputBinding::Of(Key::Space));
    // An action's own other slots count too: Space is already in Jump's slot 0, so it cannot also
    // go into slot 1.
    EXPECT_FALSE(map.Rebind(PlayerAction::Jump, 1, InputBinding::Of(Key::Space), &why));
    // Slots run from 0 to 2, so 3 is just out of range even though F is free.
    EXPECT_FALSE(map.Rebind(PlayerAction::Jump, 3, InputBinding::Of(Key::F), &why));
    EXPECT_NE(why.find("slot 3"), std::string::npos);

    EXPECT_TRUE(map.Rebind(PlayerAction::Jump, 0, InputBinding::Of(Key::F), &why));
    EXPECT_TRUE(map.Rebind(PlayerAction::Crouch, 0, InputBinding::Of(Key::Space), &why));  // Space is free now
    EXPECT_TRUE(map.Rebind(PlayerAction::Brake, 0, InputBinding::Of(Key::F), &why));  // driving may share it
    EXPECT_TRUE(map.Rebind(PlayerAction::Handbrake, 0, InputBinding{}, &why));          // clearing a slot
    // Counts changed actions: Jump, Crouch, Brake and Handbrake. The refused attempts above left
    // no trace.
    EXPECT_EQ(map.OverriddenCount(), 4);
    map.ResetToDefaults();
    EXPECT_EQ(map.OverriddenCount(), 0);
}

TEST_F(ActionMapTest, SavedBindingsComeBackAfterARestartAndDefaultsAreNotWritten) {
    {
        auto store = StoreWith("{}");
        ActionMap map;
        map.Load(*store);
        ASSERT_TRUE(map.Rebind(PlayerAction::Jump, 0, InputBinding::Of(Key::F)));
        // Clears the middle slot. It is saved as an empty place between two commas, so the gamepad
        // button stays in the third slot on reload, whereas an empty last slot, as in Jump's, is
        // not written.
        ASSERT_TRUE(map.Rebind(PlayerAction::WeaponNext, 1, InputBinding{}));
        ASSERT_TRUE(map.SetLookSensitivity(2.0f));
        // The refused NaN must leave the earlier 2.0 in place, which the reloaded map confirms.
        EXPECT_FALSE(map.SetLookSensitivity(std::nanf("")));
        ASSERT_TRUE(map.Save(*store));
        EXPECT_EQ(store->GetString("Bind.Jump"), "Key:F,Pad:South");
        EXPECT_EQ(store->GetString("Bind.WeaponNext"), "Key:Tab,,Pad:RightShoulder");
        EXPECT_FALSE(store->HasKey("Bind.Crouch"));
    }
    // Opens the saved file directly, since StoreWith would overwrite it. The first store and map
    // are already destroyed, so the values can come only from disk.
    auto reopened = std::make_unique<engine::SettingsStore>(file_);
    ActionMap map;
    map.Load(*reopened);
    EXPECT_TRUE(map.Errors().empty());
    EXPECT_EQ(map.Bindings(PlayerAction::Jump)[0], InputBinding::Of(Key::F));
    EXPECT_TRUE(map.Bindings(PlayerAction::WeaponNext)[1].Empty());
    EXPECT_FLOAT_EQ(map.LookSensitivity(), 2.0f);
    // Jump and WeaponNext; the changed sensitivity is not counted as an overridden action.
    EXPECT_EQ(map.OverriddenCount(), 2);

    map.ResetToDefaults();
    // Saving defaults has to delete the keys written earlier. Merely skipping them would bring the
    // old overrides back at the next load.
    ASSERT_TRUE(map.Save(*reopened));
    EXPECT_FALSE(reopened->HasKey("Bind.Jump"));
    EXPECT_FALSE(reopened->HasKey(ActionMap::LookSensitivityKey));
}

}  // namespace
