/*
 * Turns a money-drop event into coins on the ground. The listener finds the victim's profile, and
 * SpawnDrop rolls the amount, splits it into stacks, takes coins from the pool or instantiates
 * them, and configures each as a runtime drop. A coin that is collected or expires comes back
 * through ReleaseCoin, which lowers the live count and then pools or destroys it. Pool and live
 * counts share one state, keyed by template id. Each count raised in SpawnDrop must be lowered
 * once, through ReleaseCoin or ForgetLive, or the cap fills up.
 */
#include "game/Economy/NpcMoneyDropUtility.h"

#include <algorithm>
#include <map>

#include "engine/Core/Event.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Template.h"
#include "game/Core/Damage/DamageInfo.h"
#include "game/Core/GameEvents.h"
#include "game/Economy/MoneyPickup.h"
#include "game/Economy/NpcMoneyDropProfile.h"
#include "game/NPC/INpcBrain.h"
#include "game/NPC/NpcHealth.h"

namespace game {

namespace {

struct DropState {
    std::map<std::uint64_t, std::vector<engine::Ref<engine::Object>>> coinPool;
    std::map<std::uint64_t, int> coinActiveCounts;
    engine::EventHandle listener = 0;
    int drops = 0;
    int stacks = 0;
};

DropState& State() {
    static DropState s;
    return s;
}

// Walks up from the victim and passes over brains without a profile, so one higher up can still
// supply it.
const NpcProfile* ProfileOf(NpcHealth& victim) {
    for (engine::Transform* t = &victim.GetTransform(); t; t = t->Parent()) {
        engine::Object& o = t->GetObject();
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            if (auto* brain = dynamic_cast<INpcBrain*>(o.ComponentAt(i))) {
                if (const NpcProfile* p = brain->Profile()) return p;
            }
        }
    }
    return nullptr;
}

// A pooled coin of this key, or null when the pool has none left alive.
engine::Object* PopPooled(std::uint64_t key) {
    auto it = State().coinPool.find(key);
    if (it == State().coinPool.end()) return nullptr;
    auto& stack = it->second;
    // Takes the newest coin first and throws away references whose object is gone or about to be
    // destroyed.
    while (!stack.empty()) {
        engine::Object* o = stack.back().Get();
        stack.pop_back();
        if (o && !o->IsDestroyRequested()) return o;
    }
    return nullptr;
}

}  // namespace

void NpcMoneyDropUtility::Listen() {
    // Unsubscribing a handle the event no longer knows (after events::ResetAll) is harmless.
    auto& event = events::MoneyDrops();
    // Dropping the old handle first keeps a single subscription when Listen is called again; two
    // would drop the money twice.
    event.Unsubscribe(State().listener);
    State().listener = event.Subscribe([](NpcHealth& victim, const DamageInfo& info) { TrySpawn(victim, info); });
}

void NpcMoneyDropUtility::StopListening() {
    events::MoneyDrops().Unsubscribe(State().listener);
    State().listener = 0;
}

int NpcMoneyDropUtility::TrySpawn(NpcHealth& victim, const DamageInfo& info) {
    const NpcProfile* profile = ProfileOf(victim);
    if (!profile || !profile->moneyDropProfile) return 0;
    return SpawnDrop(*profile->moneyDropProfile, victim.GetTransform().Position(), info.hitPoint,
                     engine::Random::Global());
}

// The first stacks take the remainder, one dollar each: 20 in 3 stacks is 6 each with 2 over, so
// 7, 7 and 6, and the sum stays 20.
std::vector<int> NpcMoneyDropUtility::SplitAmount(int amount, int stacks) {
    std::vector<int> out;
    if (amount <= 0 || stacks <= 0) return out;
    out.assign(static_cast<size_t>(stacks), amount / stacks);
    const int extra = amount % stacks;
    for (int i = 0; i < extra; ++i) ++out[static_cast<size_t>(i)];
    return out;
}

// There are never more stacks than dollars, so each can hold at least one: 3 rolled for 2 dollars
// gives 2. The cap then limits them to the free places: with a cap of 32 and 31 live, 1 is left. A
// cap already reached gives 0.
int NpcMoneyDropUtility::StacksToPlace(int rolledStacks, int amount, int cap, int live) {
    int stacks = std::min(std::max(rolledStacks, 1), amount);
    if (cap > 0) stacks = std::min(stacks, cap - std::max(live, 0));
    return std::max(stacks, 0);
}

