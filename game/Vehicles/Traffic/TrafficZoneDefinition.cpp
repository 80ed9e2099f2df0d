/*
 * Draws car templates by weight and reads the zone's tuning within bounds, so callers can use the
 * returned numbers without checking them again.
 */
#include "game/Vehicles/Traffic/TrafficZoneDefinition.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Random.h"

namespace game {

// Adds up the usable weights, draws a number below the total, then walks the table until the
// running sum passes it. Weights 3, 0 and 2 total 5: draws 0 to 2 give the first entry, 3 and 4
// the third.
const engine::Template* TrafficZoneDefinition::PickPrefab(engine::Random& rng) const {
    long long total = 0;
    for (const SpawnEntry& e : spawnTable) {
        if (e.prefab && e.weight > 0) total += e.weight;
    }
    if (total <= 0) return nullptr;
    const long long r = rng.NextBelow(static_cast<uint32_t>(std::min<long long>(total, 0xFFFFFFFFll)));
    long long sum = 0;
    for (const SpawnEntry& e : spawnTable) {
        if (!e.prefab || e.weight <= 0) continue;
        sum += e.weight;
        if (sum > r) return e.prefab;
    }
    return nullptr;
}

const engine::Template* TrafficZoneDefinition::PickPrefab() const { return PickPrefab(engine::Random::Global()); }

float TrafficZoneDefinition::UpdateIntervalClamped() const {
    // The finite test comes first because clamp would let NaN through.
    return std::isfinite(updateInterval) ? std::clamp(updateInterval, 0.1f, 60.0f) : 1.5f;
}

float TrafficZoneDefinition::DespawnRadiusClamped() const {
    return std::isfinite(despawnRadius) ? std::max(despawnRadius, 0.0f) : 120.0f;
}

float TrafficZoneDefinition::SpawnClearanceClamped() const {
    return std::isfinite(spawnClearance) ? std::clamp(spawnClearance, 0.0f, 100.0f) : 6.0f;
}

int TrafficZoneDefinition::MaxPopulationClamped() const { return std::clamp(maxPopulation, 0, 200); }

}  // namespace game
