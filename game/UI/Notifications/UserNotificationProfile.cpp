/*
 * Works out the style for a message kind by filling the gaps of its entry from the profile's
 * default style.
 */
#include "game/UI/Notifications/UserNotificationProfile.h"

#include <cmath>

namespace game {
namespace {

float Positive(float value, float fallback) { return std::isfinite(value) && value > 0.0f ? value : fallback; }
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

UserNotificationProfile::Style UserNotificationProfile::Merge(const Style& value, const Style& fallback) {
    Style out = value;
    out.fontSize = Positive(value.fontSize, fallback.fontSize);
    out.duration = Positive(value.duration, fallback.duration);
    out.baseScale = Positive(value.baseScale, fallback.baseScale);
    out.fadeInPortion = Positive(value.fadeInPortion, fallback.fadeInPortion);
    out.fadeOutPortion = Positive(value.fadeOutPortion, fallback.fadeOutPortion);
    // A volume of 0 counts as not set, so a silent entry needs an empty sfx instead.
    out.sfxVolume = Positive(value.sfxVolume, fallback.sfxVolume);
    // Zero is a real setting here: the message stays in place.
    out.riseDistance = Finite(value.riseDistance, fallback.riseDistance);
    out.popScale = Finite(value.popScale, fallback.popScale);
    return out;
}

UserNotificationProfile::Style UserNotificationProfile::Resolve(UserNotificationType type) const {
    for (const Entry& entry : entries) {
        // Later entries of the same type are ignored.
        if (entry.type == type) return Merge(entry.style, defaultStyle);
    }
    // Returned without any checks, so callers guard against unusable numbers themselves.
    return defaultStyle;
}

}  // namespace game
