/*
 * Exercises the text component from decoding and tag parsing through measuring and line breaking
 * to the glyph quads it produces. Most tests create a label in a centred box, change its public
 * fields and ask for widths, lines or a mesh, with no frame step needed in between. Parsing and
 * decoding are also called directly, where the exact characters matter. Mesh vertices are in the
 * label's local space and are multiplied by its local-to-screen matrix before being compared with
 * pixels. Many widths and heights are checked with tolerances, since they depend on the default
 * font's glyphs.
 */
#include <cmath>
#include <string>

#include "UiFixture.h"

#include "engine/UI/Font.h"
#include "engine/UI/RichText.h"
#include "engine/UI/Text.h"

using namespace engine;

namespace {

class TextTest : public testing_support::UiFixture {
protected:
    // The label belongs to the scene, so the returned reference holds only until its object is
    // destroyed. Box gives it anchors that meet in one point, which makes its size delta equal to
    // its box size.
    Text& Label(const std::string& content, float size, Vec2 boxSize = {800, 200}, Vec2 position = {0, 0}) {
        Text* t = Box("Label", position, boxSize).GetObject().AddComponent<Text>();
        t->text = content;
        t->fontSize = size;
        return *t;
    }
    // Calls PopulateMesh directly, so glyph geometry can be checked without a renderer or GPU.
    // Matrix and scale are taken at call time, so the screen size and the label's layout have to
    // be set before.
    static UiMesh Mesh(const Text& t) {
        UiMesh mesh;
        UiMeshContext context;
        context.localToScreen = t.GetRectTransform().LocalToScreenMatrix();
        context.canvasScale = t.GetCanvas()->ScaleFactor();
        t.PopulateMesh(mesh, context);
        return mesh;
    }
    // Screen-space bounds of everything the mesh draws.
    static Vec4 ScreenBounds(const Text& t, const UiMesh& mesh) {
        Mat4 m = t.GetRectTransform().LocalToScreenMatrix();
        // The bounds start inside out so that the first vertex replaces every side. They are
        // returned as left, bottom, right, top; an empty mesh would leave them inverted.
        Vec4 b(1e9f, 1e9f, -1e9f, -1e9f);
        for (const UiVertex& v : mesh.Vertices()) {
            Vec4 p = m * Vec4(v.position, 0, 1);
            b = Vec4(std::min(b.x, p.x), std::min(b.y, p.y), std::max(b.z, p.x), std::max(b.w, p.y));
        }
        return b;
    }
};

TEST_F(TextTest, TheDefaultFontHasLatinCyrillicDigitsAndSigns) {
    ASSERT_TRUE(Font::Default()->IsValid());
    for (FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
        Text& t = Label("Привет WASTED $1,234", 32);
        t.fontStyle = style;
        EXPECT_EQ(t.MissingGlyphCount(), 0);
        t.text = "+-/()% ЁЖЩЪЫЭЮЯ ёжщъыэюя 0123456789 BUSTED";
        EXPECT_EQ(t.MissingGlyphCount(), 0);
        EXPECT_GT(t.PreferredWidth(), 0.0f);
    }
    // The count is real: characters the font lacks are found.
    Text& cjk = Label("日本", 32);
    // Two missing glyphs for two characters: the count goes by code point, not by the three UTF-8
    // bytes each of them takes.
    EXPECT_EQ(cjk.MissingGlyphCount(), 2);
}

TEST_F(TextTest, MeasuringGrowsWithSizeAndBoldness) {
    Text& t = Label("Привет WASTED $1,234", 14);
    float at14 = t.PreferredWidth();
    t.fontSize = 28;
    float at28 = t.PreferredWidth();
    t.fontSize = 96;
    float at96 = t.PreferredWidth();
    // Width is expected to grow in proportion to font size, with some slack: 28 / 14 gives 2 and
    // 96 / 14 about 6.86.
    EXPECT_NEAR(at28 / at14, 2.0f, 0.1f);
    EXPECT_NEAR(at96 / at14, 96.0f / 14.0f, 0.3f);
    t.fontStyle = FontStyle::Bold;
    EXPECT_GT(t.PreferredWidth(), at96);
    // Height of one line is about the font's line height.
    t.fontStyle = FontStyle::Normal;
    // With overflow on, the text cannot wrap in the 800-wide box at size 96, so the height
    // measured is that of one line, about 111.7.
    t.horizontalOverflow = Text::HorizontalOverflow::Overflow;
    EXPECT_NEAR(t.PreferredHeight(), 96 * 1.164f, 3.0f);

    t.text = "";
    EXPECT_FLOAT_EQ(t.PreferredWidth(), 0.0f);
    // Trailing spaces do not count.
    t.text = "AB";
    float plain = t.PreferredWidth();
    t.text = "AB   ";
    EXPECT_FLOAT_EQ(t.PreferredWidth(), plain);
}

TEST_F(TextTest, WrappingBreaksAtSpacesAndInsideLongWords) {
    Text& t = Label("", 20, {200, 400});
    t.text = "one two three four five six seven eight nine ten";
    // The reference is used only until the text changes; the later checks ask for the layout
    // again.
    const TextLayoutResult& wrapped = t.CurrentLayout();
    EXPECT_GT(wrapped.lines.size(), 2u);
    for (const TextLine& line : wrapped.lines) EXPECT_LE(line.width, 200.0f + 0.01f);

    // There is no space to break at, so more than one line proves that the word itself was split.
    t.text = "Supercalifragilisticexpialidociouslylong";
    EXPECT_GT(t.CurrentLayout().lines.size(), 1u);

    // The empty line between the two consecutive breaks counts as a line, which makes four.
    t.text = "first\nsecond\n\nfourth";
    EXPECT_EQ(t.CurrentLayout().lines.size(), 4u);

    // A box exactly as wide as the text keeps it on one line.
    t.text = "Game saved";
    // The box width comes straight from PreferredWidth, so measuring and wrapping have to agree at
    // the exact limit. A rounding difference between them would push the last word onto a second
    // line.
    t.GetRectTransform().SetSizeDelta({t.PreferredWidth(), 400});
    EXPECT_EQ(t.CurrentLayout().lines.size(), 1u);

    t.horizontalOverflow = Text::HorizontalOverflow::Overflow;
    // The box is far narrower than the text, so a single line shows that overflow turns wrapping
    // off.
    t.GetRectTransform().SetSizeDelta({10, 400});
    t.text = "one two three";
    EXPECT_EQ(t.CurrentLayout().lines.size(), 1u);
}

TEST_F(TextTest, TruncationDropsLinesThatDoNotFit) {
    Text& t = Label("one\ntwo\nthree", 20);
    float lineHeight = t.CurrentLayout().lineHeight;
    // Room for one and a half lines shows one: a line that fits only in part is dropped whole.
    t.GetRectTransform().SetSizeDelta({400, lineHeight * 1.5f});
    EXPECT_EQ(t.VisibleLineCount(), 1);
    t.verticalOverflow = Text::VerticalOverflow::Overflow;
    EXPECT_EQ(t.VisibleLineCount(), 3);
    // A box sized to the text's preferred height shows all of it.
    t.verticalOverflow = Text::VerticalOverflow::Truncate;
    // The height equals the need exactly, so the fit test must accept a line that ends right at
    // the box edge.
    t.GetRectTransform().SetSizeDelta({400, t.PreferredHeight()});
    EXPECT_EQ(t.VisibleLineCount(), 3);
}

// The counts are per visible character, so tags that were read add nothing to them.
struct RichCase {
    const char* input;
    bool rich;
    const char* visible;  // the characters shown
    int boldCount;
    int coloredCount;
    int linkedCount;
};

TEST_F(TextTest, RichTextTagsAreReadOnlyWhenSwitchedOn) {
    // Tags need not nest properly. In "<b><color=#fff>x</b>y" the bold ends after x while the
    // colour is still open, so one character is bold and both are coloured. A tag that cannot be
    // read stays in the text, and so does its closing tag.
    const RichCase cases[] = {
        {"<b>WASTED</b>", true, "WASTED", 6, 0, 0},
        {"<b>WASTED</b>", false, "<b>WASTED</b>", 0, 0, 0},
        {"<color=#FF0000>-$40</color> left", true, "-$40 left", 0, 4, 0},
        {"<color=\"#0f0\">a</color><color=red>b</color>", true, "ab", 0, 2, 0},
        {"<link=\"help\">Help</link> me", true, "Help me", 0, 0, 4},
        {"<color=#GG0000>x</color>", true, "<color=#GG0000>x</color>", 0, 0, 0},  // bad colour: all text
        {"a </b> <i>b</i>", true, "a </b> <i>b</i>", 0, 0, 0},                    // unopened and unknown tags
        {"<b><color=#fff>x</b>y", true, "xy", 1, 2, 0},
        {"5 < 6 > 4", true, "5 < 6 > 4", 0, 0, 0},
    };
    for (const RichCase& c : cases) {
        SCOPED_TRACE(c.input);
        RichTextResult r = ParseRichText(c.input, c.rich);
        std::u32string shown;
        int bold = 0, colored = 0, linked = 0;
        for (const RichChar& ch : r.chars) {
            shown.push_back(ch.codepoint);
            bold += ch.bold;
            colored += ch.hasColor;
            // The link is an index, and a negative one means that the character belongs to no
            // link.
            linked += ch.link >= 0;
        }
        EXPECT_EQ(shown, DecodeUtf8(c.visible));
        EXPECT_EQ(bold, c.boldCount);
        EXPECT_EQ(colored, c.coloredCount);
        EXPECT_EQ(linked, c.linkedCount);
    }
    RichTextResult red = ParseRichText("<color=#FF000080>x</color>", true);
    EXPECT_FLOAT_EQ(red.chars[0].color.r, 1.0f);
    // Eight hex digits carry alpha in the last two: 80 is 128 of 255.
    EXPECT_NEAR(red.chars[0].color.a, 128.0f / 255.0f, 1e-6);

    // Labels start with rich text off, so a value from the game is shown as written.
    Text& money = Label("<color=#f00>Player</color>", 20);
    EXPECT_FALSE(money.richText);
    // The text is plain ASCII, so its byte count equals its character count and can be compared
    // with the glyph count.
    EXPECT_EQ(money.CurrentLayout().glyphs.size(), std::string("<color=#f00>Player</color>").size());
}

TEST_F(TextTest, MalformedUtf8IsShownAsReplacementCharacters) {
    // The string is joined from pieces because a B written directly after the C3 escape would be
    // read as another hex digit of it.
    const std::string bad = std::string("A") + '\xC3' + "B" + '\xE2' + '\x82' + " " + '\xFF' + "\xF0\x9F\x98";
    std::u32string decoded = DecodeUtf8(bad);
    // Each byte that cannot be decoded gives one replacement, and valid characters after it
    // survive. C3 gives one before B, the cut-off pair E2 82 gives two, and FF with the three
    // bytes of an unfinished sequence gives four.
    EXPECT_EQ(decoded,
              (std::u32string{U'A', 0xFFFD, U'B', 0xFFFD, 0xFFFD, U' ', 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}));
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));              // overlong slash
    EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD}));  // surrogate
    EXPECT_EQ(DecodeUtf8("Ж"), std::u32string{U'Ж'});
    Text& t = Label(bad, 20);
    EXPECT_GT(t.PreferredWidth(), 0.0f);
    EXPECT_FALSE(Mesh(t).Empty());
}

