// The real "World" run headless at the default seed, as `harbor --headless --scene World` runs
// it (the null renderer, the UI renderer, every system of the city): the cost of a frame on
// the street at the start and of the frames after a gunshot in the crowd there, each with the
// frame's phases (input, physics, navigation, brains, animation, render preparation, UI) as the
// frame zones count them (frames in the main thread's CPU time, phases on the wall clock); and
// the time the World takes to load. Run on one pinned core:
//   taskset -c 2 build/release/bench_WorldBench --benchmark_repetitions=3
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/Scenes.h"
#include "engine/Core/Engine.h"
#include "engine/Core/FrameZones.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Transform.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Platform/DataDirectory.h"
#include "engine/Rendering/Renderer.h"
#include "engine/UI/UiRenderer.h"
#include "game/NPC/Pedestrians/PedestrianController.h"
#include "game/NPC/Pedestrians/StimulusBus.h"

namespace {

constexpr float Dt = 1.0f / 60.0f;

struct World {
    std::unique_ptr<engine::Engine> engine;
    double loadMs = 0;

    World() {
        engine::Log::SetEcho(false);
        engine::SceneManager::Reset();
        engine = std::make_unique<engine::Engine>();
        engine::RendererOptions options;
        options.headless = true;
        options.width = 1280;
        options.height = 720;
        engine::Renderer& renderer = engine->AddService<engine::Renderer>(options);
        engine->AddService<engine::UiRenderer>(renderer);
        content::RegisterScenes();
        const auto t0 = std::chrono::steady_clock::now();
        engine::SceneManager::LoadSceneNow("World");
        engine->Frame(Dt);
        loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    ~World() {
        engine.reset();
        game::StimulusBus::ResetDomainState();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine->Frame(Dt);
    }
    std::vector<game::PedestrianController*> Pedestrians() const {
        return engine::SceneManager::Active().FindObjectsOfType<game::PedestrianController>();
    }
    engine::Vec3 PlayerPosition() const {
        engine::Object* p = engine::SceneManager::Active().FindObject("Player");
        return p ? p->GetTransform().Position() : engine::Vec3(0.0f);
    }
    // Gathers every pedestrian on the navmesh within `radius` of `centre`, as a crowd at a
    // crossing would stand (a fixed sequence of points, so every run gathers the same crowd).
    void GatherCrowd(const engine::Vec3& centre, float radius) {
        engine::Random rng(7);
        for (auto* p : Pedestrians()) {
            auto* agent = p->GetObject().GetComponent<engine::NavMeshAgent>();
            if (!agent) continue;
            for (int tries = 0; tries < 20; ++tries) {
                engine::NavMeshHit hit;
                const engine::Vec3 at = centre + engine::Vec3(rng.Range(-radius, radius), 0, rng.Range(-radius, radius));
                if (engine::NavMesh::SamplePosition(at, hit, 2.0f, engine::NavMesh::AllAreas) &&
                    glm::distance(hit.position, centre) <= radius) {
                    agent->Warp(hit.position);
                    break;
                }
            }
        }
    }
    int Fleeing() const {
        int n = 0;
        for (auto* p : Pedestrians()) n += p->CurrentState() == game::PedestrianController::State::Flee ? 1 : 0;
        return n;
    }
};

struct FrameTimes {
    std::vector<double> ms;
    double Median() const { return At(0.5); }
    double At(double p) const {
        if (ms.empty()) return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[static_cast<size_t>(p * static_cast<double>(s.size() - 1) + 0.5)];
    }
    double Worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// The main thread's CPU time in milliseconds: frames on a shared machine are timed without the
// time other processes took the core from them.
double ThreadMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double TimedFrame(World& w) {
    const double t0 = ThreadMs();
    w.engine->Frame(Dt);
    return ThreadMs() - t0;
}

void PhaseCounters(benchmark::State& state) {
    for (int i = 0; i < engine::FramePhaseCount; ++i) {
        const auto phase = static_cast<engine::FramePhase>(i);
        const auto f = engine::FrameZones::Of(phase);
        const std::string name = engine::FrameZones::Name(phase);
        state.counters[name + "_med"] = f.medianMs;
        state.counters[name + "_p95"] = f.p95Ms;
        state.counters[name + "_worst"] = f.worstMs;
    }
}

// 600 frames (10 s) on the street at the start, after 2 s to settle.
void BM_WorldStreetFrame(benchmark::State& state) {
    World w;
    w.Run(120);
    FrameTimes t;
    for (auto _ : state) {
        engine::FrameZones::Reset();
        t.ms.clear();
        for (int f = 0; f < 600; ++f) t.ms.push_back(TimedFrame(w));
    }
    state.counters["frame_med"] = t.Median();
    state.counters["frame_p95"] = t.At(0.95);
    state.counters["frame_worst"] = t.Worst();
    PhaseCounters(state);
}
BENCHMARK(BM_WorldStreetFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// A pistol shot (its stimulus reaches 18 m) in a crowd: the street's pedestrians gathered
// within 12 m of the player, then 3 s: the worst frame against the median of the 2 s before the
// shot, and against the median of all 5 s.
void BM_WorldGunshot(benchmark::State& state) {
    World w;
    w.Run(60);
    w.GatherCrowd(w.PlayerPosition(), 12.0f);
    w.Run(60);
    FrameTimes before, after;
    for (auto _ : state) {
        before.ms.clear();
        after.ms.clear();
        for (int f = 0; f < 120; ++f) before.ms.push_back(TimedFrame(w));
        engine::FrameZones::Reset();
        // The shot is heard where it is fired, inside a frame: its cost counts for the frame after.
        const double t0 = ThreadMs();
        game::StimulusBus::Raise(game::StimulusEvent(game::StimulusType::Gunshot, w.PlayerPosition(), 18.0f, nullptr));
        const double raiseMs = ThreadMs() - t0;
        for (int f = 0; f < 180; ++f) {
            after.ms.push_back(TimedFrame(w) + (f == 0 ? raiseMs : 0.0));
            if (f == 1) state.counters["fleeing_at_once"] = w.Fleeing();
        }
        state.counters["shot_raise"] = raiseMs;
        state.counters["fleeing"] = w.Fleeing();
        state.counters["peds"] = static_cast<double>(w.Pedestrians().size());
    }
    const double median = before.Median();
    state.counters["calm_med"] = median;
    state.counters["shot_worst"] = after.Worst();
    state.counters["shot_first"] = after.ms.empty() ? 0 : after.ms.front();
    state.counters["worst_over_median"] = median > 0 ? after.Worst() / median : 0;
    // Against the median of the whole 5 s around the shot, as a run's median would count it.
    FrameTimes run = before;
    run.ms.insert(run.ms.end(), after.ms.begin(), after.ms.end());
    state.counters["worst_over_run_median"] = run.Median() > 0 ? after.Worst() / run.Median() : 0;
    PhaseCounters(state);
}
BENCHMARK(BM_WorldGunshot)->Unit(benchmark::kMillisecond)->Iterations(1);

// Loading "World" and its first frame: with no navmesh kept in the data folder (arg 0: it is
// built, and kept), and with the one kept by the load before (arg 1).
void BM_WorldLoad(benchmark::State& state) {
    const auto kept = engine::DataDirectory::Resolve("city-navmesh.bin");
    if (state.range(0) == 1) {
        World warmUp;
    } else if (kept) {
        std::filesystem::remove(*kept);
    }
    double ms = 0;
    for (auto _ : state) {
        World w;
        ms = w.loadMs;
    }
    state.counters["load_ms"] = ms;
}
BENCHMARK(BM_WorldLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
