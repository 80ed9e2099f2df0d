#pragma once
// Police cars in the hunt. While the player's wanted level is at least the profile's
// minWantedLevel it spawns police cars on the traffic network behind him, out of his view and
// clear of cars and people, at most maxActive at once and one per spawnCooldown; it switches
// their sirens on and hands each to its PursuitVehicleBrain. Five times a second it takes cars
// away again: at maxAliveTime, after despawnDistanceDuration beyond despawnDistance, or after
// StuckDespawnDuration standing still far away out of sight. Clearing the player's level removes
// every police car at the end of that frame (never inside the physics step or the event).
//
// Also the `policeCars` section of the state dump.
// Units: metres, seconds of game time, km/h. Invariant: each handle is a car this system
// spawned; a handle whose car is gone is dropped at the next clean-up.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Random.h"
#include "engine/Core/Ref.h"
#include "game/Core/WantedLevel.h"
#include "game/Systems/Pursuit/PursuitVehicleSpawnProfile.h"

namespace engine {
class Object;
class Transform;
}  // namespace engine

namespace game {

class PlayerState;
class PursuitTrafficNodeGraph;
class PursuitVehicleBrain;
class WantedSystem;

struct PursuitVehicleHandle {
    engine::Ref<PursuitVehicleBrain> brain;
    float spawnTime = 0;
    float distanceTimer = 0;
    float lastDistanceTime = 0;
    float stuckTimer = 0;
};

class PursuitVehicleSystem : public engine::Component {
public:
    static constexpr float UpdateInterval = 0.2f;
    static constexpr float StuckDespawnDistance = 70;
    static constexpr float StuckDespawnDuration = 25;
    static constexpr float StuckDespawnSpeedKmh = 1;
    static constexpr int SpawnTries = 6;

    enum class RemovalReason { Age, Distance, Stuck, Cleared };

    std::shared_ptr<const PursuitVehicleSpawnProfile> profile;
    engine::Ref<PursuitTrafficNodeGraph> nodeGraph;
    bool logSpawns = false;
    // The debug label over every police car this system spawns from now on.
    bool showDebug = false;
    engine::Ref<WantedSystem> wantedSystem;
    engine::Ref<PlayerState> playerState;

    // One spawn attempt now (limit, cooldown and search as the spawner's own); the new car's
    // brain, or null.
    PursuitVehicleBrain* TrySpawnVehicle();
    // A waypoint behind the player that he does not see and no car or person stands on: its
    // position and heading; false after SpawnTries misses.
    bool TryFindSpawnNode(engine::Vec3& position, engine::Vec3& heading);
    // One pass of the removal rules (the spawner runs it every UpdateInterval).
    void CleanUp();

    const std::vector<PursuitVehicleHandle>& ActiveVehicles() const { return activeVehicles_; }
    int LiveCount() const;
    int SpawnedTotal() const { return spawned_; }
    int RemovedTotal(RemovalReason reason) const { return removed_[static_cast<int>(reason)]; }
    // Rams by every police car of the run, those already removed included.
    int RamsTotal() const;
    // Whether the player's level was cleared and the cars wait for the end of the frame.
    bool ClearPending() const { return clearPending_; }
    void SetSeed(std::uint64_t seed) { rng_.Seed(seed); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Bind();
    void BindWanted();
    void Unsubscribe();
    void OnWantedLevelChanged(engine::Object* offender, WantedLevel level);
    void RemoveAllCars();
    void Remove(size_t index, RemovalReason reason);
    engine::Object* PlayerObject() const;
    PursuitTrafficNodeGraph* Graph();

    std::vector<PursuitVehicleHandle> activeVehicles_;
    float nextSpawnTime_ = 0;
    float nextBindTime_ = 0;
    float nextUpdateTime_ = 0;
    bool clearPending_ = false;
    engine::Ref<WantedSystem> subscribedTo_;
    engine::EventHandle levelHandle_ = 0;
    engine::Random rng_{0x9011CEu};
    int spawned_ = 0;
    int removed_[4] = {0, 0, 0, 0};
    int ramsOfRemoved_ = 0;
    int dumpProvider_ = 0;
};

}  // namespace game
