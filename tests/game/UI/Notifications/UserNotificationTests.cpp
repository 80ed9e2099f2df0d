/*
 * Follows a notification from the call that raises it to the label that shows it. The static bus
 * turns amounts and texts into requests; the centre hears them, asks the profile for the style of
 * the type and animates a pooled label with the Fade and Pop curves. Bus, profile and curves are
 * tested alone, without a scene; the remaining tests share a fixture with a HUD canvas and a
 * profile of its own. Where one of those changes the profile, it does so before the centre is
 * made.
 */
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/SceneFixture.h"

#include "engine/Core/Time.h"
#include "engine/Platform/Resources.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "game/UI/Notifications/UserNotificationCenterUI.h"
#include "game/UI/Notifications/UserNotificationProfile.h"

using game::UserNotificationBus;
using game::UserNotificationCenterUI;
using game::UserNotificationProfile;
using game::UserNotificationRequest;
using game::UserNotificationType;

namespace {

// --- the bus ---

struct BusCase {
    // Also becomes part of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    std::function<void()> raise;
    std::optional<UserNotificationType> type;  // none: nothing is raised
    // The exact text expected; it is not looked at when `type` is empty.
    const char* message;
};

class BusTable : public ::testing::TestWithParam<BusCase> {};

TEST_P(BusTable, RaisesTheRightMessageOrNothing) {
    const BusCase& c = GetParam();
    std::vector<UserNotificationRequest> heard;
    auto handle = UserNotificationBus::Raised.Subscribe([&](const UserNotificationRequest& r) { heard.push_back(r); });
    c.raise();
    // The bus is static and the lambda refers to the local `heard`, so the subscription is given
    // back before the checks, where the test can return early.
    UserNotificationBus::Raised.Unsubscribe(handle);
    if (!c.type) {
        EXPECT_TRUE(heard.empty()) << c.name;
        return;
    }
    ASSERT_EQ(heard.size(), 1u) << c.name;
    EXPECT_EQ(heard[0].Type, *c.type) << c.name;
    EXPECT_EQ(heard[0].Message, c.message) << c.name;
}

// A gain of 0 or -5 and a spend of 0 raise nothing, but a refusal for lack of cash is raised even
// when the cash would do, just without an amount. With 60 of 100 the shortfall is 40. For the huge
// price it is 2,147,483,647 + 10, which is more than an int holds, so it needs a wider type. A
// text of nothing but white space counts as blank.
INSTANTIATE_TEST_SUITE_P(
    Shorthands, BusTable,
    ::testing::Values(
        BusCase{"gain0", [] { UserNotificationBus::RaiseMoneyGain(0); }, std::nullopt, ""},
        BusCase{"gainNegative", [] { UserNotificationBus::RaiseMoneyGain(-5); }, std::nullopt, ""},
        BusCase{"gain1234", [] { UserNotificationBus::RaiseMoneyGain(1234); }, UserNotificationType::MoneyGain, "+$1,234"},
        BusCase{"spend0", [] { UserNotificationBus::RaiseMoneySpend(0); }, std::nullopt, ""},
        BusCase{"spend250", [] { UserNotificationBus::RaiseMoneySpend(250); }, UserNotificationType::MoneySpend, "-$250"},
        BusCase{"cashEnough", [] { UserNotificationBus::RaiseNotEnoughCash(100, 150); },
                UserNotificationType::NotEnoughCash, "Not enough cash"},
        BusCase{"cashExact", [] { UserNotificationBus::RaiseNotEnoughCash(100, 100); },
                UserNotificationType::NotEnoughCash, "Not enough cash"},
        BusCase{"cashShort", [] { UserNotificationBus::RaiseNotEnoughCash(100, 60); },
                UserNotificationType::NotEnoughCash, "Not enough cash (-$40)"},
        // The shortfall is worked out without wrapping round.
        BusCase{"cashHuge", [] { UserNotificationBus::RaiseNotEnoughCash(std::numeric_limits<int>::max(), -10); },
                UserNotificationType::NotEnoughCash, "Not enough cash (-$2,147,483,657)"},
        BusCase{"saved", [] { UserNotificationBus::RaiseSaveSuccess("Game saved"); }, UserNotificationType::SaveSuccess,
                "Game saved"},
        BusCase{"saveError", [] { UserNotificationBus::RaiseSaveError("Save failed"); }, UserNotificationType::SaveError,
                "Save failed"},
        BusCase{"error", [] { UserNotificationBus::RaiseDefaultError("Something went wrong"); },
                UserNotificationType::DefaultError, "Something went wrong"},
        BusCase{"blank", [] { UserNotificationBus::Raise(UserNotificationType::Generic, " \t\n "); }, std::nullopt, ""},
        BusCase{"empty", [] { UserNotificationBus::RaiseSaveSuccess(""); }, std::nullopt, ""}),
    [](const ::testing::TestParamInfo<BusCase>& info) { return std::string(info.param.name); });

// --- the profile ---

TEST(UserNotificationProfile, EntryValuesNotAboveZeroComeFromTheDefaultStyle) {
    // The entry below mixes values that are to be kept with values that are to be replaced, so the
    // two rules show side by side.
    UserNotificationProfile profile;
    UserNotificationProfile::Style gain;
    gain.textColor = engine::Color{0.2f, 1.0f, 0.2f, 1.0f};
    gain.duration = 0.0f;
    gain.fontSize = -3.0f;
    gain.riseDistance = 0.0f;  // kept as it is: no rise
    // NaN compares false with everything, so a test for "zero or less" would let it through, while
    // "not above zero" catches it.
    gain.popScale = std::numeric_limits<float>::quiet_NaN();
    profile.entries.push_back({UserNotificationType::MoneyGain, gain});
    // A second entry for the same type. The first one found must win: taking this one would lose
    // the green text colour and the rise of 0.
    profile.entries.push_back({UserNotificationType::MoneyGain, UserNotificationProfile::Style{}});

    // Duration, font size and pop scale are replaced one by one from the default style, while the
    // colour and the rise come from the entry.
    UserNotificationProfile::Style s = profile.Resolve(UserNotificationType::MoneyGain);
    EXPECT_FLOAT_EQ(s.duration, 1.2f);
    EXPECT_FLOAT_EQ(s.fontSize, 56.0f);
    EXPECT_EQ(s.textColor, gain.textColor);
    EXPECT_FLOAT_EQ(s.riseDistance, 0.0f);
    EXPECT_FLOAT_EQ(s.popScale, 0.08f);

    // No entry names this type, so the default style is used as it stands now; a change to it
    // shows at the next Resolve.
    profile.defaultStyle.duration = 3.0f;
    EXPECT_FLOAT_EQ(profile.Resolve(UserNotificationType::SaveError).duration, 3.0f);
}

// --- the animation curves ---

struct CurveCase {
    float t, value;
};

TEST(UserNotificationCurves, FadeRisesHoldsAndFalls) {
    // With shares 0.14 and 0.22 the rise is half done at 0.07. The fall starts at 1 - 0.22 = 0.78,
    // and at 0.89 there is 0.11 / 0.22 = 0.5 left.
    const CurveCase fade[] = {{0.0f, 0.0f}, {0.07f, 0.5f}, {0.14f, 1.0f}, {0.5f, 1.0f},
                              {0.78f, 1.0f}, {0.89f, 0.5f}, {1.0f, 0.0f}};
    for (const CurveCase& c : fade) {
        EXPECT_NEAR(UserNotificationCenterUI::Fade(c.t, 0.14f, 0.22f), c.value, 1e-4f) << "t=" << c.t;
    }
    // A fade-out share under 0.01 still fades over the last 1 %; out-of-range shares are clamped.
    EXPECT_FLOAT_EQ(UserNotificationCenterUI::Fade(0.99f, 0.14f, 0.0f), 1.0f);
    // The share of 0 is taken as 0.01, so at 0.995 the value is 0.005 / 0.01 = 0.5.
    EXPECT_NEAR(UserNotificationCenterUI::Fade(0.995f, 0.14f, 0.0f), 0.5f, 1e-3f);
    // A share of 5 is cut to 1, so the fade-in lasts the whole life and is at 0.5 halfway. The
    // next line shows the same for the fade-out.
    EXPECT_FLOAT_EQ(UserNotificationCenterUI::Fade(0.5f, 5.0f, 0.22f), 0.5f);
    EXPECT_FLOAT_EQ(UserNotificationCenterUI::Fade(0.5f, 0.1f, 5.0f), 0.5f);
}

TEST(UserNotificationCurves, PopGrowsToItsPeakThenSettles) {
    // The scale grows in a straight line to 1 + 0.08 at 0.12, so 0.06 gives half of 1.08. It then
    // falls back to 1 at 0.3, and 0.21, halfway between, gives 1.04.
    const CurveCase pop[] = {{0.0f, 0.0f}, {0.06f, 0.54f}, {0.12f, 1.08f}, {0.21f, 1.04f}, {0.3f, 1.0f}, {0.8f, 1.0f}};
    for (const CurveCase& c : pop) {
        EXPECT_NEAR(UserNotificationCenterUI::Pop(c.t, 0.08f), c.value, 1e-4f) << "t=" << c.t;
    }
    // The extra scale is held between 0 and 0.6: -1 gives a peak of 1 and 5 gives a peak of 1.6.
    EXPECT_NEAR(UserNotificationCenterUI::Pop(0.12f, -1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(UserNotificationCenterUI::Pop(0.12f, 5.0f), 1.6f, 1e-5f);
}

// --- the centre ---

class NotificationCenterTest : public testing_support::SceneFixture {
protected:
    // Each test gets a new profile with default values, so what one test changes does not reach
    // the next.
    void SetUp() override {
        SceneFixture::SetUp();
        engine::Resources::ResetForTests();
        profile = std::make_shared<UserNotificationProfile>();
        hud = Create("HUD");
        engine::EnsureRectTransform(*hud);
        hud->AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        // The time scale is global and the pause test sets it to 0. Restoring it here also works
        // when that test stops at a failed check.
        engine::Time::SetTimeScale(1.0f);
        SceneFixture::TearDown();
        engine::Resources::ResetForTests();
    }
    // The centre gets the same profile object that the test holds, not one loaded from the
    // resources.
    UserNotificationCenterUI* MakeCentre() { return UserNotificationCenterUI::EnsureForHud(hud, profile); }
    // Meant for the centre's labels, which carry a CanvasGroup; on an object without one this
    // would follow a null pointer.
    static float Alpha(engine::Text* t) { return t->GetObject().GetComponent<engine::CanvasGroup>()->alpha; }
    static float Y(engine::Text* t) { return t->GetRectTransform().AnchoredPosition().y; }

    std::shared_ptr<UserNotificationProfile> profile;
    engine::Object* hud = nullptr;
};

TEST_F(NotificationCenterTest, IsMadeOnceOnItsOwnCanvasAboveTheHudAndLoadsTheDefaultProfile) {
    auto fromResource = std::make_shared<UserNotificationProfile>();
    engine::Resources::Register<UserNotificationProfile>(UserNotificationCenterUI::DefaultProfileResourcePath,
                                                         [fromResource] { return fromResource; });
    // A child that is there before the centre gives the check on the sibling index a meaning: the
    // centre must come after it.
    Create("Other", &hud->GetTransform());
    // Without an override the profile comes from the resources, which is why the factory had to be
    // registered first.
    UserNotificationCenterUI* centre = UserNotificationCenterUI::EnsureForHud(hud, nullptr);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->profile, fromResource);
    // A HUD that already has a centre gets the same one back, so calling this again does not
    // double the messages.
    EXPECT_EQ(UserNotificationCenterUI::EnsureForHud(hud, profile), centre);
    EXPECT_EQ(centre->profile, profile);  // the override replaces it; a missing one would not
    auto* canvas = centre->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->OverrideSorting());
    EXPECT_EQ(canvas->SortingOrder(), 5000);
    // The canvas lies above the HUD, so it must not take the clicks meant for what is below it.
    EXPECT_FALSE(canvas->RaycastEnabled());
    EXPECT_EQ(centre->GetTransform().SiblingIndex(), static_cast<int>(hud->GetTransform().Children().size()) - 1);
    // This is the default number of labels made in advance; they wait in the pool before the first
    // message.
    EXPECT_EQ(centre->PooledCount(), 8u);
    ASSERT_TRUE(centre->textTemplate);
    EXPECT_FALSE(centre->textTemplate->GetObject().ActiveSelf());
    EXPECT_EQ(UserNotificationCenterUI::EnsureForHud(nullptr, profile), nullptr);
}

TEST_F(NotificationCenterTest, AMessagePopsRisesFadesAndGoesBackToThePool) {
    UserNotificationCenterUI* centre = MakeCentre();
    const size_t pooled = centre->PooledCount();
    UserNotificationBus::RaiseMoneyGain(1234);
    ASSERT_EQ(centre->ActiveLabels().size(), 1u);
    engine::Text* label = centre->ActiveLabels()[0].Get();
    EXPECT_EQ(label->text, "+$1,234");
    EXPECT_TRUE(label->GetObject().ActiveSelf());
    // The label was taken out of the pool and not made anew.
    EXPECT_EQ(centre->PooledCount(), pooled - 1);

    // The start below zero lets the first frame pass the strict comparison in the loop even if the
    // label has hardly risen.
    float lastY = -1.0f, peakAlpha = 0.0f, peakScale = 0.0f;
    bool fadedOut = false;
    const int frames = static_cast<int>(1.2f / FrameTime);
    // Stops one frame short of the default life of 1.2 seconds, so rounding in the number of
    // frames cannot reach the moment the label is put away.
    for (int i = 0; i < frames - 1; ++i) {
        Step();
        ASSERT_TRUE(label->GetObject().ActiveSelf()) << "frame " << i;
        // The rise may slow down but must go on in each frame, and it must stay within the default
        // rise of 90.
        EXPECT_GT(Y(label), lastY);
        EXPECT_LE(Y(label), 90.0f);
        lastY = Y(label);
        peakAlpha = std::max(peakAlpha, Alpha(label));
        peakScale = std::max(peakScale, label->GetTransform().LocalScale().x);
        // The alpha is low during the fade-in as well, so a low value counts as fading out only
        // once the full 1 has been reached.
        if (peakAlpha == 1.0f && Alpha(label) < 0.3f) fadedOut = true;
    }
    EXPECT_FLOAT_EQ(peakAlpha, 1.0f);
    // The peak lies at 12 % of the life, about 0.144 seconds in, and a frame need not fall exactly
    // on it; hence the wide tolerance.
    EXPECT_NEAR(peakScale, 1.08f, 0.02f);
    EXPECT_TRUE(fadedOut);
    StepSeconds(0.1f);
    EXPECT_FALSE(label->GetObject().ActiveSelf());
    EXPECT_TRUE(centre->ActiveLabels().empty());
    EXPECT_EQ(centre->PooledCount(), pooled);
}

TEST_F(NotificationCenterTest, NewerMessagesStartHigherAndTheOldestIsPushedOutBeyondTheCap) {
    profile->maxVisibleMessages = 6;
    profile->stackSpacing = 50.0f;
    profile->defaultStyle.fontSize = 30.0f;  // lines lower than the spacing: the spacing rules
    UserNotificationCenterUI* centre = MakeCentre();
    for (int i = 1; i <= 6; ++i) UserNotificationBus::Raise(UserNotificationType::Generic, "m" + std::to_string(i));
    ASSERT_EQ(centre->ActiveLabels().size(), 6u);
    // Remembered before the seventh message, as index 0 is another label afterwards. Labels are
    // pooled, so the pointer stays usable.
    engine::Text* oldest = centre->ActiveLabels()[0].Get();
    // Checked before any frame has passed, so these are the starting heights: 0, 50 and so on up
    // to 250.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(Y(centre->ActiveLabels()[i].Get()), 50.0f * i, 1.0f);

    // One message beyond the cap of 6 pushes out m1, and the others move down one place in the
    // list.
    UserNotificationBus::Raise(UserNotificationType::Generic, "m7");
    ASSERT_EQ(centre->ActiveLabels().size(), 6u);
    EXPECT_EQ(centre->ActiveLabels()[0]->text, "m2");
    EXPECT_EQ(centre->ActiveLabels()[5]->text, "m7");
    // The pushed-out label went back to the pool (and may be the one reused for m7).
    EXPECT_TRUE(!oldest->GetObject().ActiveSelf() || oldest->text == "m7");
    // Its place by count (5 x 50) is where m6 stands: it goes one spacing above m6 instead.
    EXPECT_NEAR(Y(centre->ActiveLabels()[5].Get()), 300.0f, 1.0f);

    // Longer than the default life of 1.2 seconds, so the remaining messages end by themselves.
    StepSeconds(1.5f);
    EXPECT_TRUE(centre->ActiveLabels().empty());
}

// Messages raised at a steady interval, each style rising at its own speed: in no frame may a
// message's drawn line reach into the one below it.
struct StackCase {
    const char* name;
    // Zero means one message per frame, as the test uses at least one frame between two messages.
    float interval;               // seconds between two messages
    std::vector<UserNotificationType> types;  // raised in turn
};

// Takes the scene and the helpers from the fixture and adds only the parameter; the fixture is
// already a test class, so TestWithParam would bring in a second one.
class NotificationStack : public NotificationCenterTest, public ::testing::WithParamInterface<StackCase> {};

TEST_P(NotificationStack, StackedMessagesNeverOverlap) {
    const StackCase& c = GetParam();
    // The game's own look: spacing 62 under a rise of 90, a fast kill line and a slow mission line.
    profile->stackSpacing = 62.0f;
    profile->defaultStyle.fontSize = 50.0f;
    // The kill line keeps the default rise but lives 1 second, while the mission line rises 60 in
    // 2.2 seconds. Their speeds therefore differ widely, which is what can bring two lines
    // together.
    UserNotificationProfile::Style kill;
    kill.duration = 1.0f;
    kill.fontSize = 46.0f;
    UserNotificationProfile::Style mission;
    mission.duration = 2.2f;
    mission.fontSize = 60.0f;
    mission.riseDistance = 60.0f;
    mission.popScale = 0.15f;
    profile->entries.push_back({UserNotificationType::EnemyKilled, kill});
    profile->entries.push_back({UserNotificationType::MissionComplete, mission});
    UserNotificationCenterUI* centre = MakeCentre();

    // Adding 0.5 rounds to the nearest whole frame, and the lower limit of 1 keeps the remainder
    // below from dividing by zero.
    const int framesBetween = std::max(1, static_cast<int>(c.interval / FrameTime + 0.5f));
    int raised = 0, checkedPairs = 0;
    // After the time for twelve messages come 2.5 more seconds, longer than the slowest life of
    // 2.2, so the list must be empty at the end.
    const int frames = 12 * framesBetween + static_cast<int>(2.5f / FrameTime);
    for (int frame = 0; frame < frames; ++frame) {
        if (raised < 12 && frame % framesBetween == 0) {
            UserNotificationBus::Raise(c.types[static_cast<size_t>(raised) % c.types.size()], "+$" + std::to_string(raised));
            ++raised;
        }
        Step();
        // Read again after each step, because messages that end drop out of the list. It runs from
        // the oldest, which stands lowest, to the newest.
        const auto& labels = centre->ActiveLabels();
        for (size_t i = 1; i < labels.size(); ++i) {
            const engine::Text* lower = labels[i - 1].Get();
            const engine::Text* upper = labels[i].Get();
            ASSERT_TRUE(lower && upper);
            // Two centred lines touch when their centres are half of both heights apart. The
            // heights are scaled, as the pop makes a line taller for a moment.
            const float halves = 0.5f * (lower->PreferredHeight() * lower->GetTransform().LocalScale().y +
                                         upper->PreferredHeight() * upper->GetTransform().LocalScale().y);
            const float gap = Y(const_cast<engine::Text*>(upper)) - Y(const_cast<engine::Text*>(lower));
            // The larger of the spacing and the line heights rules. The 0.01 allows for rounding
            // in the floats.
            ASSERT_GE(gap + 0.01f, std::max(62.0f, halves))
                << c.name << ": frame " << frame << ", '" << lower->text << "' and '" << upper->text << "'";
            ++checkedPairs;
        }
    }
    // Guards against a run in which two messages were never visible together and the loop
    // therefore compared nothing.
    EXPECT_GT(checkedPairs, 20) << c.name;
    EXPECT_TRUE(centre->ActiveLabels().empty()) << c.name;
}

// The intervals run from one message per frame to 0.9 seconds. With a life of 1.2 seconds even the
// longest leaves two neighbours on screen together for about 0.3 seconds.
INSTANTIATE_TEST_SUITE_P(
    Intervals, NotificationStack,
    ::testing::Values(
        StackCase{"everyFrame", 0.0f, {UserNotificationType::MoneyGain}},
        StackCase{"tenth", 0.1f, {UserNotificationType::MoneyGain}},
        StackCase{"halfSecond", 0.5f, {UserNotificationType::MoneyGain}},
        StackCase{"second", 0.9f, {UserNotificationType::MoneyGain}},
        // A slow message above a fast one: the fast one would catch it up from below.
        StackCase{"fastUnderSlow", 0.25f, {UserNotificationType::EnemyKilled, UserNotificationType::MissionComplete}},
        StackCase{"slowUnderFast", 0.4f, {UserNotificationType::MissionComplete, UserNotificationType::EnemyKilled}}),
    [](const ::testing::TestParamInfo<StackCase>& info) { return std::string(info.param.name); });

TEST_F(NotificationCenterTest, MessagesKeepAnimatingWhileTheGameIsPaused) {
    UserNotificationCenterUI* centre = MakeCentre();
    engine::Time::SetTimeScale(0.0f);
    UserNotificationBus::RaiseSaveSuccess("Game saved");
    engine::Text* label = centre->ActiveLabels().at(0).Get();
    // Half of the 1.2 seconds: the label is well on its way up, and between 14 % and 78 % of its
    // life it is fully opaque.
    StepSeconds(0.6f);
    EXPECT_GT(Y(label), 30.0f);
    EXPECT_FLOAT_EQ(Alpha(label), 1.0f);
    StepSeconds(0.7f);
    EXPECT_FALSE(label->GetObject().ActiveSelf());
    // Shows that the pause was real: the scaled clock stood still while the message ran through
    // its life on unscaled time.
    EXPECT_EQ(engine::Time::GameTime(), 0.0f);
}

TEST_F(NotificationCenterTest, StylesAreResolvedPerTypeAndLabelsAreReused) {
    UserNotificationProfile::Style red;
    red.textColor = engine::Color{1.0f, 0.2f, 0.2f, 1.0f};
    red.fontSize = 40.0f;
    red.duration = 0.5f;
    profile->entries.push_back({UserNotificationType::NotEnoughCash, red});
    // Fewer than the four messages raised at once further down, so the pool has to grow.
    profile->prewarmCount = 2;
    UserNotificationCenterUI* centre = MakeCentre();
    EXPECT_EQ(centre->PooledCount(), 2u);

    // Two types at once: the first has an entry of its own, the second falls back to the default
    // style with white text.
    UserNotificationBus::RaiseNotEnoughCash(10, 0);
    UserNotificationBus::RaiseMoneyGain(5);
    engine::Text* refused = centre->ActiveLabels().at(0).Get();
    engine::Text* gained = centre->ActiveLabels().at(1).Get();
    EXPECT_EQ(refused->color, red.textColor);
    EXPECT_FLOAT_EQ(refused->fontSize, 40.0f);
    EXPECT_EQ(gained->color, engine::Color::White);
    EXPECT_EQ(refused->fontStyle, engine::FontStyle::Bold);

    // 0.7 seconds is past the red message's life of 0.5 but short of the default 1.2, so the
    // second message moves up to index 0 and is known by its pointer.
    StepSeconds(0.7f);  // the red one is done early
    ASSERT_EQ(centre->ActiveLabels().size(), 1u);
    EXPECT_EQ(centre->ActiveLabels()[0].Get(), gained);
    StepSeconds(1.0f);
    // More messages than labels made up front: new ones are made, then all return to the pool.
    for (int i = 0; i < 4; ++i) UserNotificationBus::RaiseMoneyGain(1 + i);
    EXPECT_EQ(centre->ActiveLabels().size(), 4u);
    StepSeconds(1.5f);
    // The two labels made on demand stay in the pool beside the first two, so it holds 4
    // afterwards and does not shrink back.
    EXPECT_EQ(centre->PooledCount(), 4u);
}

TEST_F(NotificationCenterTest, ADisabledCentreHearsNothingAndPutsItsMessagesAway) {
    UserNotificationCenterUI* centre = MakeCentre();
    UserNotificationBus::RaiseMoneyGain(1);
    engine::Text* label = centre->ActiveLabels().at(0).Get();
    // Switching the centre off puts the label away at once, without a frame in between.
    centre->GetObject().SetActive(false);
    EXPECT_FALSE(label->GetObject().ActiveSelf());
    // Raised while nobody listens, so it is lost and not kept for later: the list is still empty
    // after the centre is switched on.
    UserNotificationBus::RaiseMoneyGain(2);
    centre->GetObject().SetActive(true);
    EXPECT_TRUE(centre->ActiveLabels().empty());
    // Exactly one label shows that the centre listens again and has subscribed once, not twice.
    UserNotificationBus::RaiseMoneyGain(3);
    EXPECT_EQ(centre->ActiveLabels().size(), 1u);
}

}  // namespace
