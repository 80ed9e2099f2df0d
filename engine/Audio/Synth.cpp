/*
 * Builds sound waves in memory, reshapes them and hands them over as clips. Oscillator makes the
 * pitched sources, with Tone and Sweep supplying its frequency curve, and the sources get their
 * clamped rate and zeroed frames from Silence. Shaping steps rewrite the samples in the order they
 * are called, so a filter after Saturate sounds different from one before it. Combining brings the
 * waves to one rate before adding or joining them. Phase, filter memory and the random generator
 * are local to each call, so nothing carries over from one wave to the next.
 */
#include "engine/Audio/Synth.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Math.h"
#include "engine/Core/Random.h"

namespace engine {
namespace {

constexpr double TwoPi = 6.283185307179586;

// NaN passes through std::clamp unchanged, so arguments come through here first. Infinity takes
// the fallback too: an infinite length becomes 0, not MaxSeconds.
float Finite(float v, float fallback = 0.0f) { return std::isfinite(v) ? v : fallback; }
int ClampRate(int rate) { return std::clamp(rate, Synth::MinRate, Synth::MaxRate); }
std::size_t FramesFor(float seconds, int rate) {
    float s = std::clamp(Finite(seconds), 0.0f, Synth::MaxSeconds);
    // The product is taken in double because a float holds every whole number only up to 16777216,
    // while 600 s at 44100 Hz is 26460000 frames.
    return static_cast<std::size_t>(std::llround(static_cast<double>(s) * rate));
}
// Staying under half the rate keeps dt below 0.5, so one subtraction wraps the phase in Oscillator
// and the two zones in Blep cannot overlap. At 44100 Hz the ceiling is about 22006 Hz.
float ClampHz(float hz, int rate) { return std::clamp(Finite(hz), 0.0f, 0.499f * static_cast<float>(rate)); }

// Residual that removes the step of a naive saw or square at a phase wrap (polyBLEP).
double Blep(double t, double dt) {
    // At 0 Hz the phase stands still: there is no edge to smooth, and the divisions below would
    // fail.
    if (dt <= 0.0) return 0.0;
    // Within one sample after the wrap: goes from -1 at t = 0 to 0 at t = dt.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // Within one sample before the wrap: rises from 0 towards 1. Added to a step from -1 to 1, the
    // two halves meet at 0.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One sample of the shape at phase t in [0, 1) advancing dt per sample. All shapes start at 0
// (or at their rising edge) so concatenated notes begin cleanly.
double ShapeAt(Synth::Shape shape, double t, double dt) {
    switch (shape) {
        case Synth::Shape::Sine: return std::sin(TwoPi * t);
        case Synth::Shape::Square: {
            double v = t < 0.5 ? 1.0 : -1.0;
            // The falling edge lies half a cycle away, so the same residual is read at a shifted
            // phase and subtracted. With dt above 0, t = 0 gives 1 - 1 - 0 = 0.
            double t2 = t + 0.5;
            if (t2 >= 1.0) t2 -= 1.0;
            return v + Blep(t, dt) - Blep(t2, dt);
        }
        case Synth::Shape::Saw: {
            double t2 = t + 0.5;  // start at 0 rather than at -1
            if (t2 >= 1.0) t2 -= 1.0;
            return 2.0 * t2 - 1.0 - Blep(t2, dt);
        }
        // Has corners but no steps, so it needs no residual. It reaches 1 at t = 0.25, 0 at 0.5
        // and -1 at 0.75.
        case Synth::Shape::Triangle:
            if (t < 0.25) return 4.0 * t;
            if (t < 0.75) return 2.0 - 4.0 * t;
            return 4.0 * t - 4.0;
    }
    return 0.0;
}

// RBJ cookbook biquad, direct form I.
struct Biquad {
    // Coefficients are stored already divided by a0, which is why Run has no a0 term. The defaults
    // pass the signal through unchanged.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    void Run(std::vector<float>& s) const {
        // The memory starts from silence on each run, so one wave cannot ring into another.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (float& v : s) {
            double x = v;
            double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            // The older value moves first, or x1 and y1 would be overwritten before they are
            // saved.
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            v = static_cast<float>(y);
        }
    }
};

enum class FilterKind { Low, High, Band };

Biquad MakeFilter(FilterKind kind, double hz, double q, int rate) {
    // Keeps w strictly between 0 and pi at the supported rates, so sin(w) and alpha are positive
    // and a0 stays above 1 for the divisions.
    hz = std::clamp(hz, 10.0, 0.49 * rate);
    q = std::clamp(q, 0.1, 20.0);
    double w = TwoPi * hz / rate;
    double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    double a0 = 1.0 + alpha;
    Biquad f;
    switch (kind) {
        case FilterKind::Low:
            // Unity gain at 0 Hz. For 11025 Hz at 44100 with q 0.7071, cw is 0 and a0 1.7071: b0
            // and b2 become 0.2929, b1 0.5858 and a2 0.1716, so the gain is 1.1716 / 1.1716 = 1.
            f.b0 = (1.0 - cw) / 2.0;
            f.b1 = 1.0 - cw;
            f.b2 = (1.0 - cw) / 2.0;
            break;
        case FilterKind::High:
            // The mirror case: unity gain at half the sample rate and zero at 0 Hz.
            f.b0 = (1.0 + cw) / 2.0;
            f.b1 = -(1.0 + cw);
            f.b2 = (1.0 + cw) / 2.0;
            break;
        case FilterKind::Band:  // unity gain at the centre
            f.b0 = alpha;
            f.b1 = 0.0;
            f.b2 = -alpha;
            break;
    }
    f.b0 /= a0;
    f.b1 /= a0;
    f.b2 /= a0;
    f.a1 = -2.0 * cw / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

}  // namespace

Wave Synth::Silence(float seconds, int rate) {
    Wave w;
    w.sampleRate = ClampRate(rate);
    // Frames are counted at the clamped rate stored in the wave, so its duration still matches the
    // request.
    w.samples.assign(FramesFor(seconds, w.sampleRate), 0.0f);
    return w;
}

Wave Synth::Oscillator(Shape shape, const std::function<float(float)>& hz, float seconds, float amplitude, int rate) {
    Wave w = Silence(seconds, rate);
    if (!hz) return w;
    float amp = Finite(amplitude);
    double phase = 0.0;
    double invRate = 1.0 / w.sampleRate;
    for (std::size_t i = 0; i < w.samples.size(); ++i) {
        // The curve is checked at each sample, so a NaN or negative result holds the phase still
        // for that sample instead of spoiling the rest. Time comes from the index, which avoids
        // accumulated rounding.
        double dt = ClampHz(hz(static_cast<float>(static_cast<double>(i) * invRate)), w.sampleRate) * invRate;
        w.samples[i] = static_cast<float>(amp * ShapeAt(shape, phase, dt));
        // Adding up steps, rather than multiplying time by the current frequency, is what prevents
        // a jump when the frequency changes.
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
    }
    return w;
}

Wave Synth::Tone(Shape shape, float hz, float seconds, float amplitude, int rate) {
    float f = Finite(hz);
    return Oscillator(shape, [f](float) { return f; }, seconds, amplitude, rate);
}

Wave Synth::Sweep(Shape shape, float startHz, float endHz, float seconds, float amplitude, bool exponential, int rate) {
    float a = std::max(Finite(startHz), 0.0f), b = std::max(Finite(endHz), 0.0f);
    // Clamped like the wave's own length so the glide ends with it; the small floor avoids
    // dividing by zero.
    float length = std::max(std::clamp(Finite(seconds), 0.0f, MaxSeconds), 1e-6f);
    // Exponential glides need positive ends; 1 Hz stands in for 0.
    float ea = std::max(a, 1.0f), eb = std::max(b, 1.0f);
    return Oscillator(
        shape,
        [=](float t) {
            float u = Clamp01(t / length);
            // Halfway from 100 to 400 Hz, the exponential glide is at 200 Hz and the linear one at
            // 250 Hz.
            return exponential ? ea * std::pow(eb / ea, u) : a + (b - a) * u;
        },
        seconds, amplitude, rate);
}

Wave Synth::WhiteNoise(float seconds, float amplitude, std::uint64_t seed, int rate) {
    Wave w = Silence(seconds, rate);
    Random random(seed);
    float amp = Finite(amplitude);
    // One draw per sample, in order, stretched from 0..1 to -1..1.
    for (float& s : w.samples) s = amp * (random.NextFloat01() * 2.0f - 1.0f);
    return w;
}

Wave Synth::PinkNoise(float seconds, float amplitude, std::uint64_t seed, int rate) {
    Wave w = Silence(seconds, rate);
    Random random(seed);
    // Paul Kellet's filter bank over white noise: within 0.05 dB of -3 dB per octave.
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (float& s : w.samples) {
        double white = random.NextFloat01() * 2.0 - 1.0;
        b0 = 0.99886 * b0 + white * 0.0555179;
        b1 = 0.99332 * b1 + white * 0.0750759;
        b2 = 0.96900 * b2 + white * 0.1538520;
        b3 = 0.86650 * b3 + white * 0.3104856;
        b4 = 0.55000 * b4 + white * 0.5329522;
        b5 = -0.7616 * b5 - white * 0.0168980;
        s = static_cast<float>(b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362);
        // Set after the sum, so this term adds the previous sample's noise.
        b6 = white * 0.115926;
    }
    // The summed bands have no fixed peak, hence the scaling. Finite turns a bad amplitude into 0
    // here, where Normalize alone would use 1.
    return Normalize(w, Finite(amplitude));
}

Wave& Synth::Envelope(Wave& wave, const Adsr& adsr) {
    double rate = wave.sampleRate;
    double a = std::max(0.0f, Finite(adsr.attack));
    double d = std::max(0.0f, Finite(adsr.decay));
    double s = Clamp01(Finite(adsr.sustain));
    double r = std::max(0.0f, Finite(adsr.release));
    double length = static_cast<double>(wave.samples.size()) / rate;
    // With the default settings a 1 s wave is held until 0.8 s; at 0.9 s the level is 0.7 * 0.5 =
    // 0.35.
    double gateEnd = std::max(0.0, length - r);
    auto held = [&](double t) {
        // Zero attack or decay skips its branch, so neither division sees a zero.
        if (t < a) return t / a;
        if (t < a + d) return 1.0 - (1.0 - s) * (t - a) / d;
        return s;
    };
    // The release starts from the level actually reached. With attack 0.2, release 0.2 and a 0.3 s
    // wave, the gate ends at 0.1 s and the fall starts at 0.5.
    double releaseFrom = held(gateEnd);
    for (std::size_t i = 0; i < wave.samples.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double level = t < gateEnd ? held(t) : releaseFrom * std::max(0.0, 1.0 - (t - gateEnd) / std::max(r, 1e-9));
        wave.samples[i] = static_cast<float>(wave.samples[i] * level);
    }
    return wave;
}

Wave& Synth::Decay(Wave& wave, float seconds) {
    double s = std::max(1e-4f, Finite(seconds, 1.0f));
    // After s seconds the exponent is -ln(1000), a factor of 1/1000, which is -60 dB.
    double k = std::log(1000.0) / (s * wave.sampleRate);
    for (std::size_t i = 0; i < wave.samples.size(); ++i) {
        wave.samples[i] = static_cast<float>(wave.samples[i] * std::exp(-k * static_cast<double>(i)));
    }
    return wave;
}

Wave& Synth::Fade(Wave& wave, float inSeconds, float outSeconds) {
    std::size_t n = wave.samples.size();
    std::size_t in = std::min(n, FramesFor(inSeconds, wave.sampleRate));
    std::size_t out = std::min(n, FramesFor(outSeconds, wave.sampleRate));
    // The first sample becomes exactly 0 and, below, so does the last. Where long fades overlap,
    // both factors apply.
    for (std::size_t i = 0; i < in; ++i) wave.samples[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (std::size_t i = 0; i < out; ++i) wave.samples[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    return wave;
}

Wave& Synth::Gain(Wave& wave, float gain) {
    float g = Finite(gain, 1.0f);
    for (float& s : wave.samples) s *= g;
    return wave;
}

Wave& Synth::Normalize(Wave& wave, float peak) {
    float top = 0.0f;
    for (float s : wave.samples) top = std::max(top, std::abs(s));
    // The check avoids dividing by zero on a silent or empty wave.
    if (top > 0.0f) Gain(wave, Finite(peak, 1.0f) / top);
    return wave;
}

Wave& Synth::LowPass(Wave& wave, float cutoffHz, float q) {
    MakeFilter(FilterKind::Low, Finite(cutoffHz, 1000.0f), Finite(q, 0.7071f), wave.sampleRate).Run(wave.samples);
    return wave;
}

Wave& Synth::HighPass(Wave& wave, float cutoffHz, float q) {
    MakeFilter(FilterKind::High, Finite(cutoffHz, 100.0f), Finite(q, 0.7071f), wave.sampleRate).Run(wave.samples);
    return wave;
}

Wave& Synth::BandPass(Wave& wave, float centreHz, float q) {
    MakeFilter(FilterKind::Band, Finite(centreHz, 1000.0f), Finite(q, 1.0f), wave.sampleRate).Run(wave.samples);
    return wave;
}

Wave& Synth::Tremolo(Wave& wave, float rateHz, float depth) {
    double f = std::max(0.0f, Finite(rateHz));
    double d = Clamp01(Finite(depth));
    for (std::size_t i = 0; i < wave.samples.size(); ++i) {
        double t = static_cast<double>(i) / wave.sampleRate;
        // Starts at full level and dips to 1 - depth half a period later, so it never boosts.
        double level = 1.0 - d * 0.5 * (1.0 - std::cos(TwoPi * f * t));
        wave.samples[i] = static_cast<float>(wave.samples[i] * level);
    }
    return wave;
}

Wave& Synth::Saturate(Wave& wave, float drive) {
    double k = std::max(1.0f, Finite(drive, 1.0f));
    // A sample of 0.5 with drive 2 becomes tanh(1), about 0.76.
    for (float& s : wave.samples) s = static_cast<float>(std::tanh(k * s));
    return wave;
}

Wave& Synth::LoopCrossfade(Wave& wave, float seconds) {
    std::size_t total = wave.samples.size();
    // The limit of half keeps the start and the tail apart, so no tail sample is overwritten
    // before it is read.
    std::size_t n = std::min(FramesFor(seconds, wave.sampleRate), total / 2);
    if (n == 0) return wave;
    std::size_t tail = total - n;
    for (std::size_t i = 0; i < n; ++i) {
        float u = static_cast<float>(i) / static_cast<float>(n);
        // With 10 samples and n = 4, sample 0 becomes old sample 6, which naturally follows old
        // sample 5, the new last one.
        wave.samples[i] = wave.samples[i] * u + wave.samples[tail + i] * (1.0f - u);
    }
    wave.samples.resize(tail);
    return wave;
}

Wave Synth::Resample(const Wave& wave, int rate) {
    int to = ClampRate(rate);
    if (to == wave.sampleRate || wave.samples.empty() || wave.sampleRate <= 0) {
        Wave copy = wave;
        copy.sampleRate = wave.samples.empty() ? to : copy.sampleRate;
        return copy;
    }
    Wave out;
    out.sampleRate = to;
    // Source samples per output sample: 22050 to 44100 gives 0.5, so output 1 lies midway between
    // inputs 0 and 1.
    double ratio = static_cast<double>(wave.sampleRate) / to;
    auto frames = static_cast<std::size_t>(std::llround(static_cast<double>(wave.samples.size()) / ratio));
    out.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        double src = static_cast<double>(i) * ratio;
        auto j = static_cast<std::size_t>(src);
        double f = src - static_cast<double>(j);
        // Past the end both reads settle on the last sample, which is then held.
        float a = wave.samples[std::min(j, wave.samples.size() - 1)];
        float b = wave.samples[std::min(j + 1, wave.samples.size() - 1)];
        out.samples[i] = static_cast<float>(a + (b - a) * f);
    }
    return out;
}

Wave Synth::Mix(const Wave& a, const Wave& b, float gainA, float gainB) {
    Wave out = a;
    Gain(out, gainA);
    return MixInto(out, b, 0.0f, gainB);
}

Wave& Synth::MixInto(Wave& base, const Wave& overlay, float atSeconds, float gain) {
    base.sampleRate = ClampRate(base.sampleRate);
    // This is a copy in either case, so overlay may be base itself even though base is resized
    // below.
    const Wave matched = overlay.sampleRate == base.sampleRate ? overlay : Resample(overlay, base.sampleRate);
    std::size_t start = FramesFor(std::max(0.0f, Finite(atSeconds)), base.sampleRate);
    float g = Finite(gain, 1.0f);
    // Returns before the resize, so an empty overlay does not lengthen base with silence.
    if (matched.samples.empty()) return base;
    if (base.samples.size() < start + matched.samples.size()) base.samples.resize(start + matched.samples.size(), 0.0f);
    for (std::size_t i = 0; i < matched.samples.size(); ++i) base.samples[start + i] += matched.samples[i] * g;
    return base;
}

// The explicit vector selects the other overload; a braced list would call this one again.
Wave Synth::Concat(std::initializer_list<Wave> parts) { return Concat(std::vector<Wave>(parts)); }

Wave Synth::Concat(const std::vector<Wave>& parts) {
    Wave out;
    if (parts.empty()) return out;
    // The first part sets the rate even when it has no samples.
    out.sampleRate = ClampRate(parts.front().sampleRate);
    for (const Wave& p : parts) {
        const Wave matched = p.sampleRate == out.sampleRate ? p : Resample(p, out.sampleRate);
        out.samples.insert(out.samples.end(), matched.samples.begin(), matched.samples.end());
    }
    return out;
}

AudioClipPtr Synth::ToClip(const Wave& wave, std::string name) {
    return AudioClip::FromSamples(std::move(name), 1, ClampRate(wave.sampleRate), wave.samples);
}

AudioClipPtr Synth::ToStereoClip(const Wave& left, const Wave& right, std::string name) {
    int rate = ClampRate(left.sampleRate);
    const Wave r = right.sampleRate == rate ? right : Resample(right, rate);
    std::size_t frames = std::max(left.samples.size(), r.samples.size());
    // Filled with silence up front, so the shorter side needs no padding step. Left takes the even
    // slots, right the odd ones.
    std::vector<float> interleaved(frames * 2, 0.0f);
    for (std::size_t i = 0; i < left.samples.size(); ++i) interleaved[2 * i] = left.samples[i];
    for (std::size_t i = 0; i < r.samples.size(); ++i) interleaved[2 * i + 1] = r.samples[i];
    return AudioClip::FromSamples(std::move(name), 2, rate, std::move(interleaved));
}

}  // namespace engine
