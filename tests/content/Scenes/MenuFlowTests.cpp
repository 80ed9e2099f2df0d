// The world's pause menu, the map's Escape, the guide at the start and who holds time, control
// and the pointer while any of them is up, on the real city with the real player.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Core/Console.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "engine/UI/Button.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Slider.h"
#include "engine/UI/Text.h"
#include "game/Core/PlayerIntent.h"
#include "game/Interaction/GuidanceInteractable.h"
#include "game/Interaction/GuidanceProgressSystem.h"
#include "game/Interaction/GuidanceSequenceConfig.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/ControlArbiter.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/Map/WorldMapView.h"
#include "game/UI/Menu/ControlsScreen.h"
#include "game/UI/Menu/MenuManager.h"
#include "game/UI/Menu/MenuOverlayController.h"
#include "game/UI/Menu/PauseManager.h"
#include "game/UI/Menu/SettingsUI.h"
#include "support/QueuedInput.h"
#include "support/TempSettings.h"
#include "support/WorldFixture.h"

namespace {

using game::ControlArbiter;
using game::ControlHold;
using game::IntentPress;
using game::MenuManager;

// Builds the real world over a temporary settings store and keeps pointers to the objects the
// tests drive. The store is made before the world and released after it, so it is there for as
// long as the world is. Held and Playing describe the two complete states that the tests move
// between.
class WorldMenu : public testing_support::WorldFixture {
protected:
    void SetUp() override {
        settings = std::make_unique<testing_support::TempSettings>();
        // Called when the store exists but the world does not, the one moment when a derived
        // fixture can still change what the world finds at its start.
        Prepare();
        WorldFixture::SetUp();
        engine::Scene& scene = GetScene();
        pause = scene.FindObjectOfType<game::PauseManager>();
        overlay = scene.FindObjectOfType<game::MenuOverlayController>();
        controller = scene.FindObjectOfType<game::FirstPersonController>();
        player = scene.FindObjectOfType<game::PlayerState>();
        ASSERT_TRUE(pause && overlay && controller && player);
        ASSERT_NE(overlay->Menu(), nullptr);
        engine::Input::State().Reset();
        // A locked and hidden pointer is part of what Playing demands, so the tests start from the
        // state of normal play whatever ran before them.
        engine::Input::SetCursorLocked(true);
        engine::Input::SetCursorVisible(false);
    }
    void TearDown() override {
        engine::Input::State().Reset();
        WorldFixture::TearDown();
        settings.reset();
    }
    virtual void Prepare() {}

    // The player presses the key of the action (Escape, M) for one frame.
    void Press(IntentPress p) {
        // Only two actions are told apart here: anything other than Pause presses M. The callback
        // lets the helper run the game's frames while it delivers the key.
        input.PressKey(p == IntentPress::Pause ? engine::Key::Escape : engine::Key::M, [this] { Step(); });
    }
    testing_support::QueuedFrameInput input;
    // Time, look, move and pointer must all be given up together; a menu that stops time but
    // leaves the pointer locked fails.
    bool Held() const {
        return engine::Time::TimeScale() == 0.0f && !controller->LookEnabled() && !controller->MoveEnabled() &&
               !engine::Input::CursorLocked() && engine::Input::CursorVisible();
    }
    // Not the opposite of Held: with time running and control still off, both are false. Tests of
    // such mixed states check the parts one by one.
    bool Playing() const {
        return engine::Time::TimeScale() == 1.0f && controller->LookEnabled() && controller->MoveEnabled() &&
               engine::Input::CursorLocked() && !engine::Input::CursorVisible();
    }
    // Searches the scene on every call, so it returns null once the guide has been removed.
    game::GuidanceInteractable* Guide() { return GetScene().FindObjectOfType<game::GuidanceInteractable>(); }

