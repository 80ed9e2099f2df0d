/*
 * Exercises HUDController through its public setters and checks the result on the scene objects
 * behind it: which texts and images are active, what they hold, and with what alpha they are
 * drawn. A typical test builds a HUD through the fixture, calls setters in an order that matters,
 * and reads back widgets the fixture keeps pointers to. Much of the coverage concerns state that
 * must outlive hiding, such as vitals while driving, weapon lines, and the HUD under the game-over
 * overlay. Steps are run only where a result depends on a frame passing, such as blinking, drawing
 * or sampling touch input.
 */
#include <cmath>
#include <limits>
#include <string>

#include "HudFixture.h"

#include "engine/Core/Time.h"
#include "engine/UI/Button.h"
#include "engine/UI/LayoutElement.h"
#include "engine/UI/UiSystem.h"
#include "engine/UI/VerticalLayoutGroup.h"
#include "game/Systems/MobileInputState.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "game/UI/Notifications/UserNotificationCenterUI.h"

using game::HUDController;
using game::NpcFaction;
using game::WantedLevel;

namespace {

// NaN compares false with everything, so a clamp written with plain comparisons can let it
// through. The tables below feed it in to require a defined result.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();

// Adds a default build and a way to read drawn alpha to the shared HUD fixture. The active flags
// alone cannot tell a visible element from one that is active but faded to nothing.
class HudTest : public testing_support::HudFixture {
protected:
    // Declaring Build here hides the base overloads, so the using-declaration below is needed for
    // tests that pass their own Options.
    HUDController* Build() { return HudFixture::Build(Options{}); }
    using HudFixture::Build;

    // The alpha a graphic is drawn with this frame, or -1 when it is not drawn at all.
    static float DrawnAlpha(const engine::Graphic* g) {
        // The first entry for the graphic decides. An active graphic faded out gives 0, while one
        // missing from the list gives -1, so tests can tell "drawn invisible" from "not drawn".
        for (const engine::UiDrawItem& item : engine::UiSystem::CollectDrawList()) {
            if (item.graphic == g) return item.alpha;
        }
        return -1.0f;
    }
};

// --- wanted stars ---

struct StarCase {
    WantedLevel level;
    // Passed on as given, so rows may hold counts outside the valid range.
    int eliminateStars;
    bool shown;
    // Number of stars, counted from the first, that carry the active picture. It is checked even
    // when the stars are hidden.
    int lit;
};

// Combines the HUD fixture with googletest's parameter interface, so each row gets a freshly set
// up HUD.
class StarTable : public HudTest, public ::testing::WithParamInterface<StarCase> {};

// Starting with four lit stars means a row must also switch pictures back. A setter that only ever
// lit stars would fail the rows with fewer.
TEST_P(StarTable, EachLevelLightsItsStars) {
    const StarCase& c = GetParam();
    HUDController* hud = Build();
    hud->SetWantedStatus(WantedLevel::Eliminate3, 3, false);  // start from every star lit
    hud->SetWantedStatus(c.level, c.eliminateStars, false);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Shown(star[i]), c.shown) << "star " << i + 1;
        // With lit = 3, indexes 0, 1 and 2 must show the active picture and index 3 the inactive
        // one.
        EXPECT_EQ(star[i]->sprite, i < c.lit ? activeStar : inactiveStar) << "star " << i + 1;
    }
}

// An eliminate level lights one star more than its count: 2 gives 3. A count of 0 is held to 1 and
// lights 2, and 9 is held to 3 and lights 4. Arrest lights one star whatever its count of 0
// suggests. None hides the stars, yet their pictures still follow the held count, hence 2.
INSTANTIATE_TEST_SUITE_P(Levels, StarTable,
                         ::testing::Values(StarCase{WantedLevel::None, 0, false, 2},
                                           StarCase{WantedLevel::Arrest, 0, true, 1},
                                           StarCase{WantedLevel::Eliminate, 1, true, 2},
                                           StarCase{WantedLevel::Eliminate2, 2, true, 3},
                                           StarCase{WantedLevel::Eliminate3, 3, true, 4},
                                           // Star counts outside 1..3 are held to it.
                                           StarCase{WantedLevel::Eliminate, 0, true, 2},
                                           StarCase{WantedLevel::Eliminate3, 9, true, 4}));

