/*
 * Sets up the HUD and hands out its panels, which are separate components on the same object.
 * Awake first prepares the services and overlays, then resolves the references, and last writes a
 * neutral display through the setters, so no placeholder content from the scene stays on screen.
 * Panels are created on first use through PartOf.
 */
#include "game/UI/HUDController.h"

#include "engine/Core/Object.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/RectTransform.h"
#include "game/Localization/LocalizationService.h"
#include "game/UI/SceneFadeOverlay.h"
#include "game/Systems/PlayerIntentSampler.h"
#include "game/UI/HudElements.h"
#include "game/UI/Notifications/UserNotificationCenterUI.h"

namespace game {

// Fills the slot with the component already on the object, or adds one, so a part set up in the
// scene keeps its settings and the accessors work in any order, even before Awake.
template <typename Part> Part& HUDController::PartOf(engine::Ref<Part>& slot) {
    if (!slot) {
        Part* part = GetComponent<Part>();
        slot = part ? part : GetObject().AddComponent<Part>();
    }
    return *slot;
}

HudVitals& HUDController::Vitals() { return PartOf(vitals_); }
HudStatusPanel& HUDController::Status() { return PartOf(status_); }
HudWeaponPanel& HUDController::Weapon() { return PartOf(weapon_); }
HudVehiclePanel& HUDController::Vehicle() { return PartOf(vehicle_); }
HudWantedPanel& HUDController::Wanted() { return PartOf(wanted_); }
HudGameOver& HUDController::GameOver() { return PartOf(gameOver_); }

void HUDController::Awake() {
    PlayerIntentSampler::Install();
    // The scene fade first, then the notification centre, so messages have somewhere to go;
    // the damage vignette joins here once it exists.
    LocalizationService::Initialize(nullptr);
    SceneFadeOverlay::EnsureForHud(*this);
    notificationCenter_ = UserNotificationCenterUI::EnsureForHud(&GetObject(), notificationProfile);
    RootHud();
    if (!rootCanvas) rootCanvas = GetComponentInChildren<engine::Canvas>(true);
    HudWeaponPanel& weapon = Weapon();
    // A crosshair assigned beforehand is kept; the lookup by name is only a fallback.
    if (!weapon.crosshair) weapon.crosshair = hud::DirectChild(GetObject(), "Crosshair");
    Vehicle().Resolve();
    Vitals().PrepareBars();

    // The display at creation.
    SetInteractPrompt("");
    SetWeaponName("");
    SetWeaponIcon(nullptr);
    SetAmmo(0, 0, true);
    SetMoney(0);
    SetCrosshairVisible(true);
    SetVehicleHudVisible(false);
    SetWantedStatus(WantedLevel::None, 0, false);
    SetArrestProgress(0.0f);
    Status().Reset();
    ShowGameOver(false, "WASTED");
}

// Falls back to the HUD's own object when there is no "HUDRoot" child, and remembers the result.
engine::Object* HUDController::RootHud() {
    if (!rootHud) {
        engine::Object* root = hud::DirectChild(GetObject(), "HUDRoot");
        rootHud = root ? root : &GetObject();
    }
    return rootHud.Get();
}

// New elements need a parent that takes part in UI layout: the HUD itself if it has a
// RectTransform, else the canvas. The HUD's plain transform is the last resort.
engine::Transform& HUDController::CreationParent() const {
    if (GetObject().GetComponent<engine::RectTransform>()) return GetTransform();
    if (engine::Canvas* canvas = rootCanvas.Get()) return canvas->GetTransform();
    return GetTransform();
}

std::shared_ptr<engine::Sprite> HUDController::BarSprite() { return hud::BarSprite(); }

}  // namespace game
