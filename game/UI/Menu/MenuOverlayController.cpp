/*
 * Builds a copy of the menu template under its own transform, then shows or hides that copy;
 * without a template both calls do nothing.
 */
#include "game/UI/Menu/MenuOverlayController.h"

#include "engine/Core/Object.h"
#include "engine/Core/Template.h"
#include "game/UI/Menu/MenuManager.h"

namespace game {

void MenuOverlayController::Awake() {
    if (!menuPrefab) return;
    engine::Object* copy = engine::Instantiate(*menuPrefab, &GetTransform());
    if (!copy) return;
    copy->SetName(menuPrefab->Name());
    instance_ = copy;
    menuManager_ = copy->GetComponentInChildren<MenuManager>(true);
    if (hideOnStart) copy->SetActive(false);
}

bool MenuOverlayController::IsVisible() const {
    const engine::Object* o = instance_.Get();
    return o && o->ActiveSelf();
}

void MenuOverlayController::SetVisible(bool visible, bool pauseMode) {
    // The mode is set before activation, so the menu does not come up with the previous one.
    if (MenuManager* m = menuManager_.Get()) m->SetPauseMode(pauseMode);
    if (engine::Object* o = instance_.Get()) o->SetActive(visible);
}

}  // namespace game
