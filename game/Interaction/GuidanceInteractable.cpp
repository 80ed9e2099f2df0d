/*
 * Walks the player through a guide's pages in one dialog and records the guide as read at the end.
 * Interact takes the input hold and shows page 0; each confirm calls ShowPage for the next page
 * until the last one calls Complete, while a cancel ends the run from any page. isGuidanceRunning_
 * is true from Interact until either ending, and the callbacks and OnDestroy rely on it.
 */
#include "game/Interaction/GuidanceInteractable.h"

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Platform/Application.h"
#include "engine/Platform/SettingsStore.h"
#include "game/Interaction/DialogCanvas.h"
#include "game/Interaction/GuidanceProgressSystem.h"
#include "game/Interaction/GuidanceSequenceConfig.h"
#include "game/Localization/LocalizationService.h"
#include "game/Systems/SaveGameGateway.h"
#include "game/UI/Common/ModalDialog.h"

namespace game {

// With consumeOnComplete off the point stays, whatever has been recorded. Otherwise one of three
// records is enough: the old settings flag, the consumed ids, or a pending load whose ids may not
// have reached GuidanceProgressSystem yet.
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
    // Asked again on use, since the guide may have been consumed after this point's Awake.
    if (ShouldBeRemoved()) {
        engine::Destroy(&GetObject());
        return;
    }
    if (!guidanceConfig || guidanceConfig->StepCount() == 0 || !guidanceDialogPrefab) return;
    if (!ResolveDialog()) return;

    isGuidanceRunning_ = true;
    hold_.Take(interactor);
    ShowPage(0);
}

void GuidanceInteractable::ShowPage(int index) {
    GuidanceStepDefinition step;
    ModalDialog* dialog = guidanceDialogInstance_.Get();
    // A page that cannot be shown ends the run through Complete, so the input hold is not left
    // taken.
    if (!guidanceConfig || !dialog || !guidanceConfig->TryGetStep(index, step)) {
        Complete();
        return;
    }
    page_ = index;
    const bool last = index == guidanceConfig->StepCount() - 1;
    ModalDialogRequest r = PageRequest(step, last, engine::Application::IsPhone());
    engine::Ref<GuidanceInteractable> self(this);
    // index and last are copied, so each callback acts for its own page: with 3 steps, confirming
    // page 0 shows page 1, and confirming page 2 completes the guide.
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

// Clears the running flag first, so the OnDestroy that follows the removal does not release again.
// The consumption is recorded before the point is destroyed.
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

// Records nothing, so the guide starts again from page 0 at the next use.
void GuidanceInteractable::Cancel() {
    isGuidanceRunning_ = false;
    page_ = -1;
    ReleaseInput();
}

void GuidanceInteractable::ReleaseInput() {
    hold_.Release();
}

}  // namespace game
