#include <gtest/gtest.h>

#include <cmath>

#include "content/World/CityLayout.h"
#include "content/World/CityMap.h"

namespace {

using content::CityLayout;
using content::CityMapPicture;
using engine::Color;
using engine::Vec2;

const CityLayout& MapCity() {
    static const CityLayout city = CityLayout::Generate();
    return city;
}

Color At(const CityMapPicture& pic, Vec2 world) {
    int x = 0, y = 0;
    EXPECT_TRUE(pic.WorldToPixel(world, x, y)) << world.x << "," << world.y;
    return pic.PixelAt(x, y);
}

bool Greenish(const Color& c) { return c.g > c.r + 0.1f && c.g > c.b + 0.1f; }
bool DarkGrey(const Color& c) { return c.r < 0.3f && c.g < 0.3f && c.b < 0.3f && std::fabs(c.r - c.b) < 0.08f; }

TEST(CityMap, PictureCoversTheCityWithNorthUp) {
    CityMapPicture pic = content::DrawCityMap(MapCity(), 256);
    ASSERT_EQ(pic.width, 256);
    ASSERT_EQ(pic.height, 256);
    ASSERT_EQ(pic.rgba.size(), 256u * 256u * 4u);
    content::RectXZ b = MapCity().Bounds();
    EXPECT_LE(pic.worldMin.x, b.minX);
    EXPECT_LE(pic.worldMin.y, b.minZ);
    EXPECT_GE(pic.worldMax.x, b.maxX);
    EXPECT_GE(pic.worldMax.y, b.maxZ);
    // The north-west corner of the world is the top-left pixel, the south-east the bottom-right.
    int x = -1, y = -1;
    ASSERT_TRUE(pic.WorldToPixel({pic.worldMin.x + 0.01f, pic.worldMax.y - 0.01f}, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(pic.WorldToPixel({pic.worldMax.x - 0.01f, pic.worldMin.y + 0.01f}, x, y));
    EXPECT_EQ(x, 255);
    EXPECT_EQ(y, 255);
    EXPECT_FALSE(pic.WorldToPixel({pic.worldMax.x + 1, 0}, x, y));
    // Every pixel is painted and opaque.
    for (size_t i = 3; i < pic.rgba.size(); i += 4) ASSERT_EQ(pic.rgba[i], 255);
}

TEST(CityMap, ShowsRoadsParkAndTheHospital) {
    const CityLayout& city = MapCity();
    CityMapPicture pic = content::DrawCityMap(city, 512);
    // The middle of an intersection away from the centre line is asphalt.
    EXPECT_TRUE(DarkGrey(At(pic, {CityLayout::RoadCenter(1) + 4.0f, CityLayout::RoadCenter(2) + 4.0f})));
    for (const auto& blk : city.blocks) {
        if (blk.kind != content::BlockKind::Park) continue;
        // Open lawn between the ring path and the lot edge.
        EXPECT_TRUE(Greenish(At(pic, {blk.lot.minX + 5.0f, blk.lot.Center().y + 12.0f})));
    }
    for (const auto& b : city.buildings) {
        if (b.kind != content::BuildingKind::Hospital) continue;
        Color cross = At(pic, b.footprint.Center());
        EXPECT_GT(cross.r, 0.7f);
        EXPECT_LT(cross.g, 0.3f);
        Color roof = At(pic, {b.footprint.minX + 2.0f, b.footprint.minZ + 2.0f});
        EXPECT_GT(roof.r + roof.g + roof.b, 2.4f);
    }
    // The same layout draws the same picture; a different city draws a different one.
    EXPECT_EQ(content::DrawCityMap(city, 512).rgba, pic.rgba);
    EXPECT_NE(content::DrawCityMap(CityLayout::Generate(5), 512).rgba, pic.rgba);
}

TEST(CityMap, SizeIsClamped) {
    EXPECT_EQ(content::DrawCityMap(MapCity(), 0).width, 16);
    EXPECT_EQ(content::DrawCityMap(MapCity(), 100000).width, 2048);
}

}  // namespace
