/*
 * Splits a frame's CPU time among phases with a stack of open zones and a single time mark. Enter
 * and Leave both charge the time since the mark to the zone on top of the stack and then move the
 * mark, so a moment is counted for one phase at most. EndFrame files the frame's sums into a ring
 * per phase, and Of and Fill compute their figures from those rings when asked. BeginFrame must
 * come before a frame's first zone, as it empties the sums and the stack.
 */
#include "engine/Core/FrameZones.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Core/StateDump.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t RecentFrames = 600;
constexpr int MaxDepth = 32;

struct State {
    std::array<double, FramePhaseCount> frameMs{};  // this frame so far
    std::array<std::vector<float>, FramePhaseCount> recent;
    std::array<double, FramePhaseCount> worst{};
    std::array<double, FramePhaseCount> last{};
    std::array<FramePhase, MaxDepth> stack{};
    int depth = 0;
    // Lets the matching Leave calls be swallowed, so that deep nesting does not close zones that
    // are really on the stack.
    int overflow = 0;  // zones entered past MaxDepth: counted for the zone below them
    Clock::time_point mark{};
    long long frames = 0;
};

State& S() {
    static State s;
    return s;
}

// Returns the time since mark and restarts it from the same clock reading, so consecutive spans
// meet without a gap or an overlap.
double Since(Clock::time_point& mark) {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
    return ms;
}

double Percentile(const std::vector<float>& values, double p) {
    if (values.empty()) return 0.0;
    std::vector<float> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // p must lie in 0 to 1, as it is not clamped here. Ten values and p = 0.5 give 4.5, which
    // lround takes to index 5.
    const double idx = p * static_cast<double>(sorted.size() - 1);
    return sorted[static_cast<size_t>(std::lround(idx))];
}

}  // namespace

void FrameZones::BeginFrame() {
    State& s = S();
    s.frameMs.fill(0.0);
    s.depth = 0;
    s.overflow = 0;
}

void FrameZones::EndFrame() {
    State& s = S();
    // A zone left open (an exception would be a bug) is closed here.
    while (s.depth > 0) Leave();
    // frames is raised only at the end, so the 601st frame has frames = 600 and lands in slot 0,
    // over the oldest entry.
    const size_t slot = static_cast<size_t>(s.frames) % RecentFrames;
    for (int i = 0; i < FramePhaseCount; ++i) {
        const double ms = s.frameMs[static_cast<size_t>(i)];
        auto& ring = s.recent[static_cast<size_t>(i)];
        if (ring.size() < RecentFrames) {
            ring.push_back(static_cast<float>(ms));
        } else {
            ring[slot] = static_cast<float>(ms);
        }
        s.last[static_cast<size_t>(i)] = ms;
        // Covers every frame since Reset, so it can exceed anything still in the ring.
        s.worst[static_cast<size_t>(i)] = std::max(s.worst[static_cast<size_t>(i)], ms);
    }
    ++s.frames;
}

// Pauses the zone below while this one is open. If Brains opens at 0 ms, NavQueries runs from 3 to
// 5 and Brains closes at 9, Brains gets 3 + 4 = 7 ms and NavQueries 2.
void FrameZones::Enter(FramePhase phase) {
    State& s = S();
    // The phase is used as an array index, so a value out of range has to be replaced before it
    // goes on the stack.
    if (phase >= FramePhase::Count) phase = FramePhase::Brains;
    if (s.depth >= MaxDepth) {
        ++s.overflow;
        return;
    }
    if (s.depth > 0) {
        s.frameMs[static_cast<size_t>(s.stack[static_cast<size_t>(s.depth - 1)])] += Since(s.mark);
    } else {
        // With no zone open, the time up to now belongs to no phase, so the mark restarts without
        // charging anyone.
        s.mark = Clock::now();
    }
    s.stack[static_cast<size_t>(s.depth++)] = phase;
}

void FrameZones::Leave() {
    State& s = S();
    // Zones close in reverse order, so the uncounted ones past MaxDepth are the first to leave.
    if (s.overflow > 0) {
        --s.overflow;
        return;
    }
    if (s.depth <= 0) return;
    s.frameMs[static_cast<size_t>(s.stack[static_cast<size_t>(s.depth - 1)])] += Since(s.mark);
    --s.depth;
}

// Copies and sorts the ring for each percentile, so it suits reports better than per-frame calls.
// Before the first recorded frame all figures are 0.
FrameZones::Figures FrameZones::Of(FramePhase phase) {
    Figures f;
    if (phase >= FramePhase::Count) return f;
    const State& s = S();
    const size_t i = static_cast<size_t>(phase);
    f.medianMs = Percentile(s.recent[i], 0.5);
    f.p95Ms = Percentile(s.recent[i], 0.95);
    f.worstMs = s.worst[i];
    f.lastMs = s.last[i];
    return f;
}

const char* FrameZones::Name(FramePhase phase) {
    switch (phase) {
        case FramePhase::Input: return "input";
        case FramePhase::Physics: return "physics";
        case FramePhase::Navigation: return "navigation";
        case FramePhase::Brains: return "brains";
        case FramePhase::Animation: return "animation";
        case FramePhase::RenderPrep: return "renderPrep";
        case FramePhase::UI: return "ui";
        case FramePhase::NavQueries: return "navQueries";
        case FramePhase::Count: break;
    }
    return "?";
}

long long FrameZones::Frames() { return S().frames; }

void FrameZones::Fill(DumpValue& out) {
    for (int i = 0; i < FramePhaseCount; ++i) {
        const auto phase = static_cast<FramePhase>(i);
        const Figures f = Of(phase);
        DumpValue& p = out[Name(phase)];
        // The percentiles come from the float ring: written with a float's digits.
        p["medianMs"] = static_cast<float>(f.medianMs);
        p["p95Ms"] = static_cast<float>(f.p95Ms);
        p["worstMs"] = f.worstMs;
    }
}

// Replaces the whole state, open zones included; a Leave still to come then finds depth 0 and does
// nothing.
void FrameZones::Reset() { S() = State(); }

}  // namespace engine
