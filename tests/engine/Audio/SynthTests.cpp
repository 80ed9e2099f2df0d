/*
 * Measures the waves the synthesiser returns and compares them with values worked out from theory.
 * The helpers reduce a wave to its level, peak or frequency, and Ones supplies a constant input
 * that makes an applied gain directly readable. Most generators return a new Wave, while the
 * processing calls change the Wave they are given, so a test that needs the untouched signal
 * measures or copies it first. No audio device or scene is needed. The clip test turns the global
 * log echo off and on again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/Audio/Synth.h"
#include "engine/Core/Log.h"

using namespace engine;

namespace {

constexpr int Rate = 48000;

// Covers the half-open range [from, to). The clamp lets the default SIZE_MAX mean "to the end",
// and an empty range gives 0 instead of dividing by zero. The sum is kept in double so that tens
// of thousands of squares do not lose precision.
float Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? static_cast<float>(std::sqrt(sum / double(to - from))) : 0.0f;
}

float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
}

// Upward zero crossings per second: the fundamental of a periodic wave.
float Frequency(const std::vector<float>& s, int rate, size_t from = 0, size_t to = SIZE_MAX) {
    // Clamped before use because to - from is also the window length in the result. Callers must
    // pass a window that is not empty, since that length is the divisor.
    to = std::min(to, s.size());
    int crossings = 0;
    // Each crossing is worth rate / (to - from) Hz, so short windows are coarse: one more or less
    // in a tenth of a second shifts the result by 10 Hz. The tolerances in the tests allow for
    // this.
    for (size_t i = from + 1; i < to; ++i) crossings += s[i - 1] < 0.0f && s[i] >= 0.0f;
    return crossings * static_cast<float>(rate) / static_cast<float>(to - from);
}

// A constant 1, so after processing each sample is the gain applied at that moment. The frame
// count is truncated, not rounded.
Wave Ones(float seconds) {
    Wave w;
    w.sampleRate = Rate;
    w.samples.assign(static_cast<size_t>(seconds * Rate), 1.0f);
    return w;
}

// The level ratio is the theoretical RMS of a wave with peak 1: 1/√2 for a sine, 1 for a square,
// and 1/√3 for both saw and triangle.
struct ShapeCase {
    Synth::Shape shape;
    const char* name;
    float rmsOverAmplitude;
};

class OscillatorShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(OscillatorShapeTest, PlaysTheAskedFrequencyLengthAndLevel) {
    const ShapeCase& c = GetParam();
    Wave w = Synth::Tone(c.shape, 440.0f, 0.5f, 0.8f, Rate);
    EXPECT_EQ(w.sampleRate, Rate);
    EXPECT_EQ(w.Frames(), static_cast<size_t>(Rate / 2));
    EXPECT_FLOAT_EQ(w.Duration(), 0.5f);
    // Half a second at 440 Hz holds 220 cycles, and one crossing counts for 2 Hz, so the tolerance
    // forgives two of them.
    EXPECT_NEAR(Frequency(w.samples, Rate), 440.0f, 4.0f) << c.name;
    EXPECT_NEAR(Rms(w.samples), 0.8f * c.rmsOverAmplitude, 0.03f) << c.name;
    // Band-limiting may overshoot a little at the edges, never much.
    EXPECT_LT(Peak(w.samples), 0.8f * 1.15f) << c.name;
}

// The case name becomes part of the test name, where googletest accepts letters, digits and
// underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(Shapes, OscillatorShapeTest,
                         ::testing::Values(ShapeCase{Synth::Shape::Sine, "sine", 0.7071f},
                                           ShapeCase{Synth::Shape::Square, "square", 1.0f},
                                           ShapeCase{Synth::Shape::Saw, "saw", 0.5774f},
                                           ShapeCase{Synth::Shape::Triangle, "triangle", 0.5774f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Synth, SweepsGlideFromTheStartToTheEndFrequency) {
    const size_t tenth = Rate / 10;
    for (bool exponential : {true, false}) {
        Wave w = Synth::Sweep(Synth::Shape::Sine, 200.0f, 1600.0f, 1.0f, 1.0f, exponential, Rate);
        // The expected values are averages over the window, not the end frequencies. The linear
        // sweep climbs from 200 to 340 Hz in the first tenth, so 270. The exponential one follows
        // 200 × 8^t, which averages about 222.
        EXPECT_NEAR(Frequency(w.samples, Rate, 0, tenth), exponential ? 222.0f : 270.0f, 30.0f);
        // The last tenth in the same way: 1460 to 1600 Hz averages 1530 when linear, and about
        // 1445 when exponential.
        EXPECT_NEAR(Frequency(w.samples, Rate, w.Frames() - tenth), exponential ? 1445.0f : 1530.0f, 60.0f);
        // The middle tells the curves apart: 566 Hz (geometric mean) against 900 Hz.
        float mid = Frequency(w.samples, Rate, w.Frames() / 2 - tenth / 2, w.Frames() / 2 + tenth / 2);
        EXPECT_NEAR(mid, exponential ? 566.0f : 900.0f, 40.0f);
    }
}

TEST(Synth, OscillatorFollowsAFrequencyCurveWithContinuousPhase) {
    // A two-tone siren: 500 Hz for the first half, 1000 Hz for the second.
    Wave w = Synth::Oscillator(Synth::Shape::Sine, [](float t) { return t < 0.5f ? 500.0f : 1000.0f; }, 1.0f, 1.0f, Rate);
    EXPECT_NEAR(Frequency(w.samples, Rate, 0, Rate / 2), 500.0f, 5.0f);
    EXPECT_NEAR(Frequency(w.samples, Rate, Rate / 2), 1000.0f, 5.0f);
    // Neighbouring samples of a unit sine differ by no more than its phase step, so a larger
    // difference would reveal a break in phase.
    float largestStep = 0;
    for (size_t i = 1; i < w.Frames(); ++i) largestStep = std::max(largestStep, std::abs(w.samples[i] - w.samples[i - 1]));
    EXPECT_LT(largestStep, 0.14f);  // 2π × 1000 / 48000 ≈ 0.131: no jump at the switch
}

TEST(Synth, RejectsNonFiniteAndOutOfRangeArguments) {
    // A duration that is NaN or negative yields an empty wave, whereas the rate below is raised to
    // the lowest one allowed.
    EXPECT_TRUE(Synth::Tone(Synth::Shape::Sine, 440.0f, NAN).samples.empty());
    EXPECT_TRUE(Synth::Tone(Synth::Shape::Sine, 440.0f, -1.0f).samples.empty());
    EXPECT_EQ(Synth::Silence(1.0f, 10).sampleRate, Synth::MinRate);
    Wave w = Synth::Tone(Synth::Shape::Sine, INFINITY, 0.1f, 1.0f, Rate);
    EXPECT_TRUE(std::all_of(w.samples.begin(), w.samples.end(), [](float s) { return std::isfinite(s); }));
    Wave above = Synth::Tone(Synth::Shape::Saw, 90000.0f, 0.1f, 1.0f, Rate);  // past Nyquist
    EXPECT_TRUE(std::all_of(above.samples.begin(), above.samples.end(), [](float s) { return std::abs(s) <= 1.5f; }));
}

TEST(Synth, AdsrEnvelopeRisesDecaysHoldsAndReleases) {
    Wave w = Ones(1.0f);
    // Attack 0.1 s, decay 0.2 s, sustain level 0.5, release 0.3 s. The release is counted back
    // from the end of the wave, so here it starts at 0.7 s.
    Synth::Envelope(w, {0.1f, 0.2f, 0.5f, 0.3f});
    // Valid for t below 1 s, as 1.0 would index one past the last sample. One sample of the attack
    // changes the gain by 1/4800, well inside the tolerance.
    auto at = [&](float t) { return w.samples[static_cast<size_t>(t * Rate)]; };
    EXPECT_NEAR(at(0.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(at(0.05f), 0.5f, 1e-3f);   // halfway up the attack
    EXPECT_NEAR(at(0.1f), 1.0f, 1e-3f);    // peak
    EXPECT_NEAR(at(0.2f), 0.75f, 1e-3f);   // halfway down the decay
    EXPECT_NEAR(at(0.5f), 0.5f, 1e-3f);    // sustain
    EXPECT_NEAR(at(0.85f), 0.25f, 1e-3f);  // halfway through the release
    EXPECT_NEAR(w.samples.back(), 0.0f, 1e-3f);

    // A release that starts during the attack falls from the level reached, without a jump.
    Wave shortNote = Ones(0.1f);
    // The release takes the last 0.05 s of a 0.1 s note, so it begins 0.05 s into a 0.2 s attack,
    // at level 0.25. Starting from the sustain level instead would jump to 0.5 between the two
    // samples checked below.
    Synth::Envelope(shortNote, {0.2f, 0.1f, 0.5f, 0.05f});
    size_t gate = static_cast<size_t>(0.05f * Rate);
    EXPECT_NEAR(shortNote.samples[gate], 0.25f, 1e-3f);
    EXPECT_NEAR(shortNote.samples[gate - 1], 0.25f, 1e-3f);
}

TEST(Synth, DecayReachesMinus60DecibelsAtItsTime) {
    Wave w = Ones(1.0f);
    Synth::Decay(w, 0.5f);
    EXPECT_FLOAT_EQ(w.samples[0], 1.0f);
    // The gain is 0.001^(t / 0.5), so half the time gives half the decibels: -30 dB, or about
    // 0.0316.
    EXPECT_NEAR(w.samples[Rate / 4], std::sqrt(0.001f), 1e-4f);
    EXPECT_NEAR(w.samples[Rate / 2], 0.001f, 1e-5f);
}

// The exponent is +4 for the low-pass and -4 for the high-pass. That is why 8000 Hz and 125 Hz,
// both a factor of 8 from the 1000 Hz cutoff, expect the same gain: 1 / √4097 ≈ 0.0156.
struct FilterCase {
    const char* name;
    bool lowPass;
    float toneHz;
    float expectedGain;  // second-order Butterworth: 1 / sqrt(1 + (f/fc)^±4)
};

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, PassesOrCutsTonesByTheirDistanceFromTheCutoff) {
    const FilterCase& c = GetParam();
    Wave w = Synth::Tone(Synth::Shape::Sine, c.toneHz, 1.0f, 1.0f, Rate);
    // Taken before filtering, which happens in place. Both levels use the second half of the wave,
    // so the filter's start-up transient stays out of the ratio.
    float before = Rms(w.samples, Rate / 2);
    if (c.lowPass) {
        Synth::LowPass(w, 1000.0f);
    } else {
        Synth::HighPass(w, 1000.0f);
    }
    EXPECT_NEAR(Rms(w.samples, Rate / 2) / before, c.expectedGain, 0.02f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Filters, FilterTest,
                         ::testing::Values(FilterCase{"lowPassesLow", true, 100.0f, 1.0f},
                                           FilterCase{"lowAtCutoff", true, 1000.0f, 0.7071f},
                                           FilterCase{"lowCutsHigh", true, 8000.0f, 0.0156f},
                                           FilterCase{"highPassesHigh", false, 10000.0f, 1.0f},
                                           FilterCase{"highAtCutoff", false, 1000.0f, 0.7071f},
                                           FilterCase{"highCutsLow", false, 125.0f, 0.0156f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Synth, BandPassKeepsTheCentreAndCutsBothSides) {
    auto through = [](float hz) {
        Wave w = Synth::Tone(Synth::Shape::Sine, hz, 1.0f, 1.0f, Rate);
        Synth::BandPass(w, 1000.0f, 2.0f);
        // Dividing by the RMS of a unit sine turns the level into a gain. The test tones at 200
        // and 5000 Hz lie a factor of 5 either side of the centre, hence their shared limit.
        return Rms(w.samples, Rate / 2) / 0.7071f;
    };
    EXPECT_NEAR(through(1000.0f), 1.0f, 0.02f);
    EXPECT_LT(through(200.0f), 0.15f);
    EXPECT_LT(through(5000.0f), 0.15f);
}

TEST(Synth, NoiseIsDeterministicPerSeedAndBounded) {
    Wave a = Synth::WhiteNoise(0.5f, 0.6f, 7, Rate);
    Wave b = Synth::WhiteNoise(0.5f, 0.6f, 7, Rate);
    Wave c = Synth::WhiteNoise(0.5f, 0.6f, 8, Rate);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_NE(a.samples, c.samples);
    EXPECT_LE(Peak(a.samples), 0.6f);
    // Uniform values between -a and a have an RMS of a / √3, here about 0.346.
    EXPECT_NEAR(Rms(a.samples), 0.6f / std::sqrt(3.0f), 0.01f);  // uniform noise
    double mean = std::accumulate(a.samples.begin(), a.samples.end(), 0.0) / double(a.Frames());
    EXPECT_NEAR(mean, 0.0, 0.01);

    Wave pink = Synth::PinkNoise(0.5f, 0.6f, 7, Rate);
    EXPECT_EQ(pink.samples, Synth::PinkNoise(0.5f, 0.6f, 7, Rate).samples);
    // Pink noise is scaled so that its peak meets the requested amplitude, while white noise is
    // merely bounded by it.
    EXPECT_NEAR(Peak(pink.samples), 0.6f, 1e-5f);
}

TEST(Synth, PinkNoiseHasMoreLowEnergyThanWhite) {
    // Share of energy below 500 Hz: about 1% for white noise, far more for pink.
    auto lowShare = [](Wave w) {
        // Must be measured before the low-pass changes w, which is this lambda's own copy.
        float all = Rms(w.samples);
        Synth::LowPass(w, 500.0f);
        return Rms(w.samples) / all;
    };
    float white = lowShare(Synth::WhiteNoise(1.0f, 1.0f, 3, Rate));
    float pink = lowShare(Synth::PinkNoise(1.0f, 1.0f, 3, Rate));
    // The share is a ratio of RMS levels, the square root of an energy ratio. White noise spreads
    // evenly up to 24000 Hz, so 500 Hz holds about 2% of the energy and gives roughly 0.14.
    EXPECT_LT(white, 0.2f);
    EXPECT_GT(pink, 2.0f * white);
}

TEST(Synth, LoopCrossfadeJoinsTheEndToTheStart) {
    Wave w = Synth::WhiteNoise(1.0f, 1.0f, 11, Rate);
    // The crossfade works in place, so the comparison needs a copy.
    std::vector<float> original = w.samples;
    Synth::LoopCrossfade(w, 0.1f);
    // The overlap is cut off the end: 48000 frames become 43200. The removed tail is blended into
    // the first 4800 frames, so sample 0 equals original[43200], the neighbour of the last sample
    // kept.
    ASSERT_EQ(w.Frames(), original.size() - Rate / 10);
    // Played in a loop, the sample after the last is the first: it continues the original.
    EXPECT_FLOAT_EQ(w.samples[0], original[w.Frames()]);
    EXPECT_FLOAT_EQ(w.samples.back(), original[w.Frames() - 1]);
    EXPECT_FLOAT_EQ(w.samples[Rate / 10], original[Rate / 10]);
}

TEST(Synth, MixConcatAndResampleKeepTimeAndLevels) {
    Wave a = Ones(0.5f);
    Wave b = Ones(1.0f);
    // The result is as long as the longer input. Both sound in the first half, 0.5 + 0.25 = 0.75,
    // and then b alone leaves 0.25.
    Wave mixed = Synth::Mix(a, b, 0.5f, 0.25f);
    ASSERT_EQ(mixed.Frames(), b.Frames());
    EXPECT_FLOAT_EQ(mixed.samples[0], 0.75f);
    EXPECT_FLOAT_EQ(mixed.samples.back(), 0.25f);

    Wave base = Ones(0.5f);
    // Added at 0.25 s with gain 2, so the base grows from 0.5 to 0.75 s. The samples checked lie
    // at 0.125 s (base alone, 1), 0.375 s (overlap, 1 + 2 = 3) and the end (2).
    Synth::MixInto(base, Ones(0.5f), 0.25f, 2.0f);
    ASSERT_EQ(base.Frames(), static_cast<size_t>(0.75f * Rate));
    EXPECT_FLOAT_EQ(base.samples[Rate / 8], 1.0f);
    EXPECT_FLOAT_EQ(base.samples[Rate * 3 / 8], 3.0f);
    EXPECT_FLOAT_EQ(base.samples.back(), 2.0f);

    Wave slow = Synth::Tone(Synth::Shape::Sine, 300.0f, 0.5f, 1.0f, 24000);
    // The 24000 Hz part has to be resampled. Its 12000 frames merely appended at 48000 Hz would
    // last 0.25 s instead of 0.5 s and sound at 600 Hz.
    Wave joined = Synth::Concat({Ones(0.25f), slow});
    EXPECT_EQ(joined.sampleRate, Rate);
    EXPECT_NEAR(joined.Duration(), 0.75f, 1e-3f);
    EXPECT_NEAR(Frequency(joined.samples, Rate, Rate / 4), 300.0f, 4.0f);
}

TEST(Synth, ClipsCarryTheWaveMonoOrStereo) {
    Wave left = Synth::Tone(Synth::Shape::Sine, 440.0f, 0.5f, 0.5f, Rate);
    AudioClipPtr mono = Synth::ToClip(left, "blip");
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->Name(), "blip");
    EXPECT_EQ(mono->Channels(), 1);
    EXPECT_EQ(mono->Frames(), left.Frames());
    EXPECT_FLOAT_EQ(mono->Sample(100, 0), left.samples[100]);

    // The right wave is half as long as the left, so the clip keeps the left's length and the
    // missing frames on the right are zero.
    AudioClipPtr stereo = Synth::ToStereoClip(left, Ones(0.25f), "bed");
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->Channels(), 2);
    EXPECT_EQ(stereo->Frames(), left.Frames());
    EXPECT_FLOAT_EQ(stereo->Sample(100, 0), left.samples[100]);
    EXPECT_FLOAT_EQ(stereo->Sample(100, 1), 1.0f);
    EXPECT_FLOAT_EQ(stereo->Sample(Rate / 2 - 1, 1), 0.0f);  // padded
    // Keeps the expected warning out of the test output; the capture still counts it. The setting
    // is global, so it is switched back on below.
    Log::SetEcho(false);
    LogCapture capture;
    EXPECT_FALSE(Synth::ToClip(Wave{}, "empty"));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    Log::SetEcho(true);
}

}  // namespace
