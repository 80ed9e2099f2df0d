// The game's icon as the desktop gets it: the same picture at every size the build draws.
#include <gtest/gtest.h>

#include "content/UI/HudSprites.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"

namespace {

class AppIconSize : public ::testing::TestWithParam<int> {};

// Positions are given in picture units instead of pixels, so the same checks hold at each size.
TEST_P(AppIconSize, StarOverSkylineOnARoundedSquare) {
    const int n = GetParam();
    auto sprite = content::PaintAppIcon(n);
    const auto& tex = *sprite->Texture();
    ASSERT_EQ(tex.Width(), n);
    ASSERT_EQ(tex.Height(), n);
    // Picture units (-1..1, y up) to the pixel there.
    auto at = [&](float u, float v) {
        // Maps -1..1 to 0..n, cutting off the fraction. At n = 32, u = 0 gives pixel 16 and u =
        // 0.99 gives 31.84, so 31; u = 1 would give 32, one past the edge, which is why the
        // corners are sampled at 0.99.
        return tex.GetPixel(static_cast<int>((u + 1.0f) * 0.5f * static_cast<float>(n)),
                            static_cast<int>((v + 1.0f) * 0.5f * static_cast<float>(n)));
    };
    for (auto corner : {at(-0.99f, -0.99f), at(0.99f, 0.99f), at(-0.99f, 0.99f), at(0.99f, -0.99f)})
        EXPECT_LT(corner.a, 0.05f) << "the rounded square leaves its corners clear";
    engine::Color star = at(0.0f, 0.3f);
    EXPECT_GT(star.r, 0.9f);
    EXPECT_GT(star.g, 0.7f);
    EXPECT_LT(star.b, 0.3f) << "a gold star";
    engine::Color sky = at(-0.8f, 0.8f);
    EXPECT_GT(sky.b, sky.r + 0.1f) << "night-blue behind it";
    EXPECT_GT(sky.a, 0.99f);
    engine::Color tower = at(-0.16f, -0.6f);
    EXPECT_LT(tower.r + tower.g + tower.b, 0.4f) << "a dark tower at the bottom";
}

// Each size runs as a test of its own, so a failure names the size.
INSTANTIATE_TEST_SUITE_P(DesktopSizes, AppIconSize, ::testing::Values(32, 64, 128, 256));

}  // namespace