TEST_F(HudTest, StarPicturesComeFromStarsOneAndTwoWhenUnset) {
    HUDController* hud = Build();
    // The test assigns neither picture, so both must have been taken from the star images while
    // the controller was being created.
    EXPECT_EQ(hud->Wanted().wantedActiveSprite, activeStar);
    EXPECT_EQ(hud->Wanted().wantedInactiveSprite, inactiveStar);
    EXPECT_FALSE(Shown(star[0]));  // reset at creation: no wanted level
}

// With the time scale at zero, scaled time stands still, so the alpha can move only if the blink
// runs on unscaled time.
TEST_F(HudTest, BlinkingStaysInItsRangeAndGoesOnAtTimeScaleZero) {
    HUDController* hud = Build();
    engine::Time::SetTimeScale(0.0f);
    hud->SetWantedStatus(WantedLevel::Eliminate, 1, true);
    // The extremes start at the opposite ends, so the first sample replaces both.
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        Step();
        const float a = star[0]->color.a;
        // The small margin allows for float rounding at the ends of the 0.25 to 1 range.
        ASSERT_GE(a, 0.25f - 1e-5f);
        ASSERT_LE(a, 1.0f + 1e-5f);
        lowest = std::min(lowest, a);
        highest = std::max(highest, a);
        // Eliminate with one star lights only the first two, so this compares a lit star with an
        // unlit one: the whole row must blink in step.
        EXPECT_FLOAT_EQ(star[3]->color.a, a);
        EXPECT_FLOAT_EQ(star[0]->color.g, 0.8f);  // the base colour stays
    }
    // The range check alone would pass for a constant alpha. These two bounds prove that it really
    // swings.
    EXPECT_LT(lowest, 0.35f);
    EXPECT_GT(highest, 0.9f);
    // The time scale is global state, so it is put back once the part that needs it frozen is
    // over.
    engine::Time::SetTimeScale(1.0f);

    hud->SetWantedStatus(WantedLevel::Eliminate, 1, false);
    EXPECT_FALSE(hud->WantedBlinking());
    // No step runs after blinking is switched off, so the setter itself must restore full alpha;
    // otherwise the stars would freeze at whatever the wave last gave.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(star[i]->color.a, 1.0f);
}

// The level outranks the blink flag: None is passed with blinking still requested, and the blink
// must end all the same.
TEST_F(HudTest, StarsHiddenByLevelNoneStopBlinking) {
    HUDController* hud = Build();
    hud->SetWantedStatus(WantedLevel::Arrest, 0, true);
    EXPECT_TRUE(hud->WantedBlinking());
    hud->SetWantedStatus(WantedLevel::None, 0, true);
    EXPECT_FALSE(hud->WantedBlinking());
}

