#pragma once
// Tuning of a population zone: how many characters it keeps alive, where they may appear and
// which kinds it spawns (weighted). Distances in metres, times in seconds. Entries without a
// profile or with a weight of 0 or less never spawn; a spawn area mask of 0 counts as all areas.
#include <memory>
#include <vector>

namespace engine {
class Random;
}

namespace game {

class NpcProfile;

struct ZoneDefinition {
    struct SpawnEntry {
        std::shared_ptr<const NpcProfile> profile;
        int weight = 1;
    };

    int maxPopulation = 12;
    float spawnRadius = 25;
    float despawnRadius = 80;
    float updateInterval = 1.5f;
    std::vector<SpawnEntry> spawnTable;
    int spawnAreaMask = -1;
    bool usePoiSpawns = false;
    bool poiOnly = false;
    int poiAttempts = 3;
    float poiSampleRadius = 2;

    // A kind drawn from the table by weight; null when no entry can spawn.
    std::shared_ptr<const NpcProfile> PickProfile(engine::Random& rng) const;
    std::shared_ptr<const NpcProfile> PickProfile() const;

    // Read with their bounds: non-finite or too small values fall back to the floor.
    float UpdateIntervalClamped() const;
    float SpawnRadiusClamped() const;
    float PoiSampleRadiusClamped() const;
    int PoiAttemptsClamped() const { return poiAttempts < 1 ? 1 : poiAttempts; }
    int AreaMask() const { return spawnAreaMask == 0 ? -1 : spawnAreaMask; }
};

}  // namespace game
