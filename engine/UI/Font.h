#pragma once
// A font asset: a regular and a bold face read with FreeType, rasterised on demand into glyph
// atlas pages (run-time RGBA textures: white with the glyph's coverage in alpha).
//
// Glyphs are cached per pixel size (1..256), so each size a label is drawn at is rasterised once
// and drawn one texel per screen pixel, which keeps text crisp from 14 to 96 and beyond.
// Metrics are in pixels at the given size: advances are the unhinted (fractional) advances, so
// measuring gives the same width whether or not the glyph images are built. A character the
// face lacks is reported as missing and drawn as the face's "missing glyph" box.
// The default font is DejaVu Sans with DejaVu Sans Bold (Latin, Cyrillic, digits, signs).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Rendering/Texture2D.h"

namespace engine {

enum class FontStyle { Normal, Bold };

struct GlyphInfo {
    bool found = false;  // the face has this character
    int page = -1;       // atlas page, -1 when the glyph has no image (a space)
    Vec2 uvMin{0.0f}, uvMax{0.0f};
    int width = 0, height = 0;       // image size in pixels
    int bearingX = 0, bearingY = 0;  // image's left edge and top edge relative to the pen, y up
    float advance = 0.0f;            // pixels
};

struct FontMetrics {
    float ascender = 0.0f;    // pixels above the baseline
    float descender = 0.0f;   // pixels below the baseline (negative)
    float lineHeight = 0.0f;  // baseline to baseline
};

class Font {
public:
    static constexpr int MinPixelSize = 1;
    static constexpr int MaxPixelSize = 256;
    static constexpr int AtlasPageSize = 1024;
    static constexpr int MaxAtlasPages = 16;

    // Loads the faces; a missing or unreadable regular face gives an invalid font (logged), a
    // missing bold face makes bold text use the regular face.
    static std::shared_ptr<Font> Load(std::string name, const std::filesystem::path& regular,
                                      const std::filesystem::path& bold = {});
    // DejaVu Sans + DejaVu Sans Bold, loaded once.
    static std::shared_ptr<Font> Default();
    // Where the default font's files are looked for (defaults to fonts/ in the game's data
    // folder, see DataRoot).
    static void SetDefaultFontDirectory(std::filesystem::path directory);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Name() const;
    bool IsValid() const;
    bool HasGlyph(char32_t codepoint, FontStyle style = FontStyle::Normal) const;

    FontMetrics Metrics(int pixelSize, FontStyle style);
    // Metrics and atlas place of a glyph; rasterises it on first use.
    const GlyphInfo& Glyph(char32_t codepoint, int pixelSize, FontStyle style);
    // Metrics only (no image is made).
    float Advance(char32_t codepoint, int pixelSize, FontStyle style);
    // Pair adjustment in pixels (0 when the face has no kerning).
    float Kerning(char32_t left, char32_t right, int pixelSize, FontStyle style);

    const std::vector<std::shared_ptr<Texture2D>>& AtlasPages() const;

    static int ClampPixelSize(float size);

    struct Impl;

private:
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
