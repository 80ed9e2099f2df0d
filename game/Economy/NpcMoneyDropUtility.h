#pragma once
// The money a dead NPC drops: a few coin stacks scattered around the killing hit, made from the
// coin template of the NPC's money-drop profile, live until collected or expired, then pooled
// for the next death. The pools and live counts are per template and last for the whole run;
// an entry whose live count reaches 0 is removed. Pools hold weak references: coins destroyed
// with their scene are skipped when popped.
//
// The death chain raises events::MoneyDrops(); Listen() connects TrySpawn to it.
#include <cstdint>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Core/Random.h"

namespace engine {
class Object;
}

namespace game {

struct DamageInfo;
struct NpcMoneyDropProfile;
class NpcHealth;

class NpcMoneyDropUtility {
public:
    // Connects TrySpawn to the death chain's money-drop event (once, however often called).
    static void Listen();
    static void StopListening();

    // The drop of a dead NPC, with the hit that killed it: nothing without a profile, a coin
    // template or a successful roll. Returns the number of stacks placed.
    static int TrySpawn(NpcHealth& victim, const DamageInfo& info);
    // The same for a given profile and place: `feet` is the NPC's position, the stacks are
    // scattered around hitPoint (or the feet when the hit point is the origin).
    static int SpawnDrop(const NpcMoneyDropProfile& profile, const engine::Vec3& feet, const engine::Vec3& hitPoint,
                         engine::Random& rng);

    // How `amount` dollars go into `stacks` stacks: amount / stacks each, and the first
    // (amount mod stacks) one dollar more. Empty when either is 0 or less.
    static std::vector<int> SplitAmount(int amount, int stacks);
    // The stacks actually placed: the rolled count, at most the amount, and at most the room left
    // under the cap (cap 0 or less: no cap). 0 means no drop.
    static int StacksToPlace(int rolledStacks, int amount, int cap, int live);

    // A runtime drop going away (collected or expired): the live count falls and the object goes
    // back to the pool of its key, or is destroyed without pooling, with key 0 or when the pool
    // already holds maxPoolSize objects (when > 0).
    static void ReleaseCoin(engine::Object& root, std::uint64_t key, bool pooled, int maxPoolSize);
    // A live runtime drop destroyed without a release (its scene went away).
    static void ForgetLive(std::uint64_t key);

    static int LiveCount(std::uint64_t key);
    static int TotalLive();
    // Inactive coins waiting in the pool of a key (destroyed ones not counted).
    static int PooledCount(std::uint64_t key);
    static int TotalPooled();
    // Deaths that dropped money and stacks placed since the start, for the state dump.
    static int DropsMade();
    static int StacksMade();
    static void ResetDomainState();
};

}  // namespace game
