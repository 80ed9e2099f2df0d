// Cost of a rendered frame's CPU side: culling and batching a street of boxes (null renderer,
// so the figures are the engine's own work), and a whole frame of the test scene drawn
// offscreen when a GL context is available.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Transform.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Light.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/Rendering/RenderTestScene.h"
#include "engine/Rendering/Renderer.h"

namespace {

// A street: the camera looks down a corridor of boxes laid out in a grid, a third of them
// behind it; eight materials, three meshes, a shadowing sun.
void BuildStreet(engine::Scene& scene, int count) {
    using namespace engine;
    std::shared_ptr<Material> mats[8];
    for (int i = 0; i < 8; ++i)
        mats[i] = Material::Create(ShaderKind::Lit, Color{0.1f * i, 0.5f, 0.4f, 1.0f});
    const std::shared_ptr<const Mesh>* meshes[3] = {&Mesh::Cube(), &Mesh::Cylinder(), &Mesh::Sphere()};
    int side = 1;
    while (side * side < count) ++side;
    for (int i = 0; i < count; ++i) {
        Object* o = scene.CreateObject("Prop");
        o->GetTransform().SetPosition(Vec3(static_cast<float>(i % side) * 3.0f - side * 1.5f, 0.5f,
                                           static_cast<float>(i / side) * 3.0f - side * 1.0f));
        o->AddComponent<MeshRenderer>(*meshes[i % 3], mats[i % 8]);
    }
    Object* cam = scene.CreateObject("Main Camera");
    cam->GetTransform().SetPosition(Vec3(0.0f, 1.7f, 0.0f));
    cam->AddComponent<Camera>();
    Object* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetRotation(Euler(50.0f, 30.0f, 0.0f));
    sun->AddComponent<Light>();
}

void BM_CullAndBatchStreet(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::SceneManager::Reset();
    engine::Engine eng;
    engine::RendererOptions o;
    o.headless = true;
    auto& renderer = eng.AddService<engine::Renderer>(o);
    BuildStreet(engine::SceneManager::Active(), static_cast<int>(state.range(0)));
    eng.Frame(1.0f / 60.0f);
    for (auto _ : state) eng.Frame(1.0f / 60.0f);
    const engine::RenderStats& s = renderer.Stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["visible"] = s.visibleRenderers;
    state.counters["culled"] = s.culledRenderers;
    state.counters["shadowCasters"] = s.shadowCasters;
}
BENCHMARK(BM_CullAndBatchStreet)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_RenderTestSceneOffscreen(benchmark::State& state) {
    engine::Log::SetEcho(false);
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::SceneManager::Reset();
    engine::Engine eng;
    engine::RendererOptions o;
    o.vsync = false;
    auto& renderer = eng.AddService<engine::Renderer>(o);
    if (!renderer.HasGpu()) {
        state.SkipWithError("no GL context");
        return;
    }
    engine::BuildRenderTestScene(engine::SceneManager::Active());
    eng.Frame(1.0f / 60.0f);
    for (auto _ : state) eng.Frame(1.0f / 60.0f);
    state.counters["drawCalls"] = renderer.Stats().drawCalls;
}
BENCHMARK(BM_RenderTestSceneOffscreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
