#pragma once
// Lays a label's characters out in lines, in pixels at one font size: word wrap at a width
// (a word longer than the line is broken between characters), explicit line breaks, kerning.
// Positions are pen positions on each line's baseline, x from the line's start. Line widths
// leave out trailing spaces, so alignment and measuring ignore them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/UI/Font.h"
#include "engine/UI/RichText.h"

namespace engine {

struct TextLayoutSettings {
    int pixelSize = 14;
    FontStyle style = FontStyle::Normal;
    bool richText = false;
    bool wrap = false;
    float wrapWidth = 0.0f;  // pixels; used when wrap is on
    float lineSpacing = 1.0f;
};

struct LaidOutGlyph {
    RichChar ch;
    FontStyle style = FontStyle::Normal;
    float x = 0.0f;        // pen position on the line, pixels
    float advance = 0.0f;  // pixels, kerning included
    int line = 0;
};

struct TextLine {
    float width = 0.0f;
    int firstGlyph = 0;
    int glyphCount = 0;
};

struct TextLayoutResult {
    std::vector<LaidOutGlyph> glyphs;
    std::vector<TextLine> lines;
    std::vector<std::string> links;
    float width = 0.0f;  // widest line
    float ascender = 0.0f;
    float descender = 0.0f;
    float lineHeight = 0.0f;  // baseline to baseline, line spacing included
    int missingGlyphs = 0;    // characters the font does not have

    // From the top of the first line to the bottom of the last of the first `lineCount` lines.
    float HeightOfLines(int lineCount) const;
    float Height() const { return HeightOfLines(static_cast<int>(lines.size())); }
};

TextLayoutResult LayoutText(Font& font, std::string_view text, const TextLayoutSettings& settings);

}  // namespace engine
