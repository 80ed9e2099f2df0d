#pragma once
// Where a frame's CPU time goes, by phase: input, physics, navigation (the crowd: agents moved
// along their paths), brains (the components' per-frame, late, start and routine calls),
// animation, render preparation, UI, and the navigation queries (paths planned and positions
// sampled on the navmesh, mostly by brains; last so the other phases keep their numbers). Code of a
// phase opens a `FrameZone` for its span; zones nest, and a nested zone's time is counted for
// it alone (a path query made by a brain counts as a navigation query, not as brains), so the phases of
// a frame add up to at most the frame. Time outside every zone (deferred destruction, scene
// loads) belongs to no phase. Main thread only; milliseconds of the steady clock.
// Each phase keeps its time in the last 600 frames (median and 95th percentile) and its worst
// frame since the last Reset.
#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class DumpValue;

enum class FramePhase : std::uint8_t { Input, Physics, Navigation, Brains, Animation, RenderPrep, UI, NavQueries, Count };
constexpr int FramePhaseCount = static_cast<int>(FramePhase::Count);

class FrameZones {
public:
    struct Figures {
        double medianMs = 0, p95Ms = 0, worstMs = 0, lastMs = 0;
    };

    // The Engine opens and closes every frame; the phase times of the frame are kept at its end.
    static void BeginFrame();
    static void EndFrame();

    static void Enter(FramePhase phase);
    static void Leave();

    static Figures Of(FramePhase phase);
    // Dump name of a phase: "input", "physics", "navigation", "brains", "animation",
    // "renderPrep", "ui", "navQueries".
    static const char* Name(FramePhase phase);
    // Frames recorded since the last Reset.
    static long long Frames();
    // Fills `out` with one member per phase: medianMs, p95Ms, worstMs.
    static void Fill(DumpValue& out);
    static void Reset();
};

// Counts its lifetime for one phase.
class FrameZone {
public:
    explicit FrameZone(FramePhase phase) { FrameZones::Enter(phase); }
    ~FrameZone() { FrameZones::Leave(); }
    FrameZone(const FrameZone&) = delete;
    FrameZone& operator=(const FrameZone&) = delete;
};

}  // namespace engine
