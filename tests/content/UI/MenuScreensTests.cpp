// The main menu as the menu scene builds it: what PLAY, Load Last Save, Reset Progress and
// Guide do with and without a save, and the panels it opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/UI/MenuScreens.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "engine/Platform/Application.h"
#include "engine/Platform/DataDirectory.h"
#include "engine/UI/Button.h"
#include "engine/UI/EventSystem.h"
#include "engine/UI/Text.h"
#include "game/Interaction/GuidanceSequenceConfig.h"
#include "engine/Input/Input.h"
#include "game/Systems/ActionMap.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/Menu/ControlsScreen.h"
#include "game/UI/Menu/MenuManager.h"
#include "game/Systems/Save/SaveGameService.h"
#include "support/GameDomainReset.h"
#include "support/QueuedInput.h"
#include "support/SceneFixture.h"
#include "support/TempSettings.h"

namespace {

using game::MenuManager;
using game::SaveGameGateway;

// Scene loads and dropped pending loads are recorded here instead of carried out, so a test
// presses buttons and then reads loads, cleared and the dialog. The other save hooks are left
// unset, and a test that needs a save puts its own lambdas in the gateway.
class MainMenu : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        settings = std::make_unique<testing_support::TempSettings>();
        engine::EventSystem::Current().Reset();
        // The loader is static and captures this fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        MenuManager::sceneLoader = [this](const std::string& scene) { loads.push_back(scene); };
        SaveGameGateway& save = SaveGameGateway::Current();
        save.clearPendingLoad = [this] { ++cleared; };
        engine::Application::ResetForTests();
        menuObject = content::BuildMainMenu(GetScene(), 10);
        menu = menuObject->GetComponent<MenuManager>();
        Step(2);
        // Checked before the next line, which reaches the dialog through the menu.
        ASSERT_NE(menu, nullptr);
        dialog = menu->resetProgressDialog.Get();
        ASSERT_NE(dialog, nullptr);
    }
    // Undoes SetUp with the loader first and the temporary settings last, so the settings are
    // still there while the scene and the game state are being taken down.
    void TearDown() override {
        MenuManager::sceneLoader = {};
        SceneFixture::TearDown();
        testing_support::ResetGameDomainState();
        engine::Application::ResetForTests();
        settings.reset();
    }
    // Null when the child or its button is missing. The tests press the result directly, so the
    // names they pass must match those the menu builder gives.
    engine::Button* ButtonNamed(const char* name) {
        engine::Object* o = menuObject->FindChild(name);
        return o ? o->GetComponent<engine::Button>() : nullptr;
    }
    // With no request active this gives an empty one, so a test that expects a text fails on the
    // comparison instead of reading through null. The reference may belong to the active request,
    // so the tests call this afresh after each press.
    const game::ModalDialogRequest& Shown() {
        static const game::ModalDialogRequest none;
        const game::ModalDialogRequest* r = dialog->ActiveRequest();
        return r ? *r : none;
    }
    // The step after the press gives the dialog a frame to close or move to its next request
    // before the test reads it again.
    void Confirm() {
        dialog->confirmButton->Press();
        Step();
    }

    std::unique_ptr<testing_support::TempSettings> settings;
    engine::Object* menuObject = nullptr;
    MenuManager* menu = nullptr;
    game::ModalDialog* dialog = nullptr;
    // Scene names in the order the menu asked for them; the size tells how many loads were
    // started.
    std::vector<std::string> loads;
    int cleared = 0;
};