    std::unique_ptr<testing_support::TempSettings> settings;
    game::PauseManager* pause = nullptr;
    game::MenuOverlayController* overlay = nullptr;
    game::FirstPersonController* controller = nullptr;
    game::PlayerState* player = nullptr;
};

TEST_F(WorldMenu, EscapePausesUnderTheMenuAndASensitivityChangedThereAppliesOnResume) {
    EXPECT_FALSE(overlay->IsVisible());
    EXPECT_TRUE(Playing());
    Press(IntentPress::Pause);
    EXPECT_TRUE(pause->IsPaused());
    EXPECT_TRUE(MenuManager::IsPauseMenu);
    EXPECT_TRUE(overlay->IsVisible());
    EXPECT_EQ(overlay->Menu()->playButtonText->text, "RESUME");
    EXPECT_TRUE(Held());
    const float frozen = engine::Time::GameTime();
    // With the time scale at 0, ten frames must add nothing to the game time.
    Step(10);
    EXPECT_FLOAT_EQ(engine::Time::GameTime(), frozen);

    // The pause menu's settings: the look slider.
    overlay->Menu()->OnSettingsPressed();
    Step();
    auto* ui = overlay->Instance()->GetComponentInChildren<game::SettingsUI>();
    ASSERT_NE(ui, nullptr);
    // The controller stays at 50 while the slider stands at 80, and takes the 80 when RESUME is
    // pressed below.
    ui->mouseSlider->SetValue(80.0f);
    EXPECT_FLOAT_EQ(controller->mouseSensitivity, 50.0f) << "applies on resume, not while paused";

    // RESUME on the menu.
    overlay->Instance()->FindChild("PlayButton")->GetComponent<engine::Button>()->Press();
    Step();
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FALSE(MenuManager::IsPauseMenu);
    EXPECT_FALSE(overlay->IsVisible());
    EXPECT_TRUE(Playing());
    EXPECT_FLOAT_EQ(controller->mouseSensitivity, 80.0f);

    // Escape again pauses, and once more resumes.
    Press(IntentPress::Pause);
    EXPECT_TRUE(pause->IsPaused());
    // The test resumed with the settings panel still open, so the menu has to close it by the time
    // it is shown again.
    EXPECT_EQ(overlay->Menu()->settingsPanel->ActiveSelf(), false) << "the settings start closed";
    Press(IntentPress::Pause);
    EXPECT_TRUE(Playing());
}

TEST_F(WorldMenu, EscapeWhileAControlWaitsForItsKeyGivesUpTheRebindNotThePause) {
    Press(IntentPress::Pause);
    overlay->Menu()->OnControlsPressed();
    Step();
    auto* controls = overlay->Instance()->GetComponentInChildren<game::ControlsScreen>();
    ASSERT_NE(controls, nullptr);
    // Escape also resumes the game from this menu, so while a control waits for its key one press
    // must end the capture and go no further.
    controls->BeginCapture(game::PlayerAction::Pause, 0);
    Press(IntentPress::Pause);
    EXPECT_FALSE(controls->Capturing());
    EXPECT_TRUE(pause->IsPaused());
    EXPECT_TRUE(Held());
    // M taken as the map's new key does not open the map either.
    controls->BeginCapture(game::PlayerAction::MapToggle, 0);
    Press(IntentPress::MapToggle);
    EXPECT_FALSE(pause->IsWorldMapOpen());
    // This Escape resumes, which shows that no capture is still waiting to swallow it.
    Press(IntentPress::Pause);
    EXPECT_TRUE(Playing());
}

TEST_F(WorldMenu, TheMapTakesItsKeyFirstAndItsEscapeDoesNotAlsoPause) {
    // Without a map view it says so and stays closed.
    game::WorldMapView* city = GetScene().FindObjectOfType<game::WorldMapView>(true);
    ASSERT_NE(city, nullptr);
    engine::Destroy(&city->GetObject());
    // The destruction needs a frame to finish, or the map key could still find the old view.
    Step();
    Press(IntentPress::MapToggle);
    EXPECT_FALSE(pause->IsWorldMapOpen());
    EXPECT_TRUE(Playing());

    // A bare object with the expected name is enough. It has no map component, so its active flag
    // is what shows whether the map was opened or closed.
    engine::Object* view = GetScene().CreateObject(game::PauseManager::WorldMapViewName);
    view->SetActive(false);
    Press(IntentPress::MapToggle);
    ASSERT_TRUE(pause->IsWorldMapOpen());
    EXPECT_TRUE(view->ActiveSelf());
    EXPECT_TRUE(Held());

    // Escape closes the map only.
    Press(IntentPress::Pause);
    EXPECT_FALSE(pause->IsWorldMapOpen());
    // Both the map and the pause menu answer to Escape. If one press reached both, the map would
    // close and the pause menu open in its place.
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FALSE(view->ActiveSelf());
    EXPECT_TRUE(Playing());

    // M while paused does nothing; the map key opens and closes it otherwise.
    Press(IntentPress::Pause);
    Press(IntentPress::MapToggle);
    EXPECT_FALSE(pause->IsWorldMapOpen());
    EXPECT_TRUE(pause->IsPaused());
    // The game is resumed first, because the map key is ignored during a pause; the next two
    // presses then open the map and close it.
    Press(IntentPress::Pause);
    Press(IntentPress::MapToggle);
    Press(IntentPress::MapToggle);
    EXPECT_FALSE(pause->IsWorldMapOpen());
    EXPECT_TRUE(Playing());
}

TEST_F(WorldMenu, TheCityMapOpensWithTheTypedSoftSignAndClosesWithEscapeOrItsButton) {
    game::WorldMapView* map = GetScene().FindObjectOfType<game::WorldMapView>(true);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->IsVisible());
    // A Russian layout: another key types the soft sign that the M key would.
    input.Add([](engine::InputFrame& f) {
        // The key and its letter arrive in the same frame, so the letter can be tied to a real
        // press. U+044C is the small soft sign, which sits on the M key in the Russian layout.
        f.KeyDown(engine::Key::Quote);
        f.Text("\u044C");
    });
    input.DeliverFrame();
    Step();
    // Released in a frame of its own, so the key does not stay down during the presses that
    // follow.
    input.Add([](engine::InputFrame& f) { f.KeyUp(engine::Key::Quote); });
    input.DeliverFrame();
    Step();
    ASSERT_TRUE(pause->IsWorldMapOpen());
    EXPECT_TRUE(map->IsVisible());
    EXPECT_TRUE(Held());
    EXPECT_EQ(map->playerTarget.Get(), &controller->GetObject());
    const engine::Vec3 at = controller->GetTransform().Position();
    float nx = 0, ny = 0;
    // Gives the position as fractions of the map, which the checks below scale into the content
    // rectangle. With x 100, width 800 and a fraction of 0.25, the icon belongs at 100 + 800 *
    // 0.25 = 300.
    map->GetNormalizedMapPosition(at, nx, ny);
    const engine::UiRect r = map->MapContentRect();
    EXPECT_NEAR(map->playerIcon->AnchoredPosition().x, r.x + r.width * nx, 1e-3);
    EXPECT_NEAR(map->playerIcon->AnchoredPosition().y, r.y + r.height * ny, 1e-3);

