#pragma once
// RGBA8 textures built at run time (vignette masks, icons, the map picture, glyph atlases).
// Pixel (0,0) is the bottom-left corner, like texture coordinates (u right, v up). Pixels live
// on the CPU; Apply() marks them changed so the renderer uploads them before the next draw.
// Sizes are 1..8192 on each side; colours are clamped to 0..1 when stored (NaN stores 0).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Core/Math.h"

namespace engine {

enum class TextureFilter { Bilinear, Point };
enum class TextureWrap { Clamp, Repeat };

class Texture2D {
public:
    static constexpr int MaxSize = 8192;

    // Filled with `fill`; sizes are clamped into 1..MaxSize.
    Texture2D(int width, int height, const Color& fill = Color::Clear);
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;
    static std::shared_ptr<Texture2D> Create(int width, int height, const Color& fill = Color::Clear) {
        return std::make_shared<Texture2D>(width, height, fill);
    }
    // A 1x1 white texture, shared.
    static const std::shared_ptr<const Texture2D>& White();
    // A soft round dot (white, alpha falling to 0 at the rim), the default particle look.
    static const std::shared_ptr<const Texture2D>& SoftDot();

    std::string name;
    TextureFilter filter = TextureFilter::Bilinear;
    TextureWrap wrap = TextureWrap::Clamp;

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint64_t Id() const { return id_; }
    std::uint64_t Version() const { return version_; }

    // Out-of-range coordinates are ignored on writes and read as transparent black.
    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    // Bilinear read at texture coordinates (u, v) honouring the wrap mode.
    Color GetPixelBilinear(float u, float v) const;
    void Fill(const Color& c);
    // Replaces every pixel; false (and nothing changed) when the size does not match.
    bool SetPixels32(const std::vector<std::uint8_t>& rgba);
    const std::vector<std::uint8_t>& Pixels32() const { return pixels_; }

    // Marks the pixels changed (the renderer uploads them again).
    void Apply() { ++version_; }

private:
    int width_;
    int height_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
