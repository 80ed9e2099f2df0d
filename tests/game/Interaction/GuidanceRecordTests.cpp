// The consumed guides as the save carries them, and how a page resolves its texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Interaction/GuidanceProgressSystem.h"
#include "game/Interaction/GuidanceSequenceConfig.h"

namespace {

using game::GuidanceMissionsData;
using game::GuidanceProgressSystem;

// The set of consumed ids is static and outlives a test object, so it is cleared on both sides of
// a test: before, so nothing left by another suite is seen, and after, so nothing is left for the
// next one.
class GuidanceRecord : public ::testing::Test {
protected:
    void SetUp() override { GuidanceProgressSystem::ResetRuntimeState(); }
    void TearDown() override { GuidanceProgressSystem::ResetRuntimeState(); }
};

TEST_F(GuidanceRecord, ConsumedIdsGoIntoTheSaveAndComeBackReplacingTheSet) {
    GuidanceProgressSystem::Consume("new_player_guidance_start");
    GuidanceProgressSystem::Consume("new_player_guidance_start");  // once
    // Blank and empty ids are not recorded: the four calls leave a single id in the set, as the
    // comparison with the saved list shows.
    GuidanceProgressSystem::Consume("  ");
    GuidanceProgressSystem::Consume("");
    EXPECT_TRUE(GuidanceProgressSystem::IsConsumed("new_player_guidance_start"));
    EXPECT_FALSE(GuidanceProgressSystem::IsConsumed("New_Player_Guidance_Start")) << "ids compare exactly";
    EXPECT_FALSE(GuidanceProgressSystem::IsConsumed(""));

    GuidanceMissionsData saved;
    // The record starts with an id that was not consumed, so the equality below proves that
    // filling overwrites the list and does not append to it.
    saved.guidanceConsumedIds = {"stale"};
    GuidanceProgressSystem::FillSaveData(saved);
    EXPECT_EQ(saved.guidanceConsumedIds, std::vector<std::string>{"new_player_guidance_start"});

    // A load replaces the set with the save's ids, blank ones dropped.
    GuidanceMissionsData loaded;
    loaded.guidanceConsumedIds = {"docks_guide", "", " "};
    GuidanceProgressSystem::RestoreFromSave(&loaded);
    EXPECT_FALSE(GuidanceProgressSystem::IsConsumed("new_player_guidance_start"));
    EXPECT_TRUE(GuidanceProgressSystem::IsConsumed("docks_guide"));
    EXPECT_EQ(GuidanceProgressSystem::ConsumedIds().size(), 1u);
    // A save without a missions record empties it.
    GuidanceProgressSystem::RestoreFromSave(nullptr);
    EXPECT_TRUE(GuidanceProgressSystem::ConsumedIds().empty());
}

TEST_F(GuidanceRecord, APageResolvesItsKeysForThePlatform) {
    // The fallback works in both directions: a blank phone text gives way to the desktop one, and
    // an empty desktop text to the phone one. With both empty the result is an empty string, with
    // no default word put in.
    const struct {
        const char* desktop;
        const char* mobile;
        bool phone;
        const char* expect;
    } cases[] = {
        {"Use the mouse", "Swipe", false, "Use the mouse"},
        {"Use the mouse", "Swipe", true, "Swipe"},
        {"Use the mouse", " ", true, "Use the mouse"},  // the phone's is blank: the desktop's
        {"", "Swipe", false, "Swipe"},
        {"", "", false, ""},
    };
    for (const auto& c : cases) {
        game::GuidanceStepDefinition step;
        step.desktopMessageKey = c.desktop;
        step.mobileMessageKey = c.mobile;
        EXPECT_EQ(step.ResolveMessageKey(c.phone), c.expect) << c.desktop << " / " << c.mobile << " phone " << c.phone;
    }
    // Unlike the message, the two button texts have built-in defaults, and a key holding just a
    // space counts as blank like an empty one.
    game::GuidanceStepDefinition blank;
    blank.confirmKey = " ";
    blank.cancelKey = "";
    EXPECT_EQ(blank.ResolveConfirmKey(), "Next");
    EXPECT_EQ(blank.ResolveCancelKey(), "Skip");

    game::GuidanceSequenceConfig config;
    game::GuidanceStepDefinition out;
    EXPECT_FALSE(config.TryGetStep(0, out));
    config.steps = {blank, blank};
    // With two steps the valid indexes are 0 and 1, so -1 and 2 are the nearest ones to be
    // refused.
    EXPECT_FALSE(config.TryGetStep(-1, out));
    EXPECT_FALSE(config.TryGetStep(2, out));
    EXPECT_TRUE(config.TryGetStep(1, out));
    // The second argument marks the last page. The step is the same in both calls, so that flag
    // alone decides whether the button is shown.
    EXPECT_TRUE(game::PageRequest(out, false, false).ShowCancelButton);
    EXPECT_FALSE(game::PageRequest(out, true, false).ShowCancelButton) << "the last page has no skip";
}

}  // namespace