    Press(IntentPress::Pause);
    EXPECT_FALSE(pause->IsWorldMapOpen());
    EXPECT_FALSE(map->IsVisible());
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_TRUE(Playing());

    // Text typed without a key going down (an input method's commit) opens nothing.
    input.Add([](engine::InputFrame& f) { f.Text("\u042C"); });
    input.DeliverFrame();
    Step();
    EXPECT_FALSE(pause->IsWorldMapOpen());

    Press(IntentPress::MapToggle);
    ASSERT_TRUE(map->IsVisible());
    ASSERT_TRUE(map->closeButton.IsSet());
    map->closeButton->Press();
    // Checked without a step in between: the button closes the map during the press itself.
    EXPECT_FALSE(pause->IsWorldMapOpen());
    EXPECT_FALSE(map->IsVisible());
    EXPECT_TRUE(Playing());
}

TEST_F(WorldMenu, AGuideReadToTheEndIsConsumedAndASkippedOneStays) {
    game::GuidanceInteractable* guide = Guide();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->GetPrompt(), "Read guide");
    const int pages = guide->guidanceConfig->StepCount();
    // The skip below happens on page 2, which must not be the last page, because the last one
    // offers no cancel button.
    ASSERT_GE(pages, 3);

    guide->Interact(player->GetObject());
    Step();
    ASSERT_TRUE(guide->IsGuidanceRunning());
    game::ModalDialog* dialog = guide->DialogInstance();
    // This pointer is used again in the second reading, so the dialog has to outlive the skip.
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(Held());
    EXPECT_FALSE(player->GetComponent<game::PlayerWeaponController>()->Enabled());
    // Page 1, then skip on page 2.
    dialog->confirmButton->Press();
    Step();
    // Pages count from 0, so 1 is the second page.
    EXPECT_EQ(guide->CurrentPage(), 1);
    dialog->cancelButton->Press();
    Step(2);
    EXPECT_FALSE(guide->IsGuidanceRunning());
    EXPECT_TRUE(Playing());
    EXPECT_TRUE(player->GetComponent<game::PlayerWeaponController>()->Enabled());
    EXPECT_FALSE(game::GuidanceProgressSystem::IsConsumed(guide->persistentId));
    ASSERT_EQ(Guide(), guide) << "a skipped guide can be read again";

    guide->Interact(player->GetObject());
    // The step comes first in each round so that the page is up before its request is read. With
    // three pages, rounds 0 and 1 show the cancel button and round 2 does not, since 2 < 2 is
    // false.
    for (int i = 0; i < pages; ++i) {
        Step();
        const game::ModalDialogRequest* page = dialog->ActiveRequest();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->ShowCancelButton, i < pages - 1);
        dialog->confirmButton->Press();
    }
    Step(2);
    EXPECT_TRUE(game::GuidanceProgressSystem::IsConsumed("new_player_guidance_start"));
    // Ids are compared with their case, so the same words in capitals are a different guide.
    EXPECT_FALSE(game::GuidanceProgressSystem::IsConsumed("NEW_PLAYER_GUIDANCE_START"));
    // Reading through a reopened store shows that the flag was written out and not just kept in
    // memory. The default of 0 would reveal a missing key.
    EXPECT_EQ(settings->Reopen()->GetInt("NewPlayerGuideSeenV1", 0), 1);
    EXPECT_EQ(Guide(), nullptr) << "a consumed guide leaves the world";
    EXPECT_TRUE(Playing());
}

