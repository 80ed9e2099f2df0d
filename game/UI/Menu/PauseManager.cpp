/*
 * Turns the frame's pause and map presses into two states, paused and map open. Update consumes
 * the presses from the shared PlayerIntent and calls the open and close methods, which return
 * early when their state already holds. Entering a state takes its ControlArbiter hold and leaving
 * it gives the hold back; OnDestroy releases both. The map view is found or built when first
 * needed and then kept by reference.
 */
#include "game/UI/Menu/PauseManager.h"

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "game/Core/PlayerIntent.h"
#include "game/Player/ControlArbiter.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/UI/Map/WorldMapView.h"
#include "game/UI/Menu/ControlsScreen.h"
#include "game/UI/Menu/MenuManager.h"
#include "game/UI/Menu/MenuOverlayController.h"

namespace game {

void PauseManager::Awake() {
    if (!menuOverlay.IsSet()) menuOverlay = GetScene().FindObjectOfType<MenuOverlayController>(true);
    // A world that starts has nothing up.
    MenuManager::IsPauseMenu = false;
}

void PauseManager::OnDestroy() {
    // The flag is static and outlives this object, so a world destroyed while paused has to clear
    // it.
    if (isPaused_) MenuManager::IsPauseMenu = false;
    ControlArbiter::Release(ControlHold::PauseMenu);
    ControlArbiter::Release(ControlHold::WorldMap);
    // The close handler captures this, so it must not stay on a map view that outlives the
    // component.
    if (engine::Object* view = worldMapView_.Get()) {
        if (game::WorldMapView* map = view->GetComponent<game::WorldMapView>()) map->CloseRequested.Unsubscribe(closeSubscription_);
    }
}

void PauseManager::Update() {
    PlayerIntent& intent = PlayerIntent::Current();
    // A controls-screen slot waiting for its key takes Escape and M for itself.
    if (ControlsScreen::IsCapturing()) {
        intent.Consume(IntentPress::Pause);
        intent.Consume(IntentPress::MapToggle);
        return;
    }
    const bool mapToggle = intent.Consume(IntentPress::MapToggle);
    if (!isWorldMapOpen_) {
        if (mapToggle) {
            if (!isPaused_) OpenWorldMap();
            return;
        }
    } else {
        // Consumed into a variable first: inside the || below, a map press would short-circuit and
        // leave a Pause press of the same frame unconsumed.
        const bool escape = intent.Consume(IntentPress::Pause);
        if (mapToggle || escape) CloseWorldMap();
        return;
    }
    if (intent.Consume(IntentPress::Pause)) {
        if (isPaused_) {
            ResumeGame();
        } else {
            PauseGame();
        }
    }
}

void PauseManager::PauseGame() {
    if (isPaused_) return;
    if (isWorldMapOpen_) CloseWorldMap();
    isPaused_ = true;
    // Raised before the overlay is shown, so code that runs as the menu activates already reads
    // the paused state.
    MenuManager::IsPauseMenu = true;
    ControlArbiter::Acquire(ControlHold::PauseMenu);
    if (MenuOverlayController* overlay = menuOverlay.Get()) overlay->ShowPauseMenu();
}

void PauseManager::ResumeGame() {
    if (!isPaused_) return;
    isPaused_ = false;
    MenuManager::IsPauseMenu = false;
    if (MenuOverlayController* overlay = menuOverlay.Get()) overlay->HideMenu();
    ControlArbiter::Release(ControlHold::PauseMenu);
}

engine::Object* PauseManager::ResolveWorldMapView() {
    // Search order: the remembered view, a map component even if inactive, an object of the known
    // name, then a new copy of the prefab. The last two may lack the map component, which is why
    // callers also handle a plain object.
    if (engine::Object* v = worldMapView_.Get()) return v;
    engine::Object* view = nullptr;
    if (game::WorldMapView* map = GetScene().FindObjectOfType<game::WorldMapView>(true)) view = &map->GetObject();
    if (!view) view = GetScene().FindObject(WorldMapViewName, true);
    if (!view && worldMapViewPrefab) {
        view = engine::Instantiate(*worldMapViewPrefab);
        if (view) view->SetName(worldMapViewPrefab->Name());
    }
    if (view) {
        view->GetTransform().SetAsLastSibling();
        if (game::WorldMapView* map = view->GetComponent<game::WorldMapView>()) {
            // The map's own close button closes it like the map key.
            map->CloseRequested.Unsubscribe(closeSubscription_);
            closeSubscription_ = map->CloseRequested.Subscribe([this] { CloseWorldMap(); });
            // Left hidden here; OpenWorldMap hands over the targets before showing it.
            map->Hide();
        } else {
            view->SetActive(false);
        }
    }
    worldMapView_ = view;
    return view;
}

void PauseManager::OpenWorldMap() {
    if (isWorldMapOpen_) return;
    engine::Object* view = ResolveWorldMapView();
    if (!view) {
        engine::Log::Warning("PauseManager", "World map cannot open: WorldMapView is not assigned or failed to instantiate.");
        return;
    }
    if (game::WorldMapView* map = view->GetComponent<game::WorldMapView>()) {
        engine::Object* player = nullptr;
        if (auto* c = GetScene().FindObjectOfType<FirstPersonController>()) {
            player = &c->GetObject();
        } else if (auto* p = GetScene().FindObjectOfType<PlayerState>()) {
            player = &p->GetObject();
        }
        map->SetPlayerTarget(player);
        map->SetObjectiveTarget(objectiveTarget.Get());
        map->Show();
    } else {
        view->SetActive(true);
    }
    // Reached once a view exists, so a failed open leaves no control hold behind without a map to
    // close.
    isWorldMapOpen_ = true;
    ControlArbiter::Acquire(ControlHold::WorldMap);
}

void PauseManager::CloseWorldMap() {
    if (!isWorldMapOpen_) return;
    // If the view has been destroyed meanwhile, the state and the hold are still cleared below.
    if (engine::Object* view = worldMapView_.Get()) {
        if (game::WorldMapView* map = view->GetComponent<game::WorldMapView>()) {
            map->Hide();
        } else {
            view->SetActive(false);
        }
    }
    isWorldMapOpen_ = false;
    ControlArbiter::Release(ControlHold::WorldMap);
}

}  // namespace game
