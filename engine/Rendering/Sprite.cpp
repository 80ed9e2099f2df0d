/*
 * Describes a pixel rectangle of a texture, with a pivot and a scale, and converts it to texture
 * coordinates. The constructor replaces or clamps bad input, so UvMin and UvMax need no range
 * checks of their own.
 */
#include "engine/Rendering/Sprite.h"

#include <algorithm>

namespace engine {

Sprite::Sprite(std::shared_ptr<const Texture2D> texture, const PixelRect& rect, const Vec2& pivot,
               float pixelsPerUnit)
    : texture_(texture ? std::move(texture) : Texture2D::White()),
      pivot_(IsFinite(pivot) ? pivot : Vec2(0.5f)),
      pixelsPerUnit_(IsFinite(pixelsPerUnit) && pixelsPerUnit > 0.0001f ? pixelsPerUnit : 100.0f) {
    float w = static_cast<float>(texture_->Width());
    float h = static_cast<float>(texture_->Height());
    auto fin = [](float v) { return IsFinite(v) ? v : 0.0f; };
    // Position is clamped first because the size may only fill what is left: on a texture 64
    // pixels wide, x 50 and width 30 give width 14. NaN and infinite values count as 0.
    rect_.x = std::clamp(fin(rect.x), 0.0f, w);
    rect_.y = std::clamp(fin(rect.y), 0.0f, h);
    rect_.width = std::clamp(fin(rect.width), 0.0f, w - rect_.x);
    rect_.height = std::clamp(fin(rect.height), 0.0f, h - rect_.y);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<const Texture2D> texture, float pixelsPerUnit) {
    PixelRect r;
    if (texture) {
        // The size is read before the texture pointer is moved into the constructor below.
        r.width = static_cast<float>(texture->Width());
        r.height = static_cast<float>(texture->Height());
    } else {
        r.width = r.height = 1.0f;
    }
    return std::make_shared<Sprite>(std::move(texture), r, Vec2(0.5f), pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<const Texture2D> texture, const PixelRect& rect,
                                       const Vec2& pivot, float pixelsPerUnit) {
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

// On a texture 64 pixels wide, x 16 and width 32 give u 0.25 here and 0.75 in UvMax.
Vec2 Sprite::UvMin() const {
    return {rect_.x / static_cast<float>(texture_->Width()),
            rect_.y / static_cast<float>(texture_->Height())};
}

Vec2 Sprite::UvMax() const {
    return {(rect_.x + rect_.width) / static_cast<float>(texture_->Width()),
            (rect_.y + rect_.height) / static_cast<float>(texture_->Height())};
}

}  // namespace engine
