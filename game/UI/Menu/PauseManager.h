#pragma once
// Pauses the world under the menu overlay and opens the world map, from the player's Pause and
// MapToggle presses (Escape or the touch menu button; the map key or the touch map button).
// The map goes first: with the map closed a map press opens it unless the game is paused (then
// the press is swallowed); with it open a map press or Escape closes it; either way the frame's
// input ends there, so the Escape that closes the map does not also pause. Pause presses toggle
// the pause menu. Time scale, control and pointer belong to the ControlArbiter: the pause menu
// and the map each hold their reason while they are up.
#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"

namespace engine {
class Template;
}

namespace game {

class MenuOverlayController;

class PauseManager : public engine::Component {
public:
    static constexpr const char* WorldMapViewName = "WorldMapView";

    engine::Ref<MenuOverlayController> menuOverlay;
    const engine::Template* worldMapViewPrefab = nullptr;
    engine::Ref<engine::Object> objectiveTarget;

    bool IsPaused() const { return isPaused_; }
    bool IsWorldMapOpen() const { return isWorldMapOpen_; }
    engine::Object* WorldMapView() const { return worldMapView_.Get(); }

    void PauseGame();
    void ResumeGame();
    void OpenWorldMap();
    void CloseWorldMap();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Object* ResolveWorldMapView();

    bool isPaused_ = false;
    bool isWorldMapOpen_ = false;
    engine::EventHandle closeSubscription_ = 0;
    engine::Ref<engine::Object> worldMapView_;
};

}  // namespace game
