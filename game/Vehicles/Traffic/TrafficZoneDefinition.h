#pragma once
// Tuning of a traffic zone: how many cars it keeps alive, when they are removed, how often the
// zone is looked after, how much room a spawn needs, which car templates it spawns (weighted)
// and the paints they get. Distances in metres, times in seconds. Entries without a template or
// with a weight of 0 or less are never picked.
#include <memory>
#include <vector>

namespace engine {
class Material;
class Random;
class Template;
}  // namespace engine

namespace game {

struct TrafficZoneDefinition {
    struct SpawnEntry {
        const engine::Template* prefab = nullptr;
        int weight = 1;
    };

    int maxPopulation = 12;
    float spawnRadius = 40;  // drawn around the zone by tools only
    float despawnRadius = 120;
    float updateInterval = 1.5f;
    float spawnClearance = 6;
    std::vector<SpawnEntry> spawnTable;
    bool randomizePaint = true;
    std::vector<std::shared_ptr<engine::Material>> paintMaterials;

    // A template drawn by weight; null when no entry is usable.
    const engine::Template* PickPrefab(engine::Random& rng) const;
    const engine::Template* PickPrefab() const;

    // Read with their bounds (non-finite values fall back to the defaults).
    float UpdateIntervalClamped() const;
    float DespawnRadiusClamped() const;
    float SpawnClearanceClamped() const;
    int MaxPopulationClamped() const;
};

}  // namespace game