TEST_F(MainMenu, PlayContinuesAPreparedSaveElseStartsANewGame) {
    EXPECT_EQ(menu->playButtonText->text, "PLAY");
    // Time is stopped first, as it may be after a pause, so the check for 1 below proves that PLAY
    // starts it again.
    engine::Time::SetTimeScale(0.0f);
    ButtonNamed("PlayButton")->Press();
    EXPECT_EQ(loads, std::vector<std::string>{"World"});
    EXPECT_EQ(cleared, 1) << "no save: a new game drops any pending load";
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(MenuManager::IsPauseMenu);

    // A hook that returns true stands for a save that was read and is ready to apply. PLAY then
    // loads the world a second time but leaves the count of cleared loads at 1.
    SaveGameGateway::Current().tryPrepareLoad = [](const game::SaveGameConfigPtr&, std::string&) { return true; };
    ButtonNamed("PlayButton")->Press();
    EXPECT_EQ(loads.size(), 2u);
    EXPECT_EQ(cleared, 1) << "a prepared save is kept for the world to apply";
    EXPECT_FALSE(dialog->IsVisible());

    // A damaged save is not replaced by a new game without asking.
    SaveGameGateway::Current().tryPrepareLoad = [](const game::SaveGameConfigPtr&, std::string& e) {
        // The text written here must reach the dialog unchanged as its message.
        e = "Save file is damaged";
        return false;
    };
    ButtonNamed("PlayButton")->Press();
    EXPECT_EQ(loads.size(), 2u);
    ASSERT_TRUE(dialog->IsVisible());
    EXPECT_EQ(Shown().MessageKey, "Save file is damaged");
    Confirm();
    // Yes starts a new game, so both counters go up: the third load and the second clearing.
    EXPECT_EQ(loads.size(), 3u);
    EXPECT_EQ(cleared, 2);
}

TEST_F(MainMenu, LoadLastSaveOffersANewGameWhenThereIsNone) {
    // The "No save found" error and an empty one both lead to the question about a new game;
    // another error is shown in its own words.
    const struct {
        std::string error;
        const char* message;
    } cases[] = {{"No save found", "No last save found. Start a new game?"},
                 {"", "No last save found. Start a new game?"},
                 {"Save file is damaged", "Save file is damaged"}};
    for (const auto& c : cases) {
        // The lambda refers to an element of the array, which outlives the loop. The last one
        // stays installed, so the press after the loop still meets the damaged save.
        SaveGameGateway::Current().tryPrepareLoad = [&c](const game::SaveGameConfigPtr&, std::string& e) {
            e = c.error;
            return false;
        };
        ButtonNamed("Load Last Save")->Press();
        ASSERT_TRUE(dialog->IsVisible());
        EXPECT_EQ(Shown().TitleKey, "Load Last Save");
        EXPECT_EQ(Shown().MessageKey, c.message);
        EXPECT_EQ(Shown().ConfirmKey, "Yes");
        EXPECT_EQ(Shown().CancelKey, "No");
        EXPECT_TRUE(Shown().CloseOnBackdrop);
        EXPECT_TRUE(loads.empty()) << "nothing starts before the player answers";
        // Each round ends with No, which closes the dialog for the next case and must leave the
        // list of loads empty.
        dialog->cancelButton->Press();
        Step();
    }
    // The same question answered with Yes: one load in total, because the three refusals started
    // none.
    ButtonNamed("Load Last Save")->Press();
    Confirm();
    EXPECT_EQ(loads, std::vector<std::string>{"World"});
    EXPECT_EQ(cleared, 1);
}

TEST_F(MainMenu, ResetProgressAsksBeforeDeletingAndReportsTheOutcome) {
    // No save: only the information.
    ButtonNamed("ResetProgress")->Press();
    EXPECT_EQ(Shown().MessageKey, "No save found");
    EXPECT_FALSE(Shown().ShowCancelButton);
    // Dismisses the information first, so the next press of the button starts with no dialog open.
    Confirm();

    // The hooks below capture these by reference, so the test changes what the save does by
    // assigning to them between presses.
    bool hasSave = true;
    int deletes = 0;
    std::string failure;
    SaveGameGateway& save = SaveGameGateway::Current();
    save.hasSave = [&](const game::SaveGameConfigPtr&) { return hasSave; };
    save.tryDeleteSave = [&](const game::SaveGameConfigPtr&, std::string& e) {
        ++deletes;
        // The error is written on success too, where it is empty. A non-empty failure makes the
        // delete return false and leaves hasSave as it was.
        e = failure;
        if (!failure.empty()) return false;
        hasSave = false;
        return true;
    };
    ButtonNamed("ResetProgress")->Press();
    EXPECT_EQ(Shown().TitleKey, "Reset Game Progress");
    EXPECT_EQ(Shown().MessageKey, "Are you sure?");
    dialog->cancelButton->Press();
    Step();
    EXPECT_EQ(deletes, 0) << "No keeps the save";

    ButtonNamed("ResetProgress")->Press();
    Confirm();
    // Exactly one call: the earlier No made none, and one Yes makes one.
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(Shown().MessageKey, "Progress deleted");
    Confirm();

    // The successful delete cleared the flag, so a save has to exist again before a failing delete
    // can be tried.
    hasSave = true;
    failure = "Permission denied";
    ButtonNamed("ResetProgress")->Press();
    Confirm();
    EXPECT_EQ(Shown().MessageKey, "Permission denied");
}

