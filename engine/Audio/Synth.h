#pragma once
// Sound synthesis for the game's content, which ships no recordings: oscillators, noise,
// envelopes, filters and mixing on mono float waves, turned into clips at the end. Every
// function is deterministic (noise takes a seed). Times are seconds, frequencies hertz,
// levels plain gains (1 = full scale). Lengths are clamped to [0, MaxSeconds], frequencies to
// [0, Nyquist), rates to [MinRate, MaxRate]; non-finite arguments count as 0 (or the default).
// Shaping functions change the wave in place and return it, so steps chain:
//     Wave shot = Synth::WhiteNoise(0.4f, 1.0f, seed);
//     Synth::Decay(Synth::LowPass(shot, 2500.0f), 0.25f);
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Audio/AudioClip.h"

namespace engine {

// A mono signal: samples at a rate.
struct Wave {
    int sampleRate = 44100;
    std::vector<float> samples;

    std::size_t Frames() const { return samples.size(); }
    float Duration() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

class Synth {
public:
    static constexpr int DefaultRate = 44100;
    static constexpr int MinRate = 8000;
    static constexpr int MaxRate = 192000;
    static constexpr float MaxSeconds = 600.0f;

    enum class Shape { Sine, Square, Saw, Triangle };

    struct Adsr {
        float attack = 0.01f;   // seconds from 0 to full
        float decay = 0.1f;     // seconds from full down to the sustain level
        float sustain = 0.7f;   // level held until the release
        float release = 0.2f;   // seconds to silence, ending with the wave
    };

    // Sources. Square and saw are band-limited (polyBLEP) so high notes do not alias.
    static Wave Silence(float seconds, int rate = DefaultRate);
    static Wave Tone(Shape shape, float hz, float seconds, float amplitude = 1.0f, int rate = DefaultRate);
    // Frequency glides from startHz to endHz across the wave; exponential glides move in equal
    // musical steps (sirens, engine revs), linear ones in equal hertz.
    static Wave Sweep(Shape shape, float startHz, float endHz, float seconds, float amplitude = 1.0f,
                      bool exponential = true, int rate = DefaultRate);
    // Any frequency curve hz(t), t in seconds; the phase stays continuous as it changes.
    static Wave Oscillator(Shape shape, const std::function<float(float)>& hz, float seconds, float amplitude = 1.0f,
                           int rate = DefaultRate);
    static Wave WhiteNoise(float seconds, float amplitude, std::uint64_t seed, int rate = DefaultRate);
    // Noise with equal energy per octave (softer, like wind, surf, crowds); peak = amplitude.
    static Wave PinkNoise(float seconds, float amplitude, std::uint64_t seed, int rate = DefaultRate);

    // Shaping, in place.
    // ADSR: the note is held until `release` seconds before the end, then falls to silence.
    static Wave& Envelope(Wave& wave, const Adsr& adsr);
    // Exponential fall that reaches -60 dB after `seconds` (percussive hits, gunshots).
    static Wave& Decay(Wave& wave, float seconds);
    // Linear fade in from silence and out to silence.
    static Wave& Fade(Wave& wave, float inSeconds, float outSeconds);
    static Wave& Gain(Wave& wave, float gain);
    // Scales so the largest magnitude is `peak`; silence stays silent.
    static Wave& Normalize(Wave& wave, float peak = 1.0f);
    // Second-order filters (12 dB per octave), q 0.1..20.
    static Wave& LowPass(Wave& wave, float cutoffHz, float q = 0.7071f);
    static Wave& HighPass(Wave& wave, float cutoffHz, float q = 0.7071f);
    static Wave& BandPass(Wave& wave, float centreHz, float q = 1.0f);
    // Loudness wobble: the level swings by `depth` (0..1) at rateHz.
    static Wave& Tremolo(Wave& wave, float rateHz, float depth);
    // Soft clipping (tanh) with drive >= 1; louder, grittier, peak below 1.
    static Wave& Saturate(Wave& wave, float drive);
    // Overlaps the last `seconds` onto the start so the wave loops without a click; the wave
    // gets that much shorter (at most half of it is used).
    static Wave& LoopCrossfade(Wave& wave, float seconds);

    // Combining. Waves at another rate are resampled to the first one's rate.
    static Wave Resample(const Wave& wave, int rate);
    // a × gainA + b × gainB, as long as the longer of the two.
    static Wave Mix(const Wave& a, const Wave& b, float gainA = 1.0f, float gainB = 1.0f);
    // Adds `overlay` × gain into `base` from atSeconds on, lengthening `base` when needed.
    static Wave& MixInto(Wave& base, const Wave& overlay, float atSeconds, float gain = 1.0f);
    static Wave Concat(std::initializer_list<Wave> parts);
    static Wave Concat(const std::vector<Wave>& parts);

    // Clips. Null (with a warning) for an empty wave.
    static AudioClipPtr ToClip(const Wave& wave, std::string name);
    // Two waves as the left and right channels; the shorter is padded with silence.
    static AudioClipPtr ToStereoClip(const Wave& left, const Wave& right, std::string name);
};

}  // namespace engine
