/*
 * Turns raw tuning fields into bounded values on each read, leaving the fields as the content
 * wrote them, so the spawner can use the results without checking them again.
 */
#include "game/Economy/WorldMoneySpawnConfig.h"

#include <algorithm>

#include "game/NPC/NpcProfile.h"

namespace game {

// Counts are capped so a bad asset cannot ask for millions of coins or sampling attempts.
int WorldMoneySpawnConfig::CoinsToSpawn() const { return std::clamp(coinsToSpawn, 1, 10000); }
float WorldMoneySpawnConfig::SpawnHeightOffset() const { return ReadTuning(spawnHeightOffset, 0.05f, 0.0f, 10.0f); }
float WorldMoneySpawnConfig::ExpectedAreaCost() const { return ReadTuning(expectedAreaCost, 45.0f, 0.0f, 1e6f); }
float WorldMoneySpawnConfig::AreaCostTolerance() const { return ReadTuning(areaCostTolerance, 0.01f, 0.0001f, 1e6f); }
float WorldMoneySpawnConfig::MinDistanceBetweenCoins() const {
    return ReadTuning(minDistanceBetweenCoins, 3.0f, 0.0f, 1000.0f);
}
int WorldMoneySpawnConfig::AttemptsPerCoin() const { return std::clamp(attemptsPerCoin, 1, 1000); }
int WorldMoneySpawnConfig::MinDollars() const { return std::max(minDollars, 1); }
// Bounded by the clamped minimum, so the range is never reversed: minDollars 8 with maxDollars 5
// gives 8 to 8.
int WorldMoneySpawnConfig::MaxDollars() const { return std::max(maxDollars, MinDollars()); }

}  // namespace game
