#include "game/Systems/SaveGameGateway.h"

namespace game {

bool SaveGameGateway::TryPrepareLoad(std::string& error) const {
    if (tryPrepareLoad) return tryPrepareLoad(error);
    error = NoSaveError;
    return false;
}

void SaveGameGateway::ClearPendingLoad() const {
    if (clearPendingLoad) clearPendingLoad();
}

bool SaveGameGateway::HasSave() const { return hasSave && hasSave(); }

bool SaveGameGateway::TryDeleteSave(std::string& error) const {
    if (tryDeleteSave) return tryDeleteSave(error);
    error = NoSaveError;
    return false;
}

bool SaveGameGateway::IsGuidanceConsumedInPendingLoad(const std::string& id) const {
    return isGuidanceConsumedInPendingLoad && isGuidanceConsumedInPendingLoad(id);
}

SaveGameGateway& SaveGameGateway::Current() {
    static SaveGameGateway gateway;
    return gateway;
}

}  // namespace game
