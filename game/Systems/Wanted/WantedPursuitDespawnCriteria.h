#pragma once
// When the wanted system retires a pursuit officer: once the player's level is cleared (after an
// optional delay), when the officer has hunted for too long, stayed too far away, lost sight of
// the player at a distance, or fell behind a driving player. Units: seconds and metres. For the
// limits "0 or less disables"; the accessors only turn non-finite values into the defaults.
#include <cmath>

namespace game {

struct WantedPursuitDespawnCriteria {
    bool despawnWhenWantedCleared = true;
    float despawnAfterWantedClearedDelay = 0.0f;  // 0 or less: in the frame of the clear
    float minAliveTime = 2.0f;                    // neither tracked nor removed before this age
    float maxPursuitTime = 60.0f;
    float maxDistance = 80.0f;
    float maxDistanceDuration = 5.0f;
    float lostSightDuration = 8.0f;  // also how long a search order lasts
    float lostSightDistance = 35.0f;
    float vehicleEscapeDistance = 90.0f;
    float vehicleEscapeDuration = 3.0f;

    float DespawnAfterWantedClearedDelay() const { return Finite(despawnAfterWantedClearedDelay, 0.0f); }
    float MinAliveTime() const { return Finite(minAliveTime, 2.0f); }
    float MaxPursuitTime() const { return Finite(maxPursuitTime, 60.0f); }
    float MaxDistance() const { return Finite(maxDistance, 80.0f); }
    float MaxDistanceDuration() const { return Finite(maxDistanceDuration, 5.0f); }
    float LostSightDuration() const { return Finite(lostSightDuration, 8.0f); }
    float LostSightDistance() const { return Finite(lostSightDistance, 35.0f); }
    float VehicleEscapeDistance() const { return Finite(vehicleEscapeDistance, 90.0f); }
    float VehicleEscapeDuration() const { return Finite(vehicleEscapeDuration, 3.0f); }

private:
    static float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
};

}  // namespace game
