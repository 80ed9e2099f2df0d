// Cost of a flood of touches in one frame: N fingers down, then up, through the input state and
// the UI event system. Per touch it must stay flat as N grows (16 fingers are followed; the
// rest are dropped in constant time).
#include <benchmark/benchmark.h>

#include "engine/Core/Log.h"
#include "engine/Input/InputFrame.h"
#include "engine/Input/InputState.h"
#include "engine/UI/EventSystem.h"

namespace {

void BM_TouchFlood(benchmark::State& state) {
    engine::Log::SetEcho(false);
    const int count = static_cast<int>(state.range(0));
    engine::InputFrame down, up;
    for (int i = 0; i < count; ++i) {
        down.Touch(1000 + i, engine::TouchPhase::Down, 100.0f, 100.0f);
        up.Touch(1000 + i, engine::TouchPhase::Up, 100.0f, 100.0f);
    }
    engine::InputState input;
    engine::EventSystem& events = engine::EventSystem::Current();
    events.Reset();
    engine::InputFrame scratch;
    for (auto _ : state) {
        input.BeginFrame(scratch);
        input.Apply(down);
        events.Process(input);
        input.BeginFrame(scratch);
        input.Apply(up);
        events.Process(input);
    }
    events.Reset();
    state.counters["ns_per_touch"] = benchmark::Counter(
        static_cast<double>(2 * count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TouchFlood)->Arg(16)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
