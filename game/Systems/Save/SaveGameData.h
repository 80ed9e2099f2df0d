#pragma once
// The save file's records and their JSON form. The file is one JSON object, members in this
// order: version, savedAtUtc, sceneName, player, garage, missions (the records below keep their
// own members' order too). The format is an interface with the outside: any JSON writer's file
// with these members and types loads, whatever its member order, white space or number form
// (5 and 5.0 are the same integer), with or without a UTF-8 byte order mark.
//
// Reading checks every member's type. What is missing, null, of the wrong type, non-finite (after
// the conversion to float: 1e39 is not a float) or not a whole number where an integer belongs
// reads as absent, and absent values are not applied. Integers are clamped into their range
// (a huge dollars or ammoReserve saturates, never wraps). A rotation is normalised, and one
// whose length is below 1e-6 reads as absent. Strings are kept only as look-up keys.
// The gang spawn progression's record is its owner's (game/Missions).
// Units: position in metres (world space), health and armor in hit points, money in dollars.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Missions/SaveGangsterSpawnProgressionData.h"

namespace game {

struct SaveVector3 {
    float x = 0, y = 0, z = 0;
};

// Unit length whenever it was read from a file.
struct SaveQuaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

struct SaveWeaponState {
    std::string weaponId;
    std::optional<std::int32_t> ammoInMag;    // >= 0
    std::optional<std::int32_t> ammoReserve;  // >= 0
};

struct SavePlayerData {
    std::optional<SaveVector3> position;
    std::optional<SaveQuaternion> rotation;
    std::optional<std::int32_t> dollars;
    std::optional<float> health;
    std::optional<float> armor;
    std::optional<std::int32_t> faction;  // as written; 0 Civilian, 1 Gang, 2 Police
    std::optional<std::string> currentWeaponId;
    std::vector<SaveWeaponState> weapons;
};

struct SaveGarageData {
    std::vector<std::string> vehicleIds;
};


struct SaveMissionData {
    std::optional<SaveGangsterSpawnProgressionData> gangsterSpawnProgression;
    std::vector<std::string> guidanceConsumedIds;  // blank ids left out
};

struct SaveGameData {
    static constexpr int CurrentVersion = 1;

    std::int32_t version = CurrentVersion;
    std::string savedAtUtc;
    std::string sceneName;
    std::optional<SavePlayerData> player;
    SaveGarageData garage;
    std::optional<SaveMissionData> missions;
};

namespace SaveGameJson {

// Pretty-printed JSON in the file's member order. Absent optional values are written as null.
// Throws what the serialiser throws; the service catches it.
std::string Write(const SaveGameData& data);

// Parses the text; nothing for text that is not JSON, not an object or has no `player` object,
// with the reason in `why` when given. Never throws.
std::optional<SaveGameData> Read(std::string_view text, std::string* why = nullptr);

// "2024-05-01T12:00:00.0000000Z" for the time now (UTC, seven fractional digits).
std::string UtcNowIso8601();

}  // namespace SaveGameJson

}  // namespace game
