/*
 * Lays out a label in screen pixels and converts the result to UI units for measuring, drawing and
 * link lookup. LayoutFor keeps two cached layouts, one for the current overflow mode and one
 * unwrapped for measuring. Drawing and FindLinkAt both go through ForEachPlacedGlyph, so a link is
 * hit where its text is drawn. Divisions by the canvas scale mark the step from pixels to UI
 * units.
 */
#include "engine/UI/Text.h"

#include <cmath>

#include "engine/UI/Canvas.h"
#include "engine/UI/RectTransform.h"

namespace engine {
namespace {

// Control characters and blanks get no quad. FindLinkAt does not apply this test.
bool Drawable(char32_t c) {
    return c > 0x20 && c != 0x7F && c != 0x00A0;
}

}  // namespace

Font& Text::ResolvedFont() const {
    if (font) return *font;
    return *Font::Default();
}

float Text::CanvasScale() const {
    const Canvas* canvas = GetCanvas();
    return canvas ? canvas->ScaleFactor() : 1.0f;
}

int Text::PixelSize(float scale) const {
    // Clamped in UI units first, then again in pixels after scaling: 14 at a scale of 2 asks for
    // 28 pixels. A size that is not finite counts as 14.
    float size = IsFinite(fontSize) ? Clamp(fontSize, MinFontSize, MaxFontSize) : 14.0f;
    return Font::ClampPixelSize(size * scale);
}

// Returns the cached layout while all its inputs are unchanged. Anything new that affects
// LayoutText must be added both to the comparison and to the stored fields, or stale layouts will
// be returned. The reference points into the cache, so its contents change when that cache is next
// refilled.
const TextLayoutResult& Text::LayoutFor(Cache& cache, bool wrap, float wrapWidthPixels) const {
    Font& f = ResolvedFont();
    int pixelSize = PixelSize(CanvasScale());
    // Without wrapping the width has no effect, so it is zeroed to keep a resize from forcing a
    // new layout.
    if (!wrap) wrapWidthPixels = 0.0f;
    if (cache.valid && cache.font == &f && cache.pixelSize == pixelSize && cache.style == fontStyle &&
        cache.richText == richText && cache.wrap == wrap && cache.wrapWidth == wrapWidthPixels &&
        cache.lineSpacing == lineSpacing && cache.text == text) {
        return cache.layout;
    }
    TextLayoutSettings settings;
    settings.pixelSize = pixelSize;
    settings.style = fontStyle;
    settings.richText = richText;
    settings.wrap = wrap;
    settings.wrapWidth = wrapWidthPixels;
    settings.lineSpacing = lineSpacing;
    cache.layout = LayoutText(f, text, settings);
    cache.valid = true;
    cache.text = text;
    cache.font = &f;
    cache.pixelSize = pixelSize;
    cache.style = fontStyle;
    cache.richText = richText;
    cache.wrap = wrap;
    cache.wrapWidth = wrapWidthPixels;
    cache.lineSpacing = lineSpacing;
    return cache.layout;
}

const TextLayoutResult& Text::CurrentLayout() const {
    bool wrap = horizontalOverflow == HorizontalOverflow::Wrap;
    // The layout works in pixels, so the rectangle's width is scaled up from UI units.
    float width = GetRectTransform().Rect().width * CanvasScale();
    return LayoutFor(wrapped_, wrap, width);
}

float Text::PreferredWidth() const {
    // Uses its own cache; sharing one with CurrentLayout would rebuild the layout each time
    // measuring and drawing alternate.
    return LayoutFor(unwrapped_, false, 0.0f).width / CanvasScale();
}

float Text::PreferredHeight() const {
    return CurrentLayout().Height() / CanvasScale();
}

int Text::MissingGlyphCount() const {
    return LayoutFor(unwrapped_, false, 0.0f).missingGlyphs;
}

int Text::VisibleLineCount() const {
    const TextLayoutResult& layout = CurrentLayout();
    int visible = static_cast<int>(layout.lines.size());
    if (verticalOverflow == VerticalOverflow::Truncate) {
        float scale = CanvasScale();
        // Lines are dropped from the bottom, possibly down to none. At scale 2, if three lines
        // take 48 pixels and two take 32, a box 20 units high fails at 24 > 20.25 and keeps two
        // lines at 16.
        float height = GetRectTransform().Rect().height;
        // Half a pixel of slack so a box sized to the text's own height keeps its last line.
        while (visible > 0 && layout.HeightOfLines(visible) / scale > height + 0.5f / scale) --visible;
    }
    return visible;
}

template <typename F>
void Text::ForEachPlacedGlyph(F&& place) const {
    const TextLayoutResult& layout = CurrentLayout();
    float scale = CanvasScale();
    UiRect rect = GetRectTransform().Rect();
    int visible = VisibleLineCount();
    float blockHeight = layout.HeightOfLines(visible) / scale;
    // The block is only as tall as the visible lines, so truncated ones do not shift the
    // alignment. With a height of 100, a block of 20 and a factor of 0.5, the text starts 40 below
    // the top edge.
    float top = rect.YMax() - (rect.height - blockHeight) * VerticalAlignmentFromTop(alignment);
    float horizontal = HorizontalAlignment(alignment);
    for (int li = 0; li < visible; ++li) {
        const TextLine& line = layout.lines[static_cast<size_t>(li)];
        float lineX = rect.x + (rect.width - line.width / scale) * horizontal;
        // Y points up, so each further line lowers the baseline by one line height.
        float baseline = top - (layout.ascender + static_cast<float>(li) * layout.lineHeight) / scale;
        for (int k = 0; k < line.glyphCount; ++k) {
            const LaidOutGlyph& g = layout.glyphs[static_cast<size_t>(line.firstGlyph + k)];
            place(g, Vec2(lineX + g.x / scale, baseline));
        }
    }
}

void Text::PopulateMesh(UiMesh& mesh, const UiMeshContext& context) const {
    Font& f = ResolvedFont();
    if (!f.IsValid()) return;
    float scale = CanvasScale();
    int pixelSize = PixelSize(scale);
    const Mat4& m = context.localToScreen;
    // Axis-aligned labels have their glyphs put on whole screen pixels.
    bool snap =
        std::fabs(m[1][0]) < 1e-4f && std::fabs(m[0][1]) < 1e-4f && m[0][0] > 1e-6f && m[1][1] > 1e-6f;
    Color base = SafeColor();
    ForEachPlacedGlyph([&](const LaidOutGlyph& g, Vec2 origin) {
        if (!Drawable(g.ch.codepoint)) return;
        const GlyphInfo& glyph = f.Glyph(g.ch.codepoint, pixelSize, g.style);
        // A negative page cannot index the atlas pages, so such a glyph is left out.
        if (glyph.page < 0) return;
        Vec2 topLeft(origin.x + static_cast<float>(glyph.bearingX) / scale,
                     origin.y + static_cast<float>(glyph.bearingY) / scale);
        if (snap) {
            // Maps the corner to the screen, rounds it and maps it back. With a scale of 2 and an
            // offset of 0.5, x = 3.1 lands on 6.7, rounds to 7 and returns as 3.25. The snap test
            // requires positive scales, so the divisions are defined.
            float sx = std::round(m[0][0] * topLeft.x + m[3][0]);
            float sy = std::round(m[1][1] * topLeft.y + m[3][1]);
            topLeft = Vec2((sx - m[3][0]) / m[0][0], (sy - m[3][1]) / m[1][1]);
        }
        Vec2 size(static_cast<float>(glyph.width) / scale, static_cast<float>(glyph.height) / scale);
        Color c = base;
        // A colour tag replaces the label's red, green and blue, but its alpha is multiplied by
        // the label's, so fading the label fades tagged text too.
        if (g.ch.hasColor) c = Color{g.ch.color.r, g.ch.color.g, g.ch.color.b, g.ch.color.a * base.a};
        // Set for each glyph, since neighbouring glyphs can lie on different atlas pages.
        mesh.SetTexture(f.AtlasPages()[static_cast<size_t>(glyph.page)]);
        mesh.AddQuad(Vec2(topLeft.x, topLeft.y - size.y), Vec2(topLeft.x + size.x, topLeft.y), glyph.uvMin,
                     glyph.uvMax, c);
    });
}

std::string Text::FindLinkAt(Vec2 screenPoint) const {
    if (!richText) return {};
    Vec2 local;
    if (!RectTransform::ScreenPointToLocalPointInRectangle(GetRectTransform(), screenPoint, local)) return {};
    const TextLayoutResult& layout = CurrentLayout();
    float scale = CanvasScale();
    std::string found;
    ForEachPlacedGlyph([&](const LaidOutGlyph& g, Vec2 origin) {
        // The loop cannot be stopped from inside the callback, so once an id is found the
        // remaining glyphs are skipped here.
        if (!found.empty() || g.ch.link < 0) return;
        // The hit box covers the full advance and line height from descender to ascender, not just
        // the drawn shape. With an ascender of 12 and a descender of -3 it runs from 3 below the
        // baseline to 12 above.
        UiRect box{origin.x, origin.y + layout.descender / scale, g.advance / scale,
                   (layout.ascender - layout.descender) / scale};
        if (box.Contains(local)) found = layout.links[static_cast<size_t>(g.ch.link)];
    });
    return found;
}

}  // namespace engine
