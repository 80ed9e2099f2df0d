// Every text the game shows reads Russian once Russian is chosen: the menu with its panels and
// dialogs, and the world with its HUD, pause menu, guide, notifications and the way back after
// a death and an arrest. Names that are the same in both languages (the title, a language's
// own name, the gear letters) and numbers with their units stay as they are.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/Localization/Translations.h"
#include "content/Scenes/CityScenes.h"
#include "engine/Core/Console.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/UI/Button.h"
#include "engine/UI/Text.h"
#include "game/Interaction/GuidanceSequenceConfig.h"
#include "game/Core/PlayerIntent.h"
#include "game/Interaction/GuidanceInteractable.h"
#include "game/Localization/LocalizationConfig.h"
#include "game/Localization/LocalizationService.h"
#include "game/Player/PlayerState.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/HUDController.h"
#include "game/Systems/ActionMap.h"
#include "game/UI/Menu/ControlsScreen.h"
#include "game/UI/Menu/MenuManager.h"
#include "game/UI/Menu/MenuOverlayController.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "support/GameDomainReset.h"
#include "support/SceneFixture.h"
#include "support/QueuedInput.h"
#include "support/TempSettings.h"

namespace {

using game::GameLanguage;
using game::LocalizationService;

bool HasEnglishLetters(const std::string& text) { return LocalizationService::HasEnglishLetters(text); }

// Texts that are the same in every language: the title, a language's own name, the gear
// letters and the keyboard's key caps.
bool SameInEveryLanguage(std::string text) {
    // Built on the first call and kept for later ones. The key caps come from the bindings' own
    // labels, so a new key is accepted without an edit here.
    static const std::set<std::string> names = [] {
        std::set<std::string> n = {"HARBOR CITY", "English", "D", "N", "R"};
        for (int k = 0; k < engine::KeyCount; ++k) n.insert(game::InputBinding::Of(static_cast<engine::Key>(k)).Label());
        return n;
    }();
    if (names.contains(text)) return true;
    // A number with its unit ("0 km/h") is a value its owner fills in.
    for (const char* unit : {" km/h"}) {
        const std::string u = unit;
        // Cuts the unit off so that what stands before it is still judged: "0 km/h" becomes "0"
        // and passes, while an English word before the unit would still be reported. A text that
        // is nothing but the unit is not cut.
        if (text.size() > u.size() && text.compare(text.size() - u.size(), u.size(), u) == 0) text.resize(text.size() - u.size());
    }
    return !HasEnglishLetters(text);
}

// Every label of the loaded scenes, inactive ones included, that still reads English.
std::set<std::string> EnglishLabels() {
    // Entries read "object name: text", so a failed comparison with the empty set prints which
    // label to look for.
    std::set<std::string> out;
    // A search covers one scene, so labels kept in the persistent scene have to be looked for
    // separately.
    for (engine::Scene* scene : {&engine::SceneManager::Active(), &engine::SceneManager::Persistent()}) {
        for (engine::Text* t : scene->FindObjectsOfType<engine::Text>(true)) {
            if (!SameInEveryLanguage(t->text)) out.insert(t->GetObject().Name() + ": " + t->text);
        }
    }
    return out;
}

// Complements EnglishLabels: that one reads what the labels hold at this moment, this one reads
// the service's own list of texts without a translation. Both apply the same exceptions, so a name
// such as the title does not fail a test.
std::set<std::string> Untranslated() {
    std::set<std::string> out;
    for (const std::string& t : LocalizationService::UntranslatedTexts()) {
        if (!SameInEveryLanguage(t)) out.insert(t);
    }
    return out;
}

// Starts each test with Russian already chosen in temporary settings and with the translations and
// city scenes registered, but with no scene loaded. Each test loads the scenes it needs.
class RussianEverywhere : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        settings = std::make_unique<testing_support::TempSettings>();
        // The language is stored before the localization is registered, and the assertion below
        // confirms that 1 was read as Russian. Without that check a wrong start would show up as a
        // long list of English labels.
        settings->Store().SetInt(LocalizationService::LanguagePrefKey, 1);
        content::RegisterLocalization();
        content::RegisterCityScenes();
        ASSERT_EQ(LocalizationService::CurrentLanguage(), GameLanguage::Russian);
    }
    void TearDown() override {
        // The scenes go first, then the game's shared state, and the settings last, so the store
        // is still there while the others are taken down.
        SceneFixture::TearDown();
        testing_support::ResetGameDomainState();
        settings.reset();
    }
    std::unique_ptr<testing_support::TempSettings> settings;
};