// Needs no HUD, because the alpha depends only on the time and speed passed in. It climbs from
// 0.25 to 1 while time times speed goes from 0 to 1, and is back down at 2. So 1/6 s at speed 3
// gives 0.5, and 0.25 + 0.75 * 0.5 = 0.625. 1000.5 s at speed 1 lies half a unit past a full cycle
// and gives the same.
TEST(HudBlink, TriangleWaveOverRealTime) {
    const struct {
        // A double keeps fine fractions of a second even when the clock has run for a long time.
        double time;
        float speed, alpha;
    } cases[] = {{0.0, 3.0f, 0.25f}, {1.0 / 3.0, 3.0f, 1.0f}, {1.0 / 6.0, 3.0f, 0.625f}, {2.0 / 3.0, 3.0f, 0.25f},
                 {1000.5, 1.0f, 0.625f}, {0.5, Nan, 0.625f}, {5.0, -2.0f, 0.25f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(HUDController::WantedBlinkAlpha(c.time, c.speed), c.alpha, 1e-4f) << c.time << " " << c.speed;
    }
}

// --- game over ---

TEST_F(HudTest, GameOverShownTwiceThenHiddenBringsTheHudBack) {
    HUDController* hud = Build();
    hud->ShowGameOver(true, "WASTED");
    // By now the root is already hidden. If the second call recorded that as the state to return
    // to, closing the overlay would leave the HUD off.
    hud->ShowGameOver(true, "WASTED");
    EXPECT_FALSE(root->ActiveSelf());
    ASSERT_TRUE(hud->GameOver().gameOverText);
    // Active in the hierarchy requires active parents too, so the text cannot sit below the root
    // that was just hidden.
    EXPECT_TRUE(hud->GameOver().gameOverText->GetObject().ActiveInHierarchy());
    EXPECT_EQ(hud->GameOver().gameOverText->text, "WASTED");
    hud->ShowGameOver(false, "WASTED");
    EXPECT_TRUE(root->ActiveSelf());
    EXPECT_FALSE(hud->GameOver().gameOverText->GetObject().ActiveSelf());
    EXPECT_FALSE(hud->IsHiddenForGameOver());
}

TEST_F(HudTest, ARootHiddenBeforeTheOverlayStaysHidden) {
    HUDController* hud = Build();
    // Closing the overlay must restore the state found when it opened, not simply switch the root
    // on.
    root->SetActive(false);
    hud->ShowGameOver(true, "BUSTED");
    hud->ShowGameOver(false, "BUSTED");
    EXPECT_FALSE(root->ActiveSelf());
}

TEST_F(HudTest, WithoutHudRootTheOverlayPanelAndNotificationsStayVisible) {
    HUDController* hud = Build(Options{.withRoot = false});
    // Without a separate root the controller falls back to its own object, which also carries the
    // overlay, the panel and the notifications. Deactivating it would take those down too, so the
    // gameplay elements have to be faded instead.
    ASSERT_EQ(hud->rootHud.Get(), hudObject);
    hud->SetVehicleHudVisible(false);
    // Both groups are hidden before the overlay opens, so closing it has earlier choices to
    // respect.
    hud->SetPlayerHealthVisible(false);  // driving when killed
    hud->ShowGameOver(true, "BUSTED");
    hud->ShowRecoveryOptions(true, "Release from Custody", true, "", false);
    Step();

    EXPECT_TRUE(hudObject->ActiveSelf());
    EXPECT_TRUE(hud->GameOver().gameOverText->GetObject().ActiveInHierarchy());
    EXPECT_TRUE(hud->GameOver().deathRespawnPanel->GetObject().ActiveInHierarchy());
    ASSERT_NE(hud->NotificationCenter(), nullptr);
    EXPECT_TRUE(hud->NotificationCenter()->GetObject().ActiveInHierarchy());
    // Active flags would not reveal a fade inherited from the HUD, so the drawn alpha is read for
    // the overlay's texts.
    EXPECT_EQ(DrawnAlpha(hud->GameOver().gameOverText.Get()), 1.0f);
    EXPECT_EQ(DrawnAlpha(hud->GameOver().deathRespawnHospitalText.Get()), 1.0f);
    EXPECT_TRUE(hud->GameOver().deathRespawnHospitalButton->IsInteractable());
    // Raised while the overlay is up: a new notification must be created and drawn, not faded with
    // the gameplay elements.
    game::UserNotificationBus::RaiseMoneySpend(100);
    ASSERT_EQ(hud->NotificationCenter()->ActiveLabels().size(), 1u);
    Step();
    EXPECT_GT(DrawnAlpha(hud->NotificationCenter()->ActiveLabels()[0].Get()), 0.0f);
    // The gameplay elements are drawn invisible...
    EXPECT_EQ(DrawnAlpha(money), 0.0f);
    EXPECT_EQ(DrawnAlpha(star[0]), -1.0f);  // (hidden anyway: no wanted level)

    hud->ShowGameOver(false, "BUSTED");
    Step();
    // ...and come back as the setters left them.
    EXPECT_EQ(DrawnAlpha(money), 1.0f);
    // Lifting the fade must not undo the hiding requested before the overlay opened.
    EXPECT_FALSE(Shown(health));
    EXPECT_FALSE(Shown(speed));
    EXPECT_FALSE(hud->GameOver().deathRespawnPanel->GetObject().ActiveSelf());
    hud->SetPlayerHealthVisible(true);
    Step();
    // Health was inactive when the overlay closed, so this also shows that no zero alpha was left
    // behind on it.
    EXPECT_EQ(DrawnAlpha(health), 1.0f);
}

TEST_F(HudTest, MissingOverlayArrestTextAndPanelAreCreated) {
    HUDController* hud = Build(Options{.withArrestText = false});
    ASSERT_TRUE(hud->GameOver().gameOverText);
    EXPECT_EQ(hud->GameOver().gameOverText->GetObject().Name(), "GameOverText");
    // The created text hangs directly on the HUD object rather than on the root, so hiding the
    // root leaves it alone.
    EXPECT_EQ(hud->GameOver().gameOverText->GetTransform().Parent(), &hudObject->GetTransform());
    // No game-over call has been made yet; this is the text it is created with.
    EXPECT_EQ(hud->GameOver().gameOverText->text, "WASTED");
    EXPECT_FALSE(Shown(hud->GameOver().gameOverText.Get()));
    ASSERT_TRUE(hud->Wanted().arrestProgressText);
    EXPECT_EQ(hud->Wanted().arrestProgressText->GetTransform().Parent(), &hudObject->GetTransform());
    EXPECT_FALSE(Shown(hud->Wanted().arrestProgressText.Get()));
    ASSERT_TRUE(hud->GameOver().deathRespawnPanel);
    EXPECT_FALSE(hud->GameOver().deathRespawnPanel->GetObject().ActiveSelf());
    EXPECT_TRUE(hud->GameOver().deathRespawnHospitalButton && hud->GameOver().deathRespawnAdButton && hud->GameOver().deathRespawnLoadButton);
    EXPECT_FLOAT_EQ(hud->GameOver().deathRespawnPanel->Size().y, 244.0f);
}

// --- recovery panel ---

TEST_F(HudTest, RecoveryButtonsShowAsAskedAndCallTheirActionsOnce) {
    HUDController* hud = Build();
    int primary = 0, secondary = 0;
    // The counters are captured by reference, so they must stay in scope for as long as the
    // buttons can be pressed.
    hud->BindRecoveryActions([&] { ++primary; }, [&] { ++secondary; });
    hud->ShowGameOver(true, "WASTED");
    hud->ShowRecoveryOptions(true, "Respawn in Hospital", true, "Watch Ad - Free Respawn", true);
    EXPECT_TRUE(hud->GameOver().deathRespawnPanel->GetObject().ActiveSelf());
    EXPECT_EQ(hud->GameOver().deathRespawnHospitalText->text, "Respawn in Hospital");
    EXPECT_FALSE(Shown(hud->GameOver().deathRespawnAdButton.Get()));  // the ad option is off
    EXPECT_FALSE(Shown(hud->GameOver().deathRespawnLoadButton.Get()));
    hud->ShowGameOver(true, "WASTED");  // resolving again must not bind twice
    hud->ShowRecoveryOptions(true, "Respawn in Hospital", true, "Watch Ad", true);
    hud->GameOver().deathRespawnHospitalButton->Press();
    // A second binding from the repeated calls above would make this 2.
    EXPECT_EQ(primary, 1);

    hud->GameOver().showAdRecoveryButton = true;
    // The first button is now shown but disabled while the second is enabled. Pressing both must
    // therefore raise only the secondary count.
    hud->ShowRecoveryOptions(true, "Respawn in Hospital", false, "Watch Ad", true);
    EXPECT_TRUE(Shown(hud->GameOver().deathRespawnAdButton.Get()));
    hud->GameOver().deathRespawnAdButton->Press();
    hud->GameOver().deathRespawnHospitalButton->Press();  // not interactable now
    EXPECT_EQ(secondary, 1);
    EXPECT_EQ(primary, 1);
    // A label of spaces counts as blank and hides the ad button, although the option is on and the
    // button is enabled.
    hud->ShowRecoveryOptions(true, "Respawn in Hospital", true, "  ", true);
    EXPECT_FALSE(Shown(hud->GameOver().deathRespawnAdButton.Get()));

    hud->ShowRecoveryOptions(false, "", false, "", false);
    EXPECT_FALSE(hud->GameOver().deathRespawnPanel->GetObject().ActiveSelf());
}

TEST_F(HudTest, AnExistingPanelGetsALoadButtonTheColumnLayoutAndButtonSizes) {
    // This test builds its own HUD by hand instead of using the fixture's.
    hudObject = nullptr;
    // The content's panel: two buttons, too short for three.
    engine::Object* hudObj = Create("HUD");
    // Activation comes last, after the panel, its buttons and the controller are in place, so the
    // controller's lookup meets a finished tree.
    hudObj->SetActive(false);
    engine::EnsureRectTransform(*hudObj);
    hudObj->AddComponent<engine::Canvas>();
    engine::RectTransform& panel = Ui("DeathRespawnPanel", hudObj->GetTransform());
    // At 120 the panel is well below the 244 expected later, so it has to be grown.
    panel.SetSizeDelta({500.0f, 120.0f});
    // The load button is left out on purpose: the controller must adopt these two by name and
    // create only the third.
    for (const char* name : {"RespawnHospitalButton", "RespawnAdButton"}) {
        engine::RectTransform& b = Ui(name, panel.GetTransform());
        b.GetObject().AddComponent<engine::UiImage>();
        b.GetObject().AddComponent<engine::Button>();
        TextAt("Label", b.GetTransform());
    }
    auto* hud = hudObj->AddComponent<HUDController>();
    hudObj->SetActive(true);

    EXPECT_EQ(hud->GameOver().deathRespawnPanel.Get(), &panel);
    ASSERT_TRUE(hud->GameOver().deathRespawnLoadButton);
    EXPECT_EQ(hud->GameOver().deathRespawnLoadButton->GetTransform().Parent(), &panel.GetTransform());
    EXPECT_GE(panel.Size().y, 244.0f);
    auto* layout = panel.GetObject().GetComponent<engine::VerticalLayoutGroup>();
    // The pointer is dereferenced right below, so a missing layout has to end the test here.
    ASSERT_NE(layout, nullptr);
    EXPECT_FLOAT_EQ(layout->spacing, 28.0f);
    EXPECT_FLOAT_EQ(layout->padding.top, 18.0f);
    // With forced expansion off, spare height is not shared out among the buttons and their
    // preferred heights hold.
    EXPECT_FALSE(layout->childForceExpandHeight);
    EXPECT_FLOAT_EQ(hud->GameOver().deathRespawnAdButton->GetComponent<engine::LayoutElement>()->preferredHeight, 68.0f);
    EXPECT_FLOAT_EQ(hud->GameOver().deathRespawnAdText->fontSize, 38.0f);
    EXPECT_FLOAT_EQ(hud->GameOver().deathRespawnHospitalText->fontSize, 34.0f);
    EXPECT_FALSE(panel.GetObject().ActiveSelf());
}

// --- vitals ---

struct FillCase {
    // The expected fill is current divided by max, held to 0..1.
    float current, max, fill;
};

TEST_F(HudTest, HealthFillIsClampedAndAZeroMaximumCountsAsOne) {
    HUDController* hud = Build();
    // 150/100 is 1.5 and is held to 1. A maximum of 0 counts as 1, so 0.5 stays 0.5. A NaN health
    // gives an empty bar, while a NaN maximum with 50 gives a full one. The vehicle bar must agree
    // on each row.
    const FillCase cases[] = {{50, 100, 0.5f}, {150, 100, 1.0f}, {-5, 100, 0.0f}, {0.5f, 0, 0.5f}, {Nan, 100, 0.0f},
                              {50, Nan, 1.0f}};
    for (const FillCase& c : cases) {
        hud->SetHealth(c.current, c.max);
        EXPECT_FLOAT_EQ(healthFill->fillAmount, c.fill) << c.current << "/" << c.max;
        hud->SetVehicleHealth(c.current, c.max);
        EXPECT_FLOAT_EQ(vehicleFill->fillAmount, c.fill) << c.current << "/" << c.max;
    }
    // The fill amount is meant for images of the Filled type, so the type is checked along with
    // the numbers.
    EXPECT_EQ(healthFill->type, engine::UiImage::Type::Filled);
    EXPECT_NE(health->sprite, nullptr);
}

TEST_F(HudTest, SetHealthKeepsTheBarHiddenWhileDriving) {
    HUDController* hud = Build();
    hud->SetPlayerHealthVisible(false);
    // The new value must reach the bar without making it visible; 40/100 is stored as 0.4 for when
    // it returns.
    hud->SetHealth(40, 100);
    EXPECT_FALSE(Shown(health));
    EXPECT_FALSE(Shown(healthFill));
    EXPECT_FALSE(Shown(healthIcon));
    EXPECT_FLOAT_EQ(healthFill->fillAmount, 0.4f);
    hud->SetPlayerHealthVisible(true);
    EXPECT_TRUE(Shown(health) && Shown(healthFill) && Shown(healthIcon));
}

// Driving hides the vitals as one: the armor bar goes with the health bar, values set meanwhile
// are kept, and on foot again the armor shows only if it has a maximum.
TEST_F(HudTest, TheVitalsHideAndShowTogetherWhileDriving) {
    HUDController* hud = Build();
    hud->SetHealth(80, 100);
    hud->SetArmor(30, 60);
    hud->SetPlayerHealthVisible(false);
    // Negating an "or" requires all three parts to be hidden, whereas the "and" form used for
    // showing requires all three to be visible.
    EXPECT_FALSE(Shown(health) || Shown(healthFill) || Shown(healthIcon));
    EXPECT_FALSE(Shown(armor) || Shown(armorFill) || Shown(armorIcon));
    hud->SetArmor(15, 60);  // hit while driving
    EXPECT_FALSE(Shown(armor) || Shown(armorFill) || Shown(armorIcon));
    // 15/60 = 0.25, stored although the bar is hidden.
    EXPECT_FLOAT_EQ(armorFill->fillAmount, 0.25f);
    hud->SetPlayerHealthVisible(true);
    EXPECT_TRUE(Shown(health) && Shown(armor) && Shown(armorFill) && Shown(armorIcon));

    // With the maximum gone, the hide and show that follow must bring back health only.
    hud->SetArmor(0, 0);
    hud->SetPlayerHealthVisible(false);
    hud->SetPlayerHealthVisible(true);
    EXPECT_TRUE(Shown(health));
    EXPECT_FALSE(Shown(armor) || Shown(armorFill) || Shown(armorIcon)) << "no armor maximum";
}

TEST_F(HudTest, ArmorWithoutMaximumHidesTheBarWithoutDividingByZero) {
    HUDController* hud = Build();
    hud->SetArmor(25, 50);
    EXPECT_TRUE(Shown(armor) && Shown(armorIcon));
    EXPECT_FLOAT_EQ(armorFill->fillAmount, 0.5f);
    hud->SetArmor(25, 0);
    EXPECT_FALSE(Shown(armor) || Shown(armorFill) || Shown(armorIcon));
    // The fill is reset to 0 instead of keeping the 0.5 from the call before.
    EXPECT_FLOAT_EQ(armorFill->fillAmount, 0.0f);
    // A negative maximum is treated like a missing one.
    hud->SetArmor(10, -5);
    EXPECT_FLOAT_EQ(armorFill->fillAmount, 0.0f);
}

TEST_F(HudTest, MoneyIsGroupedAndNeverNegative) {
    HUDController* hud = Build();
    // The text is already "0" after creation, before any amount has been set.
    EXPECT_EQ(money->text, "0");
    hud->SetMoney(1234567);
    EXPECT_EQ(money->text, "1,234,567");
    hud->SetMoney(-5);
    EXPECT_EQ(money->text, "0");
}

TEST_F(HudTest, FactionLineAndIconFollowTheFaction) {
    HUDController* hud = Build();
    // Two clearly different heights, so the position checks show which was used: -180 when the
    // icon is shown, -40 when it is not.
    hud->Status().factionTextNeutralY = -40;
    hud->Status().factionTextWithIconY = -180;
    hud->SetFactionStatus("Cop", "Patrol the city", NpcFaction::Police);
    ASSERT_TRUE(hud->Status().factionText);
    EXPECT_EQ(hud->Status().factionText->GetObject().Name(), "FactionText");  // created: the fixture has none
    EXPECT_EQ(hud->Status().factionText->text, "Patrol the city");
    EXPECT_TRUE(Shown(hud->Status().factionText.Get()));
    EXPECT_TRUE(Shown(factionIcon));
    EXPECT_EQ(factionIcon->sprite, copSprite);
    EXPECT_TRUE(factionIcon->preserveAspect);
    EXPECT_FLOAT_EQ(hud->Status().factionText->GetRectTransform().AnchoredPosition().y, -180.0f);

    // An empty line hides the text, and a civilian has no icon, so the text returns to its neutral
    // height.
    hud->SetFactionStatus("", "", NpcFaction::Civilian);
    EXPECT_FALSE(Shown(hud->Status().factionText.Get()));
    EXPECT_FALSE(Shown(factionIcon));
    EXPECT_FLOAT_EQ(hud->Status().factionText->GetRectTransform().AnchoredPosition().y, -40.0f);

    // Without a faction value the label decides.
    hud->SetFactionStatus("Street Gang", "Defend your territory");
    EXPECT_EQ(factionIcon->sprite, gangSprite);
    // Upper case here and "Cop" above lead to the same picture, so the label is matched without
    // regard to case.
    hud->SetFactionStatus("POLICE", "Patrol the city");
    EXPECT_EQ(factionIcon->sprite, copSprite);
}

TEST_F(HudTest, ACrosshairHiddenInTheSceneStaysHiddenUntilHiddenAndShownAgain) {
    HUDController* hud = Build(Options{.hideCrosshair = true});
    EXPECT_EQ(hud->Weapon().crosshair.Get(), crosshair);
    // Nothing has asked for the crosshair to be hidden yet, so this request changes nothing and
    // the scene's own setting stands. Only a hide followed by a show turns it on.
    hud->SetCrosshairVisible(true);
    EXPECT_FALSE(crosshair->ActiveSelf());
    hud->SetCrosshairVisible(false);
    hud->SetCrosshairVisible(true);
    EXPECT_TRUE(crosshair->ActiveSelf());
}

// --- prompt and weapon ---

TEST_F(HudTest, InteractPromptShowsWhenNotBlankAndTheTouchButtonOnlyWithTouchInput) {
    HUDController* hud = Build();
    engine::Object* button = Create("InteractButton");
    // Assigned by hand after the build, because this button is not part of the fixture's HUD.
    hud->Status().interactButton = button;
    EXPECT_FALSE(Shown(interact));
    hud->SetInteractPrompt("Open Door");
    EXPECT_EQ(interact->text, "Open Door");
    EXPECT_TRUE(Shown(interact));
    EXPECT_FALSE(button->ActiveSelf());  // keyboard and mouse

    auto* hub = Create("Input")->AddComponent<game::MobileInputState>();
    hub->useMobileInput = true;
    Step();  // the next sample of the player's intent sees the touch controls
    hud->SetInteractPrompt("Enter Car");
    EXPECT_TRUE(button->ActiveSelf());
    // Three spaces count as no prompt, and the touch button must go away with the text even though
    // touch input is still on.
    hud->SetInteractPrompt("   ");
    EXPECT_FALSE(Shown(interact));
    EXPECT_FALSE(button->ActiveSelf());
}

TEST_F(HudTest, WeaponLinesRememberTheirValuesAcrossHiding) {
    HUDController* hud = Build();
    EXPECT_FALSE(Shown(weaponName));
    EXPECT_FALSE(Shown(weaponIcon));
    EXPECT_EQ(ammo->text, "0/0");
    hud->SetWeaponName("Pistol");
    // A negative magazine count is shown as 0, giving "0/48".
    hud->SetAmmo(-3, 48, true);
    EXPECT_EQ(ammo->text, "0/48");
    EXPECT_TRUE(Shown(weaponName));
    // Having a weapon name is not enough: the icon stays hidden until it has a picture.
    EXPECT_FALSE(Shown(weaponIcon));  // no icon yet

    hud->SetWeaponHudVisible(false);
    EXPECT_FALSE(Shown(weaponName) || Shown(weaponIcon) || Shown(ammo));
    // Icon and ammo are set while the weapon lines are hidden. They must be remembered without
    // showing anything, then appear when the lines return.
    hud->SetWeaponIcon(MakeSprite());
    hud->SetAmmo(7, 21, true);
    EXPECT_FALSE(Shown(weaponIcon) || Shown(ammo));
    hud->SetWeaponHudVisible(true);
    EXPECT_TRUE(Shown(weaponName) && Shown(weaponIcon) && Shown(ammo));
    EXPECT_EQ(ammo->text, "7/21");
    EXPECT_TRUE(weaponIcon->preserveAspect);

    hud->SetAmmo(7, 21, false);  // a melee weapon
    // The text is cleared as well as hidden, so no old count is left in it.
    EXPECT_EQ(ammo->text, "");
    EXPECT_FALSE(Shown(ammo));
}

// --- vehicle ---

TEST_F(HudTest, VehicleElementsAreFoundAmongInactiveObjectsAndShownTogether) {
    HUDController* hud = Build();
    // The vehicle elements start out inactive, so a lookup that skipped inactive objects would
    // leave these references empty.
    EXPECT_EQ(hud->Vehicle().vehicleSpeedText.Get(), speed);
    EXPECT_EQ(hud->Vehicle().vehicleHealthBarFill.Get(), vehicleFill);
    EXPECT_EQ(hud->Vehicle().vehicleHealthIconImage.Get(), vehicleIcon);
    // The element type is spelled out so that texts and images can share one list as base
    // pointers.
    for (engine::Component* c : std::initializer_list<engine::Component*>{speed, speedLabel, gearD, gearN, gearR,
                                                                           vehicleBack, vehicleFill, vehicleIcon}) {
        EXPECT_FALSE(Shown(c)) << c->Name();
    }
    hud->SetVehicleHudVisible(true);
    for (engine::Component* c : std::initializer_list<engine::Component*>{speed, speedLabel, gearD, gearN, gearR,
                                                                           vehicleBack, vehicleFill, vehicleIcon}) {
        EXPECT_TRUE(Shown(c)) << c->Name();
    }
}

TEST_F(HudTest, GearLabelsLightTheMatchingLetter) {
    HUDController* hud = Build();
    const struct {
        // The rows fit a rule where the first letter decides in either case, so "drive" lights D
        // and "Reverse" lights R. An empty label counts as neutral, and "P" or "1" lights nothing.
        const char* label;
        char lit;  // 0: none
    } cases[] = {{"D", 'D'}, {"drive", 'D'}, {"r", 'R'}, {"Reverse", 'R'}, {"", 'N'}, {"n", 'N'}, {"P", 0}, {"1", 0}};
    // One HUD serves all rows and all three letters are compared each time, so the letter lit by
    // the previous row must also go dark.
    for (const auto& c : cases) {
        hud->SetVehicleGear(c.label);
        EXPECT_EQ(gearD->color, c.lit == 'D' ? hud->Vehicle().vehicleGearActiveColor : hud->Vehicle().vehicleGearInactiveColor) << c.label;
        EXPECT_EQ(gearN->color, c.lit == 'N' ? hud->Vehicle().vehicleGearActiveColor : hud->Vehicle().vehicleGearInactiveColor) << c.label;
        EXPECT_EQ(gearR->color, c.lit == 'R' ? hud->Vehicle().vehicleGearActiveColor : hud->Vehicle().vehicleGearInactiveColor) << c.label;
    }
}

TEST_F(HudTest, SpeedRoundsHalfToEven) {
    HUDController* hud = Build();
    const struct {
        float kmh;
        const char* text;
    } cases[] = {{12.5f, "12 km/h"}, {13.5f, "14 km/h"}, {87.4f, "87 km/h"}, {-4, "0 km/h"}, {Nan, "0 km/h"}};
    for (const auto& c : cases) {
        hud->SetVehicleSpeed(c.kmh);
        EXPECT_EQ(speed->text, c.text) << c.kmh;
    }
    EXPECT_EQ(speedLabel->text, "SPEED");
}

// --- arrest bar ---

TEST_F(HudTest, ArrestProgressShowsAboveZeroAndFillsToOne) {
    HUDController* hud = Build();
    EXPECT_EQ(hud->Wanted().arrestProgressText.Get(), arrestText);
    // Zero progress is the state after creation, so text, back and fill all start hidden.
    EXPECT_FALSE(Shown(arrestText) || Shown(arrestBack) || Shown(arrestFill));
    hud->SetArrestProgress(0.4f);
    EXPECT_TRUE(Shown(arrestText) && Shown(arrestBack) && Shown(arrestFill));
    EXPECT_EQ(arrestText->text, "ARRESTING");
    EXPECT_FLOAT_EQ(arrestFill->fillAmount, 0.4f);
    hud->SetArrestProgress(1.5f);
    EXPECT_FLOAT_EQ(arrestFill->fillAmount, 1.0f);
    // NaN counts as no progress: the bar, shown full a moment ago, must disappear.
    hud->SetArrestProgress(Nan);
    EXPECT_FALSE(Shown(arrestText));
    EXPECT_EQ(arrestFill->type, engine::UiImage::Type::Filled);
}

TEST_F(HudTest, CreationMakesTheNotificationCentreOnTheHudCanvas) {
    HUDController* hud = Build();
    game::UserNotificationCenterUI* centre = hud->NotificationCenter();
    ASSERT_NE(centre, nullptr);
    // As a direct child of the HUD object, the centre is not switched off together with a separate
    // root during game over.
    EXPECT_EQ(centre->GetTransform().Parent(), &hudObject->GetTransform());
    EXPECT_EQ(hud->rootCanvas.Get(), hudObject->GetComponent<engine::Canvas>());
}

}  // namespace
