/*
 * Turns font files into glyph images with FreeType and packs them into atlas textures as they are
 * first asked for. Glyph clamps the size, builds a key from code point, size and style, and looks
 * in the cache; on a miss, Make renders the glyph, Allocate finds it room and Blit copies it in.
 * Metrics and kerning have caches of their own. A face holds one current size at a time, so code
 * that reads scaled values calls SetSize first. A font whose files could not be opened still
 * answers, with estimated metrics and glyphs without an image.
 */
#include "engine/UI/Font.h"

#include <cmath>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/Core/Log.h"
#include "engine/Platform/DataRoot.h"
#include "engine/Platform/FileSystem.h"

namespace engine {
namespace {

// 64 MiB, or 67108864 bytes, passed to ReadAll as the limit for a font file.
constexpr std::size_t MaxFontFileBytes = 64u << 20;
constexpr int Padding = 1;  // empty texels around each glyph so bilinear reads never bleed

class Library {
public:
    Library() {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            Log::Error("Font", "FreeType could not be initialised");
        }
    }
    ~Library() {
        if (library_) FT_Done_FreeType(library_);
    }
    FT_Library Get() const { return library_; }

private:
    FT_Library library_ = nullptr;
};

FT_Library SharedLibrary() {
    // Made on the first call. If FreeType failed to start this stays null, and opening a face then
    // fails.
    static Library library;
    return library.Get();
}

// The fonts ship with the game, in its data folder: never a system folder, whose fonts (or
// their absence) differ from machine to machine.
std::filesystem::path& DefaultDirectory() {
    static std::filesystem::path dir = DataRoot::Path() / "fonts";
    return dir;
}

struct Face {
    FT_Face face = nullptr;
    std::string data;  // FreeType reads the face from this buffer for as long as it lives
    int currentSize = 0;

    // The destructor body runs before the members are destroyed, so the buffer still exists while
    // FreeType closes the face.
    ~Face() {
        if (face) FT_Done_Face(face);
    }
    bool Open(const std::filesystem::path& path, const std::string& fontName) {
        std::string error;
        if (!FileSystem::ReadAll(path, MaxFontFileBytes, data, &error)) {
            Log::Error("Font", Str("'{}': cannot read {}: {}", fontName, path.string(), error));
            return false;
        }
        FT_Library lib = SharedLibrary();
        if (!lib) return false;
        if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(data.data()),
                               static_cast<FT_Long>(data.size()), 0, &face) != 0) {
            // A null face is how FaceFor and IsValid recognise a font that did not open.
            face = nullptr;
            Log::Error("Font", Str("'{}': {} is not a font FreeType can read", fontName, path.string()));
            return false;
        }
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        return true;
    }
    // A width of 0 tells FreeType to use the height for both. The size is remembered after
    // success, so a failed change is tried again next time.
    bool SetSize(int pixels) {
        if (currentSize == pixels) return true;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) return false;
        currentSize = pixels;
        return true;
    }
};

// Bits 0 to 20 hold the code point, bits 21 to 29 the size and bit 30 the bold flag, so sizes must
// stay below 512. Code point 65 at size 18 gives 65 + 18 * 2097152 = 37748801; bold adds
// 1073741824.
std::uint32_t GlyphKey(char32_t cp, int size, FontStyle style) {
    return static_cast<std::uint32_t>(cp & 0x1FFFFF) | (static_cast<std::uint32_t>(size) << 21) |
           (style == FontStyle::Bold ? (1u << 30) : 0u);
}

}  // namespace

struct Font::Impl {
    std::string name;
    Face faces[2];
    bool hasBold = false;
    std::unordered_map<std::uint32_t, GlyphInfo> glyphs;
    std::unordered_map<std::uint32_t, FontMetrics> metrics;
    std::unordered_map<std::uint64_t, float> kerning;
    std::vector<std::shared_ptr<Texture2D>> pages;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;  // packing position on the last page
    bool fullWarned = false;

    // Bold without a bold face falls back to the regular one. The cache key still differs by
    // style, so such a glyph is rendered and stored once for each style.
    Face* FaceFor(FontStyle style) {
        if (style == FontStyle::Bold && hasBold) return &faces[1];
        return faces[0].face ? &faces[0] : nullptr;
    }

    bool NewPage() {
        if (static_cast<int>(pages.size()) >= MaxAtlasPages) return false;
        auto tex = Texture2D::Create(AtlasPageSize, AtlasPageSize, Color::Clear);
        tex->name = Str("{} glyphs {}", name, pages.size());
        tex->filter = TextureFilter::Bilinear;
        tex->wrap = TextureWrap::Clamp;
        pages.push_back(std::move(tex));
        shelfX = shelfY = shelfHeight = 0;
        return true;
    }

