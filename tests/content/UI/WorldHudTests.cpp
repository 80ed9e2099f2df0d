/*
 * The HUD, the dialog template and the notification profile are built as the game builds them and
 * then measured. Most checks follow one path: set a screen size, fill in long texts, step a frame
 * so that the layout settles, then compare rectangles in screen pixels. The measurements must come
 * after the step, because a change of size or text is not yet laid out before it. Log capture
 * starts before the building in two tests, so that a warning given during it is counted.
 */
#include <string>
#include <utility>
#include <vector>

#include "support/SceneFixture.h"

#include "content/TestScenes/HUDTestScene.h"
#include "content/UI/DialogTemplate.h"
#include "content/UI/HudSprites.h"
#include "content/UI/NotificationProfiles.h"
#include "content/UI/WorldHud.h"
#include "engine/Platform/Resources.h"
#include "engine/Rendering/Sprite.h"
#include "engine/UI/Button.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "engine/UI/UiScreen.h"
#include "engine/UI/UiSystem.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/HUDController.h"
#include "game/UI/Notifications/UserNotificationCenterUI.h"

using game::HUDController;

namespace {

// An axis-aligned box in screen pixels, with x0, y0 as the lower and x1, y1 as the upper corner.
struct ScreenRect {
    float x0, y0, x1, y1;
    // The comparisons are strict, so boxes that just touch do not overlap: 0..10 and 10..20 fail
    // on 10 < 10.
    bool Overlaps(const ScreenRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Corners 0 and 2 lie opposite each other, which is enough for a box that is not rotated. The
// component's object must have a RectTransform.
ScreenRect RectOf(const engine::Component& c) {
    auto corners = c.GetObject().GetComponent<engine::RectTransform>()->WorldCorners();
    return {corners[0].x, corners[0].y, corners[2].x, corners[2].y};
}

class WorldHudTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::Resources::ResetForTests();
    }
    // The tests change the screen size and may register resources, both of them shared, so both
    // are put back for the next test.
    void TearDown() override {
        engine::UiScreen::Reset();
        SceneFixture::TearDown();
        engine::Resources::ResetForTests();
    }

    // A player on foot with long values in every line.
    static void FillOnFoot(HUDController& hud) {
        hud.SetHealth(60, 100);
        hud.SetArmor(20, 50);
        // The largest 32-bit signed integer, so the widest amount that the money line has to fit.
        hud.SetMoney(2147483647);
        hud.SetFactionStatus("Gangster", "Defend your territory", game::NpcFaction::Gang);
        hud.SetWeaponName("Tommy Gun");
        hud.SetWeaponIcon(content::GetHudSprites().pistol);
        hud.SetAmmo(999, 999, true);
        hud.SetInteractPrompt("Release from Custody");
        hud.SetWantedStatus(game::WantedLevel::Arrest, 0, false);
        hud.SetArrestProgress(0.5f);
    }
    // Meant to be called after FillOnFoot: it changes which blocks are visible and adds the
    // vehicle's values, while money, faction, prompt and arrest texts keep their long values.
    static void FillDriving(HUDController& hud) {
        hud.SetPlayerHealthVisible(false);
        hud.SetWeaponHudVisible(false);
        hud.SetVehicleHudVisible(true);
        hud.SetVehicleSpeed(888);
        hud.SetVehicleGear("D");
        hud.SetVehicleHealth(40, 100);
    }
};

TEST_F(WorldHudTest, EveryElementIsTheLayoutsOwnAndNothingIsMissing) {
    // Created before the HUD, so a warning about a missing element during the build is caught by
    // the count at the end.
    engine::LogCapture log;
    HUDController* hud = content::BuildWorldHud(GetScene());
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->rootHud->Name(), "HUDRoot");
    EXPECT_TRUE(hud->Vitals().healthBarBack && hud->Vitals().healthBarFill && hud->Vitals().healthIconImage);
    EXPECT_TRUE(hud->Vitals().armorBarBack && hud->Vitals().armorBarFill && hud->Vitals().armorIconImage);
    EXPECT_TRUE(hud->Status().moneyText && hud->Status().interactText && hud->Weapon().weaponNameText && hud->Weapon().weaponIconImage && hud->Weapon().ammoText);
    EXPECT_TRUE(hud->Weapon().crosshair && hud->Status().factionIconImage && hud->Status().factionCopSprite && hud->Status().factionGangsterSprite);
    EXPECT_TRUE(hud->Vehicle().vehicleSpeedText && hud->Vehicle().vehicleSpeedLabelText && hud->Vehicle().vehicleGearDText && hud->Vehicle().vehicleGearNText &&
                hud->Vehicle().vehicleGearRText && hud->Vehicle().vehicleHealthBarBack && hud->Vehicle().vehicleHealthBarFill &&
                hud->Vehicle().vehicleHealthIconImage);
    for (const auto& star : hud->Wanted().wantedStarImages) EXPECT_TRUE(star);
    EXPECT_NE(hud->Wanted().wantedActiveSprite, hud->Wanted().wantedInactiveSprite);
    // The player's health fill is not taken for the vehicle's ("HealthBarFill").
    EXPECT_NE(hud->Vehicle().vehicleHealthBarFill.Get(), hud->Vitals().healthBarFill.Get());
    // The fill must hang under the vehicle's own bar, which shows that the right one of two
    // like-named objects was found.
    EXPECT_EQ(hud->Vehicle().vehicleHealthBarFill->GetTransform().Parent(), &hud->Vehicle().vehicleHealthBarBack->GetTransform());