TEST_F(MainMenu, TheGuideShowsItsPagesInOrderAndEndsWithBack) {
    // The count comes from the guide's own data, so pages may be added without touching the test.
    // Two are the least that show both a Next and a Back page.
    const int pages = menu->menuGuideConfig->StepCount();
    ASSERT_GE(pages, 2);
    ButtonNamed("ShowGuide")->Press();
    EXPECT_TRUE(menu->IsGuideFlowRunning());
    ButtonNamed("ShowGuide")->Press();  // a second press while it runs changes nothing
    // The second press must not queue the pages again behind the running guide.
    EXPECT_EQ(dialog->QueuedCount(), 0u);
    for (int i = 0; i < pages; ++i) {
        EXPECT_EQ(Shown().TitleKey, menu->menuGuideConfig->steps[static_cast<size_t>(i)].titleKey);
        // With three pages, the first two offer Next and a cancel button, and the third offers
        // Back alone.
        const bool last = i == pages - 1;
        EXPECT_EQ(Shown().ShowCancelButton, !last);
        EXPECT_EQ(Shown().ConfirmKey, last ? "Back" : "Next");
        Confirm();
    }
    EXPECT_FALSE(menu->IsGuideFlowRunning());
    EXPECT_FALSE(dialog->IsVisible());

    // Skipping ends it at once.
    ButtonNamed("ShowGuide")->Press();
    // Cancel on the first page must stop the guide and not lead on to the second.
    dialog->cancelButton->Press();
    Step();
    EXPECT_FALSE(menu->IsGuideFlowRunning());
}

