// Frame cost of a pedestrian crowd on the NavTest city: 40, 80 and 160 pedestrians wandering
// (brains, stimulus listeners and the navigation crowd), and a flee storm: a tommy gun emptied
// in the middle of the crowd (a gunshot stimulus every 6 frames for 2 s). The storm benchmark
// reports its median and worst frame; the path-planning budget keeps the worst one close.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "content/TestScenes/NavTestScene.h"
#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Template.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Navigation/NavMeshSurface.h"
#include "game/Core/Damage/Health.h"
#include "game/NPC/NpcProfile.h"
#include "game/NPC/Pedestrians/PedestrianBehaviorProfile.h"
#include "game/NPC/Pedestrians/PedestrianController.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/Core/StimulusBus.h"

namespace {

using engine::Vec3;
constexpr float Dt = 1.0f / 60.0f;

// Setup runs in the constructor, so the timed loops start with a populated, moving city. The peds
// pointers are what the pool hands back and are not freed here; the benchmarks read only their
// count.
struct Crowd {
    std::unique_ptr<engine::Engine> engine;
    std::vector<game::PedestrianController*> peds;

    explicit Crowd(int count) {
        // The scene, stimulus and pedestrian state outlives a single Crowd, so it is cleared
        // before each new engine is built; otherwise one crowd size would start with leftovers
        // from the previous one.
        engine::Log::SetEcho(false);
        engine::SceneManager::Reset();
        game::StimulusBus::ResetDomainState();
        game::PedestrianController::ResetDomainState();
        engine = std::make_unique<engine::Engine>();
        engine::Scene& scene = engine::SceneManager::Active();
        auto* surface = scene.CreateObject("Nav")->AddComponent<engine::NavMeshSurface>();
        // The mesh is built explicitly below, once extraInput is set, so the automatic build is
        // turned off.
        surface->buildOnStart = false;
        surface->extraInput = content::MakeNavTestCityInput(content::NavTestCity{});
        surface->BuildNavMesh();
        auto* pool = scene.CreateObject("Pool")->AddComponent<game::PedestrianPool>();
        // Kept as a reference because the profile stores its address; a local copy would be gone
        // once the constructor returned.
        const engine::Template& t = engine::TemplateRegistry::Register("BenchPed", [](engine::Scene& s) {
            engine::Object* o = s.CreateObject("BenchPed");
            o->AddComponent<engine::NavMeshAgent>();
            o->AddComponent<game::Health>();
            o->AddComponent<game::PedestrianController>();
            return o;
        });
        auto kind = std::make_shared<game::NpcProfile>();
        kind->prefab = &t;
        kind->behaviorProfile = std::make_shared<game::PedestrianBehaviorProfile>();
        // The fixed seed repeats the same sequence of candidate positions on every run.
        engine::Random rng(11);
        engine->Frame(Dt);
        for (int i = 0; i < count; ++i) {
            // A miss draws a new point, so exactly count spawns are made. This relies on the
            // square holding navigable ground within 2 m of some draws.
            for (;;) {
                engine::NavMeshHit hit;
                // Within 40 m of the centre: one crowd around the player, as the zones make it.
                if (engine::NavMesh::SamplePosition({rng.Range(-40.0f, 40.0f), 0.2f, rng.Range(-40.0f, 40.0f)}, hit, 2.0f, -1)) {
                    peds.push_back(dynamic_cast<game::PedestrianController*>(pool->Get(kind, hit.position)));
                    break;
                }
            }
        }
        for (int i = 0; i < 120; ++i) engine->Frame(Dt);  // settle into wandering
    }
    // The engine is released by hand because, as a member, it would otherwise be destroyed only
    // after this body had cleared the bus.
    ~Crowd() {
        engine.reset();
        game::StimulusBus::ResetDomainState();
    }
};

void BM_PedestriansWander(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    for (auto _ : state) crowd.engine->Frame(Dt);
    state.counters["pedestrians"] = static_cast<double>(crowd.peds.size());
}
BENCHMARK(BM_PedestriansWander)->Arg(40)->Arg(80)->Arg(160)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_PedestrianFleeStorm(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    std::vector<double> frames;
    for (auto _ : state) {
        // Each storm overwrites the last, so the counters describe the final iteration only. The
        // crowd itself carries over from storm to storm.
        frames.clear();
        for (int f = 0; f < 120; ++f) {
            // The clock starts before the shot is raised, so the cost of Raise counts towards its
            // frame.
            const auto t0 = std::chrono::steady_clock::now();
            // Frames 0, 6, ... 114 fire: 20 shots per storm.
            if (f % 6 == 0)
                game::StimulusBus::Raise(game::StimulusEvent(game::StimulusType::Gunshot, {0, 0, 0}, 45, nullptr));
            crowd.engine->Frame(Dt);
            frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    // With 120 samples this is index 60, the upper of the two middle values.
    const double median = sorted[sorted.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = sorted.back();
    state.counters["worst_over_median"] = median > 0 ? sorted.back() / median : 0;
}
// One iteration is a whole 120-frame storm, so the count is fixed at 3 and the reported time is
// per storm, not per frame.
BENCHMARK(BM_PedestrianFleeStorm)->Arg(40)->Arg(80)->Arg(160)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
