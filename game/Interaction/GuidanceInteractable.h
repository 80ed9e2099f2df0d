#pragma once
// A guidance point: something in the world the player reads a short guide at ("Read guide").
// The pages show one after another in a dialog while the game is held still (the
// ControlArbiter's Guidance hold: time stopped, control and pointer taken); the interactor and
// the weapons are off and the crosshair hidden meanwhile. Completing the guide consumes it (its
// persistentId goes into the save, and the old settings-store flag is set) and removes the
// point; skipping leaves it to be read again. A point whose guide is consumed, by the save,
// the pending load or the old flag, removes itself at creation.
#include <memory>
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Core/IInteractable.h"
#include "game/Interaction/DialogInputHold.h"

namespace engine {
class Template;
}

namespace game {

class ModalDialog;
struct GuidanceSequenceConfig;

class GuidanceInteractable : public engine::Component, public IInteractable {
public:
    std::shared_ptr<const GuidanceSequenceConfig> guidanceConfig;
    const engine::Template* guidanceDialogPrefab = nullptr;
    std::string promptOverride;
    bool consumeOnComplete = true;
    std::string persistentId = "new_player_guidance_start";
    std::string legacySeenPlayerPrefsKey = "NewPlayerGuideSeenV1";

    bool IsGuidanceRunning() const { return isGuidanceRunning_; }
    ModalDialog* DialogInstance() const { return guidanceDialogInstance_.Get(); }
    int CurrentPage() const { return page_; }
    bool ShouldBeRemoved() const;

    std::string GetPrompt() override;
    void Interact(engine::Object& interactor) override;

    void Awake() override;
    void OnDestroy() override;

private:
    ModalDialog* ResolveDialog();
    void ShowPage(int index);
    void Complete();
    void Cancel();
    void ReleaseInput();

    engine::Ref<ModalDialog> guidanceDialogInstance_;
    DialogInputHold hold_{ControlHold::Guidance};  // what the guide takes, given back on release
    bool isGuidanceRunning_ = false;
    int page_ = -1;
};

}  // namespace game
