#pragma once
// Where a world object's dialog goes: the canvas that holds the HUD, else the active root
// canvas drawn last (the deeper one in the hierarchy on a tie). The dialog is made from its
// template under that canvas, stretched over it and drawn over its siblings.
namespace engine {
class Canvas;
class Scene;
class Template;
}  // namespace engine

namespace game {

class ModalDialog;

engine::Canvas* FindDialogCanvas(engine::Scene& scene);
// The dialog made from the template (named after it); null without a canvas or a dialog in it.
ModalDialog* InstantiateDialog(const engine::Template& dialogTemplate, engine::Scene& scene);

}  // namespace game