    // Finds room for a w x h image (plus padding) on shelves filled left to right, bottom to
    // top; false when the atlas is full.
    bool Allocate(int w, int h, int& page, int& x, int& y) {
        // A 10 x 12 glyph takes 12 x 14 texels. On a new page its image starts at (1, 1) and the
        // shelf moves on to 12, so the next image starts at x = 13, leaving two empty texels
        // between them.
        int pw = w + 2 * Padding, ph = h + 2 * Padding;
        if (pw > AtlasPageSize || ph > AtlasPageSize) return false;
        if (pages.empty() && !NewPage()) return false;
        if (shelfX + pw > AtlasPageSize) {
            shelfY += shelfHeight;
            shelfX = 0;
            shelfHeight = 0;
        }
        // NewPage sets the shelf back to the origin, so the position below is then on the new
        // page. Room left on earlier pages is not used again.
        if (shelfY + ph > AtlasPageSize && !NewPage()) return false;
        page = static_cast<int>(pages.size()) - 1;
        x = shelfX + Padding;
        y = shelfY + Padding;
        shelfX += pw;
        if (ph > shelfHeight) shelfHeight = ph;
        return true;
    }

    void Blit(const FT_Bitmap& bitmap, int page, int x, int y) {
        Texture2D& tex = *pages[static_cast<size_t>(page)];
        int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
        for (int row = 0; row < h; ++row) {
            const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            // With 12 rows, bitmap row 0 lands on y + 11 and row 11 on y.
            int ty = y + (h - 1 - row);  // bitmap rows run top-down, texture rows bottom-up
            for (int col = 0; col < w; ++col) {
                float coverage;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                    // One bit per pixel, highest bit first: column 10 is in byte 1 under the mask
                    // 0x80 >> 2, which is 0x20.
                    coverage = (src[col >> 3] & (0x80 >> (col & 7))) ? 1.0f : 0.0f;
                } else {
                    coverage = static_cast<float>(src[col]) / 255.0f;
                }
                // Empty pixels can be skipped because the page starts out clear and Allocate does
                // not hand out the same place twice.
                if (coverage > 0.0f) tex.SetPixel(x + col, ty, Color{1.0f, 1.0f, 1.0f, coverage});
            }
        }
        tex.Apply();
    }

    GlyphInfo Make(char32_t cp, int size, FontStyle style) {
        GlyphInfo info;
        Face* face = FaceFor(style);
        if (!face || !face->SetSize(size)) return info;
        FT_UInt index = FT_Get_Char_Index(face->face, static_cast<FT_ULong>(cp));
        // Index 0 is the font's missing-glyph shape. It is still rendered below, so an unknown
        // character can show as that shape while found stays false.
        info.found = index != 0;
        if (FT_Load_Glyph(face->face, index, FT_LOAD_TARGET_LIGHT) != 0) return info;
        FT_GlyphSlot slot = face->face->glyph;
        // A 16.16 fixed-point value in pixels: 622592 / 65536 = 9.5. It is set before rendering,
        // so a space, which has no bitmap, still moves the pen.
        info.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0) return info;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer) return info;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return info;
        int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
        int page, x, y;
        if (!Allocate(w, h, page, x, y)) {
            if (!fullWarned) {
                fullWarned = true;
                Log::Warning("Font", Str("'{}': glyph atlas is full; further glyphs are not drawn", name));
            }
            return info;
        }
        // Copied at once, because the face's glyph slot is overwritten by the next glyph loaded.
        Blit(bitmap, page, x, y);
        info.page = page;
        info.width = w;
        info.height = h;
        info.bearingX = slot->bitmap_left;
        info.bearingY = slot->bitmap_top;
        float inv = 1.0f / static_cast<float>(AtlasPageSize);
        // The rectangle covers the image without its padding. Rows were flipped by Blit, so uvMin
        // is the bottom left corner of the glyph.
        info.uvMin = Vec2(static_cast<float>(x), static_cast<float>(y)) * inv;
        info.uvMax = Vec2(static_cast<float>(x + w), static_cast<float>(y + h)) * inv;
        return info;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

// The result is not null even when a file fails to open; callers check IsValid, which looks at the
// regular face. An empty bold path means no bold face.
std::shared_ptr<Font> Font::Load(std::string name, const std::filesystem::path& regular,
                                 const std::filesystem::path& bold) {
    auto impl = std::make_unique<Impl>();
    impl->name = std::move(name);
    impl->faces[0].Open(regular, impl->name);
    if (!bold.empty()) impl->hasBold = impl->faces[1].Open(bold, impl->name);
    return std::shared_ptr<Font>(new Font(std::move(impl)));
}

// Has to be called before the first Default(), which loads its font once and keeps it.
void Font::SetDefaultFontDirectory(std::filesystem::path directory) {
    DefaultDirectory() = std::move(directory);
}

