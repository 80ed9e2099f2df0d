#pragma once
// The one save slot: a JSON file (SaveGameData.h) in the data folder, "last_save.json" unless
// the config names another plain file name. Static for the whole run.
//
// Saving builds the record from the player and writes it atomically (temporary file, flush,
// fsync, rename, folder sync): a crash or a full disk at any point leaves the old file or the
// new one, and any failure, the folder's sync included, is "Save failed", never a success.
// Loading is split in two: the menu reads and checks the file (TryPrepareLoad) and keeps it as
// the pending load across the change to the world scene; the player's first frame applies it
// once (TryConsumePendingLoad). A read is capped at 1 MiB; a file that is too big, not JSON or
// without a player object is "Save is corrupted"; no file is "No save found". Every serialiser
// exception stops at this boundary.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "game/Systems/Save/SaveGameData.h"
#include "game/Systems/SaveGameConfig.h"

namespace game {

class PlayerState;
class PlayerWeaponController;
class PlayerWeaponInventory;

class SaveGameService {
public:
    static constexpr int CurrentSaveVersion = SaveGameData::CurrentVersion;
    static constexpr const char* DefaultFileName = SaveGameConfig::DefaultFileName;
    static constexpr std::size_t MaxFileBytes = 1u << 20;
    static constexpr const char* SaveFailedError = "Save failed";
    static constexpr const char* NoSaveError = "No save found";
    static constexpr const char* CorruptedError = "Save is corrupted";
    static constexpr const char* DeleteFailedError = "Save delete failed";

    // The data folder joined with the config's file name (the default without a config).
    static std::filesystem::path GetSaveFilePath(const SaveGameConfig* config);
    // The file exists; false on any error.
    static bool HasSave(const SaveGameConfig* config);
    static bool TrySave(PlayerState* player, PlayerWeaponInventory* inventory, const SaveGameConfig* config,
                        std::string& error);
    // Reads the file into the pending load (replacing one prepared before).
    static bool TryPrepareLoad(const SaveGameConfigPtr& config, std::string& error);
    // Applies the pending load once; false (and the load stays pending) without one, a player
    // or an inventory. The weapon controller is optional.
    static bool TryConsumePendingLoad(PlayerState* player, PlayerWeaponInventory* inventory,
                                      PlayerWeaponController* weaponController);
    // Drops the pending load and forgets the consumed guides (a new game shows every guide).
    static void ClearPendingLoad();
    static bool TryDeleteSave(const SaveGameConfig* config, std::string& error);
    static bool IsGuidanceConsumedInPendingLoad(const std::string& id);

    // The record a save of this player would write now.
    static SaveGameData Capture(PlayerState& player, PlayerWeaponInventory& inventory);
    // Reads and checks the file without keeping it.
    static bool TryRead(const SaveGameConfig* config, SaveGameData& out, std::string& error);
    static bool HasPendingLoad();

    // What a load runs after the inventory is restored to clear the scene's development
    // markers (the scene folder's clean-up installs itself here).
    static void SetSceneCleanup(std::function<int()> cleanup);
    // Gives the menu, the save points, guidance and the player the service's answers
    // (SaveGameGateway) and adds `save` to the state dump.
    static void InstallGateway();
    static void ResetRuntimeState();

    // The last operation's outcome for the dump: "None", "Saved", "SaveFailed", "LoadPrepared",
    // "LoadFailed", "LoadApplied", "Deleted", "DeleteFailed"; and its error text.
    static const std::string& LastResult();
    static const std::string& LastError();
};

}  // namespace game
