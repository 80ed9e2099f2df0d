/*
 * Forwards each question to the installed handler and gives a fixed answer when there is none, so
 * callers need no check of their own.
 */
#include "game/Systems/SaveGameGateway.h"

namespace game {

bool SaveGameGateway::TryPrepareLoad(const SaveGameConfigPtr& config, std::string& error) const {
    // On this path the handler alone decides what error holds.
    if (tryPrepareLoad) return tryPrepareLoad(config, error);
    error = NoSaveError;
    return false;
}

void SaveGameGateway::ClearPendingLoad() const {
    if (clearPendingLoad) clearPendingLoad();
}

// An empty std::function tests false, and the short circuit then keeps it from being called, which
// would throw.
bool SaveGameGateway::HasSave(const SaveGameConfigPtr& config) const { return hasSave && hasSave(config); }

bool SaveGameGateway::TryDeleteSave(const SaveGameConfigPtr& config, std::string& error) const {
    if (tryDeleteSave) return tryDeleteSave(config, error);
    error = NoSaveError;
    return false;
}

bool SaveGameGateway::IsGuidanceConsumedInPendingLoad(const std::string& id) const {
    return isGuidanceConsumedInPendingLoad && isGuidanceConsumedInPendingLoad(id);
}

bool SaveGameGateway::TrySave(engine::Object& player, engine::Object& inventory, const SaveGameConfigPtr& config,
                              std::string& error) const {
    if (trySave) return trySave(player, inventory, config, error);
    error = SaveFailedError;
    return false;
}

bool SaveGameGateway::TryConsumePendingLoad(engine::Object& player) const {
    return tryConsumePendingLoad && tryConsumePendingLoad(player);
}

// One instance for the whole program; handlers assigned through this reference are seen by every
// later caller.
SaveGameGateway& SaveGameGateway::Current() {
    static SaveGameGateway gateway;
    return gateway;
}

}  // namespace game
