// The renderer drawing for real (offscreen GL): the test scene judged the way a person would
// look at it, the 2D overlay, screenshots, textures and objects that move every frame.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RenderFixture.h"
#include "engine/Core/Log.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Platform/FileSystem.h"
#include "engine/Rendering/Detail/GlShaders.h"
#include "engine/Rendering/Light.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/Rendering/RenderSettings.h"
#include "engine/Rendering/RenderTestScene.h"
#include "engine/Rendering/Window.h"

using namespace engine;
using testing_support::Luma;

namespace {

float Distance(const Color& a, const Color& b) {
    return glm::length(Vec3(a.r - b.r, a.g - b.g, a.b - b.b));
}

bool SkyLike(const Color& c) {
    return c.b > 0.6f && c.b > c.r + 0.15f;
}

// Runs the scene under the desktop profile and under OpenGL ES 3.0.
class RenderSceneTest : public testing_support::GpuRenderFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        preferGles = GetParam();
        // The documentation's screenshot is taken at the game's default window size.
        if (std::getenv("HARBOR_RENDER_SHOT")) {
            width = 1280;
            height = 720;
        }
        GpuRenderFixture::SetUp();
        if (IsSkipped()) return;
        if (preferGles && !renderer->GetWindow()->IsGles()) GTEST_SKIP() << "No OpenGL ES 3.0 context here.";
    }
};

TEST_P(RenderSceneTest, ShowsTheSceneLitShadowedAndFogged) {
    RenderTestLayout layout = BuildRenderTestScene(GetScene());
    StepSeconds(1.0f);
    const char* shot = std::getenv("HARBOR_RENDER_SHOT");
    if (shot && !preferGles) {
        renderer->RequestScreenshot(shot);
        Step();
    }
    Image img = Frame();
    ASSERT_EQ(img.width, width);
    ASSERT_EQ(img.height, height);
    const Camera& cam = *layout.camera;
    Vec3 eye = cam.GetTransform().Position();

    // Sky at the top of the picture.
    EXPECT_TRUE(SkyLike(img.Average(width / 2, 2, 2)));
    EXPECT_TRUE(SkyLike(Look(img, cam, eye + layout.skyDirection * 200.0f)));

    // The red box is red on both faces, and brighter on the one the sun shines on.
    Color lit = Look(img, cam, layout.redBoxLitFace);
    Color shaded = Look(img, cam, layout.redBoxShadedFace);
    EXPECT_GT(lit.r, 0.5f);
    EXPECT_GT(lit.r, 3.0f * lit.g);
    EXPECT_GT(lit.r, 3.0f * lit.b);
    EXPECT_GT(shaded.r, 2.0f * shaded.g);
    EXPECT_GT(shaded.r, 2.0f * shaded.b);
    EXPECT_GT(Luma(lit), 1.5f * Luma(shaded));

    // The box's shadow darkens the ground behind it compared with ground as far away in the sun.
    Color inShadow = Look(img, cam, layout.groundInShadow);
    Color inSun = Look(img, cam, layout.groundInSun);
    EXPECT_LT(Luma(inShadow), 0.75f * Luma(inSun));

    // The line shows in its own colour.
    Color line = Look(img, cam, layout.linePoint, 1);
    EXPECT_LT(Distance(line, layout.lineColor), 0.3f);

    // Fog: the far street has nearly the fog's colour, the near street does not.
    Color fog = RenderSettings::For(GetScene()).fogColor;
    EXPECT_LT(Distance(Look(img, cam, layout.farGround, 1), fog), 0.12f);
    EXPECT_GT(Distance(inSun, fog), 0.2f);

    // The trail and the sparks leave their colours on the picture.
    int trailPixels = 0, sparkPixels = 0;
    Vec3 fire = cam.WorldToScreenPoint(layout.fire);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            Color c = img.At(x, y);
            if (c.r < 0.6f && c.g > 0.75f && c.b > 0.75f) ++trailPixels;
            bool nearFire = std::abs(x - fire.x) < 60 && std::abs((img.height - 1 - y) - fire.y) < 60;
            if (nearFire && c.r > 0.85f && c.r > c.b + 0.3f) ++sparkPixels;
        }
    }
    EXPECT_GT(trailPixels, 20);
    EXPECT_GT(sparkPixels, 3);

    // The frame's figures are real and reach the state dump.
    const RenderStats& s = renderer->Stats();
    EXPECT_GT(s.shadowCasters, 10);
    EXPECT_GT(s.shadowDrawCalls, 0);
    EXPECT_LT(s.drawCalls, 40);
    DumpValue dump = StateDump::Collect();
    const DumpValue::Object* render = dump["render"].AsObject();
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(*render->at("drawCalls").AsNumber(), s.drawCalls);
    EXPECT_EQ(*render->at("backend").AsString(), preferGles ? "gles3" : "gl33");
}

