#pragma once
// Tuning of a police car's driver: how it steers and how fast it goes, how far it looks for
// waypoints and for the player, when it turns to ramming and how it backs out when stuck.
// Speeds in km/h, distances in metres, times in seconds, angles in degrees. Every value is
// clamped where it is read (the getters); a non-finite value reads as its default.
#include <algorithm>
#include <cmath>

#include "engine/Physics/LayerMask.h"

namespace game {

struct PursuitVehicleBrainProfile {
    float aiTickInterval = 0.1f;
    float steerAngleForMaxInput = 35;
    float throttleAtMaxSpeed = 0.4f;
    float brakeDistance = 6;
    float stopDistance = 2;
    float desiredSpeedKmh = 70;
    float maxSpeedKmh = 110;
    float nodeSearchRadius = 80;
    float pathRecalcInterval = 0.5f;
    float engageDistance = 14;
    int engageLosMask = 0;  // 0: every layer
    float sightDistance = 40;
    float sightAngle = 120;  // must be above 0 to see at all; it does not narrow the view
    float sightReportInterval = 0.25f;  // 0 or less: no sightings
    float sightOriginHeight = 1.5f;
    float sightHoldTime = 1;
    float stuckSpeedKmh = 4;
    float stuckDuration = 1.2f;
    float stuckReverseDuration = 1;
    float stuckReverseThrottle = 0.6f;
    // Slowing for bends: with cornerSpeedKmh above 0 the wanted speed falls towards it as the
    // aim point swings off the car's heading or the route turns at it (all the way at
    // cornerAngle), and the car brakes
    // while it is more than cornerBrakeMarginKmh too fast for that. 0 drives every bend at the
    // wanted speed.
    float cornerSpeedKmh = 0;
    float cornerAngle = 45;
    float cornerBrakeMarginKmh = 8;

    static float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
    float AiTickInterval() const { return std::clamp(Finite(aiTickInterval, 0.1f), 0.02f, 5.0f); }
    float SteerAngleForMaxInput() const { return std::clamp(Finite(steerAngleForMaxInput, 35), 1.0f, 180.0f); }
    float ThrottleAtMaxSpeed() const { return std::clamp(Finite(throttleAtMaxSpeed, 0.4f), 0.0f, 1.0f); }
    float BrakeDistance() const { return std::max(Finite(brakeDistance, 6), 0.0f); }
    float StopDistance() const { return std::max(Finite(stopDistance, 2), 0.0f); }
    float DesiredSpeedKmh() const { return std::clamp(Finite(desiredSpeedKmh, 70), 0.0f, 400.0f); }
    float MaxSpeedKmh() const { return std::clamp(Finite(maxSpeedKmh, 110), 0.0f, 400.0f); }
    float NodeSearchRadius() const { return std::clamp(Finite(nodeSearchRadius, 80), 0.0f, 5000.0f); }
    float PathRecalcInterval() const { return std::clamp(Finite(pathRecalcInterval, 0.5f), 0.1f, 60.0f); }
    float EngageDistance() const { return std::clamp(Finite(engageDistance, 14), 0.0f, 1000.0f); }
    int EngageLosMask() const { return engageLosMask == 0 ? engine::LayerMask::AllLayers : engageLosMask; }
    float SightDistance() const { return std::clamp(Finite(sightDistance, 40), 0.0f, 1000.0f); }
    float SightAngle() const { return std::clamp(Finite(sightAngle, 120), 0.0f, 360.0f); }
    float SightReportInterval() const { return std::min(Finite(sightReportInterval, 0.25f), 60.0f); }
    float SightOriginHeight() const { return std::clamp(Finite(sightOriginHeight, 1.5f), 0.0f, 20.0f); }
    float SightHoldTime() const { return std::clamp(Finite(sightHoldTime, 1), 0.0f, 60.0f); }
    float StuckSpeedKmh() const { return std::clamp(Finite(stuckSpeedKmh, 4), 0.0f, 100.0f); }
    float StuckDuration() const { return std::clamp(Finite(stuckDuration, 1.2f), 0.0f, 60.0f); }
    float StuckReverseDuration() const { return std::clamp(Finite(stuckReverseDuration, 1), 0.1f, 60.0f); }
    float StuckReverseThrottle() const { return std::clamp(Finite(stuckReverseThrottle, 0.6f), 0.0f, 1.0f); }
    float CornerSpeedKmh() const { return std::clamp(Finite(cornerSpeedKmh, 0), 0.0f, 400.0f); }
    float CornerAngle() const { return std::clamp(Finite(cornerAngle, 45), 1.0f, 180.0f); }
    float CornerBrakeMarginKmh() const { return std::clamp(Finite(cornerBrakeMarginKmh, 8), 0.0f, 400.0f); }
};

}  // namespace game
