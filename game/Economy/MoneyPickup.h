#pragma once
// A coin (or a stack of them) lying in the world: a trigger volume that pays its dollars to the
// player who walks into it, or drives through it, and then goes away. Placed coins are destroyed
// (or deactivated) when taken; runtime drops from dead NPCs expire after their lifetime and go
// back to NpcMoneyDropUtility's pool.
//
// Invariants: the `collected` latch makes the first collector win, whoever calls (the trigger on
// foot, the trigger touched by the player's car, a car's own sweep): every later call in the same
// physics step or after returns false and pays nothing. The pickup is released exactly once per
// enable. Dollars are whole and at least 1 when set through SetDollars or ConfigureRuntime.
#include <cstdint>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Core/ICollectablePickup.h"

namespace engine {
class Collider;
class Object;
}  // namespace engine

namespace game {

class PlayerState;

class MoneyPickup : public engine::Component, public ICollectablePickup {
public:
    engine::AudioClipPtr pickupSfx;
    float pickupVolume = 1.0f;
    bool playAtPlayer = true;
    // A placed pickup is destroyed when taken; otherwise it is only deactivated.
    bool destroyOnPickup = true;
    // What is released when the pickup goes: its own object when not set (a coin under a shared
    // container must not take its siblings with it). The drop utility sets it to the instance it
    // spawned.
    engine::Ref<engine::Object> pickupRoot;

    int Dollars() const { return dollars_; }
    bool IsCollected() const { return collected_; }
    bool IsReleased() const { return released_; }
    bool IsRuntimeDrop() const { return isRuntimeDrop_; }
    bool UsesPooling() const { return usePooling_; }
    std::uint64_t PoolKey() const { return poolKey_; }
    int PoolMaxSize() const { return poolMaxSize_; }
    float RuntimeLifetime() const { return runtimeLifetime_; }
    bool IsExpiryRunning() const { return lifetimeRoutine_ != 0; }

    // Pays the player, announces the gain, plays the sound and releases the pickup. False (and
    // nothing happens) when it was already collected or there is no player.
    bool TryCollect(PlayerState* player);
    // What a car's pickup sweep calls for its driver.
    bool TryCollect(PlayerState& player) override { return TryCollect(&player); }
    void SetDollars(int value);
    // Turns the pickup into an NPC's drop: its value (at least 1), the seconds before it expires
    // (0 or less: never), and whether it returns to the pool of `key` (capped at maxPoolSize
    // objects when > 0). Restarts the expiry timer.
    void ConfigureRuntime(int value, float lifetimeSeconds, bool pooled, std::uint64_t key, int maxPoolSize);

    // The player who collects through a collider: the player himself (one of his colliders), or
    // the player driving the vehicle the collider belongs to; null for anyone else.
    static PlayerState* ResolveCollector(engine::Collider& other);
    // A car's sweep for coins: every money pickup whose trigger overlaps the oriented box (on the
    // layers of `layerMask`, triggers included) is offered to `driver`. Returns the number
    // collected by this call.
    static int CollectInBox(PlayerState& driver, const engine::Vec3& center, const engine::Vec3& halfExtents,
                            const engine::Quat& orientation, int layerMask);

    // Money paid out by every pickup since the start (or the last reset), for the state dump.
    static std::int64_t TotalCollected();
    static int CollectedCount();
    static void ResetRuntimeState();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    void Release();
    void StartExpiry();
    void StopExpiry();
    engine::Routine ExpiryRoutine(float seconds);

    int dollars_ = 1;
    bool collected_ = false;
    bool released_ = false;
    bool isRuntimeDrop_ = false;
    bool usePooling_ = false;
    std::uint64_t poolKey_ = 0;
    int poolMaxSize_ = 0;
    float runtimeLifetime_ = -1.0f;
    engine::RoutineId lifetimeRoutine_ = 0;
};

}  // namespace game
