#pragma once
// How many coins the world spawner scatters at scene start, on which navigation-mesh area, how
// far apart and with what value. A tuning asset; fields keep what the content wrote and the
// readers (named after the fields) clamp them. Units: metres, dollars.
#include <cstdint>
#include <string>

namespace engine {
class Template;
}

namespace game {

struct WorldMoneySpawnConfig {
    const engine::Template* coinPrefab = nullptr;
    int coinsToSpawn = 40;
    float spawnHeightOffset = 0.05f;
    std::string navMeshAreaName = "User 4 Block";
    int navMeshAreaIndexOverride = -1;  // used directly when >= 0
    bool requireAreaCostMatch = true;
    float expectedAreaCost = 45.0f;
    float areaCostTolerance = 0.01f;
    float minDistanceBetweenCoins = 3.0f;  // 0 or less: no spacing
    int attemptsPerCoin = 10;
    bool deterministicSeed = false;
    std::int32_t randomSeed = 1930;
    bool overrideCoinValue = false;
    int minDollars = 1;
    int maxDollars = 5;

    const engine::Template* CoinPrefab() const { return coinPrefab; }
    int CoinsToSpawn() const;             // at least 1
    float SpawnHeightOffset() const;      // 0..10
    const std::string& NavMeshAreaName() const { return navMeshAreaName; }
    int NavMeshAreaIndexOverride() const { return navMeshAreaIndexOverride; }
    bool RequireAreaCostMatch() const { return requireAreaCostMatch; }
    float ExpectedAreaCost() const;       // at least 0
    float AreaCostTolerance() const;      // at least 0.0001
    float MinDistanceBetweenCoins() const;  // 0..1000
    int AttemptsPerCoin() const;          // 1..1000
    bool DeterministicSeed() const { return deterministicSeed; }
    std::int32_t RandomSeed() const { return randomSeed; }
    bool OverrideCoinValue() const { return overrideCoinValue; }
    int MinDollars() const;               // at least 1
    int MaxDollars() const;               // at least MinDollars
};

}  // namespace game
