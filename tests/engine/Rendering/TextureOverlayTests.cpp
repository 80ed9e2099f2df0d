// Run-time textures and sprites, the 2D draw list the UI fills, and PNG pictures.
#include <gtest/gtest.h>

#include "engine/Rendering/Image.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/Rendering/UiDrawList.h"

using namespace engine;

namespace {

TEST(TextureTest, PixelsStoreClampedColoursAndIgnoreOutsideWrites) {
    auto t = Texture2D::Create(4, 2, Color::Clear);
    // Each part is forced into 0..1 before it is stored: 2 becomes 1, while -1 and NaN become 0.
    t->SetPixel(3, 1, Color{2.0f, -1.0f, NAN, 0.5f});
    Color c = t->GetPixel(3, 1);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    // A channel is stored in one byte, so 0.5 falls between 127/255 and 128/255 and can't come
    // back exactly. One step of tolerance accepts either rounding.
    EXPECT_NEAR(c.a, 0.5f, 1.0f / 255.0f);
    // Valid columns are 0 to 3, so 4 is one past the end and -1 is one before the start.
    t->SetPixel(4, 0, Color::White);
    t->SetPixel(-1, 0, Color::White);
    EXPECT_EQ(t->GetPixel(4, 0), Color::Clear);
    EXPECT_EQ(t->Pixels32().size(), 4u * 2u * 4u);
    std::uint64_t v = t->Version();
    t->Apply();
    EXPECT_GT(t->Version(), v);
    // This texture takes 32 bytes, so a buffer of 7 is refused.
    EXPECT_FALSE(t->SetPixels32(std::vector<std::uint8_t>(7)));
    // Absurd sizes are clamped instead of allocating without end.
    Texture2D huge(1 << 20, -5);
    // 1 << 20 comes down to the largest allowed size and -5 goes up to 1, so even a negative size
    // gives a texture with pixels.
    EXPECT_EQ(huge.Width(), Texture2D::MaxSize);
    EXPECT_EQ(huge.Height(), 1);
}

TEST(TextureTest, BilinearReadsBlendNeighboursAndHonourTheWrapMode) {
    auto t = Texture2D::Create(2, 1);
    t->SetPixel(0, 0, Color::Black);
    t->SetPixel(1, 0, Color::White);
    // Halfway between the two texel centres.
    EXPECT_NEAR(t->GetPixelBilinear(0.5f, 0.5f).r, 0.5f, 1e-3f);
    // Clamped: beyond the right edge stays white. Repeated: it wraps back towards black.
    EXPECT_NEAR(t->GetPixelBilinear(1.0f, 0.5f).r, 1.0f, 1e-3f);
    t->wrap = TextureWrap::Repeat;
    // At u = 1 the sample sits at 1 * 2 - 0.5 = 1.5, half a texel past the white centre. Its right
    // neighbour, column 2, wraps to the black column 0, and the even blend gives 0.5.
    EXPECT_NEAR(t->GetPixelBilinear(1.0f, 0.5f).r, 0.5f, 1e-3f);
    EXPECT_TRUE(IsFinite(t->GetPixelBilinear(1e30f, NAN).ToVec4()));
}

TEST(SpriteTest, RectangleIsClippedToTheTextureAndGivesItsUvs) {
    auto t = Texture2D::Create(200, 100);
    Sprite s(t, PixelRect{50, 25, 100, 500}, Vec2(0.5f), 100.0f);
    // The rectangle asks for rows 25 to 525 but the texture ends at 100, which leaves 75.
    EXPECT_FLOAT_EQ(s.Rect().height, 75.0f);
    EXPECT_NEAR(s.UvMin().x, 0.25f, 1e-6f);
    EXPECT_NEAR(s.UvMax().y, 1.0f, 1e-6f);
    // 100 pixels at 100 pixels per unit make one unit.
    EXPECT_NEAR(s.Size().x, 1.0f, 1e-6f);
    auto whole = Sprite::Create(t);
    EXPECT_EQ(whole->UvMax(), Vec2(1.0f));
    // A sprite without a texture draws plain white.
    EXPECT_EQ(Sprite::Create(nullptr)->Texture(), Texture2D::White());
}

TEST(UiDrawListTest, QuadsSharingATextureAndClipMergeIntoOneCommand) {
    auto atlas = Texture2D::Create(8, 8);
    UiDrawList l;
    l.AddQuad({0, 0, 10, 10}, Color::White, atlas);
    l.AddQuad({20, 0, 10, 10}, Color::Red, atlas);
    ASSERT_EQ(l.Commands().size(), 1u);
    EXPECT_EQ(l.Commands()[0].indexCount, 12u);
    l.AddQuad({40, 0, 10, 10}, Color::White);  // another texture: a new command
    l.PushClip({0, 0, 100, 100});
    l.AddQuad({60, 0, 10, 10}, Color::White);  // clipped: another one again
    // 0..100 and 50..150 overlap in 50..100 on both axes, so the next quad's clip is 50 wide and
    // 50 high.
    l.PushClip({50, 50, 100, 100});
    l.AddQuad({60, 60, 10, 10}, Color::White);
    l.PopClip();
    l.PopClip();
    ASSERT_EQ(l.Commands().size(), 4u);
    EXPECT_FALSE(l.Commands()[1].clip.has_value());
    // Nested clips intersect.
    EXPECT_EQ(*l.Commands()[3].clip, (UiClipRect{50, 50, 50, 50}));
    // Five quads of two triangles each: clips split the commands but remove no geometry from the
    // list.
    EXPECT_EQ(l.TriangleCount(), 10u);
}

TEST(UiDrawListTest, TrianglesWithBadIndicesOrValuesAreRefused) {
    UiDrawList l;
    std::vector<UiVertex> v = {
        {{0, 0}, {0, 0}, Color::White}, {{1, 0}, {1, 0}, Color::White}, {{0, 1}, {0, 1}, Color::White}};
    EXPECT_TRUE(l.AddTriangles(v, {0, 1, 2}));
    // Three vertices allow indices 0 to 2, so 3 is refused. The next call fails because two
    // indices don't make a whole triangle.
    EXPECT_FALSE(l.AddTriangles(v, {0, 1, 3}));
    EXPECT_FALSE(l.AddTriangles(v, {0, 1}));
    v[1].position.x = NAN;
    EXPECT_FALSE(l.AddTriangles(v, {0, 1, 2}));
    l.AddQuad({NAN, 0, 1, 1}, Color::White);
    // Refused calls add nothing, so the first triangle is still the only one.
    EXPECT_EQ(l.TriangleCount(), 1u);
    UiDrawList other;
    other.AddQuad({0, 0, 5, 5}, Color::White);
    l.Append(other);
    EXPECT_EQ(l.TriangleCount(), 3u);
    EXPECT_EQ(l.Indices().back(), 3u + 3u);  // other's indices moved past this list's vertices
}

TEST(ImageTest, PngRoundTripKeepsEveryPixel) {
    Image img;
    img.width = 3;
    img.height = 2;
    // Red runs from 0 to 200 in steps of 40, so no two pixels are alike and swapped rows or
    // columns would show in the comparison.
    for (int i = 0; i < 6; ++i)
        img.rgba.insert(img.rgba.end(), {static_cast<std::uint8_t>(i * 40), 7, 200, 255});
    std::string png = img.EncodePng();
    ASSERT_FALSE(png.empty());
    Image back;
    ASSERT_TRUE(Image::DecodePng(png, back));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.rgba, img.rgba);
    EXPECT_FALSE(Image::DecodePng("not a png", back));
    EXPECT_TRUE(Image().EncodePng().empty());
    // The reds add up to 600, a mean of 100 out of 255, or about 0.392.
    EXPECT_NEAR(img.Average(1, 0, 1).r, (0 + 40 + 80 + 120 + 160 + 200) / 6.0f / 255.0f, 1e-5f);
}

}  // namespace
