#pragma once
// The size of the screen the UI lays itself out on, in pixels. One value for the process: the
// UI renderer copies the size of the frame it draws into at the start of every frame; headless
// runs and tests keep the default (1920 x 1080) or set their own. Sizes are at least 1 x 1.
#include "engine/Core/Math.h"

namespace engine {

class UiScreen {
public:
    static constexpr int DefaultWidth = 1920;
    static constexpr int DefaultHeight = 1080;

    static Vec2 Size() { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    static int Width() { return width_; }
    static int Height() { return height_; }
    // Sizes below 1 are raised to 1.
    static void SetSize(int width, int height) {
        width_ = width < 1 ? 1 : width;
        height_ = height < 1 ? 1 : height;
    }
    static void Reset() { SetSize(DefaultWidth, DefaultHeight); }

private:
    static inline int width_ = DefaultWidth;
    static inline int height_ = DefaultHeight;
};

}  // namespace engine
