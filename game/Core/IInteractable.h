#pragma once
// Something the player can use by looking at it within reach and pressing interact: a door, a
// pickup, a save point. GetPrompt is the already translated text the HUD shows while it is in
// view (empty shows none); Interact performs the use, with the player's object as interactor.
#include <string>

namespace engine {
class Object;
}

namespace game {

class IInteractable {
public:
    virtual ~IInteractable() = default;
    virtual std::string GetPrompt() = 0;
    virtual void Interact(engine::Object& interactor) = 0;
};

// The interactable of a struck object: the first one on the object, else on its nearest parent
// that has one (active objects only); null when none.
IInteractable* FindInteractable(engine::Object& struck);

}  // namespace game
