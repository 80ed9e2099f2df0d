/*
 * Guards the clock's time scale, since std::clamp would let NaN through.
 */
#include "engine/Core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Time::SetTimeScale(float scale) {
    if (!std::isfinite(scale)) return;
    state_.timeScale = std::clamp(scale, 0.0f, 100.0f);
}

}  // namespace engine
