/*
 * Turns stored tuning numbers into usable ones: each reader passes its field to ReadTuning with a
 * default and a range.
 */
#include "game/NPC/NpcProfile.h"

#include <algorithm>

#include "engine/Core/Math.h"

namespace game {

float ReadTuning(float v, float fallback, float lo, float hi) {
    // Finiteness is tested first because clamping cannot repair NaN; a walk speed of 50 reads as
    // 20, an infinite one as 1.2.
    return std::clamp(engine::IsFinite(v) ? v : fallback, lo, hi);
}

float NpcProfile::WalkSpeed() const {
    return ReadTuning(walkSpeed, 1.2f, 0.0f, 20.0f);
}
float NpcProfile::RunSpeed() const {
    return ReadTuning(runSpeed, 2.2f, 0.0f, 20.0f);
}
float NpcProfile::StoppingDistance() const {
    return ReadTuning(stoppingDistance, 0.2f, 0.0f, 10.0f);
}
float NpcProfile::AlertRadius() const {
    return ReadTuning(alertRadius, 12.0f, 0.0f, 500.0f);
}

}  // namespace game
