/*
 * Turns the raw drop tuning into usable values: rolls the chance, the dollars and the stack count,
 * and limits the scatter and lifetime settings on each read.
 */
#include "game/Economy/NpcMoneyDropProfile.h"

#include <algorithm>
#include <cstdint>

#include "game/NPC/NpcProfile.h"

namespace game {

namespace {

// Uniform whole number in [lo, hi], both included (hi >= lo).
int RollInclusive(engine::Random& rng, int lo, int hi) {
    if (hi <= lo) return lo;
    // lo >= 0, so the span is at most 2^31 and fits the generator's range.
    const std::int64_t span = static_cast<std::int64_t>(hi) - lo + 1;
    // With lo 5 and hi 20 the span is 16, so a draw of 0 to 15 gives 5 to 20.
    return static_cast<int>(lo + static_cast<std::int64_t>(rng.NextBelow(static_cast<std::uint32_t>(span))));
}

}  // namespace

bool NpcMoneyDropProfile::TryRollAmount(int& amount, engine::Random& rng) const {
    amount = 0;
    const float chance = engine::IsFinite(dropChance) ? dropChance : 0.0f;
    if (chance <= 0.0f) return false;
    if (chance < 1.0f && rng.NextFloat01() >= chance) return false;
    const int lo = std::max(minDollars, 0);
    // A maximum below the minimum is raised to it: 30 and 20 give 30.
    const int hi = std::max(maxDollars, lo);
    amount = RollInclusive(rng, lo, hi);
    return amount > 0;
}

int NpcMoneyDropProfile::RollStackCount(engine::Random& rng) const {
    const int lo = std::max(minCoinStacks, 1);
    const int hi = std::max(maxCoinStacks, lo);
    return RollInclusive(rng, lo, hi);
}

float NpcMoneyDropProfile::SpawnRadius() const { return ReadTuning(spawnRadius, 0.35f, 0.0f, 10.0f); }
float NpcMoneyDropProfile::SpawnHeight() const { return ReadTuning(spawnHeight, 0.1f, -2.0f, 2.0f); }
// The floor of -1 keeps a negative lifetime negative, which the pickup reads as never expiring.
float NpcMoneyDropProfile::PickupLifetime() const { return ReadTuning(pickupLifetime, 25.0f, -1.0f, 1e6f); }

}  // namespace game
