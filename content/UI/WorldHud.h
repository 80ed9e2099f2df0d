#pragma once
// The heads-up display of "World": a screen canvas "HUD" (scaled from 1920 x 1080) with the
// HUDController, laid out for screens from 16:9 to 20:9. Top left: health and armor bars with
// their icons, the faction icon and line. Top right: money and the wanted stars. Top centre:
// the arrest line and bar. Centre: the crosshair, the "WASTED"/"BUSTED" overlay and the
// recovery panel. Bottom centre: the interaction prompt. Bottom right: weapon name, icon and
// ammunition on foot, or speed, gear and vehicle health while driving (they share the corner).
// The gameplay elements live under "HUDRoot", which the game-over overlay hides.
namespace engine {
class Scene;
}

namespace game {
class HUDController;
}

namespace content {

// Builds the HUD into the scene (build it before the player, who joins the first HUD it finds)
// and registers the UI resources it loads. The HUD starts with the display reset.
game::HUDController* BuildWorldHud(engine::Scene& scene);

}  // namespace content
