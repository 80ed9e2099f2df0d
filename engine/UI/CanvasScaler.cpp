/*
 * Computes the pixels per UI unit for a screen, replacing unusable settings before the logarithms
 * see them.
 */
#include "engine/UI/CanvasScaler.h"

#include <cmath>

namespace engine {

float CanvasScaler::ScaleFor(Vec2 screenSize) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) {
        return IsFinite(constantScaleFactor) ? Clamp(constantScaleFactor, 0.01f, 100.0f) : 1.0f;
    }
    Vec2 reference = IsFinite(referenceResolution) ? referenceResolution : Vec2(1920.0f, 1080.0f);
    reference = glm::max(reference, Vec2(1.0f));
    Vec2 screen = IsFinite(screenSize) ? glm::max(screenSize, Vec2(1.0f)) : reference;
    float match = IsFinite(matchWidthOrHeight) ? Clamp01(matchWidthOrHeight) : 0.5f;
    float logWidth = std::log2(screen.x / reference.x);
    float logHeight = std::log2(screen.y / reference.y);
    // 2400 x 1080 against 1920 x 1080 at match 0.5: log2(1.25) = 0.322 and 0 average to 0.161, a
    // factor of about 1.118.
    float logAverage = logWidth + (logHeight - logWidth) * match;
    return std::exp2(logAverage);
}

}  // namespace engine