TEST_F(MainMenu, PanelsOpenOneAtATimeAndQuitAsksTheApplicationToQuit) {
    ASSERT_NE(menu->settingsPanel.Get(), nullptr);
    ASSERT_NE(menu->controlsPanel.Get(), nullptr);
    EXPECT_FALSE(menu->settingsPanel->ActiveSelf());
    ButtonNamed("SettingsButton")->Press();
    EXPECT_TRUE(menu->settingsPanel->ActiveSelf());
    // Pressed while the settings are still open, so the two checks below show one panel replacing
    // the other.
    ButtonNamed("ControlsButton")->Press();
    EXPECT_FALSE(menu->settingsPanel->ActiveSelf());
    EXPECT_TRUE(menu->controlsPanel->ActiveSelf());
    // The slash in the name walks down one level: the button is a child of the panel's Window.
    menu->controlsPanel->FindChild("Window/CloseControlsButton")->GetComponent<engine::Button>()->Press();
    EXPECT_FALSE(menu->controlsPanel->ActiveSelf());
    // The pause overlay's copy reads RESUME.
    MenuManager::IsPauseMenu = true;
    menu->SetPauseMode(true);
    EXPECT_EQ(menu->playButtonText->text, "RESUME");
    // The flag is static and would outlast this menu, so it is put back by hand.
    MenuManager::IsPauseMenu = false;
    // Quitting sets a request that can be read, and the test goes on running. SetUp resets the
    // application, so the flag starts out false.
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    ButtonNamed("QuitButton")->Press();
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

// The same menu over the real save service and a save file in a data folder of the test's own.
class MenuWithSave : public MainMenu {
protected:
    // The data folder is redirected before the menu is built, so a look at the save finds the
    // test's own folder. The real gateway goes in after the base SetUp, which writes its counting
    // hook into the same gateway.
    void SetUp() override {
        // The process id keeps test processes running side by side apart. Whatever an earlier
        // process with the same id left is removed first.
        dir = std::filesystem::temp_directory_path() / ("harbor-menu-save-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::DataDirectory::SetOverride(dir);
        MainMenu::SetUp();
        game::SaveGameService::ResetRuntimeState();
        game::SaveGameService::InstallGateway();
    }
    // The folder is deleted last, after the menu is gone and the override is lifted, so the data
    // directory does not point at a missing folder.
    void TearDown() override {
        MainMenu::TearDown();
        game::SaveGameService::ResetRuntimeState();
        engine::DataDirectory::SetOverride({});
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path File() const { return dir / "last_save.json"; }
    // The stream is a temporary, so the file is closed and complete when the statement ends.
    // Binary mode keeps the bytes as given, which the comparison with Get() relies on.
    void Put(const std::string& text) const { std::ofstream(File(), std::ios::binary | std::ios::trunc) << text; }
    // Reads the whole file; one that cannot be opened gives an empty string.
    std::string Get() const {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::path dir;
};

TEST_F(MenuWithSave, DeletingTheSaveDiscardsALoadPreparedBefore) {
    // The guidance id is there to be asked for at the end: it must no longer count as consumed
    // once the pending load is dropped.
    Put(R"({"player": {"dollars": 700}, "missions": {"guidanceConsumedIds": ["new_player_guidance_start"]}})");
    ButtonNamed("Load Last Save")->Press();
    ASSERT_EQ(loads, std::vector<std::string>{"World"});
    // The recorded loader opens no world, so nothing has taken up the prepared load and it is
    // still waiting when the save is deleted.
    ASSERT_TRUE(game::SaveGameService::HasPendingLoad());
    ButtonNamed("ResetProgress")->Press();
    EXPECT_EQ(Shown().MessageKey, "Are you sure?");
    Confirm();
    EXPECT_EQ(Shown().MessageKey, "Progress deleted");
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_FALSE(game::SaveGameService::HasPendingLoad()) << "a world loaded now starts a new game";
    EXPECT_FALSE(game::SaveGameGateway::Current().IsGuidanceConsumedInPendingLoad("new_player_guidance_start"));
}

TEST_F(MenuWithSave, PlayAsksBeforeANewGameWhenTheSaveIsDamagedAndLeavesTheFileAlone) {
    // Cut off in the middle of a key, so it is not valid JSON although it begins like a real save.
    const std::string damaged = R"({"player": {"dollars": 700}, "gar)";
    Put(damaged);
    ButtonNamed("PlayButton")->Press();
    EXPECT_TRUE(loads.empty());
    ASSERT_TRUE(dialog->IsVisible());
    EXPECT_EQ(Shown().TitleKey, "Load Last Save");
    EXPECT_EQ(Shown().MessageKey, "Save is corrupted");
    dialog->cancelButton->Press();
    Step();
    EXPECT_TRUE(loads.empty());
    // Compared byte for byte: neither the failed read nor the refusal may rewrite the file.
    EXPECT_EQ(Get(), damaged);

    // With no file at all PLAY starts at once.
    std::filesystem::remove(File());
    ButtonNamed("PlayButton")->Press();
    EXPECT_EQ(loads, std::vector<std::string>{"World"});
    EXPECT_FALSE(game::SaveGameService::HasPendingLoad());
}

}  // namespace

namespace {

// Opens the controls panel of the same menu and feeds it key presses through queued input, so a
// rebinding passes through the button, the capture and the action map.
class ControlsPanel : public MainMenu {
protected:
    void SetUp() override {
        MainMenu::SetUp();
        // The action map and the input state are shared, so both are cleared before the panel
        // opens; otherwise a binding or a held key from an earlier test could show up in its rows.
        game::ActionMap::ResetInstanceForTests();
        engine::Input::State().Reset();
        menu->OnControlsPressed();
        Step();
        screen = menu->controlsPanel->GetComponent<game::ControlsScreen>();
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override {
        engine::Input::State().Reset();
        MainMenu::TearDown();
    }
    // Finds the row by its action, not by position. An action without a row gives an empty one.
    // The reference points into the screen's own list, so it is looked up again after a change.
    const game::ControlsScreen::Row& RowOf(game::PlayerAction a) {
        for (const auto& r : screen->rows) {
            if (r.action == a) return r;
        }
        static const game::ControlsScreen::Row none;
        return none;
    }
    // Clicks a slot, then presses `key` in the next frame.
    void RebindWithKey(game::PlayerAction a, int slot, engine::Key key) {
        RowOf(a).slots[static_cast<size_t>(slot)]->Press();
        // The click needs a frame of its own, so that the slot is already waiting when the key
        // arrives.
        Step();
        input.PressKey(key, [this] { Step(); });
    }
    game::ControlsScreen* screen = nullptr;
    testing_support::QueuedFrameInput input;
};

TEST_F(ControlsPanel, ListsEveryActionWithItsBindings) {
    // One row for each action: a new action without a row fails here.
    ASSERT_EQ(screen->rows.size(), static_cast<size_t>(game::PlayerActionCount));
    const auto& jump = RowOf(game::PlayerAction::Jump);
    EXPECT_EQ(jump.label->text, "Jump");
    EXPECT_EQ(jump.slotTexts[0]->text, "Space");
    EXPECT_EQ(jump.slotTexts[1]->text, "Pad South");
    // A slot without a binding reads as a dash, not as an empty text.
    EXPECT_EQ(jump.slotTexts[2]->text, "-");
}

TEST_F(ControlsPanel, AKeyPressedAfterAClickRebindsTheSlotAndIsSaved) {
    RebindWithKey(game::PlayerAction::Jump, 0, engine::Key::J);
    // One key ends the capture, so later keys do not go on changing the slot.
    EXPECT_FALSE(screen->Capturing());
    EXPECT_EQ(RowOf(game::PlayerAction::Jump).slotTexts[0]->text, "J");
    EXPECT_EQ(game::ActionMap::Instance().Bindings(game::PlayerAction::Jump)[0], game::InputBinding::Of(engine::Key::J));
    // A fresh run reads it back.
    game::ActionMap fresh;
    // Loads from reopened settings, so the binding must have been written out and not just kept in
    // the running action map.
    fresh.Load(*settings->Reopen());
    EXPECT_EQ(fresh.Bindings(game::PlayerAction::Jump)[0], game::InputBinding::Of(engine::Key::J));

    // Backspace clears a slot; Escape gives up and keeps what was there.
    RebindWithKey(game::PlayerAction::Jump, 1, engine::Key::Backspace);
    EXPECT_TRUE(game::ActionMap::Instance().Bindings(game::PlayerAction::Jump)[1].Empty());
    // Slot 0 holds J by now, so J and not the default Space is what Escape must keep.
    RebindWithKey(game::PlayerAction::Jump, 0, engine::Key::Escape);
    EXPECT_EQ(game::ActionMap::Instance().Bindings(game::PlayerAction::Jump)[0], game::InputBinding::Of(engine::Key::J));
    EXPECT_EQ(RowOf(game::PlayerAction::Jump).slotTexts[0]->text, "J");

    screen->resetButton->Press();
    EXPECT_EQ(RowOf(game::PlayerAction::Jump).slotTexts[0]->text, "Space");
    game::ActionMap afterReset;
    afterReset.Load(*settings->Reopen());
    // The reset must reach the stored settings too: a map loaded afterwards finds no override for
    // Jump, not merely a Space.
    EXPECT_FALSE(afterReset.IsOverridden(game::PlayerAction::Jump));
}

TEST_F(ControlsPanel, ABindingInUseIsRefusedWithTheReason) {
    RebindWithKey(game::PlayerAction::Jump, 0, engine::Key::C);  // C crouches
    // Refused means unchanged in three places: the action map keeps Space, the slot still shows
    // it, and the status line names the action that holds C.
    EXPECT_EQ(game::ActionMap::Instance().Bindings(game::PlayerAction::Jump)[0], game::InputBinding::Of(engine::Key::Space));
    EXPECT_EQ(screen->statusText->text, "C is already bound to Crouch / slide");
    EXPECT_EQ(RowOf(game::PlayerAction::Jump).slotTexts[0]->text, "Space");
    // A driving action may share a key with an on-foot one.
    RebindWithKey(game::PlayerAction::Horn, 0, engine::Key::C);
    EXPECT_EQ(RowOf(game::PlayerAction::Horn).slotTexts[0]->text, "C");
    // A binding that is accepted also wipes the reason left by the refusal before it.
    EXPECT_EQ(screen->statusText->text, "");
}

}  // namespace