    // These calls put the faction, arrest and game-over lines to use before their font sizes are
    // read.
    hud->SetFactionStatus("Cop", "Patrol the city", game::NpcFaction::Police);
    hud->SetArrestProgress(0.3f);
    hud->ShowRecoveryOptions(true, "Respawn in Hospital", true, "", false);
    // The layout's own lines, not the fallbacks made for a bare HUD.
    EXPECT_FLOAT_EQ(hud->GameOver().gameOverText->fontSize, 150.0f);
    EXPECT_FLOAT_EQ(hud->Wanted().arrestProgressText->fontSize, 32.0f);
    EXPECT_FLOAT_EQ(hud->Status().factionText->fontSize, 28.0f);
    EXPECT_EQ(hud->GameOver().deathRespawnPanel->GetTransform().Parent(), &hud->GetTransform());
    EXPECT_EQ(hud->GameOver().deathRespawnPanel->GetTransform().Children().size(), 3u);
    ASSERT_NE(hud->NotificationCenter(), nullptr);
    ASSERT_NE(hud->NotificationCenter()->profile, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(WorldHudTest, TheLayoutFitsWideScreensAndPhonesWithoutOverlaps) {
    HUDController* hud = content::BuildWorldHud(GetScene());
    // Two 16:9 screens of different sizes, a 20:9 phone (2400x1080) and a 19.5:9 phone
    // (2340x1080).
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{2400, 1080}, std::pair{1280, 720}, std::pair{2340, 1080}}) {
        for (bool driving : {false, true}) {
            // Size and texts are set first and the step lays them out; rectangles read before it
            // would belong to the previous round.
            engine::UiScreen::SetSize(w, h);
            FillOnFoot(*hud);
            if (driving) FillDriving(*hud);
            Step();
            const std::vector<engine::Graphic*> graphics = hud->GetComponentsInChildren<engine::Graphic>();
            // Guards the loop below, which would pass without checking anything if the list were
            // empty.
            EXPECT_GT(graphics.size(), 30u);
            for (engine::Graphic* g : graphics) {
                const ScreenRect r = RectOf(*g);
                const std::string where = g->GetObject().Name() + " at " + std::to_string(w) + "x" + std::to_string(h);
                // Half a pixel is allowed on each side for rounding in the layout.
                EXPECT_GE(r.x0, -0.5f) << where;
                EXPECT_GE(r.y0, -0.5f) << where;
                EXPECT_LE(r.x1, w + 0.5f) << where;
                EXPECT_LE(r.y1, h + 0.5f) << where;
                if (auto* text = dynamic_cast<engine::Text*>(g)) {
                    // Every line fits its box on one line.
                    EXPECT_LE(text->PreferredWidth(), text->GetRectTransform().Size().x + 0.5f) << where << " '" << text->text << "'";
                    // An empty text has no visible line; a text that wraps would give 2 and fail.
                    EXPECT_EQ(text->VisibleLineCount(), text->text.empty() ? 0 : 1) << where;
                }
            }
            // The blocks of the HUD do not run into one another.
            std::vector<std::pair<std::string, engine::Component*>> blocks = {
                {"health", hud->Vitals().healthBarBack.Get()},   {"armor", hud->Vitals().armorBarBack.Get()},
                {"faction", hud->Status().factionText.Get()},    {"factionIcon", hud->Status().factionIconImage.Get()},
                {"money", hud->Status().moneyText.Get()},        {"stars", hud->Wanted().wantedStarImages[3].Get()},
                {"arrest", hud->Wanted().arrestProgressText.Get()}, {"arrestBar", hud->Wanted().arrestBarBack.Get()},
                {"prompt", hud->Status().interactText.Get()},    {"crosshair", hud->Weapon().crosshair->GetComponent<engine::RectTransform>()},
            };
            // Health and armor stay in the list while driving, although FillDriving hides them, so
            // the vehicle's blocks have to keep clear of those rectangles as well.
            if (driving) {
                blocks.insert(blocks.end(), {{"speed", hud->Vehicle().vehicleSpeedText.Get()},
                                             {"speedLabel", hud->Vehicle().vehicleSpeedLabelText.Get()},
                                             {"gearR", hud->Vehicle().vehicleGearRText.Get()},
                                             {"gearD", hud->Vehicle().vehicleGearDText.Get()},
                                             {"vehicleBar", hud->Vehicle().vehicleHealthBarBack.Get()},
                                             {"vehicleIcon", hud->Vehicle().vehicleHealthIconImage.Get()}});
            } else {
                blocks.insert(blocks.end(), {{"weapon", hud->Weapon().weaponNameText.Get()},
                                             {"icon", hud->Weapon().weaponIconImage.Get()},
                                             {"ammo", hud->Weapon().ammoText.Get()}});
            }
            // Starting j at i + 1 compares each pair once and no block with itself: 13 blocks on
            // foot make 78 pairs, 16 when driving make 120.
            for (size_t i = 0; i < blocks.size(); ++i) {
                for (size_t j = i + 1; j < blocks.size(); ++j) {
                    EXPECT_FALSE(RectOf(*blocks[i].second).Overlaps(RectOf(*blocks[j].second)))
                        << blocks[i].first << " and " << blocks[j].first << " at " << w << "x" << h;
                }
            }
            // The same HUD serves the next round, and FillOnFoot does not change visibility, so
            // what FillDriving switched is switched back here.
            hud->SetVehicleHudVisible(false);
            hud->SetWeaponHudVisible(true);
            hud->SetPlayerHealthVisible(true);
        }
    }
}

