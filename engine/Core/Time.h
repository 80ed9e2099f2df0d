#pragma once
// Game clock. Game time advances by the frame time times the time scale (0 pauses the game);
// unscaled and real time always advance. Physics and other fixed-step work run at FixedDeltaTime
// (0.02 s) with a cap on steps per frame. Inside a fixed step DeltaTime() answers the fixed step,
// so code that runs in both places reads one value. All values are in seconds.
#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0, unscaledTime = 0, realTime = 0, fixedTime = 0;
    float delta = 0, unscaledDelta = 0, fixedDelta = 0.02f, timeScale = 1;
    float maxDelta = 0.1f;
    std::int64_t frameCount = 0;
    int maxFixedSteps = 5;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

class Time {
public:
    static float GameTime() { return static_cast<float>(state_.time); }
    static double GameTimeD() { return state_.time; }
    static float DeltaTime() { return state_.inFixedStep ? state_.fixedDelta : state_.delta; }
    static float UnscaledTime() { return static_cast<float>(state_.unscaledTime); }
    static float UnscaledDeltaTime() { return state_.unscaledDelta; }
    static float RealtimeSinceStartup() { return static_cast<float>(state_.realTime); }
    static double RealtimeSinceStartupD() { return state_.realTime; }
    static float FixedDeltaTime() { return state_.fixedDelta; }
    static float FixedTime() { return static_cast<float>(state_.fixedTime); }
    static float TimeScale() { return state_.timeScale; }
    // Clamped to [0, 100]; non-finite values are ignored.
    static void SetTimeScale(float scale);
    static std::int64_t FrameCount() { return state_.frameCount; }
    static bool InFixedStep() { return state_.inFixedStep; }
    static int MaxFixedStepsPerFrame() { return state_.maxFixedSteps; }
    // Longest frame time the game clock accepts; longer frames are cut so one hitch does not
    // become a huge step.
    static float MaximumDeltaTime() { return state_.maxDelta; }

    // Engine side: the frame loop drives the clock.
    using State = TimeState;
    static State& Mutable() { return state_; }
    static void Reset() { state_ = State{}; }

private:
    static inline State state_{};
};

}  // namespace engine
