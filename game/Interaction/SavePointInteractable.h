#pragma once
// A save point in the world: looked at and used like any interactable, it saves the game
// through the save service (reached through SaveGameGateway, which the service fills in). A
// price from the config is charged first and given back when the save fails; nobody saves, and
// nothing is charged, while wanted. Every outcome is a notification.
#include <string>

#include "engine/Core/Component.h"
#include "game/Core/IInteractable.h"
#include "game/Systems/SaveGameConfig.h"

namespace game {

class SavePointInteractable : public engine::Component, public IInteractable {
public:
    std::string prompt = "Save Game";
    std::string saveSuccessMessage = "Game saved";
    std::string saveErrorMessage = "Save failed";
    std::string wantedErrorMessage = "Cannot save while wanted";
    SaveGameConfigPtr saveConfig;

    // The config's price (0 without a config).
    int Price() const;
    // The translated label, with the price "Save Game ($500)" when there is one to show.
    std::string GetPrompt() override;
    void Interact(engine::Object& interactor) override;
};

}  // namespace game
