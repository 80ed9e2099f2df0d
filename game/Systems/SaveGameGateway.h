#pragma once
// What the menu and the guidance points ask of the save game: prepare the save as the pending
// load, discard a prepared load, delete the save, and whether a guide's id is consumed in the
// pending load. The save service installs its answers when it is there; until then every
// question answers "no save" ("No save found"), so the menu starts new games.
#include <functional>
#include <string>

namespace game {

struct SaveGameGateway {
    // True with the save held as the pending load; false with the reason ("No save found" when
    // there is none).
    std::function<bool(std::string& error)> tryPrepareLoad;
    std::function<void()> clearPendingLoad;
    std::function<bool()> hasSave;
    // True when the save was deleted (a prepared load is discarded with it).
    std::function<bool(std::string& error)> tryDeleteSave;
    std::function<bool(const std::string& id)> isGuidanceConsumedInPendingLoad;

    static constexpr const char* NoSaveError = "No save found";

    bool TryPrepareLoad(std::string& error) const;
    void ClearPendingLoad() const;
    bool HasSave() const;
    bool TryDeleteSave(std::string& error) const;
    bool IsGuidanceConsumedInPendingLoad(const std::string& id) const;

    static SaveGameGateway& Current();
    static void ResetRuntimeState() { Current() = SaveGameGateway{}; }
};

}  // namespace game
