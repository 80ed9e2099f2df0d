// The HUD's minimap: the heading points up, places around the player land where they should and
// the texture shows the picture under the player, with the places near him marked.
#include "support/SceneFixture.h"

#include "engine/Core/Object.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiImage.h"
#include "game/UI/HudMinimap.h"

namespace {

using engine::Vec2;
using game::HudMinimap;

void ExpectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
}

TEST(HudMinimapMath, WhatLiesAheadIsUpWhicheverWayThePlayerFaces) {
    // Facing north (+z): east is right.
    ExpectNear(HudMinimap::ToMinimap({10, 50}, {10, 0}, 0.0f, 100.0f), {0, 0.5f});
    ExpectNear(HudMinimap::ToMinimap({60, 0}, {10, 0}, 0.0f, 100.0f), {0.5f, 0});
    // Facing east: east is up, south is right, north is left.
    ExpectNear(HudMinimap::ToMinimap({60, 0}, {10, 0}, 90.0f, 100.0f), {0, 0.5f});
    ExpectNear(HudMinimap::ToMinimap({10, -50}, {10, 0}, 90.0f, 100.0f), {0.5f, 0});
    ExpectNear(HudMinimap::ToMinimap({10, 50}, {10, 0}, 90.0f, 100.0f), {-0.5f, 0});
}

class HudMinimapScene : public testing_support::SceneFixture {};

TEST_F(HudMinimapScene, TheTextureShowsThePictureUnderThePlayerAndMarksOnlyNearPlaces) {
    // A picture of 100 x 100 m: the west half red, the east half blue.
    auto picture = engine::Texture2D::Create(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) picture->SetPixel(x, y, x < 32 ? engine::Color{1, 0, 0, 1} : engine::Color{0, 0, 1, 1});
    }
    engine::RectTransform& rt = engine::CreateUiObject("Minimap", nullptr);
    rt.GetObject().SetActive(false);
    rt.GetObject().AddComponent<engine::UiImage>();
    auto* minimap = rt.GetObject().AddComponent<HudMinimap>();
    minimap->picture = picture;
    minimap->worldMin = {-50, -50};
    minimap->worldMax = {50, 50};
    minimap->viewRadius = 20.0f;
    minimap->size = 64;
    minimap->markers = {{{-30, 0}, engine::Color{0, 1, 0, 1}}, {{40, 40}, engine::Color{0, 1, 0, 1}}};
    engine::Object* player = Create("Player");
    player->GetTransform().SetPositionAndRotation({-30, 0, 0}, engine::Euler(0, 90, 0));
    minimap->playerTarget = player;
    rt.GetObject().SetActive(true);
    minimap->Redraw();

    const auto& image = *rt.GetObject().GetComponent<engine::UiImage>();
    ASSERT_TRUE(image.sprite);
    const engine::Texture2D& t = *image.sprite->Texture();
    EXPECT_FLOAT_EQ(minimap->Heading(), 90.0f);
    EXPECT_EQ(minimap->VisibleMarkers(), 1);  // the far corner is out of view
    // The player's own place is marked in the middle; 15 m ahead (east, x -15) is still red.
    EXPECT_EQ(t.GetPixel(32, 32).g, 1.0f);
    EXPECT_EQ(t.GetPixel(32, 32 + 22).r, 1.0f);
    // The corners lie outside the round map.
    EXPECT_EQ(t.GetPixel(0, 0).a, 0.0f);

    // Moved to the east half and facing west, what lies ahead (west, x 25) is blue.
    player->GetTransform().SetPositionAndRotation({40, 0, 0}, engine::Euler(0, -90, 0));
    minimap->Redraw();
    EXPECT_EQ(minimap->VisibleMarkers(), 0);
    EXPECT_EQ(t.GetPixel(32, 32 + 22).b, 1.0f);
}

}  // namespace
