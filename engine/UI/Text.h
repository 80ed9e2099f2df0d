#pragma once
// A text label. The text is UTF-8; it is laid out at the label's size in screen pixels
// (fontSize x the canvas scale factor), so glyphs are drawn one texel per pixel and measured
// sizes match what is drawn. Sizes are in UI units like the rectangle's.
//
// Alignment is one of nine anchors; a line longer than the rectangle wraps at spaces (or
// overflows when horizontalOverflow is Overflow); lines that do not fit the height are dropped
// (or drawn beyond it when verticalOverflow is Overflow). Rich text (colour, bold and link tags,
// see RichText.h) is off by default: turn it on only for texts the content writes, never for
// labels that show values from the game or the player.
#include <memory>
#include <string>

#include "engine/UI/Font.h"
#include "engine/UI/Graphic.h"
#include "engine/UI/ILayoutElement.h"
#include "engine/UI/TextAnchor.h"
#include "engine/UI/TextLayout.h"

namespace engine {

class Text : public Graphic, public ILayoutElement {
public:
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    static constexpr float MinFontSize = 1.0f;
    static constexpr float MaxFontSize = 300.0f;

    std::string text;
    std::shared_ptr<Font> font;  // null: the default font
    float fontSize = 14.0f;      // UI units; clamped to [1, 300] where it is read
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
    float lineSpacing = 1.0f;
    bool richText = false;

    // The font that is drawn with (the default font when none is set).
    Font& ResolvedFont() const;
    // Width of the longest line without wrapping, and the height of all lines when wrapped at
    // the current width (unwrapped with Overflow), in UI units.
    float PreferredWidth() const;
    float PreferredHeight() const;
    // Characters of the current text the font lacks (drawn as boxes).
    int MissingGlyphCount() const;
    // The id of the link under a screen point, or "" (only with rich text on).
    std::string FindLinkAt(Vec2 screenPoint) const;
    // The layout used for drawing (wrapped at the current width).
    const TextLayoutResult& CurrentLayout() const;
    // The lines that are drawn (after truncation).
    int VisibleLineCount() const;

    void PopulateMesh(UiMesh& mesh, const UiMeshContext& context) const override;

    float MinSize(int) const override { return 0.0f; }
    float PreferredSize(int axis) const override { return axis == 0 ? PreferredWidth() : PreferredHeight(); }
    float FlexibleSize(int) const override { return -1.0f; }

private:
    struct Cache {
        bool valid = false;
        std::string text;
        const Font* font = nullptr;
        int pixelSize = 0;
        FontStyle style = FontStyle::Normal;
        bool richText = false;
        bool wrap = false;
        float wrapWidth = 0.0f;
        float lineSpacing = 1.0f;
        TextLayoutResult layout;
    };
    float CanvasScale() const;
    int PixelSize(float scale) const;
    const TextLayoutResult& LayoutFor(Cache& cache, bool wrap, float wrapWidthPixels) const;
    // Calls place(glyph, baseline origin in local units) for each drawn glyph.
    template <typename F>
    void ForEachPlacedGlyph(F&& place) const;

    mutable Cache wrapped_;
    mutable Cache unwrapped_;
};

}  // namespace engine
