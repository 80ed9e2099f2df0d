// The state dump's view of the game flow: the menu and the pause ("menu"), the player's stored
// settings ("settings") and the guides ("guidance").
#include <string>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "engine/Platform/Application.h"
#include "engine/Platform/SettingsStore.h"
#include "engine/UI/Text.h"
#include "game/Audio/AudioSettingsService.h"
#include "game/Interaction/GuidanceInteractable.h"
#include "game/Interaction/GuidanceProgressSystem.h"
#include "game/Localization/LocalizationService.h"
#include "game/Player/FirstPersonController.h"
#include "game/Scene/BootLoader.h"
#include "game/Player/ControlArbiter.h"
#include "game/Systems/MobilePerformanceSettings.h"
#include "game/Systems/ViolenceSettings.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/Menu/ControlsScreen.h"
#include "game/UI/FpsCounter.h"
#include "game/UI/Menu/MenuManager.h"
#include "game/UI/Menu/MenuOverlayController.h"
#include "game/UI/Menu/PauseManager.h"

namespace content {
namespace {

using engine::DumpValue;

// The menu on screen: the scene's own, else the pause overlay's copy.
game::MenuManager* ShownMenu(engine::Scene& scene) {
    // A menu counts only if its object and all its parents are active, so a closed pause menu is
    // passed over. The first match wins, and the result is null when none is on screen.
    for (game::MenuManager* m : scene.FindObjectsOfType<game::MenuManager>(true)) {
        if (m->GetObject().ActiveInHierarchy()) return m;
    }
    return nullptr;
}

// Fields that depend on the menu test the pointer first, so a scene with no menu showing still
// writes those keys, as false or empty.
void DumpMenu(DumpValue& root) {
    engine::Scene& scene = engine::SceneManager::Active();
    auto& d = root["menu"];
    game::MenuManager* menu = ShownMenu(scene);
    d["shown"] = menu != nullptr;
    // This is a static flag, readable without a menu; BuildMenuScene clears it.
    d["pauseMenu"] = game::MenuManager::IsPauseMenu;
    d["playText"] = menu && menu->playButtonText.IsSet() ? menu->playButtonText->text : std::string();
    d["settingsOpen"] = menu && menu->settingsPanel.IsSet() && menu->settingsPanel->ActiveSelf();
    d["controlsOpen"] = menu && menu->controlsPanel.IsSet() && menu->controlsPanel->ActiveSelf();
    d["guideRunning"] = menu && menu->IsGuideFlowRunning();
    // The request is asked for only while the dialog is visible, and a null request becomes an
    // empty value, so nothing is dereferenced when no dialog is open.
    const game::ModalDialog* dialog = menu ? menu->resetProgressDialog.Get() : nullptr;
    const game::ModalDialogRequest* request = dialog && dialog->IsVisible() ? dialog->ActiveRequest() : nullptr;
    d["dialog"] = request ? DumpValue(request->MessageKey) : DumpValue();
    d["lastRequestedScene"] = game::MenuManager::LastRequestedScene();
    d["capturingControl"] = game::ControlsScreen::IsCapturing();
    // These two keys exist only where there is a PauseManager, which AddWorldFlow creates for the
    // world; readers of the dump must cope with their absence.
    if (const auto* pause = scene.FindObjectOfType<game::PauseManager>()) {
        d["paused"] = pause->IsPaused();
        d["worldMapOpen"] = pause->IsWorldMapOpen();
    }
    DumpValue::Array holds;
    // Walks the enum by number from 0 to Count - 1, so the holds must stay contiguous with Count
    // last. With holds 0 and 2 active, the array gets two names in that order.
    for (int i = 0; i < static_cast<int>(game::ControlHold::Count); ++i) {
        const auto h = static_cast<game::ControlHold>(i);
        if (game::ControlArbiter::IsHeld(h)) holds.emplace_back(std::string(game::ControlArbiter::Name(h)));
    }
    d["holds"] = DumpValue(std::move(holds));
    d["cursorLocked"] = engine::Input::CursorLocked();
    if (const auto* boot = scene.FindObjectOfType<game::BootLoader>()) d["bootLoadAfter"] = boot->LoadRequestedAfter();
}

void DumpSettings(DumpValue& root) {
    auto& d = root["settings"];
    const engine::SettingsStore& store = engine::SettingsStore::Instance();
    d["soundVolume"] = game::AudioSettingsService::SoundVolume();
    d["musicVolume"] = game::AudioSettingsService::MusicVolume();
    // An empty value means the player never stored a sensitivity. HasKey keeps that case apart
    // from a stored 50, which the fallback alone could not do.
    d["mouseSensitivity"] = store.HasKey(game::FirstPersonController::MouseSensKey)
                                ? DumpValue(store.GetFloat(game::FirstPersonController::MouseSensKey, 50.0f))
                                : DumpValue();
    // The live value sits beside the stored one, so a setting that has not reached the controller
    // shows up as a difference.
    if (const auto* c = engine::SceneManager::Active().FindObjectOfType<game::FirstPersonController>()) {
        d["controllerSensitivity"] = c->mouseSensitivity;
    }
    d["fpsLimitMode"] = game::MobilePerformanceSettings::StoredMode();
    d["targetFrameRate"] = engine::Application::TargetFrameRate();
    // A missing key counts as 1, so the counter is on by default; a stored value other than 1
    // reads as off.
    d["showFps"] = store.GetInt(game::FpsCounter::ShowFpsKey, 1) == 1;
    d["disableBlood"] = game::ViolenceSettings::DisableBlood();
    // Every language except Russian is written as "english", so a further language needs its own
    // case here.
    d["language"] = std::string(game::LocalizationService::CurrentLanguage() == game::GameLanguage::Russian ? "russian" : "english");
    if (const auto* counter = engine::SceneManager::Active().FindObjectOfType<game::FpsCounter>()) {
        d["fpsCounterShown"] = counter->IsVisible();
        d["fpsText"] = counter->fpsText.IsSet() ? counter->fpsText->text : std::string();
    }
}

void DumpGuidance(DumpValue& root) {
    auto& d = root["guidance"];
    const std::vector<game::GuidanceInteractable*> points =
        engine::SceneManager::Active().FindObjectsOfType<game::GuidanceInteractable>();
    d["points"] = static_cast<int>(points.size());
    DumpValue::Array consumed;
    for (const std::string& id : game::GuidanceProgressSystem::ConsumedIds()) consumed.emplace_back(id);
    d["consumed"] = DumpValue(std::move(consumed));
    const game::GuidanceInteractable* running = nullptr;
    // There is no early exit, so if several guides ran at once the last one found would be
    // reported.
    for (const auto* p : points) {
        if (p->IsGuidanceRunning()) running = p;
    }
    d["running"] = running != nullptr;
    // -1 keeps the key present when no guide is running.
    d["page"] = running ? running->CurrentPage() : -1;
    d["prompt"] = points.empty() ? std::string() : points.front()->GetPrompt();
    // Position and prompt both describe the first point found, not necessarily the running one.
    // For the post from AddGuidancePoint, y is 0.55 above the player's start, the middle of its
    // 1.1 height.
    if (!points.empty()) {
        const engine::Vec3 at = points.front()->GetTransform().Position();
        d["position"] = DumpValue(DumpValue::Array{DumpValue(at.x), DumpValue(at.y), DumpValue(at.z)});
    }
}

}  // namespace

void RegisterMenuStateDump() {
    // The ids outlive the call, so registering again first removes the earlier providers instead
    // of adding each section twice. Zero marks a slot not yet registered.
    static int ids[3] = {0, 0, 0};
    for (int& id : ids) {
        if (id) engine::StateDump::RemoveProvider(id);
    }
    ids[0] = engine::StateDump::AddProvider("menu", DumpMenu);
    ids[1] = engine::StateDump::AddProvider("settings", DumpSettings);
    ids[2] = engine::StateDump::AddProvider("guidance", DumpGuidance);
}

}  // namespace content
