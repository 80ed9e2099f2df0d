/*
 * Turns a string into positioned glyphs in two passes over the parsed characters. The first pass
 * measures and decides where lines start and end, as half-open ranges; the second walks those
 * ranges, places the glyphs and records line widths. Both passes restart pen and kerning at a line
 * start and measure through the same Measurer, so the widths used for wrapping match the final
 * positions. Characters that cause a break belong to no range and get no glyph, so glyph indices
 * can differ from character indices.
 */
#include "engine/UI/TextLayout.h"

#include <algorithm>

namespace engine {
namespace {

// Slack in pixels, so that text wrapped at its own measured width isn't broken by float rounding.
constexpr float WrapTolerance = 1e-3f;

// The no-break space counts too, so a line may break at it and it is left out of trailing width.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x00A0;
}
// Characters with no look and no width (other than the line break, handled apart).
bool IsInvisible(char32_t c) {
    return (c < 0x20 && c != U'\t') || c == 0x7F;
}

struct Measurer {
    Font& font;
    int size;

    float Advance(const RichChar& c, FontStyle style) {
        if (IsInvisible(c.codepoint)) return 0.0f;
        if (c.codepoint == U'\t') return font.Advance(U' ', size, style) * 4.0f;
        return font.Advance(c.codepoint, size, style);
    }
    // Kerning is zero at a line start, between two styles and beside control characters.
    float Kern(const RichChar* prev, FontStyle prevStyle, const RichChar& c, FontStyle style) {
        if (!prev || prevStyle != style || IsInvisible(prev->codepoint) || IsInvisible(c.codepoint))
            return 0.0f;
        return font.Kerning(prev->codepoint, c.codepoint, size, style);
    }
};

}  // namespace

// The descender is subtracted, so it is expected to be negative below the baseline. With ascender
// 12, descender -4 and lineHeight 20, three lines give 16 + 2 * 20 = 56.
float TextLayoutResult::HeightOfLines(int lineCount) const {
    if (lineCount <= 0) return 0.0f;
    return (ascender - descender) + static_cast<float>(lineCount - 1) * lineHeight;
}

TextLayoutResult LayoutText(Font& font, std::string_view text, const TextLayoutSettings& settings) {
    TextLayoutResult result;
    int size = Font::ClampPixelSize(static_cast<float>(settings.pixelSize));
    FontMetrics metrics = font.Metrics(size, settings.style);
    float spacing = IsFinite(settings.lineSpacing) ? Clamp(settings.lineSpacing, 0.1f, 10.0f) : 1.0f;
    result.ascender = metrics.ascender;
    result.descender = metrics.descender;
    result.lineHeight = metrics.lineHeight * spacing;

    RichTextResult rich = ParseRichText(text, settings.richText);
    result.links = std::move(rich.links);
    const std::vector<RichChar>& chars = rich.chars;
    auto styleOf = [&](const RichChar& c) {
        return (c.bold || settings.style == FontStyle::Bold) ? FontStyle::Bold : FontStyle::Normal;
    };
    Measurer measure{font, size};
    // A width that is infinite or NaN turns wrapping off; a negative one acts as 0, which puts
    // characters with any width on lines of their own.
    bool wrap = settings.wrap && IsFinite(settings.wrapWidth);
    float wrapWidth = std::max(0.0f, settings.wrapWidth);

    // First pass: split into lines as [begin, end) ranges of characters.
    struct Range {
        size_t begin, end;
    };
    std::vector<Range> ranges;
    size_t start = 0;
    float x = 0.0f;
    const RichChar* prev = nullptr;
    auto widthOf = [&](size_t from, size_t to) {  // pen after the characters from..to-1
        float w = 0.0f;
        const RichChar* p = nullptr;
        for (size_t k = from; k < to; ++k) {
            FontStyle s = styleOf(chars[k]);
            w += measure.Kern(p, p ? styleOf(*p) : s, chars[k], s) + measure.Advance(chars[k], s);
            p = &chars[k];
        }
        return w;
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        const RichChar& c = chars[i];
        if (c.codepoint == U'\n') {
            ranges.push_back({start, i});
            start = i + 1;
            x = 0.0f;
            prev = nullptr;
            continue;
        }
        FontStyle s = styleOf(c);
        float next = x + measure.Kern(prev, prev ? styleOf(*prev) : s, c, s) + measure.Advance(c, s);
        // Requiring i > start keeps at least one character on a line, however narrow the width, so
        // the split makes progress.
        if (wrap && next > wrapWidth + WrapTolerance && i > start) {
            if (IsSpace(c.codepoint)) {
                // The space that overflows ends the line and is swallowed.
                ranges.push_back({start, i});
                start = i + 1;
                x = 0.0f;
                prev = nullptr;
                continue;
            }
            size_t breakAt = i;
            // Searches back from i - 1 to start for the last space; the decrement inside the
            // condition keeps the unsigned index from wrapping.
            for (size_t k = i; k-- > start;) {
                if (IsSpace(chars[k].codepoint)) {
                    breakAt = k;
                    break;
                }
            }
            if (breakAt < i) {
                ranges.push_back({start, breakAt});
                start = breakAt + 1;
            } else {
                ranges.push_back({start, i});
                start = i;
            }
            // Characters after the break have moved to the new line, so the pen is measured
            // afresh. With 10 px characters and width 50, "ab cdef" overflows at e: the line "ab"
            // ends, start becomes 3 and x is 30 for "cde".
            x = widthOf(start, i + 1);
            prev = &c;
            continue;
        }
        x = next;
        prev = &c;
    }
    // Runs even with nothing left over, so empty text yields one empty line and a final line break
    // adds an empty last line.
    ranges.push_back({start, chars.size()});

    // Second pass: pen positions, line widths without trailing spaces.
    for (size_t li = 0; li < ranges.size(); ++li) {
        TextLine line;
        line.firstGlyph = static_cast<int>(result.glyphs.size());
        float pen = 0.0f;
        const RichChar* p = nullptr;
        for (size_t k = ranges[li].begin; k < ranges[li].end; ++k) {
            const RichChar& c = chars[k];
            FontStyle s = styleOf(c);
            // Kerning moves the pen before the glyph is placed, so it shows in g.x and not in
            // g.advance.
            pen += measure.Kern(p, p ? styleOf(*p) : s, c, s);
            LaidOutGlyph g;
            g.ch = c;
            g.style = s;
            g.x = pen;
            g.advance = measure.Advance(c, s);
            g.line = static_cast<int>(li);
            pen += g.advance;
            if (!IsSpace(c.codepoint) && !IsInvisible(c.codepoint)) {
                // Spaces count once a visible character follows them: at 10 px each, "a b " is 30
                // wide, not 40.
                line.width = pen;
                if (!font.HasGlyph(c.codepoint, s)) ++result.missingGlyphs;
            }
            result.glyphs.push_back(g);
            p = &c;
        }
        line.glyphCount = static_cast<int>(result.glyphs.size()) - line.firstGlyph;
        result.width = std::max(result.width, line.width);
        result.lines.push_back(line);
    }
    return result;
}

}  // namespace engine
