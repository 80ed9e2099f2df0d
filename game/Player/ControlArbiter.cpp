/*
 * Keeps one flag per reason and one remembered time scale in a single static state, and touches
 * the engine only when a flag flips. Each new hold takes control again, while only the release
 * that clears the last flag gives it back. The controller is looked up in the active scene at each
 * of these moments, so no pointer is kept across a scene change; without one, the pointer is set
 * directly through the input.
 */
#include "game/Player/ControlArbiter.h"

#include <array>

#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "engine/Platform/SettingsStore.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/MobileInputState.h"

namespace game {
namespace {

struct ArbiterState {
    // Indexed by the enum value, so a new reason must stand before Count; it also needs a case in
    // Name.
    std::array<bool, static_cast<int>(ControlHold::Count)> held{};
    float rememberedTimeScale = 1.0f;
};

ArbiterState& S() {
    static ArbiterState s;
    return s;
}

FirstPersonController* Controller() {
    return engine::SceneManager::Active().FindObjectOfType<FirstPersonController>();
}

void TakeControl() {
    engine::Time::SetTimeScale(0.0f);
    if (FirstPersonController* c = Controller()) {
        c->SetControl(false);
        c->SetCursorVisibility(true);
    } else {
        engine::Input::SetCursorVisible(true);
        engine::Input::SetCursorLocked(false);
    }
}

void GiveControlBack() {
    engine::Time::SetTimeScale(S().rememberedTimeScale);
    if (MobileInputState* hub = MobileInputState::Instance()) hub->ResetAllInputs();
    FirstPersonController* c = Controller();
    if (!c) {
        engine::Input::SetCursorVisible(false);
        engine::Input::SetCursorLocked(true);
        return;
    }
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    if (store.HasKey(FirstPersonController::MouseSensKey)) {
        const float sens = store.GetFloat(FirstPersonController::MouseSensKey, c->mouseSensitivity);
        if (engine::IsFinite(sens)) c->mouseSensitivity = sens;
    }
    const PlayerState* state = c->GetComponent<PlayerState>();
    // A player without a PlayerState counts as on foot.
    const bool onFoot = !state || (state->Mode() == PlayerMode::OnFoot && !state->IsRecoveryFlowActive());
    if (onFoot) c->SetControl(true);
    // Hiding keeps the pointer free by itself while the recovery choice is up.
    c->SetCursorVisibility(false);
}

}  // namespace

void ControlArbiter::Acquire(ControlHold reason) {
    ArbiterState& s = S();
    bool& slot = s.held[static_cast<int>(reason)];
    if (slot) return;
    // Must run before the flag is set and only for the first hold, since a second would read the 0
    // set by the first. A scale of 0.5 survives two nested holds; a clock already at 0 is
    // remembered as 1, so the last release does not leave time stopped.
    if (!AnyHeld()) {
        const float now = engine::Time::TimeScale();
        s.rememberedTimeScale = now > 0.0f ? now : 1.0f;
    }
    slot = true;
    TakeControl();
}

void ControlArbiter::Release(ControlHold reason) {
    bool& slot = S().held[static_cast<int>(reason)];
    if (!slot) return;
    // Cleared before AnyHeld looks, so this reason does not count itself. If a dialog is still
    // held when the pause menu closes, time stays stopped.
    slot = false;
    if (!AnyHeld()) GiveControlBack();
}

bool ControlArbiter::IsHeld(ControlHold reason) { return S().held[static_cast<int>(reason)]; }

bool ControlArbiter::AnyHeld() {
    for (bool h : S().held) {
        if (h) return true;
    }
    return false;
}

float ControlArbiter::RememberedTimeScale() { return S().rememberedTimeScale; }

void ControlArbiter::ResetRuntimeState() { S() = ArbiterState{}; }

const char* ControlArbiter::Name(ControlHold reason) {
    switch (reason) {
        case ControlHold::PauseMenu: return "pauseMenu";
        case ControlHold::WorldMap: return "worldMap";
        case ControlHold::Guidance: return "guidance";
        case ControlHold::Dialog: return "dialog";
        default: return "unknown";
    }
}

}  // namespace game
