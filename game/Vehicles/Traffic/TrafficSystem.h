#pragma once
// Keeps traffic near the player. Every frame it visits the registered zones whose next visit
// time has come (each at its own interval, 1.5 s by default, the next time set before the
// work): a zone the player is farther from than its despawn radius loses all its cars;
// otherwise it gets one spawn attempt per missing car, at most maxSpawnAttemptsPerUpdate per
// visit, each testing at most maxSpawnCandidatesPerAttempt waypoints. A spawn takes a weighted car template and a random route of the zone, and a random
// waypoint that the player would not see appear (within minVisibleSpawnDistance inside the
// visibleAngle cone), with no car and no person (a character capsule) within the zone's
// clearance, and not used by another spawn within the waypoint's cooldown. The car is placed
// on the waypoint facing the route, upright, painted, and handed to its driver. A search that
// has to reject a candidate gives up for this attempt; the zone tries again at its next visit.
// A car wedged for retireStuckSeconds (against a corner or another wedged car) is removed at its
// zone's visit when the player would not see it vanish, and the zone fills the gap later.
//
// Also the `traffic` section of the state dump: live cars, cars per zone, stuck cars and the
// longest time any car has been stuck.
#include <cstdint>
#include <unordered_map>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Random.h"
#include "engine/Core/Ref.h"

namespace engine {
class Object;
class Transform;
}  // namespace engine

namespace game {

class TrafficDriver;
class TrafficNode;
class TrafficPath;
class TrafficZoneAnchor;

class TrafficSystem : public engine::Component {
public:
    struct SpawnSearch {
        TrafficNode* node = nullptr;
        bool visibilityBlocked = false;
        bool blocked = false;
        bool cooldownActive = false;
        bool Usable() const { return node && !visibilityBlocked && !blocked && !cooldownActive; }
    };

    engine::Ref<engine::Object> player;  // the player's object (its transform is read)
    float minVisibleSpawnDistance = 20;
    float visibleAngle = 90;
    int maxSpawnAttemptsPerUpdate = 4;
    // Waypoints one attempt may test before it gives up (1-64).
    int maxSpawnCandidatesPerAttempt = 12;
    // A car that has stood this long since its last waypoint counts in the dump's `stuck`.
    float stuckReportSeconds = 5;
    // A car stuck this long is taken off the streets at its zone's next visit, unless the
    // player would see it go (0 or less: never). Wedged cars otherwise block a lane for good.
    float retireStuckSeconds = 8;
    bool logSpawns = false;
    // Waypoint object id → game time until which it may not be used for a spawn.
    std::unordered_map<std::uint64_t, float> nodeCooldowns;

    void SetSeed(std::uint64_t seed) { rng_.Seed(seed); }

    // One visit of a zone, ignoring its timer.
    void UpdateZone(TrafficZoneAnchor& zone);
    TrafficDriver* SpawnInZone(TrafficZoneAnchor& zone);
    SpawnSearch FindSpawnNode(const TrafficPath& route, float clearance);
    bool IsNodeOnCooldown(const TrafficNode& node);
    // Whether a car or a person (a character capsule) stands within `clearance` of the point: a
    // spawn there would put a car inside them.
    static bool HasCarOrPersonWithin(const engine::Vec3& p, float clearance);

    int SpawnedTotal() const { return spawned_; }
    int DespawnedTotal() const { return despawned_; }
    int RetiredStuckTotal() const { return retiredStuck_; }
    float LongestStuckEver() const { return longestStuckEver_; }

    static TrafficSystem* Instance();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    const engine::Transform* PlayerTransform() const;

    engine::Random rng_{0x7AFF1C5u};
    int spawned_ = 0;
    int despawned_ = 0;
    int retiredStuck_ = 0;
    float longestStuckEver_ = 0;
    int dumpProvider_ = 0;
};

}  // namespace game