TEST_F(RussianEverywhere, TheTableHasARussianTextForEveryEntryAndNoKeyTwice) {
    const game::LocalizationConfig& table = *content::GameTranslations();
    std::set<std::string> keys;
    for (const auto& e : table.entries) {
        EXPECT_FALSE(e.russian.empty()) << e.key;
        EXPECT_FALSE(HasEnglishLetters(e.russian)) << e.key << " -> " << e.russian;
        // insert reports false in second when the key is already in the set, which is how a
        // repeated entry is caught.
        EXPECT_TRUE(keys.insert(e.key).second) << "twice: " << e.key;
    }
}

TEST_F(RussianEverywhere, TheBootAndTheMenuWithItsPanelsAndDialogsReadRussian) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Boot"));
    Step(2);
    EXPECT_EQ(EnglishLabels(), std::set<std::string>{});
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Menu"));
    Step(2);
    auto* menu = GetScene().FindObjectOfType<game::MenuManager>();
    ASSERT_NE(menu, nullptr);
    // The panels are opened one after another and read in a single check at the end, which works
    // because EnglishLabels also looks at inactive labels.
    menu->OnSettingsPressed();
    Step();
    menu->OnControlsPressed();
    Step();
    menu->OnLoadLastSaveClicked();
    Step();
    EXPECT_EQ(EnglishLabels(), std::set<std::string>{});
    // The reset question and the guide pages below use this same dialog, so it is hidden before
    // the next question is put in it.
    menu->resetProgressDialog->Hide();
    menu->OnResetProgressClicked();
    Step();
    // Answers the reset question first. After the next line the same button turns the guide's
    // pages.
    menu->resetProgressDialog->confirmButton->Press();
    menu->OnShowGuideClicked();
    // Each page is read before the button is pressed, so the first and the last page are both
    // checked and the final press comes after the last one.
    for (int page = 0; page < menu->menuGuideConfig->StepCount(); ++page) {
        Step();
        EXPECT_EQ(EnglishLabels(), std::set<std::string>{}) << "guide page " << page;
        menu->resetProgressDialog->confirmButton->Press();
    }
    EXPECT_EQ(Untranslated(), std::set<std::string>{});

    // Every mouse and pad input the controls screen can show, and its refusal line.
    std::set<std::string> english;
    std::vector<game::InputBinding> inputs = {game::InputBinding::WheelStep(1), game::InputBinding::WheelStep(-1)};
    for (int b = 0; b < engine::MouseButtonCount; ++b) inputs.push_back(game::InputBinding::Of(static_cast<engine::MouseButton>(b)));
    for (int b = 0; b < engine::GamepadButtonCount; ++b) inputs.push_back(game::InputBinding::Of(static_cast<engine::GamepadButton>(b)));
    for (int a = 0; a < engine::GamepadAxisCount; ++a) {
        // The two directions of an axis are separate bindings with texts of their own, so both are
        // tried, as with the wheel above.
        inputs.push_back(game::InputBinding::Axis(static_cast<engine::GamepadAxis>(a), 1));
        inputs.push_back(game::InputBinding::Axis(static_cast<engine::GamepadAxis>(a), -1));
    }
    for (const game::InputBinding& b : inputs) {
        // Tests the text the screen would show but records the binding's label, so a failure names
        // the input at fault.
        if (HasEnglishLetters(game::ControlsScreen::SlotText(b))) english.insert(b.Label());
    }
    EXPECT_EQ(english, std::set<std::string>{});
    auto* controls = GetScene().FindObjectOfType<game::ControlsScreen>();
    ASSERT_NE(controls, nullptr);
    // Starts listening for a new input for Jump, then offers the left mouse button, which already
    // belongs to the fire action. Apply must return false and the status line must name both the
    // button and the action holding it. The expected text therefore relies on the bindings in
    // force here.
    controls->BeginCapture(game::PlayerAction::Jump, 0);
    EXPECT_FALSE(controls->Apply(game::InputBinding::Of(engine::MouseButton::Left)));
    EXPECT_EQ(controls->statusText->text, "Левая кнопка мыши: уже назначено на «Огонь»");
    // Asked again because the refusal line was produced after the earlier check.
    EXPECT_EQ(Untranslated(), std::set<std::string>{});
}