int NpcMoneyDropUtility::SpawnDrop(const NpcMoneyDropProfile& profile, const engine::Vec3& feet,
                                   const engine::Vec3& hitPoint, engine::Random& rng) {
    int amount = 0;
    if (!profile.TryRollAmount(amount, rng)) return 0;
    const engine::Template* prefab = profile.coinPickupPrefab;
    if (!prefab || !engine::IsFinite(feet)) return 0;
    const std::uint64_t key = prefab->Id();
    // The whole amount is later shared among the stacks that fit, so a nearly full cap gives
    // fewer, richer coins rather than less money.
    const int stacks = StacksToPlace(profile.RollStackCount(rng), amount, profile.maxActiveCoins, LiveCount(key));
    if (stacks <= 0) return 0;  // no room under the cap: the money is lost

    engine::Vec3 centre = feet;
    // A hit point at or very near the world origin counts as absent and the feet are used.
    // Otherwise only its x and z are taken, so a high hit still drops coins relative to foot
    // level.
    if (engine::IsFinite(hitPoint) && glm::length(hitPoint) >= 0.00001f) centre = {hitPoint.x, feet.y, hitPoint.z};
    centre.y = feet.y + profile.SpawnHeight();
    const float radius = profile.SpawnRadius();
    const bool pooled = profile.usePooling && key != 0;
    const int poolCap = std::max(profile.maxPoolSizePerPrefab, 0);
    const float lifetime = profile.PickupLifetime();

    int placed = 0;
    for (int dollars : SplitAmount(amount, stacks)) {
        const engine::Vec2 offset = rng.InsideUnitCircle() * radius;
        const engine::Vec3 point = centre + engine::Vec3(offset.x, 0.0f, offset.y);
        engine::Object* coin = pooled ? PopPooled(key) : nullptr;
        if (!coin) coin = engine::Instantiate(*prefab, point, engine::QuatIdentity());
        if (!coin) continue;
        MoneyPickup* pickup = coin->GetComponentInChildren<MoneyPickup>(true);
        if (!pickup) {
            engine::Destroy(coin);
            continue;
        }
        coin->GetTransform().SetParent(nullptr);
        coin->GetTransform().SetPositionAndRotation(point, engine::QuatIdentity());
        // Activation runs OnEnable, which clears the latches left from a pooled coin's last use.
        // ConfigureRuntime then replaces any timer started there with one for this drop's
        // lifetime.
        coin->SetActive(true);
        // Collecting or expiring must release the whole instance, even when the pickup component
        // sits on a child.
        pickup->pickupRoot = coin;
        pickup->ConfigureRuntime(std::max(dollars, 1), lifetime, pooled, key, poolCap);
        // Raised only for a coin that was really placed, so the skipped ones above take no room
        // under the cap.
        ++State().coinActiveCounts[key];
        ++placed;
    }
    if (placed > 0) {
        ++State().drops;
        State().stacks += placed;
    }
    return placed;
}

void NpcMoneyDropUtility::ForgetLive(std::uint64_t key) {
    auto it = State().coinActiveCounts.find(key);
    // A coin that outlives ResetDomainState finds no entry here, so its release cannot push a
    // count below zero.
    if (it == State().coinActiveCounts.end()) return;
    if (--it->second <= 0) State().coinActiveCounts.erase(it);
}

void NpcMoneyDropUtility::ReleaseCoin(engine::Object& root, std::uint64_t key, bool pooled, int maxPoolSize) {
    // Comes first because the coin stops being live on each path below, pooled or destroyed.
    ForgetLive(key);
    if (!pooled || key == 0) {
        engine::Destroy(&root);
        return;
    }
    auto& stack = State().coinPool[key];
    // Dead references would otherwise take up room under maxPoolSize.
    std::erase_if(stack, [](const engine::Ref<engine::Object>& r) { return !r; });
    if (maxPoolSize > 0 && static_cast<int>(stack.size()) >= maxPoolSize) {
        engine::Destroy(&root);
        return;
    }
    root.GetTransform().SetParent(nullptr);
    root.SetActive(false);
    stack.emplace_back(&root);
}

int NpcMoneyDropUtility::LiveCount(std::uint64_t key) {
    auto it = State().coinActiveCounts.find(key);
    return it == State().coinActiveCounts.end() ? 0 : it->second;
}

int NpcMoneyDropUtility::TotalLive() {
    int n = 0;
    for (const auto& [key, count] : State().coinActiveCounts) n += count;
    return n;
}

int NpcMoneyDropUtility::PooledCount(std::uint64_t key) {
    auto it = State().coinPool.find(key);
    if (it == State().coinPool.end()) return 0;
    return static_cast<int>(std::count_if(it->second.begin(), it->second.end(), [](const auto& r) {
        return r && !r->IsDestroyRequested();
    }));
}

int NpcMoneyDropUtility::TotalPooled() {
    int n = 0;
    for (const auto& [key, stack] : State().coinPool) n += PooledCount(key);
    return n;
}

int NpcMoneyDropUtility::DropsMade() { return State().drops; }
int NpcMoneyDropUtility::StacksMade() { return State().stacks; }

// Also ends the subscription, so Listen must be called again before events make drops.
void NpcMoneyDropUtility::ResetDomainState() {
    StopListening();
    State().coinPool.clear();
    State().coinActiveCounts.clear();
    State().drops = 0;
    State().stacks = 0;
}

}  // namespace game
