/*
 * Draws a character kind from a zone's table by weight, and reads three of its tuning floats with
 * a floor of 0.1.
 */
#include "game/NPC/Pedestrians/ZoneDefinition.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Random.h"

namespace game {

namespace {
// The finite test has to come first, since std::max would hand a NaN in v straight back.
float AtLeast(float v, float floor) { return std::isfinite(v) ? std::max(v, floor) : floor; }
}  // namespace

std::shared_ptr<const NpcProfile> ZoneDefinition::PickProfile(engine::Random& rng) const {
    long long total = 0;
    for (const SpawnEntry& e : spawnTable)
        if (e.profile && e.weight > 0) total += e.weight;
    if (total <= 0) return nullptr;
    // Totals beyond int range are not a real table; clamp the draw range.
    const int range = static_cast<int>(std::min<long long>(total, 0x7fffffff));
    const int r = rng.Range(0, range);  // [0, range)
    long long sum = 0;
    for (const SpawnEntry& e : spawnTable) {
        if (!e.profile || e.weight <= 0) continue;
        // Weights 1 and 3 give a range of 4: r 0 picks the first entry, 1 to 3 the second. The
        // skip above must match the first loop's.
        sum += e.weight;
        if (sum > r) return e.profile;
    }
    return nullptr;
}

std::shared_ptr<const NpcProfile> ZoneDefinition::PickProfile() const { return PickProfile(engine::Random::Global()); }

float ZoneDefinition::UpdateIntervalClamped() const { return AtLeast(updateInterval, 0.1f); }
float ZoneDefinition::SpawnRadiusClamped() const { return AtLeast(spawnRadius, 0.1f); }
float ZoneDefinition::PoiSampleRadiusClamped() const { return AtLeast(poiSampleRadius, 0.1f); }

}  // namespace game
