/*
 * Keeps one save slot and moves player state between the running game and its file. A save goes
 * through Capture, SaveGameJson::Write and an atomic write; a load goes through TryRead into the
 * pending record in State, and TryConsumePendingLoad later applies that record to the player, the
 * inventory, guidance and the gangster progression. The pending data and its config are set
 * together and dropped together. InstallGateway connects these calls to SaveGameGateway, and the
 * state dump reports the outcome that Note last stored.
 */
#include "game/Systems/Save/SaveGameService.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <utility>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Platform/DataDirectory.h"
#include "engine/Platform/FileSystem.h"
#include "game/Core/IWantedLevels.h"
#include "game/Interaction/GuidanceProgressSystem.h"
#include "game/Interaction/SavePointInteractable.h"
#include "game/Missions/GangsterSpawnProgressionSystem.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Systems/SaveGameGateway.h"
#include "game/Weapons/WeaponData.h"

namespace game {
namespace {

constexpr const char* Tag = "SaveGameService";

// Shared by the static methods and the dump. pendingLoadData and pendingConfig form a pair:
// TryPrepareLoad fills both, and TryConsumePendingLoad and ClearPendingLoad empty both.
struct State {
    std::optional<SaveGameData> pendingLoadData;
    SaveGameConfigPtr pendingConfig;
    std::string lastResult = "None";
    std::string lastError;
    // The config of the last call, so the dump looks at the file the game uses.
    SaveGameConfigPtr lastConfig;
};

// The static is built on the first call, so there is no dependence on the order in which other
// globals are initialised.
State& S() {
    static State state;
    return state;
}

// Held apart from State, so ResetRuntimeState leaves an installed hook in place.
std::function<int()>& SceneCleanup() {
    static std::function<int()> cleanup;
    return cleanup;
}

// The error defaults to empty, so noting a success also wipes the text of an earlier failure.
void Note(const char* result, std::string error = {}) {
    S().lastResult = result;
    S().lastError = std::move(error);
}

// An empty string counts as blank too, because all_of is true for an empty range.
bool Blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Any number maps to a faction, so an out-of-range value in the file cannot produce an invalid
// enum: -3 gives Civilian, 1 gives Gang and 7 gives Police.
NpcFaction FactionFrom(std::int32_t value) {
    if (value <= 0) return NpcFaction::Civilian;
    return value == 1 ? NpcFaction::Gang : NpcFaction::Police;
}

// The yaw (degrees) the rotation faces, or nothing when it looks straight up or down.
std::optional<float> YawOf(const engine::Quat& q) {
    // Rotating the +Z axis gives the facing direction. Its x and z parts alone decide the yaw: (0,
    // 0, 1) gives 0 degrees and (1, 0, 0) gives 90.
    const engine::Vec3 f = q * engine::Vec3(0.0f, 0.0f, 1.0f);
    // With both parts near zero the angle would be decided by rounding noise, so the caller keeps
    // the current yaw instead.
    if (std::abs(f.x) < 1e-5f && std::abs(f.z) < 1e-5f) return std::nullopt;
    return std::atan2(f.x, f.z) * 57.29577951308232f;
}

// Position and rotation are each optional, and a missing one keeps the player's present value.
// With a first-person controller only the yaw of the saved rotation is used; without one the full
// rotation is set on the transform.
void ApplyPose(PlayerState& player, const SavePlayerData& saved) {
    engine::Transform& t = player.GetTransform();
    const engine::Vec3 position = saved.position ? engine::Vec3(saved.position->x, saved.position->y, saved.position->z)
                                                 : t.Position();
    std::optional<engine::Quat> rotation;
    // This constructor takes w first, while Capture fills the saved quaternion as x, y, z, w, so
    // the parts are passed by name.
    if (saved.rotation) rotation = engine::Quat(saved.rotation->w, saved.rotation->x, saved.rotation->y, saved.rotation->z);
    FirstPersonController* fps = player.controller.Get();
    if (!fps) fps = player.GetComponent<FirstPersonController>();
    if (fps) {
        // The controller moves the capsule (not only the transform) and re-syncs the camera's
        // first-person mode, which would otherwise turn the player back on its next frame.
        const std::optional<float> yaw = rotation ? YawOf(*rotation) : std::nullopt;
        const float currentYaw = engine::QuatToEuler(t.Rotation()).y;
        fps->Teleport(position, yaw.value_or(currentYaw));
        return;
    }
    // Without a first-person controller the capsule is still moved through its own Teleport when
    // there is one; the transform is written directly only when there is neither.
    if (engine::CharacterController* cc = player.GetComponent<engine::CharacterController>()) {
        cc->Teleport(position);
    } else {
        t.SetPosition(position);
    }
    if (rotation) t.SetRotation(*rotation);
}

// Rebuilds the inventory from the saved ids. The steps depend on their order: reset, collect the
// known definitions, add weapons with their ammo, make sure of the fists, choose the current
// weapon, then let the controller catch up.
void RestoreInventory(const SavePlayerData& saved, const SaveGameConfig* config, PlayerWeaponInventory& inventory,
                      PlayerWeaponController* controller) {
    inventory.ResetToFist();
    // Every weapon the load can name: the config's catalog first, then the definitions in
    // memory (the fists, the controller's catalog); the first one registered for an id wins.
    std::map<std::string, WeaponDataPtr> byId;
    auto add = [&byId](const WeaponDataPtr& w) {
        // emplace leaves an existing entry alone, which is what makes the order of the add calls
        // below a priority order.
        if (w && !Blank(w->id)) byId.emplace(w->id, w);
    };
    if (config) {
        for (const WeaponDataPtr& w : config->WeaponCatalog()) add(w);
    }
    add(inventory.fistData);
    if (controller) {
        for (const WeaponDataPtr& w : controller->catalog) add(w);
    }
    for (const SaveWeaponState& w : saved.weapons) {
        if (Blank(w.weaponId)) continue;
        auto it = byId.find(w.weaponId);
        // An id that no catalog defines is skipped, and the rest of the save still loads.
        if (it == byId.end()) continue;
        const WeaponDataPtr& data = it->second;
        // A weapon listed twice is not added again; the later entry only goes on to set its ammo.
        if (!inventory.Has(data.get())) inventory.AddWithoutEquip(data);
        // A count the file left out keeps what the weapon has now.
        WeaponRuntimeStatePtr now = inventory.GetRuntimeState(data.get());
        // The test is for presence, so a saved 0 stays 0. A saved magazine of 5 without a reserve
        // becomes 5 and 30 when the weapon now has 30 in reserve, or 5 and 0 when it has no
        // runtime state.
        const long long mag = w.ammoInMag ? *w.ammoInMag : (now ? now->ammoInMag : 0);
        const long long reserve = w.ammoReserve ? *w.ammoReserve : (now ? now->ammoReserve : 0);
        inventory.SetRuntimeState(data, mag, reserve);
    }
    // Runs before the choice below, which can fall back to the fists only if the inventory holds
    // them.
    inventory.EnsureFist();
    WeaponDataPtr current;
    if (saved.currentWeaponId) {
        auto it = byId.find(*saved.currentWeaponId);
        // The saved weapon must be both known and held; otherwise current stays null and the fists
        // are tried next.
        if (it != byId.end() && inventory.Has(it->second.get())) current = it->second;
    }
    if (!current && inventory.fistData && inventory.Has(inventory.fistData.get())) current = inventory.fistData;
    if (current) inventory.SetCurrent(current);
    // Comes last, so the HUD is refreshed from the restored weapons and ammo.
    if (controller) {
        controller->ResetSwitchState();
        controller->SetWeaponsActive(true);
        controller->RefreshHUD();
    }
}

// Runs for each state dump and reads live values. A null lastConfig is fine here, since
// GetSaveFilePath then uses the default name.
void AddDump(engine::DumpValue& root) {
    engine::DumpValue& s = root["save"];
    const SaveGameConfig* config = S().lastConfig.get();
    // Only the file name goes into the dump, not the folder it lies in.
    s["file"] = SaveGameService::GetSaveFilePath(config).filename().string();
    s["filePresent"] = SaveGameService::HasSave(config);
    s["lastResult"] = S().lastResult;
    s["lastError"] = S().lastError;
    s["pendingLoad"] = SaveGameService::HasPendingLoad();
    engine::DumpValue::Array points;
    for (SavePointInteractable* p : engine::SceneManager::Active().FindObjectsOfType<SavePointInteractable>()) {
        engine::DumpValue e;
        e["name"] = p->GetObject().Name();
        const engine::Vec3 at = p->GetTransform().Position();
        e["position"].Append(at.x);
        e["position"].Append(at.y);
        e["position"].Append(at.z);
        e["price"] = p->Price();
        e["prompt"] = p->GetPrompt();
        points.push_back(std::move(e));
    }
    s["savePoints"] = std::move(points);
}

}  // namespace

std::filesystem::path SaveGameService::GetSaveFilePath(const SaveGameConfig* config) {
    const std::string name = config ? config->FileName() : std::string(DefaultFileName);
    // When Resolve gives no path for the name, the default file in the data folder is used, so the
    // caller still receives a path.
    if (auto path = engine::DataDirectory::Resolve(name)) return *path;
    return engine::DataDirectory::Path() / DefaultFileName;
}

bool SaveGameService::HasSave(const SaveGameConfig* config) {
    try {
        return engine::FileSystem::Exists(GetSaveFilePath(config));
    } catch (const std::exception&) {
        return false;
    }
}

// Reads the live objects and writes no file. Everything it stores has an optional counterpart on
// the load side, so a new field needs a rule there for records that lack it.
SaveGameData SaveGameService::Capture(PlayerState& player, PlayerWeaponInventory& inventory) {
    SaveGameData data;
    data.version = CurrentSaveVersion;
    data.savedAtUtc = SaveGameJson::UtcNowIso8601();
    data.sceneName = engine::SceneManager::Active().Name();
    SavePlayerData p;
    const engine::Vec3 pos = player.GetTransform().Position();
    const engine::Quat rot = player.GetTransform().Rotation();
    p.position = SaveVector3{pos.x, pos.y, pos.z};
    p.rotation = SaveQuaternion{rot.x, rot.y, rot.z, rot.w};
    p.dollars = player.Dollars();
    p.health = player.Health();
    p.armor = player.Armor();
    // Stored as a plain number; FactionFrom turns it back into a faction on load.
    p.faction = static_cast<std::int32_t>(player.Faction());
    p.currentWeaponId = inventory.Current() ? inventory.Current()->id : std::string();
    for (const WeaponDataPtr& w : inventory.Weapons()) {
        if (!w) continue;
        // The zeros stand when the weapon has no runtime state, so its counts are written as 0
        // rather than left out.
        SaveWeaponState state{w->id, 0, 0};
        if (WeaponRuntimeStatePtr r = inventory.GetRuntimeState(w.get())) {
            state.ammoInMag = r->ammoInMag;
            state.ammoReserve = r->ammoReserve;
        }
        p.weapons.push_back(std::move(state));
    }
    data.player = std::move(p);
    SaveMissionData missions;
    SaveGangsterSpawnProgressionData progression;
    GangsterSpawnProgressionSystem::FillSaveData(progression);
    missions.gangsterSpawnProgression = std::move(progression);
    GuidanceMissionsData guidance;
    GuidanceProgressSystem::FillSaveData(guidance);
    for (std::string& id : guidance.guidanceConsumedIds) {
        // Blank ids are dropped here, and the others are moved out of the local guidance record,
        // which is not used again.
        if (!Blank(id)) missions.guidanceConsumedIds.push_back(std::move(id));
    }
    data.missions = std::move(missions);
    return data;
}

// The caller gets only the fixed "Save failed" text, and the detailed reason goes to the log. On
// success error is left untouched.
bool SaveGameService::TrySave(PlayerState* player, PlayerWeaponInventory* inventory, const SaveGameConfig* config,
                              std::string& error) {
    if (!player || !inventory) {
        error = SaveFailedError;
        Note("SaveFailed", error);
        return false;
    }
    std::string reason;
    // Capturing and serialising happen inside the try as well, so an exception from either becomes
    // a failed save before the old file is touched.
    try {
        const std::filesystem::path path = GetSaveFilePath(config);
        const std::string text = SaveGameJson::Write(Capture(*player, *inventory));
        // A false result falls out of the try with reason filled by the call, and joins the
        // exception paths at the shared failure code below.
        if (engine::FileSystem::WriteAtomic(path, text, &reason, engine::FileSystem::Links::Refuse,
                                            engine::FileSystem::FolderSync::Required)) {
            engine::Log::Info(Tag, "Saved to '" + path.string() + "'");
            Note("Saved");
            return true;
        }
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "unknown error";
    }
    engine::Log::Warning(Tag, "Save failed: " + reason);
    error = SaveFailedError;
    Note("SaveFailed", error);
    return false;
}

// Assigns out only on success, so a failed read leaves the caller's record as it was. It changes
// no shared state and notes no result; TryPrepareLoad does both.
bool SaveGameService::TryRead(const SaveGameConfig* config, SaveGameData& out, std::string& error) {
    try {
        const std::filesystem::path path = GetSaveFilePath(config);
        // Checked on its own so that a missing file is told apart from one that exists but cannot
        // be read, which counts as corrupted.
        if (!engine::FileSystem::Exists(path)) {
            error = NoSaveError;
            return false;
        }
        std::string text, reason;
        if (!engine::FileSystem::ReadAll(path, MaxFileBytes, text, &reason)) {
            engine::Log::Warning(Tag, "Cannot read the save: " + reason);
            error = CorruptedError;
            return false;
        }
        std::string why;
        std::optional<SaveGameData> data = SaveGameJson::Read(text, &why);
        if (!data) {
            engine::Log::Warning(Tag, "The save '" + path.string() + "' cannot be loaded: " + why);
            error = CorruptedError;
            return false;
        }
        out = std::move(*data);
        return true;
    } catch (const std::exception& e) {
        engine::Log::Warning(Tag, std::string("Cannot read the save: ") + e.what());
    } catch (...) {
        engine::Log::Warning(Tag, "Cannot read the save");
    }
    // Both catch blocks end here, so an exception is reported just like an unreadable file.
    error = CorruptedError;
    return false;
}

bool SaveGameService::TryPrepareLoad(const SaveGameConfigPtr& config, std::string& error) {
    // Set before the read, so the dump looks at the requested file even when the load fails.
    S().lastConfig = config;
    SaveGameData data;
    // A failure returns before the pending pair is touched, so a load prepared earlier remains
    // pending.
    if (!TryRead(config.get(), data, error)) {
        Note("LoadFailed", error);
        return false;
    }
    S().pendingLoadData = std::move(data);
    // Sharing ownership keeps the config and its weapon catalog alive until RestoreInventory needs
    // them.
    S().pendingConfig = config;
    Note("LoadPrepared");
    return true;
}

bool SaveGameService::TryConsumePendingLoad(PlayerState* player, PlayerWeaponInventory* inventory,
                                            PlayerWeaponController* weaponController) {
    if (!S().pendingLoadData || !player || !inventory) return false;
    // Taken before anything is applied: a load is applied at most once.
    SaveGameData data = std::move(*S().pendingLoadData);
    SaveGameConfigPtr config = std::move(S().pendingConfig);
    // Moving out of an optional leaves it engaged with a moved-from value, so without the reset
    // HasPendingLoad would still answer true.
    S().pendingLoadData.reset();
    S().pendingConfig.reset();
    // The pending load is already gone at this point, so a record without a player is dropped, not
    // retried.
    if (!data.player) return false;
    const SavePlayerData& saved = *data.player;

    ApplyPose(*player, saved);
    // A missing, non-finite or non-positive health would bring the player back alive at 0.
    const float health = saved.health && *saved.health > 0.0f ? *saved.health : player->MaxHealth();
    const NpcFaction faction = saved.faction ? FactionFrom(*saved.faction) : player->Faction();
    player->ApplyLoadedState(health, saved.armor.value_or(player->Armor()), faction);
    // A negative amount becomes 0, for example -50, while a missing one leaves the player's money
    // alone.
    if (saved.dollars) player->SetMoney(std::max(0, *saved.dollars));
    // Capture stores no wanted level, so a loaded player starts without one.
    if (IWantedLevels* wanted = IWantedLevels::Current()) wanted->ClearWanted(&player->GetObject());
    RestoreInventory(saved, config.get(), *inventory, weaponController);
    // Calling an empty std::function throws, hence the test. The count it returns is not used.
    if (SceneCleanup()) SceneCleanup()();
    GuidanceMissionsData guidance;
    if (data.missions) guidance.guidanceConsumedIds = data.missions->guidanceConsumedIds;
    // Null means the save had no missions part, which differs from a missions part with an empty
    // id list.
    GuidanceProgressSystem::RestoreFromSave(data.missions ? &guidance : nullptr);
    // Without a record the progression starts again, as in a new game.
    const SaveGangsterSpawnProgressionData* progression =
        data.missions && data.missions->gangsterSpawnProgression ? &*data.missions->gangsterSpawnProgression : nullptr;
    GangsterSpawnProgressionSystem::RestoreFromSave(progression);
    engine::Log::Info(Tag, "Loaded the save");
    Note("LoadApplied");
    return true;
}

void SaveGameService::ClearPendingLoad() {
    S().pendingLoadData.reset();
    S().pendingConfig.reset();
    GuidanceProgressSystem::ResetRuntimeState();
}

// The pending load is discarded first, so it is gone even when there is no file or the deletion
// fails.
bool SaveGameService::TryDeleteSave(const SaveGameConfig* config, std::string& error) {
    ClearPendingLoad();
    try {
        const std::filesystem::path path = GetSaveFilePath(config);
        if (!engine::FileSystem::Exists(path)) {
            error = NoSaveError;
            Note("DeleteFailed", error);
            return false;
        }
        std::string reason;
        if (engine::FileSystem::Delete(path, &reason)) {
            Note("Deleted");
            return true;
        }
        engine::Log::Warning(Tag, "Cannot delete the save: " + reason);
    } catch (const std::exception& e) {
        engine::Log::Warning(Tag, std::string("Cannot delete the save: ") + e.what());
    }
    error = DeleteFailedError;
    Note("DeleteFailed", error);
    return false;
}

// Looks only at the pending record, so it answers false once TryConsumePendingLoad has taken it.
// The id must match exactly.
bool SaveGameService::IsGuidanceConsumedInPendingLoad(const std::string& id) {
    if (id.empty() || !S().pendingLoadData || !S().pendingLoadData->missions) return false;
    const std::vector<std::string>& ids = S().pendingLoadData->missions->guidanceConsumedIds;
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool SaveGameService::HasPendingLoad() { return S().pendingLoadData.has_value(); }

// Replaces the hook set before; passing an empty function removes it.
void SaveGameService::SetSceneCleanup(std::function<int()> cleanup) { SceneCleanup() = std::move(cleanup); }

// May be called again: each handler is overwritten and the dump provider is replaced. The handlers
// that receive a config remember it in lastConfig, here or in TryPrepareLoad, for the dump.
void SaveGameService::InstallGateway() {
    SaveGameGateway& g = SaveGameGateway::Current();
    g.tryPrepareLoad = [](const SaveGameConfigPtr& config, std::string& error) { return TryPrepareLoad(config, error); };
    g.clearPendingLoad = [] { ClearPendingLoad(); };
    g.hasSave = [](const SaveGameConfigPtr& config) {
        S().lastConfig = config;
        return HasSave(config.get());
    };
    g.tryDeleteSave = [](const SaveGameConfigPtr& config, std::string& error) {
        S().lastConfig = config;
        return TryDeleteSave(config.get(), error);
    };
    g.isGuidanceConsumedInPendingLoad = [](const std::string& id) { return IsGuidanceConsumedInPendingLoad(id); };
    g.trySave = [](engine::Object& player, engine::Object& inventory, const SaveGameConfigPtr& config, std::string& error) {
        S().lastConfig = config;
        // A missing component arrives as null, which TrySave reports as a failed save.
        return TrySave(player.GetComponent<PlayerState>(), inventory.GetComponent<PlayerWeaponInventory>(), config.get(),
                       error);
    };
    g.tryConsumePendingLoad = [](engine::Object& object) {
        PlayerState* player = object.GetComponent<PlayerState>();
        if (!player) return false;
        // The player's own references win, and a component on the same object is the fallback.
        // Without an inventory the load stays pending; the controller may remain null.
        PlayerWeaponInventory* inventory = player->inventory.Get();
        if (!inventory) inventory = object.GetComponent<PlayerWeaponInventory>();
        PlayerWeaponController* controller = player->weapons.Get();
        if (!controller) controller = object.GetComponent<PlayerWeaponController>();
        return TryConsumePendingLoad(player, inventory, controller);
    };
    static int dumpProvider = 0;
    // Removing the previous provider first keeps a repeated install from leaving two "save"
    // providers.
    engine::StateDump::RemoveProvider(dumpProvider);
    dumpProvider = engine::StateDump::AddProvider("save", AddDump);
}

// Drops the pending load, the remembered config and the last result, but not the gateway handlers,
// the dump provider or the scene clean-up hook.
void SaveGameService::ResetRuntimeState() { S() = State{}; }

const std::string& SaveGameService::LastResult() { return S().lastResult; }

const std::string& SaveGameService::LastError() { return S().lastError; }

}  // namespace game
