#pragma once
// Fixtures for rendering tests: a headless engine with the null renderer (figures only), or
// with a GL renderer drawing offscreen (SDL_VIDEODRIVER=offscreen); GL tests skip with a
// message when no context can be made.
#include <cstdlib>

#include "engine/Core/Engine.h"
#include "engine/Core/Transform.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Image.h"
#include "engine/Rendering/Renderer.h"
#include "support/SceneFixture.h"

namespace testing_support {

inline constexpr const char* NoGpuMessage =
    "No GL context could be made, so nothing is drawn: run with SDL_VIDEODRIVER=offscreen "
    "and Mesa's EGL (libegl1, libgl1-mesa-dri) installed.";

// A GL renderer drawing offscreen (SDL's offscreen driver unless another is set); check HasGpu()
// and skip with NoGpuMessage when no context could be made.
inline engine::Renderer& AddOffscreenRenderer(engine::Engine& engine, int width, int height,
                                              bool preferGles = false) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::RendererOptions o;
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.preferGles = preferGles;
    return engine.AddService<engine::Renderer>(o);
}

class NullRenderFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::RendererOptions o;
        o.headless = true;
        o.width = 640;
        o.height = 360;
        renderer = &engine_->AddService<engine::Renderer>(o);
    }
    engine::Camera* AddCamera(const engine::Vec3& pos, const engine::Vec3& lookAt) {
        engine::Object* o = Create("Main Camera");
        o->GetTransform().SetPosition(pos);
        o->GetTransform().SetRotation(engine::LookRotation(lookAt - pos));
        return o->AddComponent<engine::Camera>();
    }
    engine::Renderer* renderer = nullptr;
};

class GpuRenderFixture : public NullRenderFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        renderer = &AddOffscreenRenderer(*engine_, width, height, preferGles);
        if (!renderer->HasGpu()) GTEST_SKIP() << NoGpuMessage;
    }
    engine::Image Frame() {
        engine::Image img;
        EXPECT_TRUE(renderer->ReadPixels(img));
        return img;
    }
    // Colour around a world point as seen by the camera (pixels averaged over a small square).
    engine::Color Look(const engine::Image& img, const engine::Camera& cam, const engine::Vec3& world,
                       int radius = 2) {
        engine::Vec3 s = cam.WorldToScreenPoint(world);
        EXPECT_GT(s.z, 0.0f) << "point behind the camera";
        int x = static_cast<int>(s.x);
        int y = img.height - 1 - static_cast<int>(s.y);
        EXPECT_TRUE(x >= 0 && y >= 0 && x < img.width && y < img.height)
            << "point off screen: " << x << "," << y;
        return img.Average(x, y, radius);
    }
    int width = 640;
    int height = 360;
    bool preferGles = false;
};

inline float Luma(const engine::Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

}  // namespace testing_support
