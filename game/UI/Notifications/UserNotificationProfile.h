#pragma once
// The look of the short messages, per message kind: colour, size, how long a message stays
// (unscaled seconds), how far it rises (UI units), its fades (shares of its time on screen), its
// pop (extra size at the start, 0.08 = 108 %) and its sound. A tuning asset; the default one is
// the named resource UserNotificationCenterUI::DefaultProfileResourcePath.
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Math.h"
#include "engine/UI/Font.h"
#include "game/UI/Notifications/UserNotificationType.h"

namespace game {

class UserNotificationProfile {
public:
    struct Style {
        engine::Color textColor = engine::Color::White;
        float fontSize = 56.0f;
        engine::FontStyle fontStyle = engine::FontStyle::Bold;
        float duration = 1.2f;
        float riseDistance = 90.0f;
        float baseScale = 1.0f;
        float fadeInPortion = 0.14f;
        float fadeOutPortion = 0.22f;
        float popScale = 0.08f;
        engine::AudioClipPtr sfx;
        float sfxVolume = 1.0f;
    };

    struct Entry {
        UserNotificationType type = UserNotificationType::Generic;
        Style style;
    };

    Style defaultStyle = CreateDefaultStyle();
    int prewarmCount = 8;
    int maxVisibleMessages = 6;
    float stackSpacing = 56.0f;
    std::vector<Entry> entries;

    // The first entry of that type merged over defaultStyle; defaultStyle without one.
    Style Resolve(UserNotificationType type) const;

    // `value` with its size, duration, scale, fade shares and volume taken from `fallback` when
    // they are not above 0 (or not finite); colour, style, rise, pop and sound are kept as they
    // are, except that a rise or pop that is not a finite number also comes from `fallback`.
    static Style Merge(const Style& value, const Style& fallback);
    static Style CreateDefaultStyle() { return Style{}; }
};

}  // namespace game
