/*
 * Gathers frame times and memory readings during a run and sums them up for the state dump.
 * Counted frames go into a histogram, from which the median and the number of slow frames are
 * worked out on demand, so single times need not be stored. Memory readings feed the peaks, a
 * baseline and a value for each minute.
 */
#include "game/Autopilot/RunMonitor.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/StateDump.h"

namespace game {

namespace {
constexpr double MiB = 1024.0 * 1024.0;
}

void RunMonitor::Frame(double frameMs, bool excluded, double seconds, const char* doing) {
    if (!std::isfinite(frameMs) || frameMs < 0.0) return;
    if (excluded) {
        ++excluded_;
        worstExcludedMs_ = std::max(worstExcludedMs_, frameMs);
        return;
    }
    ++counted_;
    worstMs_ = std::max(worstMs_, frameMs);
    // The list is kept sorted slowest first, so its back is the one a new frame has to beat.
    if (worst_.size() < WorstKept || frameMs > worst_.back().ms) {
        worst_.push_back({frameMs, seconds, doing ? doing : ""});
        std::sort(worst_.begin(), worst_.end(), [](const SlowFrame& a, const SlowFrame& b) { return a.ms > b.ms; });
        if (worst_.size() > WorstKept) worst_.pop_back();
    }
    const auto step = static_cast<long long>(frameMs / StepMs);
    // Frames beyond the range land in the last bin, which keeps the sum of the bins equal to
    // counted_.
    ++histogram_[static_cast<size_t>(std::clamp<long long>(step, 0, Steps - 1))];
}

void RunMonitor::Memory(double seconds, std::uint64_t bytes) {
    // Set before the zero test, so a reading of 0 also waits for the next interval.
    nextSample_ = seconds + SampleEverySeconds;
    if (bytes == 0) return;
    if (firstBytes_ == 0) firstBytes_ = bytes;
    lastBytes_ = bytes;
    overallPeakBytes_ = std::max(overallPeakBytes_, bytes);
    if (seconds >= BaselineAfterSeconds) {
        // The baseline is the first reading after the warm-up, and peakBytes_ starts with it, so
        // the growth is never negative.
        if (baselineBytes_ == 0) baselineBytes_ = bytes;
        peakBytes_ = std::max(peakBytes_, bytes);
    }
    const auto minute = static_cast<size_t>(seconds / 60.0);
    // Minutes without a reading are filled with 0, and a later reading in the same minute replaces
    // the earlier one; 125 s goes to index 2.
    if (byMinute_.size() <= minute) byMinute_.resize(minute + 1, 0);
    byMinute_[minute] = static_cast<std::uint64_t>(std::llround(static_cast<double>(bytes) / MiB));
}

double RunMonitor::MedianMs() const {
    if (counted_ == 0) return 0.0;
    const long long half = (counted_ + 1) / 2;
    long long seen = 0;
    for (int i = 0; i < Steps; ++i) {
        seen += histogram_[static_cast<size_t>(i)];
        // Gives the middle of the bin that holds the median frame, the third of five for example.
        if (seen >= half) return (i + 0.5) * StepMs;
    }
    return worstMs_;
}

long long RunMonitor::FramesOver(double factor) const {
    const double limit = MedianMs() * factor;
    long long n = 0;
    for (int i = 0; i < Steps; ++i) {
        // Only bins that start above the limit count, so the bin the limit falls in is left out.
        if (i * StepMs > limit) n += histogram_[static_cast<size_t>(i)];
    }
    return n;
}

double RunMonitor::PeakGrowthPercent() const {
    if (baselineBytes_ == 0) return 0.0;
    // A baseline of 200 MiB and a later peak of 250 MiB give 25.
    return (static_cast<double>(peakBytes_) - static_cast<double>(baselineBytes_)) * 100.0 /
           static_cast<double>(baselineBytes_);
}

void RunMonitor::Dump(engine::DumpValue& d) const {
    auto& f = d["frames"];
    f["counted"] = counted_;
    f["excluded"] = excluded_;
    f["medianMs"] = MedianMs();
    f["worstMs"] = worstMs_;
    f["worstExcludedMs"] = worstExcludedMs_;
    f["over3xMedian"] = FramesOver(3.0);
    engine::DumpValue::Array slow;
    for (const SlowFrame& w : worst_) {
        engine::DumpValue e;
        e["ms"] = w.ms;
        e["seconds"] = w.seconds;
        e["doing"] = w.doing;
        slow.push_back(std::move(e));
    }
    f["slowest"] = engine::DumpValue(std::move(slow));
    auto& m = d["memory"];
    m["firstMiB"] = static_cast<double>(firstBytes_) / MiB;
    m["afterFirstMinuteMiB"] = static_cast<double>(baselineBytes_) / MiB;
    m["peakMiB"] = static_cast<double>(overallPeakBytes_) / MiB;
    m["lastMiB"] = static_cast<double>(lastBytes_) / MiB;
    m["peakGrowthPercent"] = PeakGrowthPercent();
    engine::DumpValue::Array minutes;
    for (std::uint64_t v : byMinute_) minutes.emplace_back(static_cast<long long>(v));
    m["byMinuteMiB"] = engine::DumpValue(std::move(minutes));
}

}  // namespace game