TEST_F(RussianEverywhere, TheWorldsHudPauseMenuGuideAndRecoveryReadRussian) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("World"));
    Step(3);
    EXPECT_EQ(EnglishLabels(), std::set<std::string>{});
    engine::Console::Execute("give pistol");
    engine::Console::Execute("give bat");
    engine::Console::Execute("money 300");
    // Raised once with 500 and once with 0 as the first amount, so both a positive amount and zero
    // go through the notification.
    game::UserNotificationBus::RaiseNotEnoughCash(500, 300);
    game::UserNotificationBus::RaiseNotEnoughCash(0, 300);
    game::UserNotificationBus::RaiseSaveSuccess("Game saved");
    engine::Console::Execute("wanted 1");
    // Gives the weapons, money, notices and wanted level time to reach the HUD. They are read by
    // the label check in the pause menu and by the list at the end of the test.
    Step(30);

    // The pause menu and its settings.
    testing_support::QueuedFrameInput input;
    // The step is handed over as a callback so that a frame runs as part of the key press and the
    // game gets to see it.
    input.PressKey(engine::Key::Escape, [this] { Step(); });
    auto* overlay = GetScene().FindObjectOfType<game::MenuOverlayController>();
    ASSERT_TRUE(overlay && overlay->IsVisible());
    overlay->Menu()->OnSettingsPressed();
    Step();
    EXPECT_EQ(EnglishLabels(), std::set<std::string>{});
    // Goes back to play before the guide is used.
    overlay->Menu()->PlayGame();
    Step();

    // The guide at the start, every page.
    auto* guide = GetScene().FindObjectOfType<game::GuidanceInteractable>();
    auto* player = GetScene().FindObjectOfType<game::PlayerState>();
    ASSERT_TRUE(guide && player);
    // The prompt is asked from the object itself, so the player need not be brought near it for
    // the text to be checked.
    EXPECT_EQ(guide->GetPrompt(), "Прочитать справку");
    guide->Interact(player->GetObject());
    for (int page = 0; page < guide->guidanceConfig->StepCount(); ++page) {
        Step();
        EXPECT_EQ(EnglishLabels(), std::set<std::string>{}) << "guide page " << page;
        guide->DialogInstance()->confirmButton->Press();
    }
    // One more frame after the last page's button, before the player is killed.
    Step();

    // Killed, then arrested: the overlays, the choices and what is said afterwards.
    auto* hud = GetScene().FindObjectOfType<game::HUDController>();
    ASSERT_NE(hud, nullptr);
    // The order and the waits matter: the player has to be back from the death before the arrest
    // can be tried. Both ways back go through the same button.
    for (const char* command : {"kill", "arrest"}) {
        engine::Console::Execute(command);
        // Lets the overlay run until its choices are up. The button is then checked before it is
        // pressed, so a late overlay fails with the command's name instead of a crash.
        StepSeconds(8.0f);
        EXPECT_EQ(EnglishLabels(), std::set<std::string>{}) << command;
        ASSERT_TRUE(hud->GameOver().deathRespawnAdButton.IsSet()) << command;
        hud->GameOver().deathRespawnAdButton->Press();
        StepSeconds(4.0f);
    }
    // Covers the whole run, including texts that came and went between the label checks.
    EXPECT_EQ(Untranslated(), std::set<std::string>{});
}

}  // namespace
