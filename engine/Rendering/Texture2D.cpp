/*
 * Keeps a texture's pixels in one byte vector, four bytes per pixel, row after row from the
 * bottom, and converts between those bytes and float colours. Writes pass through ToByte and reads
 * divide by 255, while bilinear sampling is built on GetPixel. The writing methods leave version_
 * alone, so callers must finish a batch of edits with Apply() for the change to be noticed.
 */
#include "engine/Rendering/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {
namespace {
// Atomic so that textures created on different threads still get different ids; counting starts at
// 1.
std::atomic<std::uint64_t> nextTextureId{1};

std::uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    // Rounds to nearest: 0.5 becomes 127.5 and is stored as 128, which reads back as about 0.502.
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}
}  // namespace

Texture2D::Texture2D(int width, int height, const Color& fill)
    : width_(std::clamp(width, 1, MaxSize)), height_(std::clamp(height, 1, MaxSize)), id_(nextTextureId++) {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    Fill(fill);
}

const std::shared_ptr<const Texture2D>& Texture2D::White() {
    static const std::shared_ptr<const Texture2D> t = [] {
        auto x = Create(1, 1, Color::White);
        x->name = "White";
        return x;
    }();
    return t;
}

const std::shared_ptr<const Texture2D>& Texture2D::SoftDot() {
    static const std::shared_ptr<const Texture2D> t = [] {
        constexpr int n = 64;
        auto x = Create(n, n, Color::Clear);
        x->name = "SoftDot";
        // With n = 64 the centre is 31.5, between the four middle pixels, so the dot is symmetric.
        // Corners lie at d = 1.41, which the clamp turns into alpha 0.
        float c = (n - 1) * 0.5f;
        for (int y = 0; y < n; ++y) {
            for (int xx = 0; xx < n; ++xx) {
                float d = std::sqrt((xx - c) * (xx - c) + (y - c) * (y - c)) / c;
                float a = Clamp01(1.0f - d);
                // The cubic eases alpha at both centre and rim: a = 0.25 gives 0.156.
                x->SetPixel(xx, y, Color{1.0f, 1.0f, 1.0f, a * a * (3.0f - 2.0f * a)});
            }
        }
        return x;
    }();
    return t;
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    pixels_[i] = ToByte(c.r);
    pixels_[i + 1] = ToByte(c.g);
    pixels_[i + 2] = ToByte(c.b);
    pixels_[i + 3] = ToByte(c.a);
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear;
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f, pixels_[i + 3] / 255.0f};
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (!IsFinite(u)) u = 0.0f;
    if (!IsFinite(v)) v = 0.0f;
    // Pixel centres sit at half steps: with width 4, u = 0.5 gives 1.5, an even mix of pixels 1
    // and 2.
    float fx = u * static_cast<float>(width_) - 0.5f;
    float fy = v * static_cast<float>(height_) - 0.5f;
    float x0f = std::floor(fx), y0f = std::floor(fy);
    float tx = fx - x0f, ty = fy - y0f;
    auto coord = [&](float c, int size) {
        // Large values are reduced first so the int conversion below cannot overflow.
        c = std::fmod(c, static_cast<float>(size) * 1024.0f);
        int i = static_cast<int>(c);
        // The remainder of a negative number is negative in C++, hence the added size: -1 with
        // size 4 gives -1, then 3.
        if (wrap == TextureWrap::Repeat) return ((i % size) + size) % size;
        return std::clamp(i, 0, size - 1);
    };
    int x0 = coord(x0f, width_), x1 = coord(x0f + 1.0f, width_);
    int y0 = coord(y0f, height_), y1 = coord(y0f + 1.0f, height_);
    auto mix = [](const Color& a, const Color& b, float t) {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                     a.a + (b.a - a.a) * t};
    };
    Color bottom = mix(GetPixel(x0, y0), GetPixel(x1, y0), tx);
    Color top = mix(GetPixel(x0, y1), GetPixel(x1, y1), tx);
    return mix(bottom, top, ty);
}

void Texture2D::Fill(const Color& c) {
    std::uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4)
        std::copy(px, px + 4, pixels_.begin() + static_cast<long>(i));
}

bool Texture2D::SetPixels32(const std::vector<std::uint8_t>& rgba) {
    if (rgba.size() != pixels_.size()) return false;
    pixels_ = rgba;
    return true;
}

}  // namespace engine