INSTANTIATE_TEST_SUITE_P(Profiles, RenderSceneTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "Gles30" : "Gl33Core";
                         });

// Every program builds under GLSL ES 3.00 (the phone's), checked with a real ES context.
TEST(ShaderTest, EveryProgramBuildsUnderGles30) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.preferGles = true;
    o.width = 64;
    o.height = 64;
    std::string why;
    auto window = Window::Create(o, &why);
    if (!window || !window->IsGles()) GTEST_SKIP() << "No OpenGL ES 3.0 context: " << why;
    for (int i = 0; i < static_cast<int>(detail::ProgramId::Count); ++i) {
        const detail::ShaderSource& src = detail::GetShaderSource(static_cast<detail::ProgramId>(i));
        std::string error;
        EXPECT_NE(detail::CompileProgram(src, true, &error), 0u) << src.name << ": " << error;
    }
}

class RenderGpuTest : public testing_support::GpuRenderFixture {
protected:
    // A camera looking at the origin from -z over a black background.
    Camera* BlackStage() {
        Camera* cam = AddCamera(Vec3(0.0f, 0.0f, -5.0f), Vec3(0.0f));
        cam->clearFlags = CameraClear::SolidColor;
        cam->backgroundColor = Color::Black;
        RenderSettings::For(GetScene()).fog = false;
        return cam;
    }
    MeshRenderer* UnlitBox(const Vec3& pos, const Color& c, Transform* parent = nullptr) {
        Object* o = Create("Box", parent);
        o->GetTransform().SetLocalPosition(pos);
        return o->AddComponent<MeshRenderer>(Mesh::Cube(), Material::Create(ShaderKind::Unlit, c));
    }
};

TEST_F(RenderGpuTest, ScreenshotIsThePngOfTheFrame) {
    BlackStage();
    UnlitBox(Vec3(0.0f), Color::Green);
    std::string path = ::testing::TempDir() + "render_shot.png";
    FileSystem::Delete(path);
    ASSERT_TRUE(renderer->RequestScreenshot(path));
    EXPECT_TRUE(renderer->HasPendingScreenshot());
    Step();
    EXPECT_FALSE(renderer->HasPendingScreenshot());
    std::string bytes;
    ASSERT_TRUE(FileSystem::ReadAll(path, 64 << 20, bytes));
    Image png, frame = Frame();
    ASSERT_TRUE(Image::DecodePng(bytes, png));
    EXPECT_EQ(png.width, width);
    EXPECT_EQ(png.height, height);
    EXPECT_EQ(png.rgba, frame.rgba);
    // Green in the middle, black in the corner, top row first.
    EXPECT_GT(png.At(width / 2, height / 2).g, 0.9f);
    EXPECT_LT(png.At(2, 2).g, 0.1f);
}

