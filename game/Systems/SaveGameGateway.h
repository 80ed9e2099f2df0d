#pragma once
// What the menu, the save points, the guidance points and the player ask of the save game:
// prepare the save as the pending load, discard a prepared load, delete the save, save now,
// apply the pending load to the player at his first frame, and whether a guide's id is consumed
// in the pending load. The save service (game/Systems/Save, above the folders that ask) installs
// its answers; until then every question answers "no save" ("No save found"), so the menu starts
// new games, and a save answers "Save failed".
#include <functional>
#include <string>

#include "game/Systems/SaveGameConfig.h"

namespace engine {
class Object;
}

namespace game {

struct SaveGameGateway {
    // True with the save held as the pending load; false with the reason ("No save found" when
    // there is none).
    std::function<bool(const SaveGameConfigPtr& config, std::string& error)> tryPrepareLoad;
    std::function<void()> clearPendingLoad;
    std::function<bool(const SaveGameConfigPtr& config)> hasSave;
    // True when the save was deleted (a prepared load is discarded with it).
    std::function<bool(const SaveGameConfigPtr& config, std::string& error)> tryDeleteSave;
    std::function<bool(const std::string& id)> isGuidanceConsumedInPendingLoad;
    // Saves the player: `player` carries the PlayerState, `inventory` the weapon inventory.
    std::function<bool(engine::Object& player, engine::Object& inventory, const SaveGameConfigPtr& config,
                       std::string& error)>
        trySave;
    // Applies the pending load once to the player (the object carrying the PlayerState).
    std::function<bool(engine::Object& player)> tryConsumePendingLoad;

    static constexpr const char* NoSaveError = "No save found";
    static constexpr const char* SaveFailedError = "Save failed";

    bool TryPrepareLoad(const SaveGameConfigPtr& config, std::string& error) const;
    void ClearPendingLoad() const;
    bool HasSave(const SaveGameConfigPtr& config) const;
    bool TryDeleteSave(const SaveGameConfigPtr& config, std::string& error) const;
    bool IsGuidanceConsumedInPendingLoad(const std::string& id) const;
    bool TrySave(engine::Object& player, engine::Object& inventory, const SaveGameConfigPtr& config,
                 std::string& error) const;
    bool TryConsumePendingLoad(engine::Object& player) const;

    static SaveGameGateway& Current();
    static void ResetRuntimeState() { Current() = SaveGameGateway{}; }
};

}  // namespace game
