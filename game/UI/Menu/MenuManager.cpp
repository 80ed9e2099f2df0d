/*
 * Runs the main menu and, when IsPauseMenu is set, the pause menu with the same component. Awake
 * fills in unset buttons and the dialog and binds the handlers; enabling applies the mode and
 * closes the sub-panels. Starting a new game and loading a save both end in LoadWorld, but first
 * clear or prepare the pending load at the save gateway. A single dialog, resetProgressDialog,
 * serves the reset question, the offer of a new game and the guide pages, whose handlers call back
 * into this class.
 */
#include "game/UI/Menu/MenuManager.h"

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/Platform/Application.h"
#include "engine/UI/Button.h"
#include "engine/UI/Text.h"
#include "game/Interaction/GuidanceSequenceConfig.h"
#include "game/Localization/LocalizationService.h"
#include "game/Systems/SaveGameGateway.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/Menu/PauseManager.h"

namespace game {
namespace {

// Static, so the last requested scene can still be read after the menu that asked for it is gone.
std::string& LastScene() {
    static std::string scene;
    return scene;
}

// Binds `handler` unless the button already carries an enabled binding of that name to `menu`
// (the named binding replaces itself, so it is never there twice).
void Bind(engine::Button* button, const MenuManager* menu, const char* name, std::function<void()> handler) {
    if (!button) return;
    for (const engine::UiBindingInfo& b : button->onClick.Bindings()) {
        if (b.enabled && b.target == menu && b.name == name) return;
    }
    // A binding of this name that is still present here is a disabled one; it is removed so that
    // the handler is attached enabled.
    button->onClick.RemoveListener(menu, name);
    button->onClick.AddListener(menu, name, std::move(handler));
}

}  // namespace

const std::string& MenuManager::LastRequestedScene() { return LastScene(); }

// Searches the menu's own children before the whole scene, so a button of the same name elsewhere
// does not win over the menu's own. Returns null when neither search finds one, which Bind
// accepts.
engine::Button* MenuManager::FindButton(const char* name) const {
    for (engine::Button* b : GetComponentsInChildren<engine::Button>(true)) {
        if (b->GetObject().Name() == name) return b;
    }
    for (engine::Button* b : GetScene().FindObjectsOfType<engine::Button>(true)) {
        if (b->GetObject().Name() == name) return b;
    }
    return nullptr;
}

void MenuManager::Awake() {
    // Comes first because OnEnable translates the play button's label.
    LocalizationService::Initialize(nullptr);
    if (!loadLastSaveButton.IsSet()) loadLastSaveButton = FindButton("Load Last Save");
    if (!resetProgressButton.IsSet()) resetProgressButton = FindButton("ResetProgress");
    if (!showGuideButton.IsSet()) showGuideButton = FindButton("ShowGuide");
    if (!resetProgressDialog.IsSet()) {
        // The same order as in FindButton: a dialog below this menu is preferred to one elsewhere
        // in the scene.
        resetProgressDialog = GetComponentInChildren<ModalDialog>(true);
        if (!resetProgressDialog.IsSet()) resetProgressDialog = GetScene().FindObjectOfType<ModalDialog>(true);
    }
    Bind(loadLastSaveButton.Get(), this, "OnLoadLastSaveClicked", [this] { OnLoadLastSaveClicked(); });
    Bind(resetProgressButton.Get(), this, "OnResetProgressClicked", [this] { OnResetProgressClicked(); });
    Bind(showGuideButton.Get(), this, "OnShowGuideClicked", [this] { OnShowGuideClicked(); });
}

void MenuManager::OnEnable() {
    languageSubscription_ = LocalizationService::LanguageChanged.Subscribe([this](GameLanguage) { RefreshPlayText(); });
    // Also closes the settings and controls panels, so a menu that is enabled again opens on its
    // main page.
    SetPauseMode(IsPauseMenu);
}

void MenuManager::OnDisable() { LocalizationService::LanguageChanged.Unsubscribe(languageSubscription_); }

void MenuManager::Start() {
    if (engine::Object* p = settingsPanel.Get()) p->SetActive(false);
    if (engine::Object* p = controlsPanel.Get()) p->SetActive(false);
    SetPauseMode(IsPauseMenu);
}

void MenuManager::RefreshPlayText() {
    if (engine::Text* t = playButtonText.Get()) t->text = LocalizationService::Translate(IsPauseMenu ? "RESUME" : "PLAY");
}

// Switches the two object groups to opposite states. The argument is not stored, and
// RefreshPlayText reads IsPauseMenu, so callers must pass the value that field already holds.
void MenuManager::SetPauseMode(bool pause) {
    if (engine::Object* o = pauseOnly.Get()) o->SetActive(pause);
    if (engine::Object* o = menuOnly.Get()) o->SetActive(!pause);
    RefreshPlayText();
    if (engine::Object* p = settingsPanel.Get()) p->SetActive(false);
    if (engine::Object* p = controlsPanel.Get()) p->SetActive(false);
    RefreshButtons();
}

void MenuManager::RefreshButtons() {
    for (engine::Button* b : {loadLastSaveButton.Get(), resetProgressButton.Get(), showGuideButton.Get()}) {
        if (b) b->interactable = true;
    }
}

// The common end of every path into the world. The time scale goes back to 1 so that a pause does
// not carry over into the new scene, and the scene name is recorded before loading begins. When
// sceneLoader is set, it takes the place of the scene manager.
void MenuManager::LoadWorld() {
    IsPauseMenu = false;
    engine::Time::SetTimeScale(1.0f);
    LastScene() = WorldScene;
    if (sceneLoader) {
        sceneLoader(WorldScene);
    } else {
        engine::SceneManager::LoadSceneAsync(WorldScene);
    }
}

void MenuManager::StartNewGame() {
    // An earlier load attempt may have left a save prepared; it is dropped so that the new game
    // does not pick it up.
    SaveGameGateway::Current().ClearPendingLoad();
    LoadWorld();
}

void MenuManager::PlayGame() {
    // Resuming returns before the save gateway is touched, so the running game is neither reloaded
    // nor replaced.
    if (IsPauseMenu) {
        if (PauseManager* pause = engine::SceneManager::Active().FindObjectOfType<PauseManager>(true)) pause->ResumeGame();
        return;
    }
    std::string error;
    // The save has to be prepared before the scene is requested; LoadWorld itself passes on
    // nothing but the scene name.
    if (SaveGameGateway::Current().TryPrepareLoad(saveConfig, error)) {
        LoadWorld();
        return;
    }
    // No save starts a new game at once; a save that is there but cannot be read is not
    // overwritten by a new game without asking.
    const bool unreadable = !IsBlank(error) && error != SaveGameGateway::NoSaveError;
    if (unreadable && resetProgressDialog.IsSet()) {
        OfferNewGame(error);
    } else {
        StartNewGame();
    }
}

void MenuManager::OfferNewGame(const std::string& error) {
    RefreshButtons();
    ModalDialog* dialog = resetProgressDialog.Get();
    if (!dialog) return;
    // A specific error is shown as it is; a blank one or the plain no-save error becomes the
    // question about a new game.
    const bool useError = !IsBlank(error) && error != SaveGameGateway::NoSaveError;
    // Only "Yes" has a handler; declining starts nothing.
    dialog->Show(ModalDialogRequest::Confirm("Load Last Save", useError ? error : "No last save found. Start a new game?",
                                             "Yes", "No", [this] { StartNewGame(); }, {}, true));
}

void MenuManager::OnLoadLastSaveClicked() {
    std::string error;
    if (SaveGameGateway::Current().TryPrepareLoad(saveConfig, error)) {
        LoadWorld();
        return;
    }
    // Unlike PlayGame, this asks even when there is simply no save, because the player wanted to
    // load one and not to start over.
    OfferNewGame(error);
}

void MenuManager::OnResetProgressClicked() {
    const bool hasSave = SaveGameGateway::Current().HasSave(saveConfig);
    ModalDialog* dialog = resetProgressDialog.Get();
    if (!dialog) {
        if (hasSave) DeleteSave();
        return;
    }
    // With nothing to delete, a notice with a single button replaces the question.
    if (!hasSave) {
        dialog->Show(ModalDialogRequest::Info("Reset Game Progress", SaveGameGateway::NoSaveError, "Back"));
        return;
    }
    dialog->Show(ModalDialogRequest::Confirm("Reset Game Progress", "Are you sure?", "Yes", "No", [this] { DeleteSave(); }));
}

void MenuManager::DeleteSave() {
    std::string error;
    const bool deleted = SaveGameGateway::Current().TryDeleteSave(saveConfig, error);
    RefreshButtons();
    ModalDialog* dialog = resetProgressDialog.Get();
    if (!dialog) return;
    // A failure without a usable message still gets a text, so the dialog is never left blank.
    std::string message = deleted ? "Progress deleted" : (IsBlank(error) ? "Save delete failed" : error);
    dialog->Show(ModalDialogRequest::Info("Reset Game Progress", std::move(message), "Back"));
}

void MenuManager::OnShowGuideClicked() {
    // The running flag keeps a second click from throwing an open guide back to its first page.
    if (isGuideFlowRunning_ || !menuGuideConfig || menuGuideConfig->StepCount() < 1 || !resetProgressDialog.IsSet()) return;
    isGuideFlowRunning_ = true;
    ShowGuideStep(0);
}

// Shows one page and chains the next through its confirm handler. With three steps, confirming
// pages 0 and 1 shows the following page, while page 2 is the last, carries "Back" and ends the
// guide. Each way out has to clear isGuideFlowRunning_, or OnShowGuideClicked would refuse to
// start the guide again.
void MenuManager::ShowGuideStep(int index) {
    GuidanceStepDefinition step;
    ModalDialog* dialog = resetProgressDialog.Get();
    if (!menuGuideConfig || !dialog || !menuGuideConfig->TryGetStep(index, step)) {
        isGuideFlowRunning_ = false;
        return;
    }
    const bool last = index == menuGuideConfig->StepCount() - 1;
    ModalDialogRequest r = PageRequest(step, last, engine::Application::IsPhone());
    if (last) r.ConfirmKey = "Back";
    // The handlers stay with the dialog and may outlive this menu, so they hold a Ref and check it
    // instead of capturing this.
    engine::Ref<MenuManager> self(this);
    r.OnConfirm = [self, index, last] {
        MenuManager* m = self.Get();
        if (!m) return;
        if (last) {
            m->isGuideFlowRunning_ = false;
        } else {
            m->ShowGuideStep(index + 1);
        }
    };
    r.OnCancel = [self] {
        if (MenuManager* m = self.Get()) m->isGuideFlowRunning_ = false;
    };
    dialog->Show(std::move(r));
}

void MenuManager::OnSettingsPressed() {
    // Settings and controls exclude each other: opening one closes the other, here and in
    // OnControlsPressed.
    if (engine::Object* p = controlsPanel.Get()) p->SetActive(false);
    if (engine::Object* p = settingsPanel.Get()) p->SetActive(true);
}

void MenuManager::OnCloseSettingsPressed() {
    if (engine::Object* p = settingsPanel.Get()) p->SetActive(false);
}

void MenuManager::OnControlsPressed() {
    if (engine::Object* p = settingsPanel.Get()) p->SetActive(false);
    if (engine::Object* p = controlsPanel.Get()) p->SetActive(true);
}

void MenuManager::OnCloseControlsPressed() {
    if (engine::Object* p = controlsPanel.Get()) p->SetActive(false);
}

void MenuManager::QuitGame() { engine::Application::Quit(); }

}  // namespace game