TEST_F(RenderGpuTest, ScreenshotThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
    BlackStage();
    const std::string dir = ::testing::TempDir() + "shot_faults_" + std::to_string(::getpid()) + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir + "fifo.png").c_str(), 0644), 0);
    LogCapture log;
    const std::string missing = dir + "no/such/folder/shot.png";
    ASSERT_TRUE(renderer->RequestScreenshot(missing));
    ASSERT_TRUE(renderer->RequestScreenshot(dir + "fifo.png"));
    Step(2);
    EXPECT_TRUE(log.Contains("not written"));
    EXPECT_FALSE(renderer->HasPendingScreenshot());
    std::vector<std::string> errors = renderer->TakeScreenshotErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "'" + missing + "': cannot write '" + missing + "': No such file or directory");
    EXPECT_NE(errors[1].find("it is a FIFO, not a regular file"), std::string::npos) << errors[1];
    EXPECT_TRUE(renderer->TakeScreenshotErrors().empty());
    EXPECT_TRUE(std::filesystem::is_fifo(dir + "fifo.png"));

    // A link the user made to a regular file is written through and stays a link.
    {
        std::ofstream(dir + "real.png") << "old";
    }
    std::filesystem::create_symlink("real.png", dir + "link.png");
    ASSERT_TRUE(renderer->RequestScreenshot(dir + "link.png"));
    Step();
    EXPECT_TRUE(renderer->TakeScreenshotErrors().empty());
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "link.png"));
    std::string bytes;
    Image png;
    ASSERT_TRUE(FileSystem::ReadAll(dir + "real.png", 64 << 20, bytes));
    EXPECT_TRUE(Image::DecodePng(bytes, png));
    std::filesystem::remove_all(dir);
}

TEST_F(RenderGpuTest, OverlayQuadsLandOnTheirPixelsAndRespectTheClip) {
    BlackStage();
    auto tex = Texture2D::Create(2, 1);
    tex->filter = TextureFilter::Point;
    tex->SetPixel(0, 0, Color::Red);
    tex->SetPixel(1, 0, Color::Blue);
    tex->Apply();
    int id = renderer->AddOverlay([&](UiDrawList& list, PixelSize size) {
        EXPECT_EQ(size.width, width);
        // A white square at (10,10)-(30,30) from the bottom-left, and a textured strip.
        list.AddQuad({10, 10, 20, 20}, Color::White);
        list.AddQuad({100, 100, 40, 10}, Color::White, tex);
        // Half of this one is clipped away.
        list.PushClip({200, 0, 10, 400});
        list.AddQuad({190, 50, 20, 20}, Color::Yellow);
        list.PopClip();
    });
    Step();
    Image img = Frame();
    auto at = [&](int x, int yUp) { return img.At(x, img.height - 1 - yUp); };
    EXPECT_GT(at(20, 20).r, 0.95f);
    EXPECT_LT(at(35, 20).r, 0.05f);
    EXPECT_GT(at(105, 105).r, 0.9f);  // left half of the strip: the texture's first pixel
    EXPECT_GT(at(135, 105).b, 0.9f);  // right half: its second
    EXPECT_GT(at(205, 60).r, 0.9f);   // inside the clip
    EXPECT_LT(at(195, 60).r, 0.05f);  // outside it
    renderer->RemoveOverlay(id);
    Step();
    EXPECT_LT(Frame().At(20, img.height - 1 - 20).r, 0.05f);
}

TEST_F(RenderGpuTest, RendererOnAMovingBoneIsDrawnWhereTheBoneIs) {
    Camera* cam = BlackStage();
    Object* arm = Create("Arm");
    Object* hand = Create("Hand", &arm->GetTransform());
    hand->GetTransform().SetLocalPosition(Vec3(1.0f, 0.0f, 0.0f));
    UnlitBox(Vec3(0.0f), Color::White, &hand->GetTransform())->GetTransform().SetLocalScale(Vec3(0.3f));
    Step();
    Image before = Frame();
    EXPECT_GT(Look(before, *cam, Vec3(1.0f, 0.0f, 0.0f)).r, 0.9f);
    // Swing the arm: the hand goes to -x, the box with it.
    arm->GetTransform().SetLocalRotation(Euler(0.0f, 180.0f, 0.0f));
    Step();
    Image after = Frame();
    EXPECT_LT(Look(after, *cam, Vec3(1.0f, 0.0f, 0.0f)).r, 0.1f);
    EXPECT_GT(Look(after, *cam, Vec3(-1.0f, 0.0f, 0.0f)).r, 0.9f);
}

