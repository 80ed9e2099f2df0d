// The city: generating the layout, building the whole "World" scene (meshes, colliders, traffic
// and pedestrian objects, the navmesh), the navmesh alone, and the renderer's draw calls for a
// street-level view and a view from above (counted by the null renderer, which batches and
// culls like the GPU one).
#include <benchmark/benchmark.h>

#include <memory>

#include "content/Scenes/CityScenes.h"
#include "content/World/CityBuilder.h"
#include "content/World/CityLayout.h"
#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Navigation/NavMeshBuilder.h"
#include "engine/Navigation/NavMeshData.h"
#include "engine/Rendering/Renderer.h"

namespace {

void Quiet() {
    engine::Log::SetEcho(false);
    engine::SceneManager::Reset();
}

void BM_GenerateLayout(benchmark::State& state) {
    Quiet();
    for (auto _ : state) {
        content::CityLayout city = content::CityLayout::Generate(content::CityLayout::DefaultSeed);
        benchmark::DoNotOptimize(city.buildings.data());
    }
}
BENCHMARK(BM_GenerateLayout)->Unit(benchmark::kMillisecond);

// Everything "World" does when it loads: the layout, every object, the navmesh, the player.
void BM_BuildWorldScene(benchmark::State& state) {
    Quiet();
    int polygons = 0;
    for (auto _ : state) {
        engine::SceneManager::Reset();
        engine::Engine eng;
        engine::Scene& scene = engine::SceneManager::Active();
        auto layout = std::make_shared<content::CityLayout>(content::CityLayout::Generate(content::CityLayout::DefaultSeed));
        content::AddCityDaylight(scene);
        content::CityBuilder builder(scene, layout);
        builder.BuildAll();
        content::SpawnPlayer(scene, *layout);
        polygons = builder.NavReport().polygons;
        state.PauseTiming();
        engine::SceneManager::Reset();
        state.ResumeTiming();
    }
    state.counters["navPolygons"] = polygons;
}
BENCHMARK(BM_BuildWorldScene)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildNavMesh(benchmark::State& state) {
    Quiet();
    content::CityLayout city = content::CityLayout::Generate(content::CityLayout::DefaultSeed);
    engine::NavMeshBuildInput input = content::MakeCityNavInput(city);
    engine::NavMeshBuildSettings settings = content::CityBuildOptions::DefaultNavSettings();
    engine::NavMeshBuildReport report;
    for (auto _ : state) {
        auto mesh = engine::NavMeshBuilder::Build(input, settings, &report);
        benchmark::DoNotOptimize(mesh.get());
    }
    state.counters["polygons"] = report.polygons;
    state.counters["tiles"] = report.tiles;
}
BENCHMARK(BM_BuildNavMesh)->Unit(benchmark::kMillisecond)->Iterations(3);

// Draw calls of one frame of the World through the null renderer, from a street corner (arg 0)
// and from above the whole grid (arg 1).
void BM_WorldDrawCalls(benchmark::State& state) {
    Quiet();
    engine::Engine eng;
    engine::RendererOptions options;
    options.headless = true;
    options.width = 1280;
    options.height = 720;
    engine::Renderer& renderer = eng.AddService<engine::Renderer>(options);
    engine::Scene& scene = engine::SceneManager::Active();
    auto layout = content::SharedCityLayout();
    content::AddCityDaylight(scene);
    content::CityBuildOptions build;
    build.navMesh = false;
    content::CityBuilder builder(scene, layout, build);
    builder.BuildAll();
    // One camera: the player's eye at the start point, or high above the centre.
    const content::NamedPoint* start = layout->FindPoint("PlayerStart");
    if (state.range(0) == 1) {
        content::SpawnFlyCamera(scene, {0, 420, 0}, 0, 89.9f);
    } else {
        content::SpawnFlyCamera(scene, start->position + engine::Vec3(0, 1.6f, 0), start->yaw + 90.0f, 4.0f);
    }
    eng.Frame(1.0f / 60.0f);
    for (auto _ : state) eng.Frame(1.0f / 60.0f);
    const engine::RenderStats& s = renderer.Stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["shadowDrawCalls"] = s.shadowDrawCalls;
    state.counters["batches"] = s.batches;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["visibleRenderers"] = s.visibleRenderers;
    engine::SceneManager::Reset();
}
BENCHMARK(BM_WorldDrawCalls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
