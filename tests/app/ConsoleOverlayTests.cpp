// The developer console in the real city: what is typed into it never moves the player, and it
// gives the game its input back when it closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/QueuedInput.h"
#include "app/ConsoleOverlay.h"
#include "content/Scenes/CityScenes.h"
#include "engine/Core/Console.h"
#include "engine/Core/StateDump.h"
#include "engine/Input/Input.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/UiScreen.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "support/WorldFixture.h"

namespace {

using engine::Key;
using engine::Vec3;

class ConsoleOverlayTest : public testing_support::WithInput<testing_support::WorldFixture> {
protected:
    void SetUp() override {
        WithInput::SetUp();
        console = &engine_->AddService<app::ConsoleOverlay>();
        player = engine::SceneManager::Active().FindObjectOfType<game::PlayerState>();
        ASSERT_NE(player, nullptr);
        weapons = player->GetObject().GetComponentInChildren<game::PlayerWeaponController>();
        ASSERT_NE(weapons, nullptr);
        engine::Console::Execute("give pistol; give shotgun");
        Frame(90);  // settled on the ground, the shotgun in hand
    }
    void TearDown() override {
        WithInput::TearDown();
        engine::UiScreen::Reset();
    }

    // Types text the way a keyboard does: each key goes down with its character, then up.
    void Type(const std::string& text, const std::vector<Key>& keys) {
        TypeText(text);
        for (Key k : keys) Press(k);
        Frame();
        for (Key k : keys) Release(k);
        Frame();
    }
    Vec3 At() const { return player->GetTransform().Position(); }

    app::ConsoleOverlay* console = nullptr;
    game::PlayerState* player = nullptr;
    game::PlayerWeaponController* weapons = nullptr;
};

TEST_F(ConsoleOverlayTest, TypingIntoTheOpenConsoleMovesNothingAndClosingGivesTheKeysBack) {
    const Vec3 start = At();
    const int weapon = weapons->CurrentIndex();
    Tap(Key::BackQuote);
    ASSERT_TRUE(console->IsOpen());

    // "where", then keys that would walk, jump, sprint, crouch, switch weapons and fire.
    Type("where", {Key::W, Key::H, Key::E, Key::R});
    MouseDown(engine::MouseButton::Left);
    Press(Key::W);
    Press(Key::LeftShift);
    Type(" 1 2", {Key::Space, Key::Digit1, Key::Digit2, Key::C});
    Frame(30);  // W and Shift held all along
    EXPECT_EQ(console->Line(), "where 1 2");
    for (int i = 0; i < 4; ++i) Tap(Key::Backspace);
    EXPECT_EQ(console->Line(), "where");
    Tap(Key::Return);
    Frame(30);

    EXPECT_LT(glm::length(At() - start), 0.01f) << "the player moved while the console was open";
    EXPECT_EQ(weapons->CurrentIndex(), weapon);
    ASSERT_GE(console->Output().size(), 2u);
    EXPECT_EQ(console->Output()[console->Output().size() - 2].text, "> where");
    EXPECT_NE(console->Output().back().text.find(" in "), std::string::npos) << console->Output().back().text;
    EXPECT_EQ(console->Line(), "");

    // Closed with W still held: no walk until W is let go and pressed again.
    Tap(Key::BackQuote);
    ASSERT_FALSE(console->IsOpen());
    Frame(30);
    EXPECT_LT(glm::length(At() - start), 0.01f) << "a key held over the console walked";
    Release(Key::W);
    Release(Key::LeftShift);
    MouseUp(engine::MouseButton::Left);
    Frame(2);
    Press(Key::W);
    Frame(30);
    EXPECT_GT(glm::length(At() - start), 0.5f) << "the game did not get its keys back";
}

TEST_F(ConsoleOverlayTest, HistoryCaretScrollingAndCyrillicText) {
    Tap(Key::BackQuote);
    Type("timescale 1", {});
    Tap(Key::Return);
    Type("привет", {});  // a Russian layout's letters
    Tap(Key::LeftArrow);
    Tap(Key::LeftArrow);
    Type("ё", {});
    EXPECT_EQ(console->Line(), "привёет");
    Tap(Key::Delete);
    Tap(Key::Home);
    Type("x", {});
    EXPECT_EQ(console->Line(), "xпривёт");
    Tap(Key::Return);
    EXPECT_EQ(console->Output().back().text, "Unknown command 'xпривёт'. Type 'help' for the list.");
    EXPECT_EQ(console->Output().back().kind, app::ConsoleOverlay::LineKind::Error);

    Tap(Key::UpArrow);
    EXPECT_EQ(console->Line(), "xпривёт");
    Tap(Key::UpArrow);
    EXPECT_EQ(console->Line(), "timescale 1");
    Tap(Key::UpArrow);  // the oldest stays
    EXPECT_EQ(console->Line(), "timescale 1");
    Tap(Key::DownArrow);
    Tap(Key::DownArrow);  // past the newest: the empty line being typed
    EXPECT_EQ(console->Line(), "");

    // Enough output to scroll: the newest rows show until PageUp, and a new answer comes back down.
    Type("help", {});
    Tap(Key::Return);
    const std::vector<std::string> bottom = console->VisibleText();
    ASSERT_EQ(bottom.size(), static_cast<size_t>(app::ConsoleOverlay::VisibleRows));
    Tap(Key::PageUp);
    EXPECT_GT(console->ScrollRows(), 0);
    EXPECT_NE(console->VisibleText(), bottom);
    Type("where", {});
    Tap(Key::Return);
    EXPECT_EQ(console->ScrollRows(), 0);

    // Escape closes it and reaches nothing else (the game is not paused).
    Tap(Key::Escape);
    EXPECT_FALSE(console->IsOpen());
    EXPECT_FALSE(engine::Input::State().Captured());
}

TEST_F(ConsoleOverlayTest, DrawsOnTopOfEveryCanvasAtBothPhoneWidths) {
    engine::Console::Execute("timescale 1");
    console->Run("where; nope");
    Tap(Key::BackQuote);
    int highest = 0;
    engine::Canvas* own = nullptr;
    for (engine::Canvas* c : engine::Canvas::LiveCanvases()) {
        if (c->GetObject().Name() == "DeveloperConsole") {
            own = c;
        } else {
            highest = std::max(highest, c->EffectiveSortingOrder());
        }
    }
    ASSERT_NE(own, nullptr);
    EXPECT_GT(own->EffectiveSortingOrder(), highest);

    // A long answer wraps into more rows on a narrower screen; nothing is lost off the side.
    const std::string longLine(400, 'a');
    console->Run("nope " + longLine);
    struct Size {
        int width, height;
    };
    size_t rowsAt[2] = {};
    const Size sizes[] = {{1920, 1080}, {2400, 1080}};
    for (int i = 0; i < 2; ++i) {
        engine::UiScreen::SetSize(sizes[i].width, sizes[i].height);
        Frame(2);
        size_t letters = 0;
        for (const std::string& row : console->VisibleText()) {
            letters += static_cast<size_t>(std::count(row.begin(), row.end(), 'a'));
            if (row.find('a') != std::string::npos) ++rowsAt[i];
        }
        EXPECT_GE(letters, longLine.size()) << sizes[i].width;
    }
    EXPECT_GT(rowsAt[0], rowsAt[1]);

    engine::DumpValue dump = engine::StateDump::Collect();
    EXPECT_EQ(*dump["console"]["open"].AsBool(), true);
    EXPECT_EQ(*dump["console"]["commandsRun"].AsNumber(), 3);
    EXPECT_EQ(*dump["console"]["refusals"].AsNumber(), 2);
}

}  // namespace