TEST_F(TextTest, GlyphsLandOnWholePixelsAtTheScreensPixelSize) {
    // At 1920 the scale is 1 and at 2400 about 1.118, so the second pass asks for glyphs of
    // roughly 44.7 pixels, a size that is not whole.
    for (int width : {1920, 2400}) {
        SCOPED_TRACE(width);
        UiScreen::SetSize(width, 1080);
        Text& t = Label("Привет WASTED", 40);
        t.alignment = TextAnchor::MiddleCenter;
        UiMesh mesh = Mesh(t);
        ASSERT_FALSE(mesh.Empty());
        Mat4 m = t.GetRectTransform().LocalToScreenMatrix();
        float scale = canvas->ScaleFactor();
        const auto& v = mesh.Vertices();
        // Every glyph is a quad of four vertices, and the first and third are opposite corners.
        for (size_t i = 0; i + 3 < v.size(); i += 4) {
            Vec4 a = m * Vec4(v[i].position, 0, 1);
            Vec4 c = m * Vec4(v[i + 2].position, 0, 1);
            EXPECT_NEAR(a.x, std::round(a.x), 1e-3);
            EXPECT_NEAR(a.y, std::round(a.y), 1e-3);
            // One texel per pixel: the quad's size equals the glyph image's size.
            Vec2 texels = (v[i + 2].uv - v[i].uv) * static_cast<float>(Font::AtlasPageSize);
            EXPECT_NEAR(c.x - a.x, texels.x, 1e-2);
            EXPECT_NEAR(c.y - a.y, texels.y, 1e-2);
        }
        // Drawn at 40 x the scale in pixels: the text's cap height follows the screen.
        Vec4 bounds = ScreenBounds(t, mesh);
        EXPECT_NEAR(bounds.w - bounds.y, 40 * scale * 0.93f, 40 * scale * 0.2f);
        // The label is removed before the next width creates its own.
        Destroy(&t.GetObject());
        Step();
    }
}

