#pragma once
// The player's hired companions: counting them per faction for the hiring limit, spawning one
// next to the player, and retiring those the game has no more use for. A hired officer or gang
// member is an ordinary pooled NPC in companion mode that belongs to no zone, so no zone ever
// takes it back; this scene component does instead: a companion more than 120 m from the
// player, or a betrayed one (turned on the player) out of his sight for 30 s, goes back to its
// pool. It also keeps the list the state dump and the save game read.
//
// Units: metres, game seconds. Invariants: the count is taken from the live NPCs at each call,
// so a dead or despawned companion frees its slot at once; a tracked entry is dropped as soon as
// its NPC is dead, gone or handed out again by the pool.
#include <cstdint>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Core/NpcFaction.h"
#include "game/NPC/FactionHireConfig.h"

namespace engine {
class Scene;
class Transform;
}  // namespace engine

namespace game {

class INpcBrain;
class PlayerState;

class FactionCompanionRuntime : public engine::Component {
public:
    static constexpr float RetireDistance = 120.0f;
    static constexpr float BetrayedUnseenRetireDelay = 30.0f;
    static constexpr float CheckInterval = 0.5f;
    static constexpr int SpawnAttempts = 8;

    struct Tracked {
        engine::Ref<INpcBrain> brain;
        std::uint64_t lease = 0;  // the pool's lease when hired (0 without a pool)
        NpcFaction faction = NpcFaction::Civilian;
        engine::Ref<PlayerState> owner;
        float lastSeenTime = 0.0f;  // game time the player last had it in view
    };

    // Living companions of the faction owned by the player (officers for Police, gang members
    // for Gang; 0 for Civilian or without an owner).
    static int CountActive(const PlayerState* owner, NpcFaction faction);

    // A companion NPC of the config's kind next to the owner, on the navigation mesh, facing
    // the way he faces; null when no mesh point is found or the kind yields no brain. Prefers a
    // brain that can be a companion (the faction's controller first) and arms it with the
    // config's companion loadout.
    static INpcBrain* TrySpawnCompanionBrain(const engine::Transform& owner, const FactionHireConfig& config,
                                             NpcFaction faction);
    // Gives the NPC back to its pool (or destroys it without one).
    static void ReturnToPool(INpcBrain& brain);
    // Spawns one and makes it the owner's companion; false (nothing left behind) on failure.
    // `spawned` tells whether the spawn itself worked.
    static bool TryHire(PlayerState& owner, const FactionHireConfigPtr& config, NpcFaction faction, bool* spawned);

    // The scene's runtime (created on first use).
    static FactionCompanionRuntime& For(engine::Scene& scene);
    void Track(INpcBrain& brain, PlayerState& owner, NpcFaction faction);
    const std::vector<Tracked>& TrackedCompanions() const { return tracked_; }
    int RetiredCount() const { return retired_; }
    // Checks every tracked companion now (the update does so twice a second).
    void CheckNow();

    void Update() override;

private:
    bool ShouldRetire(Tracked& t, float now) const;

    std::vector<Tracked> tracked_;
    float nextCheckTime_ = 0.0f;
    int retired_ = 0;
};

}  // namespace game
