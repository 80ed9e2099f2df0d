// The state dump's view of the touch layer ("touchControls"), the world map ("worldMap"), the
// damage vignette ("vignette") and the HUD's minimap ("minimap").
#include <string>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/UI/RectTransform.h"
#include "game/Systems/MobileInputState.h"
#include "game/UI/DamageVignetteOverlay.h"
#include "game/UI/HudMinimap.h"
#include "game/UI/Map/WorldMapView.h"
#include "game/UI/Mobile/MobileButton.h"
#include "game/UI/Mobile/MobileControlsVisibility.h"
#include "game/UI/Mobile/TouchLookArea.h"
#include "game/UI/Mobile/VirtualJoystick.h"

namespace content {
namespace {

using engine::DumpValue;

// Writes a vector as a two-element array, x first; also used for normalized map positions.
DumpValue Pair(engine::Vec2 v) { return DumpValue(DumpValue::Array{DumpValue(v.x), DumpValue(v.y)}); }

// Describes the touch layer. The input values from "move" to "brake" are written only when there
// is an active hub, so a reader should look at "hubActive" before using them.
void DumpTouch(DumpValue& root) {
    engine::Scene& scene = engine::SceneManager::Active();
    auto& d = root["touchControls"];
    // The search includes inactive objects, so "present" can be true while "shown" is false, as
    // when the canvas has switched itself off.
    const auto* visibility = scene.FindObjectOfType<game::MobileControlsVisibility>(true);
    d["present"] = visibility != nullptr;
    d["shown"] = visibility && visibility->GetObject().ActiveInHierarchy();
    d["onFootShown"] = visibility && visibility->OnFootShown();
    d["vehicleShown"] = visibility && visibility->VehicleShown();
    DumpValue::Array shown, held;
    // Unlike the search above, these scans do not ask for inactive objects, so the lists cover the
    // widgets of the set now in use. A held widget is named in both lists.
    for (const auto* b : scene.FindObjectsOfType<game::MobileButton>()) {
        shown.emplace_back(b->GetObject().Name());
        if (b->IsPressed()) held.emplace_back(b->GetObject().Name());
    }
    for (const auto* s : scene.FindObjectsOfType<game::VirtualJoystick>()) {
        shown.emplace_back(s->GetObject().Name());
        if (s->IsHeld()) held.emplace_back(s->GetObject().Name());
    }
    for (const auto* a : scene.FindObjectsOfType<game::TouchLookArea>()) {
        shown.emplace_back(a->GetObject().Name());
        if (a->IsHeld()) held.emplace_back(a->GetObject().Name());
    }
    d["widgetsShown"] = DumpValue(std::move(shown));
    d["widgetsHeld"] = DumpValue(std::move(held));
    const game::MobileInputState* hub = game::MobileInputState::Active();
    d["hubActive"] = hub != nullptr;
    if (hub) {
        d["move"] = Pair(hub->MoveInput());
        d["vehicleLook"] = Pair(hub->VehicleLookInput());
        d["fireHeld"] = hub->FireHeld();
        d["aimHeld"] = hub->AimHeld();
        d["sprintHeld"] = hub->SprintHeld();
        d["throttle"] = hub->VehicleThrottle();
        d["steer"] = hub->VehicleSteer();
        d["brake"] = hub->VehicleBrake();
    }
}

// Describes the world map. Without a map view the entry ends after "present" and "open", both
// false.
void DumpMap(DumpValue& root) {
    engine::Scene& scene = engine::SceneManager::Active();
    auto& d = root["worldMap"];
    const game::WorldMapView* view = scene.FindObjectOfType<game::WorldMapView>(true);
    d["present"] = view != nullptr;
    d["open"] = view && view->IsVisible();
    if (!view) return;
    d["worldMin"] = Pair(view->worldMin);
    d["worldMax"] = Pair(view->worldMax);
    // The target can be unset; "player" is then left out instead of being reported as {0, 0}.
    if (const engine::Object* target = view->playerTarget.Get()) {
        float nx = 0, ny = 0;
        view->GetNormalizedMapPosition(target->GetTransform().Position(), nx, ny);
        d["player"] = Pair({nx, ny});
    }
    if (const engine::RectTransform* icon = view->playerIcon.Get()) d["playerIcon"] = Pair(icon->AnchoredPosition());
    const engine::RectTransform* objective = view->objectiveIcon.Get();
    // Needs an icon, the icon's own active flag and a set target. The flag is the icon's own, not
    // that of its parents, so this can be true while the map is closed.
    d["objectiveShown"] = objective && objective->GetObject().ActiveSelf() && view->objectiveTarget.IsSet();
}

// Without an overlay only "present" is written. Otherwise the current alpha stands beside the
// target alpha and the hold timer, so a fade can be followed from one dump to the next.
void DumpVignette(DumpValue& root) {
    const auto* overlay = engine::SceneManager::Active().FindObjectOfType<game::DamageVignetteOverlay>(true);
    auto& d = root["vignette"];
    d["present"] = overlay != nullptr;
    if (!overlay) return;
    d["alpha"] = overlay->CurrentAlpha();
    d["target"] = overlay->TargetAlpha();
    d["hold"] = overlay->HoldTimer();
}

// An inactive minimap is still found and described, with "shown" false. "markers" counts the whole
// list and "markersInView" the visible part, so the two can differ.
void DumpMinimap(DumpValue& root) {
    const auto* minimap = engine::SceneManager::Active().FindObjectOfType<game::HudMinimap>(true);
    auto& d = root["minimap"];
    d["present"] = minimap != nullptr;
    if (!minimap) return;
    d["shown"] = minimap->GetObject().ActiveInHierarchy();
    d["centre"] = Pair(minimap->Centre());
    d["heading"] = minimap->Heading();
    d["radius"] = minimap->viewRadius;
    d["markers"] = static_cast<int>(minimap->markers.size());
    d["markersInView"] = minimap->VisibleMarkers();
}

}  // namespace

void RegisterTouchStateDump() {
    // The ids outlive the call so that a later call can find its earlier providers; 0 means
    // nothing has been registered yet.
    static int ids[4] = {0, 0, 0, 0};
    // Old providers are removed before the new ones are added, so calling this again leaves one
    // provider for each name instead of two.
    for (int& id : ids) {
        if (id) engine::StateDump::RemoveProvider(id);
    }
    ids[0] = engine::StateDump::AddProvider("touchControls", DumpTouch);
    ids[1] = engine::StateDump::AddProvider("worldMap", DumpMap);
    ids[2] = engine::StateDump::AddProvider("vignette", DumpVignette);
    ids[3] = engine::StateDump::AddProvider("minimap", DumpMinimap);
}

}  // namespace content
