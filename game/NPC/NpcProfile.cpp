/*
 * Serves the profile's tuning numbers through one helper that swaps a non-finite value for its
 * default before clamping, because std::clamp lets NaN through; a walkSpeed of 25 reads as 20.
 */
#include "game/NPC/NpcProfile.h"

#include <algorithm>

#include "engine/Core/Math.h"

namespace game {

namespace {
float Read(float v, float fallback, float lo, float hi) {
    return std::clamp(engine::IsFinite(v) ? v : fallback, lo, hi);
}
}  // namespace

float NpcProfile::WalkSpeed() const {
    return Read(walkSpeed, 1.2f, 0.0f, 20.0f);
}
float NpcProfile::RunSpeed() const {
    return Read(runSpeed, 2.2f, 0.0f, 20.0f);
}
float NpcProfile::StoppingDistance() const {
    return Read(stoppingDistance, 0.2f, 0.0f, 10.0f);
}
float NpcProfile::AlertRadius() const {
    return Read(alertRadius, 12.0f, 0.0f, 500.0f);
}

}  // namespace game
