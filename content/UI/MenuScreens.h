#pragma once
// The main menu as the menu scene shows it and as the world's pause overlay copies it: a canvas
// "MainMenu" with the title, a column of buttons (PLAY or RESUME, Load Last Save, Settings,
// Controls, Guide, Reset Progress, Quit), the hint line, the settings screen and the controls
// screen (both hidden until opened) and the menu's dialog. Also the guides' pages and the
// template of the dialog a guidance point shows its guide in.
#include <memory>

namespace engine {
class Object;
class Scene;
class Template;
}  // namespace engine

namespace game {
struct GuidanceSequenceConfig;
}

namespace content {

// The menu canvas at sorting order `order`, its MenuManager awake and its panels hidden.
engine::Object* BuildMainMenu(engine::Scene& scene, int order);
// The menu as a template ("MainMenu") for the world's pause overlay.
const engine::Template& MainMenuTemplate();
// The dialog a guidance point instantiates under the HUD's canvas ("GuidanceDialog").
const engine::Template& GuidanceDialogTemplate();
// The pages of the menu's "Guide" button and of the guidance point at the start.
std::shared_ptr<const game::GuidanceSequenceConfig> MenuGuide();
std::shared_ptr<const game::GuidanceSequenceConfig> StartGuide();

}  // namespace content
