#pragma once
// The main menu, in the menu scene and as the pause overlay in the world. Its play button reads
// "PLAY" (continue from the save when one can be prepared, else a new game; a save that is
// there but cannot be read asks first, as Load Last Save does) or, while the world
// is paused under it (IsPauseMenu), "RESUME". It also loads the last save explicitly (offering
// a new game when there is none), deletes the save after asking, shows a guide page by page in
// its dialog, opens the settings and the controls panels and quits. Loading the world always
// sets the time scale to 1. Every text it shows is a translation key.
#include <functional>
#include <memory>
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"
#include "game/Systems/SaveGameConfig.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class ModalDialog;
struct GuidanceSequenceConfig;

class MenuManager : public engine::Component {
public:
    static constexpr const char* WorldScene = "World";
    // True exactly while the world is paused under the menu overlay.
    static inline bool IsPauseMenu = false;
    // How the menu loads a scene (the content shows its loading screen); the default loads in
    // the background.
    static inline std::function<void(const std::string&)> sceneLoader;

    engine::Ref<engine::Object> settingsPanel;
    engine::Ref<engine::Object> controlsPanel;
    // Shown only as the pause overlay (a veil over the world) or only in the menu scene (the hint).
    engine::Ref<engine::Object> pauseOnly;
    engine::Ref<engine::Object> menuOnly;
    engine::Ref<engine::Text> playButtonText;
    engine::Ref<engine::Button> loadLastSaveButton;   // "Load Last Save"
    engine::Ref<engine::Button> resetProgressButton;  // "ResetProgress"
    engine::Ref<engine::Button> showGuideButton;      // "ShowGuide"
    engine::Ref<ModalDialog> resetProgressDialog;
    std::shared_ptr<const GuidanceSequenceConfig> menuGuideConfig;
    // The save's file and weapons; the defaults without one.
    SaveGameConfigPtr saveConfig;

    bool IsGuideFlowRunning() const { return isGuideFlowRunning_; }
    // The scene the last play or load asked for ("" before any).
    static const std::string& LastRequestedScene();

    void PlayGame();
    void OnPlayOrResumeClicked() { PlayGame(); }
    void OnLoadLastSaveClicked();
    void OnResetProgressClicked();
    void OnShowGuideClicked();
    void OnSettingsPressed();
    void OnCloseSettingsPressed();
    void OnControlsPressed();
    void OnCloseControlsPressed();
    void QuitGame();
    void SetPauseMode(bool pause);
    void RefreshButtons();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void StartNewGame();
    void LoadWorld();
    // The load dialog: the reason the save could not be read (or that there is none), and a
    // new game on Yes.
    void OfferNewGame(const std::string& error);
    void DeleteSave();
    void ShowGuideStep(int index);
    void RefreshPlayText();
    engine::Button* FindButton(const char* name) const;

    bool isGuideFlowRunning_ = false;
    engine::EventHandle languageSubscription_ = 0;
};

}  // namespace game
