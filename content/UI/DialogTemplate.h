#pragma once
// The modal dialog of the game's screens: a full-screen dimming backdrop (which is the dialog
// object, with its backdrop button) holding a centred window with a title, a message and the
// confirm and cancel buttons, on a canvas of its own above the HUD. The dialog starts hidden.
namespace engine {
class Scene;
}

namespace game {
class ModalDialog;
}

namespace content {

game::ModalDialog* CreateModalDialog(engine::Scene& scene);

}  // namespace content
