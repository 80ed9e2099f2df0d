#include "game/Interaction/GuidanceInteractable.h"

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Platform/Application.h"
#include "engine/Platform/SettingsStore.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/RectTransform.h"
#include "game/Interaction/DialogCanvas.h"
#include "game/Interaction/GuidanceProgressSystem.h"
#include "game/Interaction/GuidanceSequenceConfig.h"
#include "game/Player/PlayerInteractor.h"
#include "game/Localization/LocalizationService.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/ControlArbiter.h"
#include "game/Systems/MobileInputState.h"
#include "game/Systems/SaveGameGateway.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/HUDController.h"

namespace game {

bool GuidanceInteractable::ShouldBeRemoved() const {
    if (!consumeOnComplete) return false;
    if (!IsBlank(legacySeenPlayerPrefsKey) && engine::SettingsStore::Instance().GetInt(legacySeenPlayerPrefsKey, 0) != 0) {
        return true;
    }
    return GuidanceProgressSystem::IsConsumed(persistentId) ||
           SaveGameGateway::Current().IsGuidanceConsumedInPendingLoad(persistentId);
}

void GuidanceInteractable::Awake() {
    if (ShouldBeRemoved()) engine::Destroy(&GetObject());
}

void GuidanceInteractable::OnDestroy() {
    // A point removed while its guide is up must not leave the game held.
    if (isGuidanceRunning_) {
        isGuidanceRunning_ = false;
        ReleaseInput();
    }
}

std::string GuidanceInteractable::GetPrompt() {
    if (!IsBlank(promptOverride)) return LocalizationService::Translate(promptOverride);
    if (guidanceConfig && !IsBlank(guidanceConfig->promptKey)) return LocalizationService::Translate(guidanceConfig->promptKey);
    return LocalizationService::Translate("Read guide");
}

ModalDialog* GuidanceInteractable::ResolveDialog() {
    if (ModalDialog* d = guidanceDialogInstance_.Get()) return d;
    if (!guidanceDialogPrefab) return nullptr;
    guidanceDialogInstance_ = InstantiateDialog(*guidanceDialogPrefab, GetScene());
    return guidanceDialogInstance_.Get();
}

void GuidanceInteractable::Interact(engine::Object& interactor) {
    if (isGuidanceRunning_) return;
    if (ShouldBeRemoved()) {
        engine::Destroy(&GetObject());
        return;
    }
    if (!guidanceConfig || guidanceConfig->StepCount() == 0 || !guidanceDialogPrefab) return;
    if (!ResolveDialog()) return;

    state_ = interactor.GetComponentInParent<PlayerState>(true);
    controller_ = interactor.GetComponentInParent<FirstPersonController>(true);
    weapons_ = interactor.GetComponentInParent<PlayerWeaponController>(true);
    interactor_ = interactor.GetComponentInParent<PlayerInteractor>(true);
    hud_ = GetScene().FindObjectOfType<HUDController>(true);
    weaponsWereEnabled_ = weapons_.IsSet() && weapons_->Enabled();
    interactorWasEnabled_ = interactor_.IsSet() && interactor_->Enabled();
    isGuidanceRunning_ = true;

    inputHeld_ = true;
    ControlArbiter::Acquire(ControlHold::Guidance);
    if (MobileInputState* hub = MobileInputState::Instance()) hub->ResetAllInputs();
    if (FirstPersonController* c = controller_.Get()) c->ResetMovementState();
    if (PlayerInteractor* i = interactor_.Get()) i->SetEnabled(false);
    if (PlayerWeaponController* w = weapons_.Get()) w->SetEnabled(false);
    if (HUDController* hud = hud_.Get()) hud->SetCrosshairVisible(false);
    ShowPage(0);
}

void GuidanceInteractable::ShowPage(int index) {
    GuidanceStepDefinition step;
    ModalDialog* dialog = guidanceDialogInstance_.Get();
    if (!guidanceConfig || !dialog || !guidanceConfig->TryGetStep(index, step)) {
        Complete();
        return;
    }
    page_ = index;
    const bool last = index == guidanceConfig->StepCount() - 1;
    ModalDialogRequest r = PageRequest(step, last, engine::Application::IsPhone());
    engine::Ref<GuidanceInteractable> self(this);
    r.OnConfirm = [self, index, last] {
        GuidanceInteractable* g = self.Get();
        if (!g || !g->isGuidanceRunning_) return;
        if (last) {
            g->Complete();
        } else {
            g->ShowPage(index + 1);
        }
    };
    r.OnCancel = [self] {
        if (GuidanceInteractable* g = self.Get(); g && g->isGuidanceRunning_) g->Cancel();
    };
    dialog->Show(std::move(r));
}

void GuidanceInteractable::Complete() {
    isGuidanceRunning_ = false;
    page_ = -1;
    if (consumeOnComplete) {
        GuidanceProgressSystem::Consume(persistentId);
        if (!IsBlank(legacySeenPlayerPrefsKey)) {
            engine::SettingsStore& store = engine::SettingsStore::Instance();
            store.SetInt(legacySeenPlayerPrefsKey, 1);
            store.Flush();
        }
    }
    ReleaseInput();
    if (consumeOnComplete) engine::Destroy(&GetObject());
}

void GuidanceInteractable::Cancel() {
    isGuidanceRunning_ = false;
    page_ = -1;
    ReleaseInput();
}

void GuidanceInteractable::ReleaseInput() {
    if (!inputHeld_) return;
    inputHeld_ = false;
    if (MobileInputState* hub = MobileInputState::Instance()) hub->ResetAllInputs();
    // The arbiter gives time, control and the pointer back, control only on foot.
    ControlArbiter::Release(ControlHold::Guidance);
    if (PlayerInteractor* i = interactor_.Get()) i->SetEnabled(interactorWasEnabled_);
    if (PlayerWeaponController* w = weapons_.Get()) w->SetEnabled(weaponsWereEnabled_);
    const PlayerState* state = state_.Get();
    if (HUDController* hud = hud_.Get()) hud->SetCrosshairVisible(state && state->Mode() == PlayerMode::OnFoot);
}

}  // namespace game