TEST_F(WorldHudTest, TheGameOverOverlayAndItsPanelFitAPhone) {
    HUDController* hud = content::BuildWorldHud(GetScene());
    // Set before the options are shown, so that the panel is measured with both of its buttons in
    // use.
    hud->GameOver().showAdRecoveryButton = true;
    engine::UiScreen::SetSize(2400, 1080);
    hud->ShowGameOver(true, "BUSTED");
    hud->ShowRecoveryOptions(true, "Release from Custody", true, "Watch Ad - Free Respawn", true);
    Step();
    // The normal HUD has to be hidden while the game-over overlay is up.
    EXPECT_FALSE(hud->rootHud->ActiveSelf());
    const ScreenRect title = RectOf(*hud->GameOver().gameOverText);
    const ScreenRect panel = RectOf(*hud->GameOver().deathRespawnPanel);
    EXPECT_FALSE(title.Overlaps(panel));
    EXPECT_GE(panel.y0, 0.0f);
    // Both buttons must lie within the panel's height, and each label must fit its own box.
    for (engine::Button* b : {hud->GameOver().deathRespawnHospitalButton.Get(), hud->GameOver().deathRespawnAdButton.Get()}) {
        const ScreenRect r = RectOf(*b);
        EXPECT_GE(r.y0, panel.y0);
        EXPECT_LE(r.y1, panel.y1);
        engine::Text* label = b->GetComponentInChildren<engine::Text>();
        EXPECT_LE(label->PreferredWidth(), label->GetRectTransform().Size().x) << label->text;
    }
}

