#pragma once
// The save game as the content sets it up: one config for the menu and the save points (the
// default file, a free save, every weapon definition in the catalog), the save point inside the
// safehouse at the start, and the service's answers installed for the whole run.
#include "engine/Core/Scene.h"
#include "game/Systems/SaveGameConfig.h"

namespace game {
class SavePointInteractable;
}

namespace content {

class CityLayout;

const game::SaveGameConfigPtr& SaveConfig();
// A lit kiosk at every "SavePoint" of the city, used with the interact key.
int AddSavePoints(engine::Scene& scene, const CityLayout& city);
// One save point object at the spot, facing `yaw` (degrees).
game::SavePointInteractable* AddSavePoint(engine::Scene& scene, const engine::Vec3& floor, float yaw);
// Installs the save service's answers (the menu, save points and the player ask them).
void RegisterSaveGame();

}  // namespace content
