#pragma once
// Tuning of a pedestrian: idle and wander durations (seconds, drawn uniformly from min..max),
// wander radius and flee distance (metres), the chance of visiting the zone's points of
// interest in order, and the flight (seconds, speed factor). Read through the clamped getters.
#include <algorithm>
#include <cmath>

#include "engine/Core/Math.h"
#include "game/NPC/Pedestrians/NpcBrainContract.h"

namespace game {

class PedestrianBehaviorProfile : public NpcBehaviorProfile {
public:
    engine::Vec2 idleTimeRange{2, 5};
    engine::Vec2 wanderTimeRange{5, 12};
    float wanderRadius = 24;
    float poiRoundRobinChance = 0.5f;
    float fleeDuration = 8;
    float fleeDistance = 18;
    float fleeSpeedMultiplier = 1.4f;

    static float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
    float PoiRoundRobinChance() const { return std::clamp(Finite(poiRoundRobinChance, 0.5f), 0.0f, 1.0f); }
    float WanderRadius() const { return std::clamp(Finite(wanderRadius, 24.0f), 0.5f, 500.0f); }
    float FleeDuration() const { return std::clamp(Finite(fleeDuration, 8.0f), 0.0f, 600.0f); }
    float FleeDistance() const { return std::clamp(Finite(fleeDistance, 18.0f), 0.0f, 500.0f); }
    float FleeSpeedMultiplier() const { return std::clamp(Finite(fleeSpeedMultiplier, 1.4f), 0.1f, 10.0f); }
};

}  // namespace game
