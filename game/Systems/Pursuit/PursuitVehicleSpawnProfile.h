#pragma once
// Tuning of the police car spawner: when cars join the hunt, where they appear on the road
// network behind the player, how many at once and when they are taken away again. Distances in
// metres, times in seconds, angles in degrees. Every value is clamped where it is read (the
// getters); a non-finite value reads as its default.
#include <algorithm>
#include <cmath>
#include <memory>

#include "game/Core/WantedLevel.h"
#include "game/Systems/Pursuit/PursuitVehicleBrainProfile.h"
#include "game/Systems/Pursuit/PursuitVehicleProfile.h"

namespace game {

struct PursuitVehicleSpawnProfile {
    bool enabled = true;
    WantedLevel minWantedLevel = WantedLevel::Eliminate;
    std::shared_ptr<const PursuitVehicleProfile> vehicleProfile;
    std::shared_ptr<const PursuitVehicleBrainProfile> brainProfile;
    float spawnCooldown = 8;
    int maxActive = 3;  // 0 or less: no limit
    float spawnDistance = 45;
    float spawnRadius = 18;
    float spawnNodeSearchRadius = 80;
    float behindAngle = 140;
    bool avoidVisibleSpawn = true;
    float minVisibleSpawnDistance = 30;
    float visibleAngle = 160;
    // A waypoint with a car or a person this near is passed over, and the car is set down this
    // far above the waypoint, so it never appears inside someone or in the road's surface.
    float spawnClearance = 6;
    float spawnLift = 0.3f;
    float minAliveTime = 6;
    float maxAliveTime = 120;            // 0 or less: never
    float despawnDistance = 140;         // 0 or less: never
    float despawnDistanceDuration = 4;   // 0 or less: never

    static float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
    float SpawnCooldown() const { return std::max(Finite(spawnCooldown, 8), 0.1f); }
    float SpawnDistance() const { return std::clamp(Finite(spawnDistance, 45), 0.1f, 1000.0f); }
    float SpawnRadius() const { return std::clamp(Finite(spawnRadius, 18), 0.0f, 1000.0f); }
    float SpawnNodeSearchRadius() const { return std::clamp(Finite(spawnNodeSearchRadius, 80), 1.0f, 5000.0f); }
    float BehindAngle() const { return std::clamp(Finite(behindAngle, 140), 0.0f, 360.0f); }
    float MinVisibleSpawnDistance() const { return std::clamp(Finite(minVisibleSpawnDistance, 30), 0.0f, 5000.0f); }
    float VisibleAngle() const { return std::clamp(Finite(visibleAngle, 160), 0.0f, 360.0f); }
    float SpawnClearance() const { return std::clamp(Finite(spawnClearance, 6), 0.0f, 50.0f); }
    float SpawnLift() const { return std::clamp(Finite(spawnLift, 0.3f), 0.0f, 5.0f); }
    float MinAliveTime() const { return std::max(Finite(minAliveTime, 6), 0.0f); }
    float MaxAliveTime() const { return Finite(maxAliveTime, 120); }
    float DespawnDistance() const { return Finite(despawnDistance, 140); }
    float DespawnDistanceDuration() const { return Finite(despawnDistanceDuration, 4); }
};

}  // namespace game