TEST_F(TextTest, AlignmentPlacesTheLinesInTheBox) {
    Text& t = Label("WASTED", 48, {600, 120});
    UiRect rect = t.GetRectTransform().Rect();
    float width = t.PreferredWidth();
    t.alignment = TextAnchor::MiddleLeft;
    Vec4 left = ScreenBounds(t, Mesh(t));
    // The 600 x 120 box reaches from x 660 to 1260 and y 480 to 600. The bounds cover the drawn
    // glyphs rather than the line boxes, so the tolerances leave room for the space around the
    // letters.
    EXPECT_NEAR(left.x, 960 + rect.x, 6.0f);
    t.alignment = TextAnchor::MiddleRight;
    Vec4 right = ScreenBounds(t, Mesh(t));
    EXPECT_NEAR(right.z, 960 + rect.XMax(), 6.0f);
    t.alignment = TextAnchor::MiddleCenter;
    Vec4 centre = ScreenBounds(t, Mesh(t));
    EXPECT_NEAR((centre.x + centre.z) * 0.5f, 960.0f, 3.0f);
    EXPECT_NEAR((centre.y + centre.w) * 0.5f, 540.0f, 12.0f);
    EXPECT_NEAR(centre.z - centre.x, width, 6.0f);
    t.alignment = TextAnchor::UpperCenter;
    EXPECT_NEAR(ScreenBounds(t, Mesh(t)).w, 540 + 60, 12.0f);
    t.alignment = TextAnchor::LowerCenter;
    EXPECT_NEAR(ScreenBounds(t, Mesh(t)).y, 540 - 60, 14.0f);
}

