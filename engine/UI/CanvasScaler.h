#pragma once
// Scales a root canvas so one layout fits every screen. With ScaleWithScreenSize (the default)
// the factor is 2^lerp(log2(w / refW), log2(h / refH), match): the log-average of the width and
// height ratios, so a 2400 x 1080 phone and a 1024 x 768 tablet both see the 1920 x 1080 layout
// scaled by a sensible amount. ConstantPixelSize uses a fixed factor.
// Values are clamped where they are read: reference sides >= 1, match in [0, 1], the constant
// factor in [0.01, 100].
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"

namespace engine {

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.5f;  // 0 follows the width, 1 the height
    float constantScaleFactor = 1.0f;

    // The factor for a screen of this size in pixels.
    float ScaleFor(Vec2 screenSize) const;
};

}  // namespace engine
