/*
 * Advances the whole engine by one frame: clocks first, then services, scene starts, fixed steps,
 * updates, rendering and cleanup. Frame drives the persistent scene and the active scene through
 * each stage together, persistent first, so both finish a stage before either begins the next. The
 * clocks live in Time's shared state and are set before other code runs in the frame. CPU time is
 * measured across the whole call and kept in FrameStats.
 */
#include "engine/Core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Core/FrameZones.h"
#include "engine/Core/Log.h"
#include "engine/Core/Routine.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"

namespace engine {
namespace {
Engine* current = nullptr;
constexpr size_t RecentFrames = 600;
}  // namespace

// Sorts a copy, since recentMs is in ring order, and takes the nearest rank: for 600 samples and p
// = 0.95 the index is 0.95 * 599 = 569.05, rounded to 569.
double FrameStats::PercentileMs(double p) const {
    if (recentMs.empty()) return 0.0;
    std::vector<float> sorted = recentMs;
    std::sort(sorted.begin(), sorted.end());
    double idx = std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
    return sorted[static_cast<size_t>(std::lround(idx))];
}

Engine::Engine() {
    if (current) Log::Warning("Engine", "A second engine replaces the current one.");
    current = this;
    Time::Reset();
    FrameZones::Reset();
}

// Scenes and routines go before the services, so services still exist, and Current() still
// answers, while they are torn down.
Engine::~Engine() {
    SceneManager::Reset();
    RoutineScheduler::Clear();
    services_.clear();
    if (current == this) current = nullptr;
}

Engine* Engine::Current() { return current; }

void Engine::Frame(float realDelta) {
    auto cpuStart = std::chrono::steady_clock::now();
    // A NaN, infinite or negative delta becomes 0; once added to the running clocks it could not
    // be taken out again.
    if (!std::isfinite(realDelta) || realDelta < 0) realDelta = 0;

    Time::State& t = Time::Mutable();
    t.realTime += realDelta;
    // Only realTime sees the full delta. With maxDelta 0.1, timeScale 0.5 and a 0.5 s hitch,
    // realTime gains 0.5, unscaledTime 0.1 and time 0.05.
    t.unscaledDelta = std::min(realDelta, t.maxDelta);
    t.unscaledTime += t.unscaledDelta;
    t.delta = t.unscaledDelta * t.timeScale;
    t.time += t.delta;
    ++t.frameCount;
    FrameZones::BeginFrame();

    {
        FrameZone zone(FramePhase::Input);
        // Looping by index stays valid if a service adds another one during the call and the
        // vector grows.
        for (size_t i = 0; i < services_.size(); ++i) services_[i]->BeginFrame();
    }

    Scene& persistent = SceneManager::Persistent();
    Scene* scenes[2] = {&persistent, &SceneManager::Active()};
    {
        FrameZone zone(FramePhase::Brains);
        for (Scene* s : scenes) s->ProcessStarts();
    }

    t.fixedAccumulator += t.delta;
    int steps = 0;
    // Leftover time carries over to the next frame: with fixedDelta 0.02, an empty accumulator and
    // a delta of 0.05, two steps run and about 0.01 remains.
    while (t.fixedAccumulator >= t.fixedDelta && steps < t.maxFixedSteps) {
        t.inFixedStep = true;
        t.fixedTime += t.fixedDelta;
        FrameZone zone(FramePhase::Physics);
        for (Scene* s : scenes) s->RunFixedUpdate();
        for (Scene* s : scenes) s->RunSystemsFixedStep(t.fixedDelta);
        for (Scene* s : scenes) s->RunSystemsAfterFixedStep();
        t.inFixedStep = false;
        t.fixedAccumulator -= t.fixedDelta;
        ++steps;
    }
    // Past the cap the simulation falls behind on purpose rather than spiralling.
    if (steps == t.maxFixedSteps) t.fixedAccumulator = std::min<double>(t.fixedAccumulator, t.fixedDelta);

    {
        // Engine systems (navigation, animation, UI) open their own zones inside these calls.
        FrameZone zone(FramePhase::Brains);
        for (Scene* s : scenes) s->RunUpdate();
        for (Scene* s : scenes) s->RunSystemsPostUpdate(t.delta);
        RoutineScheduler::Tick();
        for (Scene* s : scenes) s->RunLateUpdate();
        for (Scene* s : scenes) s->RunSystemsPostLateUpdate(t.delta);
    }

    for (size_t i = 0; i < services_.size(); ++i) services_[i]->Render(*scenes[1]);

    for (Scene* s : scenes) s->ProcessDestroys();
    for (Scene* s : scenes) s->RunSystemsEndOfFrame();
    // Loads wait until here because the scene pointers taken above are used up to the previous
    // line.
    SceneManager::ProcessLoads();

    for (size_t i = 0; i < services_.size(); ++i) services_[i]->EndFrame();
    FrameZones::EndFrame();

    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cpuStart).count();
    ++stats_.frames;
    stats_.totalMs += ms;
    stats_.minMs = std::min(stats_.minMs, ms);
    stats_.maxMs = std::max(stats_.maxMs, ms);
    if (stats_.recentMs.size() < RecentFrames) {
        stats_.recentMs.push_back(static_cast<float>(ms));
    } else {
        stats_.recentMs[static_cast<size_t>(stats_.frames) % RecentFrames] = static_cast<float>(ms);
    }
}

}  // namespace engine
