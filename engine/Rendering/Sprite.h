#pragma once
// A rectangle of a texture with a pivot, drawn by the UI (images) and by world-space quads.
// The rectangle is in pixels from the texture's bottom-left corner and is clipped to the
// texture; the pivot is normalised within the rectangle (0.5, 0.5 = centre).
#include <memory>

#include "engine/Core/Math.h"
#include "engine/Rendering/Texture2D.h"

namespace engine {

struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class Sprite {
public:
    Sprite(std::shared_ptr<const Texture2D> texture, const PixelRect& rect, const Vec2& pivot = Vec2(0.5f),
           float pixelsPerUnit = 100.0f);
    // The whole texture, pivot in the middle.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<const Texture2D> texture,
                                          float pixelsPerUnit = 100.0f);
    static std::shared_ptr<Sprite> Create(std::shared_ptr<const Texture2D> texture, const PixelRect& rect,
                                          const Vec2& pivot = Vec2(0.5f), float pixelsPerUnit = 100.0f);

    const std::shared_ptr<const Texture2D>& Texture() const { return texture_; }
    const PixelRect& Rect() const { return rect_; }
    Vec2 Pivot() const { return pivot_; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    // Texture coordinates of the rectangle's bottom-left and top-right corners.
    Vec2 UvMin() const;
    Vec2 UvMax() const;
    // Size in world units (pixels / pixelsPerUnit).
    Vec2 Size() const { return Vec2(rect_.width, rect_.height) / pixelsPerUnit_; }

private:
    std::shared_ptr<const Texture2D> texture_;
    PixelRect rect_;
    Vec2 pivot_;
    float pixelsPerUnit_;
};

}  // namespace engine
