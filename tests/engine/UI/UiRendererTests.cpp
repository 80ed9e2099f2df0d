/*
 * Checks what the UI becomes on its way to the screen, first as vertices and then as pixels. The
 * first tests fill a UiDrawList straight from the scene, without running a frame, and look at
 * positions, colours and textures. The last one adds an offscreen renderer and a camera, steps the
 * engine and reads the finished frame back; it is skipped where there is no GPU.
 */
#include "UiFixture.h"
#include "support/RenderFixture.h"

#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Image.h"
#include "engine/Rendering/Renderer.h"
#include "engine/Rendering/UiDrawList.h"
#include "engine/Rendering/WorldLabel.h"
#include "engine/UI/Button.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/Font.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiRenderer.h"

using namespace engine;

namespace {

class UiRendererTest : public testing_support::UiFixture {};

TEST_F(UiRendererTest, DrawListPlacesGraphicsInPixelsWithTintsAndGroupAlpha) {
    UiScreen::SetSize(3840, 2160);  // scale 2
    UiImage& image = ImageBox("Panel", {100, 0}, {200, 100});
    image.color = Color{1.0f, 0.5f, 0.0f, 1.0f};
    image.GetObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    image.SetTint(Color{0.5f, 1.0f, 1.0f, 1.0f});
    UiDrawList list;
    UiRenderer::BuildDrawList(list);
    ASSERT_EQ(list.Vertices().size(), 4u);
    // The bounds start inside out, so the first vertex replaces both of them.
    Vec2 min(1e9f), max(-1e9f);
    for (const UiVertex& v : list.Vertices()) {
        min = glm::min(min, v.position);
        max = glm::max(max, v.position);
        // The colour is image times tint, with the group's alpha on top: red 1 x 0.5, green 0.5 x
        // 1 and alpha 1 x 1 x 0.5 all come to 0.5.
        EXPECT_FLOAT_EQ(v.color.r, 0.5f);
        EXPECT_FLOAT_EQ(v.color.g, 0.5f);
        EXPECT_FLOAT_EQ(v.color.a, 0.5f);
    }
    // Centre (1920, 1080) + 2 x (100 +- 100, +-50).
    EXPECT_FLOAT_EQ(min.x, 1920 + 0);
    EXPECT_FLOAT_EQ(max.x, 1920 + 400);
    EXPECT_FLOAT_EQ(min.y, 1080 - 100);
    EXPECT_FLOAT_EQ(max.y, 1080 + 100);
    EXPECT_EQ(list.Commands()[0].texture, nullptr);

    // Invisible graphics cost nothing; text samples a glyph atlas page.
    image.GetObject().GetComponent<CanvasGroup>()->alpha = 0.0f;
    Text* t = Box("Label", {0, 0}, {400, 100}).GetObject().AddComponent<Text>();
    t->text = "Ж";
    list.Clear();
    UiRenderer::BuildDrawList(list);
    // The panel at zero alpha adds no command, so the one left is the label's.
    ASSERT_EQ(list.Commands().size(), 1u);
    ASSERT_NE(list.Commands()[0].texture, nullptr);
    EXPECT_EQ(list.Commands()[0].texture, Font::Default()->AtlasPages()[0]);
    // A single letter makes a single quad.
    EXPECT_EQ(list.Vertices().size(), 4u);
}

TEST_F(UiRendererTest, WorldLabelsAreDrawnWhereTheCameraSeesThem) {
    // With the canvas off, whatever gets drawn comes from the world label alone.
    canvas->SetEnabled(false);
    Camera* camera = Create("Main Camera")->AddComponent<Camera>();
    Vec2 screen = Camera::ScreenSize();
    Object* npc = Create("Npc");
    // Straight ahead of the camera, so the label should be centred on the screen.
    npc->GetTransform().SetPosition({0, 0, 10});
    WorldLabel* label = npc->AddComponent<WorldLabel>();
    label->text = "Полиция";
    label->fontSize = 20;
    UiDrawList list;
    UiRenderer::AddWorldLabels(list);
    ASSERT_FALSE(list.Empty());
    Vec2 min(1e9f), max(-1e9f);
    for (const UiVertex& v : list.Vertices()) {
        min = glm::min(min, v.position);
        max = glm::max(max, v.position);
    }
    // The bounds follow the glyph shapes, which do not fill their line evenly, so the centre and
    // the height are allowed a few pixels.
    EXPECT_NEAR((min.x + max.x) * 0.5f, screen.x * 0.5f, 2.0f);
    EXPECT_NEAR((min.y + max.y) * 0.5f, screen.y * 0.5f, 4.0f);
    EXPECT_NEAR(max.y - min.y, 20.0f, 6.0f);

    // Behind the camera or beyond the label's distance: not drawn.
    for (Vec3 p : {Vec3(0, 0, -10), Vec3(0, 0, 50)}) {
        npc->GetTransform().SetPosition(p);
        list.Clear();
        UiRenderer::AddWorldLabels(list);
        EXPECT_TRUE(list.Empty());
    }
    camera->SetEnabled(false);
    // Back at the spot where the label was drawn before, so only the disabled camera can explain
    // the empty list.
    npc->GetTransform().SetPosition({0, 0, 10});
    list.Clear();
    UiRenderer::AddWorldLabels(list);
    EXPECT_TRUE(list.Empty());
}

// Offscreen GL: what a person would see of a small screen of widgets.
class UiGpuTest : public testing_support::UiFixture {
protected:
    // The base SetUp has to come first, as it provides the engine used here. A skip returns at
    // once, so without a GPU neither the UI renderer nor the camera is added and the test body
    // does not run.
    void SetUp() override {
        UiFixture::SetUp();
        renderer = &testing_support::AddOffscreenRenderer(*engine_, 960, 540);
        if (!renderer->HasGpu()) GTEST_SKIP() << testing_support::NoGpuMessage;
        engine_->AddService<UiRenderer>(*renderer);
        Camera* camera = Create("Main Camera")->AddComponent<Camera>();
        // Black behind the widgets lets the low colour limits below stand for bare background.
        camera->clearFlags = CameraClear::SolidColor;
        camera->backgroundColor = Color::Black;
    }
    Renderer* renderer = nullptr;
};

TEST_F(UiGpuTest, WidgetsAndTextLandWhereTheLayoutPutsThem) {
    // The reference layout on a 960 x 540 drawable: everything at half size.
    UiImage& red = *Rect("Red", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200})
                        .GetObject()
                        .AddComponent<UiImage>();
    red.color = Color::Red;
    Text* label = Rect("Label", nullptr, {1, 1}, {1, 1}, {1, 1}, {-100, -100}, {800, 200})
                      .GetObject()
                      .AddComponent<Text>();
    label->text = "Привет WASTED";
    label->fontSize = 96;
    label->fontStyle = FontStyle::Bold;
    label->alignment = TextAnchor::MiddleCenter;
    // A half-transparent white veil over the red box's right half that does not catch the pointer.
    UiImage& veil = *Rect("Veil", nullptr, {0, 0}, {0, 0}, {0, 0}, {300, 100}, {200, 200})
                         .GetObject()
                         .AddComponent<UiImage>();
    veil.color = Color{1, 1, 1, 0.5f};
    veil.raycastTarget = false;
    Step(2);
    // The offscreen target's size has replaced the 1920 x 1080 set by the fixture, which halves
    // the scale.
    EXPECT_EQ(UiScreen::Width(), 960);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);

    Image frame;
    ASSERT_TRUE(renderer->ReadPixels(frame));
    // Image rows count from the top while the layout's y counts from the bottom, so y is flipped:
    // y 100 reads row 540 - 1 - 100 = 439.
    auto at = [&](float x, float y) {
        return frame.At(static_cast<int>(x), frame.height - 1 - static_cast<int>(y));
    };
    // Red box: screen pixels 50..250 x 50..150; its right half is veiled.
    Color plain = at(100, 100);
    EXPECT_GT(plain.r, 0.9f);
    EXPECT_LT(plain.g, 0.1f);
    Color veiled = at(200, 100);
    // Half white over red lifts green from 0 to about 0.5 and leaves red at full.
    EXPECT_NEAR(veiled.g, 0.5f, 0.06f);
    EXPECT_GT(veiled.r, 0.9f);
    EXPECT_LT(at(270, 100).r, 0.1f);  // beside the box: background

    // The label's box: 400 x 100 pixels at the top-right corner, inset by 50.
    int bright = 0, total = 0;
    for (int y = 390; y < 490; ++y) {
        for (int x = 510; x < 910; ++x) {
            ++total;
            if (at(static_cast<float>(x), static_cast<float>(y)).r > 0.8f) ++bright;
        }
    }
    // The box holds 400 x 100 = 40000 pixels, so the bright ones must number between 2000 and
    // 20000.
    EXPECT_GT(bright, total / 20);  // glyphs are there
    EXPECT_LT(bright, total / 2);   // and they are glyphs, not a filled box
    // Nothing is drawn above the line of text.
    for (int x = 510; x < 910; x += 7) EXPECT_LT(at(static_cast<float>(x), 485).r, 0.5f);
}

}  // namespace
