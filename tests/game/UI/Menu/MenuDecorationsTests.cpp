// The menu's decorations that act on input or chance: links opened from a text, and the menu
// character's idle variants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Core/Object.h"
#include "engine/Platform/Application.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/EventSystem.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiScreen.h"
#include "game/UI/Menu/MenuDecorations.h"
#include "support/SceneFixture.h"

namespace {

// Gives the tests a canvas on a 1920 x 1080 screen and an opener that records addresses in
// `opened`, so no browser is started.
class MenuDecorations : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::UiScreen::SetSize(1920, 1080);
        engine::EventSystem::Current().Reset();
        // The opener captures this fixture, so it must be gone before the fixture is. TearDown
        // removes it first.
        engine::Application::SetUrlOpenerForTests([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        canvas = Create("Canvas");
        engine::EnsureRectTransform(*canvas);
        canvas->AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        engine::Application::ResetForTests();
        engine::EventSystem::Current().Reset();
        engine::UiScreen::Reset();
        SceneFixture::TearDown();
    }
    // A one-link label whose first letters sit at (580, y) on the screen.
    game::TmpLinkOpener* LinkLabel(const std::string& url, float y) {
        engine::RectTransform& rt = engine::CreateUiObject("Link", &canvas->GetTransform());
        // Anchor and pivot are in the middle of the screen, so y - 540 puts the label's centre at
        // y; 300 becomes -240. With a width of 800 the label starts at 960 - 400 = 560, and x 580
        // falls on its first letters.
        rt.Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, y - 540}, {800, 60});
        auto* text = rt.GetObject().AddComponent<engine::Text>();
        text->text = "<link=\"" + url + "\">Visit the site</link>";
        text->richText = true;
        text->fontSize = 32;
        text->alignment = engine::TextAnchor::MiddleLeft;
        return rt.GetObject().AddComponent<game::TmpLinkOpener>();
    }
    // Press and release share one point, so the pair is a click and not a drag. The step after it
    // lets the frame's updates run.
    void Click(float x, float y) {
        engine::EventSystem::Current().PointerDown(-1, {x, y});
        engine::EventSystem::Current().PointerUp(-1, {x, y});
        Step();
    }
    engine::Object* canvas = nullptr;
    std::vector<std::string> opened;
};

// The labels are 60 high and 200 apart, so a click can reach just one of them.
TEST_F(MenuDecorations, OnlyWebLinksOpenAndNeverThroughAShell) {
    game::TmpLinkOpener* web = LinkLabel("https://harbor.example/news", 300);
    LinkLabel("file:///etc/passwd", 500);
    LinkLabel("https://x.example/$(rm -rf ~)", 700);
    Step();
    Click(580, 300);
    Click(580, 500);
    Click(580, 700);
    // This point is still inside the label's rectangle, which ends at 1360, so the hit has to be
    // judged by the letters and not by the box.
    Click(1300, 300);  // beside the link's text: nothing
    EXPECT_EQ(opened, std::vector<std::string>{"https://harbor.example/news"});
    EXPECT_EQ(web->LastOpened(), "https://harbor.example/news");
}

TEST_F(MenuDecorations, IdleVariantsArePickedByWeightAndNeverWithNoWeightLeft) {
    // The roll is passed in, so the picks are repeatable. The default variants share the range
    // evenly around 0.5.
    game::MenuIdleRandomizer r;
    EXPECT_EQ(r.PickVariant(0.0f), 0);
    EXPECT_EQ(r.PickVariant(0.49f), 0);
    EXPECT_EQ(r.PickVariant(0.51f), 1);
    EXPECT_EQ(r.PickVariant(1.0f), 1) << "the last variant takes the rounding";
    // The weights count as 0 and 3. A roll of 0 must pass over the first variant, whose share has
    // no width.
    r.variants = {{"DoCheckShoe", -2.0f}, {"DoInspect", 3.0f}};
    EXPECT_EQ(r.PickVariant(0.0f), 1) << "a negative weight counts as nothing";
    r.variants = {{"DoCheckShoe", 0.0f}, {"DoInspect", -1.0f}};
    // With a total of zero the answer is -1, which a caller must not use as an index.
    EXPECT_EQ(r.PickVariant(0.5f), -1);
}

}  // namespace
