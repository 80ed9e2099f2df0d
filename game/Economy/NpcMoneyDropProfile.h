#pragma once
// What a dead NPC leaves on the street: the chance of a drop, the total in dollars, how many coin
// stacks it is split into and how they are scattered, and the coin template with its pooling
// limits. A tuning asset shared by every NPC of a kind (NpcProfile::moneyDropProfile); fields keep
// what the content wrote and the readers below clamp them. Units: dollars, metres, game seconds.
#include "engine/Core/Random.h"

namespace engine {
class Template;
}

namespace game {

struct NpcMoneyDropProfile {
    float dropChance = 1.0f;  // 0 or less never, 1 or more always
    int minDollars = 5;
    int maxDollars = 20;
    int minCoinStacks = 1;
    int maxCoinStacks = 3;
    float spawnRadius = 0.35f;
    float spawnHeight = 0.1f;
    const engine::Template* coinPickupPrefab = nullptr;
    float pickupLifetime = 25.0f;
    int maxActiveCoins = 32;  // live drops of this template; 0 or less: no cap
    bool usePooling = true;
    int maxPoolSizePerPrefab = 64;  // 0 or less: no cap

    // Rolls whether anything drops and how much: false (amount 0) when the chance fails or the
    // amount comes out as 0. A chance of 1 or more takes no draw.
    bool TryRollAmount(int& amount, engine::Random& rng) const;
    bool TryRollAmount(int& amount) const { return TryRollAmount(amount, engine::Random::Global()); }
    // The number of stacks, at least 1.
    int RollStackCount(engine::Random& rng) const;
    int RollStackCount() const { return RollStackCount(engine::Random::Global()); }

    float SpawnRadius() const;    // 0..10 m
    float SpawnHeight() const;    // -2..2 m
    float PickupLifetime() const; // seconds; non-finite reads as 25
};

}  // namespace game