TEST_F(TextTest, LinksAreFoundUnderThePointer) {
    Text& t = Label("<link=\"terms\">Terms</link> and more", 32, {800, 100});
    t.alignment = TextAnchor::MiddleLeft;
    UiRect rect = t.GetRectTransform().Rect();
    Vec2 onFirstWord = Screen({rect.x + 20, 0});
    Vec2 onLastWord = Screen({rect.x + t.PreferredWidth() - 10, 0});
    EXPECT_EQ(t.FindLinkAt(onFirstWord), "");  // rich text is off
    t.richText = true;
    EXPECT_EQ(t.FindLinkAt(onFirstWord), "terms");
    EXPECT_EQ(t.FindLinkAt(onLastWord), "");
    // 45 units up is still inside the box, which reaches 50, but above the centred line. So the
    // hit test goes by the text and not by the box.
    EXPECT_EQ(t.FindLinkAt(Screen({rect.x + 20, 45})), "");  // above the line
}

TEST_F(TextTest, RichColoursTintOnlyTheirCharacters) {
    Text& t = Label("<color=#00FF00>ok</color> no", 30);
    t.richText = true;
    t.color = Color{1, 1, 1, 0.5f};
    UiMesh mesh = Mesh(t);
    int green = 0, white = 0;
    for (const UiVertex& v : mesh.Vertices()) {
        // The label's own alpha applies to coloured characters too; the tag changes only their
        // colour here.
        EXPECT_FLOAT_EQ(v.color.a, 0.5f);
        if (v.color.r == 0.0f && v.color.g == 1.0f) ++green;
        if (v.color.r == 1.0f && v.color.g == 1.0f) ++white;
    }
    EXPECT_EQ(green, 8);  // two glyphs
    // Two letters make eight vertices. The space draws no quad, otherwise this would be twelve.
    EXPECT_EQ(white, 8);
}

}  // namespace
