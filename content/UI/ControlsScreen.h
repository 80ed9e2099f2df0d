#pragma once
// The controls screen of the main menu: every action of the action map with its bindings, a
// button per binding that waits for the next key or pad button to rebind it, and a reset to
// the defaults. Hidden until the menu opens it.
namespace engine {
class Object;
class Transform;
}  // namespace engine

namespace game {
class MenuManager;
}

namespace content {

engine::Object* BuildControlsPanel(engine::Transform& root, game::MenuManager& menu);

}  // namespace content