TEST_F(WorldHudTest, TheDefaultNotificationProfileIsANamedResource) {
    content::RegisterUiResources();
    content::RegisterUiResources();  // a second call keeps the first registration
    auto profile = engine::Resources::Load<game::UserNotificationProfile>(
        game::UserNotificationCenterUI::DefaultProfileResourcePath);
    ASSERT_NE(profile, nullptr);
    // Both loads must give the same object, not two equal ones.
    EXPECT_EQ(profile, engine::Resources::Load<game::UserNotificationProfile>(
                           game::UserNotificationCenterUI::DefaultProfileResourcePath));
    EXPECT_EQ(profile->maxVisibleMessages, 6);
    const auto gain = profile->Resolve(game::UserNotificationType::MoneyGain);
    const auto refused = profile->Resolve(game::UserNotificationType::NotEnoughCash);
    // The stronger channel tells the two apart: green leads for money gained and red for a refused
    // purchase, whatever the exact shades are.
    EXPECT_GT(gain.textColor.g, gain.textColor.r);
    EXPECT_GT(refused.textColor.r, refused.textColor.g);
    EXPECT_NE(gain.sfx, nullptr);
    // Walks the types by number from 0 to 9, so each of them must resolve to a style that stays
    // long enough and is large enough to read. The number is printed with a failure.
    for (int t = 0; t <= 9; ++t) {
        const auto s = profile->Resolve(static_cast<game::UserNotificationType>(t));
        EXPECT_GT(s.duration, 0.5f) << t;
        EXPECT_GE(s.fontSize, 40.0f) << t;
    }
}

TEST_F(WorldHudTest, TheDialogTemplateHasEveryPartAndItsTextsFitAPhone) {
    game::ModalDialog* dialog = content::CreateModalDialog(GetScene());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->IsVisible());
    ASSERT_TRUE(dialog->titleText && dialog->messageText && dialog->confirmButton && dialog->cancelButton &&
                dialog->confirmButtonText && dialog->cancelButtonText && dialog->backdropButton);
    engine::UiScreen::SetSize(2400, 1080);
    // The message is long on purpose: it has to wrap for the line checks below to mean anything.
    dialog->Show(game::ModalDialogRequest::Confirm(
        "Reset progress?",
        "Your money, weapons and faction will be lost and the game starts again from the beginning. This cannot "
        "be undone.",
        "RESET", "CANCEL"));
    Step();
    EXPECT_TRUE(dialog->IsVisible());
    const auto& lines = dialog->messageText->CurrentLayout();
    // The layout holds all the lines of the text, so equal counts mean that none was cut off by
    // the height of the box.
    EXPECT_EQ(dialog->messageText->VisibleLineCount(), static_cast<int>(lines.lines.size()));
    EXPECT_GE(lines.lines.size(), 2u);
    const ScreenRect message = RectOf(*dialog->messageText);
    for (engine::Button* b : {dialog->confirmButton.Get(), dialog->cancelButton.Get()}) {
        // Neither button may cover the message, even with the text wrapped over several lines.
        EXPECT_FALSE(RectOf(*b).Overlaps(message));
    }
    EXPECT_FALSE(RectOf(*dialog->confirmButton).Overlaps(RectOf(*dialog->cancelButton)));
}

TEST_F(WorldHudTest, TheHudTestSceneShowsTheHudNotificationsAndADialog) {
    engine::LogCapture log;
    // The scene is loaded by name on the next line, so it has to be registered first.
    content::RegisterHUDTestScene();
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("HUDTest"));
    // The scene is given 1.5 seconds to bring up its notifications and dialog before they are
    // looked for.
    StepSeconds(1.5f);
    auto* hud = GetScene().FindObjectOfType<HUDController>();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->Status().moneyText->text, "12,450");
    EXPECT_TRUE(hud->Wanted().wantedStarImages[0]->GetObject().ActiveSelf());
    // At least four, not an exact number, so a further message in the scene does not break the
    // test.
    EXPECT_GE(hud->NotificationCenter()->ActiveLabels().size(), 4u);
    auto* dialog = GetScene().FindObjectOfType<game::ModalDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

}  // namespace
