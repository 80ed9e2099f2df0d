#pragma once
// The figures of a long autopilot run: how long each frame took on the wall clock (frames in
// which a scene loaded, and the first frame after, are left out: loading is allowed to take
// long) and the resident memory, sampled every ten seconds. From these: the median and worst
// frame, how many frames took over three times the median, the memory after the first minute,
// its peak since and the growth between.
//
// Frame times go into a histogram of 0.05 ms steps up to 250 ms (longer ones count in the last
// step, the worst is kept exactly), so a run of any length keeps the same few kilobytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
class DumpValue;
}

namespace game {

class RunMonitor {
public:
    static constexpr double StepMs = 0.05;
    static constexpr int Steps = 5000;
    static constexpr double SampleEverySeconds = 10.0;
    static constexpr double BaselineAfterSeconds = 60.0;

    static constexpr std::size_t WorstKept = 8;
    struct SlowFrame {
        double ms = 0.0;
        double seconds = 0.0;  // when, into the run
        const char* doing = "";  // what the autopilot was doing (a static name)
    };

    // One frame of `frameMs` milliseconds, `seconds` into the run, while doing `doing`;
    // `excluded` for a scene load (or a save).
    void Frame(double frameMs, bool excluded, double seconds = 0.0, const char* doing = "");
    const std::vector<SlowFrame>& WorstFrames() const { return worst_; }
    // A memory reading of `bytes` at `seconds` into the run (0 bytes: none available).
    void Memory(double seconds, std::uint64_t bytes);
    // The next time Memory wants a reading.
    double NextSampleAt() const { return nextSample_; }

    long long FramesCounted() const { return counted_; }
    long long FramesExcluded() const { return excluded_; }
    double MedianMs() const;
    double WorstMs() const { return worstMs_; }
    // Frames that took longer than `factor` times the median (within a histogram step).
    long long FramesOver(double factor) const;
    // Growth of the peak since the first minute, in percent of the reading at the first minute
    // (0 before there is one).
    double PeakGrowthPercent() const;

    void Dump(engine::DumpValue& d) const;

private:
    std::array<std::uint32_t, Steps> histogram_{};
    long long counted_ = 0;
    long long excluded_ = 0;
    double worstMs_ = 0.0;
    double worstExcludedMs_ = 0.0;
    std::vector<SlowFrame> worst_;  // the slowest counted frames, slowest first

    double nextSample_ = 0.0;
    std::uint64_t firstBytes_ = 0;
    std::uint64_t baselineBytes_ = 0;  // the first reading after BaselineAfterSeconds
    std::uint64_t peakBytes_ = 0;      // the highest reading since the baseline
    std::uint64_t lastBytes_ = 0;
    std::uint64_t overallPeakBytes_ = 0;
    std::vector<std::uint64_t> byMinute_;  // the last reading of every minute, in MiB
};

}  // namespace game