TEST_F(RenderGpuTest, MaterialColourChangesShowNextFrame) {
    Camera* cam = BlackStage();
    MeshRenderer* box = UnlitBox(Vec3(0.0f), Color::Red);
    Step();
    EXPECT_GT(Look(Frame(), *cam, Vec3(0.0f, 0.0f, -0.5f)).r, 0.9f);
    box->GetMaterial().SetColor("_Color", Color::Blue);
    Step();
    Color c = Look(Frame(), *cam, Vec3(0.0f, 0.0f, -0.5f));
    EXPECT_LT(c.r, 0.1f);
    EXPECT_GT(c.b, 0.9f);
}

TEST_F(RenderGpuTest, VertexColoursTextureAndMaterialColourMultiply) {
    Camera* cam = BlackStage();
    // A 2 m quad facing the camera: green at the bottom corners, white at the top ones.
    auto mesh = Mesh::MakeQuad(Vec2(2.0f));
    mesh->SetColors({Color::Green, Color::Green, Color::White, Color::White});
    auto tex = Texture2D::Create(2, 1);
    tex->filter = TextureFilter::Point;
    tex->SetPixel(0, 0, Color::White);
    tex->SetPixel(1, 0, Color{1.0f, 1.0f, 0.0f, 1.0f});
    auto mat = Material::Create(ShaderKind::Unlit, Color{1.0f, 1.0f, 1.0f, 1.0f});
    mat->SetMainTexture(tex);
    Create("Sign")->AddComponent<MeshRenderer>(mesh, mat);
    Step();
    Image img = Frame();
    Color bottomLeft = Look(img, *cam, Vec3(-0.7f, -0.9f, 0.0f), 1);
    Color topLeft = Look(img, *cam, Vec3(-0.7f, 0.9f, 0.0f), 1);
    Color topRight = Look(img, *cam, Vec3(0.7f, 0.9f, 0.0f), 1);
    EXPECT_LT(bottomLeft.r, 0.15f);  // vertex colour green
    EXPECT_GT(bottomLeft.g, 0.85f);
    EXPECT_GT(topLeft.b, 0.85f);    // white vertex, white texel
    EXPECT_LT(topRight.b, 0.15f);   // white vertex, yellow texel
    EXPECT_GT(topRight.r, 0.85f);
    mat->SetColor("_BaseColor", Color{0.5f, 0.5f, 0.5f, 1.0f});
    Step();
    EXPECT_NEAR(Look(Frame(), *cam, Vec3(-0.7f, 0.9f, 0.0f), 1).r, 0.5f, 0.05f);
}

TEST_F(RenderGpuTest, FiveThousandBoxesAreDrawnInAHandfulOfCalls) {
    Camera* cam = BlackStage();
    cam->GetTransform().SetPosition(Vec3(0.0f, 60.0f, -80.0f));
    cam->GetTransform().SetRotation(LookRotation(Vec3(0.0f, -60.0f, 80.0f)));
    auto mat = Material::Create(ShaderKind::Lit, Color::White);
    for (int i = 0; i < 5000; ++i) {
        Object* o = Create("Box");
        o->GetTransform().SetPosition(
            Vec3(static_cast<float>(i % 100) - 50.0f, 0.0f, static_cast<float>(i / 100) * 2.0f - 50.0f));
        o->AddComponent<MeshRenderer>(Mesh::Cube(), mat);
    }
    Create("Sun")->AddComponent<Light>()->GetTransform().SetRotation(Euler(50.0f, 30.0f, 0.0f));
    Step();
    const RenderStats& s = renderer->Stats();
    EXPECT_EQ(s.visibleRenderers, 5000);
    EXPECT_EQ(s.instances, 5000);
    EXPECT_LE(s.drawCalls, 4);
    // And they really are on the picture: the middle of the field is lit white-ish.
    EXPECT_GT(Luma(Look(Frame(), *cam, Vec3(0.5f, 0.5f, 0.0f))), 0.3f);
}

}  // namespace
