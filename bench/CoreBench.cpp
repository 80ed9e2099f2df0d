// Per-frame overhead of the engine core: 10,000 components with a per-frame call.
#include <benchmark/benchmark.h>

#include "engine/Core/Component.h"
#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"

namespace {

class Ticker : public engine::Component {
public:
    void Update() override { ++ticks; }
    long ticks = 0;
};

void BM_FrameWithComponents(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::SceneManager::Reset();
    engine::Engine eng;
    const int count = static_cast<int>(state.range(0));
    engine::Scene& scene = engine::SceneManager::Active();
    for (int i = 0; i < count; ++i) scene.CreateObject("T")->AddComponent<Ticker>();
    eng.Frame(1.0f / 60.0f);
    for (auto _ : state) eng.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
    // Inverted rate of (count * 1e-9) per iteration: nanoseconds per component per frame.
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