TEST_F(WorldMenu, PausingUnderAGuideAndResumingLeavesTheGameHeldForTheGuide) {
    game::GuidanceInteractable* guide = Guide();
    ASSERT_NE(guide, nullptr);
    guide->Interact(player->GetObject());
    Step();
    // The first Escape pauses over the open guide and the second resumes. Two holders share one
    // state here, and the release by the pause menu must leave the guide's hold standing.
    Press(IntentPress::Pause);
    Press(IntentPress::Pause);
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_TRUE(Held()) << "resuming must not restart time or lock the pointer under the guide";
    EXPECT_TRUE(ControlArbiter::IsHeld(ControlHold::Guidance));
    guide->DialogInstance()->cancelButton->Press();
    Step(2);
    EXPECT_TRUE(Playing());
}

TEST_F(WorldMenu, AGuideReadFromTheCarGivesControlBackOnlyOnFoot) {
    game::GuidanceInteractable* guide = Guide();
    ASSERT_NE(guide, nullptr);
    // Sets up the state of a driver, with look and move already off, without needing a car in the
    // scene.
    player->SetMode(game::PlayerMode::Driving);
    controller->SetControl(false);
    guide->Interact(player->GetObject());
    Step();
    guide->DialogInstance()->cancelButton->Press();
    Step(2);
    // Time runs again but control stays with the driving, so Playing would be false here and the
    // parts are checked singly.
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(controller->LookEnabled());
    EXPECT_FALSE(controller->MoveEnabled());
}

TEST_F(WorldMenu, ResumingDuringTheRecoveryChoiceKeepsThePointerFree) {
    engine::Console::Execute("kill");
    // Waits up to 900 frames for the recovery to begin; if it never does, the assertion below
    // fails instead of the loop running on.
    for (int i = 0; i < 900 && !player->IsRecoveryFlowActive(); ++i) Step();
    StepSeconds(6.0f);
    ASSERT_TRUE(player->IsRecoveryFlowActive());
    Press(IntentPress::Pause);
    Press(IntentPress::Pause);
    // Time runs during the recovery while the pointer is free and the player cannot move, so
    // neither Held nor Playing fits this state.
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(engine::Input::CursorLocked());
    EXPECT_TRUE(engine::Input::CursorVisible());
    EXPECT_FALSE(controller->MoveEnabled());
}

// The old flag in the settings store removes the guide before the world starts.
class WorldMenuGuideSeen : public WorldMenu {
protected:
    // Has to happen in this hook: by the time the base set-up returns, the world has already been
    // built from the store.
    void Prepare() override { settings->Store().SetInt("NewPlayerGuideSeenV1", 1); }
};

// The flag is the one that a guide read to the end writes, so this covers the next start after
// such a reading.
TEST_F(WorldMenuGuideSeen, AGuideSeenBeforeIsGoneAtLoad) { EXPECT_EQ(Guide(), nullptr); }

}  // namespace