std::shared_ptr<Font> Font::Default() {
    SharedLibrary();  // made first, so it outlives the default font
    static std::shared_ptr<Font> font = [] {
        auto loaded = Load("DejaVu Sans", DefaultDirectory() / "DejaVuSans.ttf", DefaultDirectory() / "DejaVuSans-Bold.ttf");
        if (!loaded->IsValid()) {
            Log::Error("Font", Str("The game's font is missing from {}: text will not be drawn. Set HARBOR_DATA_ROOT "
                                   "to the folder that holds fonts/DejaVuSans.ttf.",
                                   DefaultDirectory().string()));
        }
        return loaded;
    }();
    return font;
}

const std::string& Font::Name() const {
    return impl_->name;
}
bool Font::IsValid() const {
    return impl_->faces[0].face != nullptr;
}

bool Font::HasGlyph(char32_t codepoint, FontStyle style) const {
    Face* face = impl_->FaceFor(style);
    return face && FT_Get_Char_Index(face->face, static_cast<FT_ULong>(codepoint)) != 0;
}

// Halves round away from zero, so 17.5 becomes 18 before the limits apply.
int Font::ClampPixelSize(float size) {
    if (!std::isfinite(size)) return 14;
    long rounded = std::lround(size);
    if (rounded < MinPixelSize) return MinPixelSize;
    if (rounded > MaxPixelSize) return MaxPixelSize;
    return static_cast<int>(rounded);
}

FontMetrics Font::Metrics(int pixelSize, FontStyle style) {
    pixelSize = ClampPixelSize(static_cast<float>(pixelSize));
    // Metrics belong to a size and style, not a character, so the code point is 0. The separate
    // map keeps this key from meeting a glyph's.
    std::uint32_t key = GlyphKey(0, pixelSize, style);
    if (auto it = impl_->metrics.find(key); it != impl_->metrics.end()) return it->second;
    FontMetrics m;
    Face* face = impl_->FaceFor(style);
    if (face && face->SetSize(pixelSize)) {
        const FT_Size_Metrics& sm = face->face->size->metrics;
        // FreeType gives these in 26.6 fixed point: 1216 / 64 = 19 pixels.
        m.ascender = static_cast<float>(sm.ascender) / 64.0f;
        m.descender = static_cast<float>(sm.descender) / 64.0f;
        m.lineHeight = static_cast<float>(sm.height) / 64.0f;
    } else {
        // An estimate that keeps layout working without a face: size 20 gives 16 above the
        // baseline, 4 below it and a line height of 20.
        m.ascender = static_cast<float>(pixelSize) * 0.8f;
        m.descender = static_cast<float>(pixelSize) * -0.2f;
        m.lineHeight = static_cast<float>(pixelSize);
    }
    impl_->metrics.emplace(key, m);
    return m;
}

const GlyphInfo& Font::Glyph(char32_t codepoint, int pixelSize, FontStyle style) {
    pixelSize = ClampPixelSize(static_cast<float>(pixelSize));
    std::uint32_t key = GlyphKey(codepoint, pixelSize, style);
    if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return it->second;
    // Failed glyphs are cached too, so they are not tried again. The returned reference survives
    // later insertions, since an unordered_map does not move its elements when it grows.
    return impl_->glyphs.emplace(key, impl_->Make(codepoint, pixelSize, style)).first->second;
}

// Measuring goes through Glyph, so it also renders the character and uses atlas space on first
// use.
float Font::Advance(char32_t codepoint, int pixelSize, FontStyle style) {
    return Glyph(codepoint, pixelSize, style).advance;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize, FontStyle style) {
    pixelSize = ClampPixelSize(static_cast<float>(pixelSize));
    Face* face = impl_->FaceFor(style);
    if (!face || !FT_HAS_KERNING(face->face)) return 0.0f;
    // The low 32 bits are the left glyph's key with size and style; the right code point sits in
    // bits 32 to 52, so swapping the pair gives another key.
    std::uint64_t key =
        GlyphKey(left, pixelSize, style) | (static_cast<std::uint64_t>(right & 0x1FFFFF) << 32);
    if (auto it = impl_->kerning.find(key); it != impl_->kerning.end()) return it->second;
    float value = 0.0f;
    if (face->SetSize(pixelSize)) {
        FT_UInt l = FT_Get_Char_Index(face->face, static_cast<FT_ULong>(left));
        FT_UInt r = FT_Get_Char_Index(face->face, static_cast<FT_ULong>(right));
        FT_Vector delta{0, 0};
        if (l && r && FT_Get_Kerning(face->face, l, r, FT_KERNING_UNFITTED, &delta) == 0) {
            // Also 26.6 fixed point, not rounded to whole pixels: -96 / 64 = -1.5 draws the pair
            // closer together.
            value = static_cast<float>(delta.x) / 64.0f;
        }
    }
    impl_->kerning.emplace(key, value);
    return value;
}

// GlyphInfo::page is an index into this list, which grows as new glyphs need room.
const std::vector<std::shared_ptr<Texture2D>>& Font::AtlasPages() const {
    return impl_->pages;
}

}  // namespace engine
