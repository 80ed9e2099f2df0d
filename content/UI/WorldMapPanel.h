#pragma once
// The world map panel of "World": a screen canvas "WorldMapView" (scaled from 1920 x 1080,
// above the touch controls, below the pause menu and dialogs) with a dark backdrop, the city
// picture in "DialogPanel/MapArea" (kept square), the player's arrow, the objective marker and
// a close button. The view maps positions with the picture's own world bounds. Built hidden;
// the pause manager shows it.
namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace game {
class WorldMapView;
}

namespace content {

struct CityMapPicture;

constexpr int WorldMapSortingOrder = 1800;

game::WorldMapView* BuildWorldMapPanel(engine::Scene& scene, const CityMapPicture& picture);

class CityLayout;

// The round minimap in the HUD's left column, under the vitals (part of "HUDRoot", so it hides
// with the gameplay HUD): the map panel's picture around the player, with the hospital, the
// police station, the shops, the save point and the faction join points marked.
void BuildHudMinimap(engine::Object& hud, const game::WorldMapView& map, const CityLayout& city,
                     engine::Object* player);

}  // namespace content
