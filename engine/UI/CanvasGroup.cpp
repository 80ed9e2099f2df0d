/*
 * Makes a group's public alpha field usable as a multiplication factor.
 */
#include "engine/UI/CanvasGroup.h"

#include "engine/Core/Math.h"

namespace engine {

float CanvasGroup::Alpha() const {
    return IsFinite(alpha) ? Clamp01(alpha) : 1.0f;
}

}  // namespace engine
