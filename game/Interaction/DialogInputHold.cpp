/*
 * Switches the player's input off for a dialog and puts it back afterwards. Take looks up the
 * player's parts, records whether the weapons and the interactor were enabled, then disables them;
 * Release writes those recorded states back. The held_ flag pairs the two, so a repeated call of
 * either returns at once.
 */
#include "game/Interaction/DialogInputHold.h"

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerInteractor.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Systems/MobileInputState.h"
#include "game/UI/HUDController.h"

namespace game {

void DialogInputHold::Take(engine::Object& interactor) {
    // A second Take would read the already disabled parts and record false, and Release would then
    // leave them off.
    if (held_) return;
    state_ = interactor.GetComponentInParent<PlayerState>(true);
    controller_ = interactor.GetComponentInParent<FirstPersonController>(true);
    weapons_ = interactor.GetComponentInParent<PlayerWeaponController>(true);
    interactor_ = interactor.GetComponentInParent<PlayerInteractor>(true);
    hud_ = interactor.GetScene().FindObjectOfType<HUDController>(true);
    // Read before the parts are disabled below; a missing part counts as not enabled.
    weaponsWereEnabled_ = weapons_.IsSet() && weapons_->Enabled();
    interactorWasEnabled_ = interactor_.IsSet() && interactor_->Enabled();

    held_ = true;
    ControlArbiter::Acquire(reason_);
    if (MobileInputState* hub = MobileInputState::Instance()) hub->ResetAllInputs();
    if (FirstPersonController* c = controller_.Get()) c->ResetMovementState();
    if (PlayerInteractor* i = interactor_.Get()) i->SetEnabled(false);
    if (PlayerWeaponController* w = weapons_.Get()) w->SetEnabled(false);
    if (HUDController* hud = hud_.Get()) hud->SetCrosshairVisible(false);
}

void DialogInputHold::Release() {
    if (!held_) return;
    held_ = false;
    if (MobileInputState* hub = MobileInputState::Instance()) hub->ResetAllInputs();
    // The arbiter gives time, control and the pointer back, control only on foot.
    ControlArbiter::Release(reason_);
    // Restores the recorded state rather than plain true, so weapons that were off before the
    // dialog stay off.
    if (PlayerInteractor* i = interactor_.Get()) i->SetEnabled(interactorWasEnabled_);
    if (PlayerWeaponController* w = weapons_.Get()) w->SetEnabled(weaponsWereEnabled_);
    const PlayerState* state = state_.Get();
    if (HUDController* hud = hud_.Get()) hud->SetCrosshairVisible(state && state->Mode() == PlayerMode::OnFoot);
}

}  // namespace game
