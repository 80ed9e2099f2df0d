// The music: two calm tracks, two combat tracks, the menu theme, the death and arrest stings and
// the city ambience, written as note lists rendered by a small arranger. Every looping piece is
// rendered a bar longer than its loop and the overhang is added back onto the start, so the
// loop point falls inside continuing sound instead of cutting it.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "content/Audio/GameSounds.h"
#include "engine/Audio/Synth.h"

namespace content {

namespace {

using engine::Synth;
using engine::Wave;
using Shape = engine::Synth::Shape;

// Equal temperament counted from note 69 at 440 Hz: twelve steps double the frequency, so 81 gives
// 880 Hz and 57 gives 220 Hz.
float Hz(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

// A piece on a beat grid: notes land at beats, the result is `bars` bars long.
class Arranger {
public:
    // A beat lasts 60 / bpm seconds, so bpm must not be zero. At 84 bpm a beat is 0.714 s and
    // eight bars of four beats make a loop of 22.86 s; the buffer gets 3 s more, so notes near the
    // end can ring past the loop point until one of the Finish methods deals with them.
    Arranger(float bpm, int bars, int beatsPerBar = 4) : beat_(60.0f / bpm), bars_(bars), perBar_(beatsPerBar) {
        out_ = Synth::Silence(LoopSeconds() + 3.0f, MusicRate);
    }
    float Beat() const { return beat_; }
    float LoopSeconds() const { return beat_ * static_cast<float>(bars_ * perBar_); }
    // Turns beats into seconds and mixes at that place. Gain is applied here and not in the
    // rendered wave, which is why one cached note can be played at several loudnesses.
    void Add(const Wave& w, float atBeat, float gain) { Synth::MixInto(out_, w, atBeat * beat_, gain); }
    // A note or chord already rendered with the same instrument, pitches and length is reused:
    // the pieces repeat their bars, so most notes are rendered once.
    template <typename F>
    const Wave& Cached(std::string key, F&& render) {
        // The renderer runs only on a miss. The returned reference stays valid while later notes
        // are cached, because inserting into a std::map does not move its existing elements.
        auto it = cache_.find(key);
        if (it == cache_.end()) it = cache_.emplace(std::move(key), render()).first;
        return it->second;
    }
    // The key must name everything the rendered wave depends on except the tempo, which is fixed
    // for one Arranger; a new instrument parameter left out of it would return the wrong wave.
    // Keys for note 76 over one beat gives "keys,76|1.000000|0.000000".
    static std::string Key(const char* what, const std::vector<int>& notes, float a, float b) {
        std::string k = what;
        for (int n : notes) k += "," + std::to_string(n);
        return k + "|" + std::to_string(a) + "|" + std::to_string(b);
    }

    // A soft pad chord: two detuned saws per note, low-passed, slow attack and release.
    void Pad(const std::vector<int>& notes, float atBeat, float beats, float gain, float cutoff = 1400.0f) {
        Add(Cached(Key("pad", notes, beats, cutoff), [&] { return PadWave(notes, beats, cutoff); }), atBeat, gain);
    }
    Wave PadWave(const std::vector<int>& notes, float beats, float cutoff) {
        // The extra 0.6 s matches the release time in the envelope below, so four beats at 84 bpm
        // render as 2.86 + 0.6 = 3.46 s.
        const float len = beats * beat_ + 0.6f;
        Wave chord = Synth::Silence(len, MusicRate);
        for (int n : notes) {
            // The two saws sit 0.3 percent below and above the pitch and beat slowly against each
            // other: for 220 Hz they are 219.34 and 220.66 Hz, about 1.3 beats a second.
            Wave a = Synth::Tone(Shape::Saw, Hz(n) * 0.997f, len, 0.5f, MusicRate);
            Wave b = Synth::Tone(Shape::Saw, Hz(n) * 1.003f, len, 0.5f, MusicRate);
            // Dividing by the number of notes keeps a four-note chord from being louder than a
            // three-note one. An empty chord never reaches the division and stays silent.
            Synth::MixInto(chord, Synth::Mix(a, b), 0.0f, 1.0f / static_cast<float>(notes.size()));
        }
        // Filter and envelope run once on the summed chord instead of once per note, so all its
        // notes swell and fade together.
        Synth::LowPass(chord, cutoff);
        Synth::Envelope(chord, {0.35f, 0.3f, 0.8f, 0.6f});
        return chord;
    }
    // An electric-piano-like note: sine with a decaying octave partial.
    void Keys(int note, float atBeat, float beats, float gain) {
        // The last key slot is unused here and filled with 0; only Pad has a cutoff to put there.
        Add(Cached(Key("keys", {note}, beats, 0), [&] { return KeysWave(note, beats); }), atBeat, gain);
    }
    Wave KeysWave(int note, float beats) {
        const float len = beats * beat_ + 0.4f;
        Wave body = Synth::Tone(Shape::Sine, Hz(note), len, 0.8f, MusicRate);
        // The octave partial gets its own decay before the mix, so the note starts bright and
        // mellows while the fundamental holds on under the shared envelope.
        Wave bell = Synth::Tone(Shape::Sine, Hz(note) * 2.0f, len, 0.35f, MusicRate);
        Synth::Decay(bell, 0.5f);
        Wave w = Synth::Mix(body, bell);
        Synth::Envelope(w, {0.005f, 0.4f, 0.45f, 0.35f});
        return w;
    }
    void Lead(int note, float atBeat, float beats, float gain, Shape shape = Shape::Triangle) {
        // The wave shape goes into the key as if it were a second note; without it a square lead
        // would get back a triangle of the same pitch and length.
        Add(Cached(Key("lead", {note, static_cast<int>(shape)}, beats, 0), [&] { return LeadWave(note, beats, shape); }),
            atBeat, gain);
    }
    Wave LeadWave(int note, float beats, Shape shape) {
        const float len = beats * beat_ + 0.15f;
        // The vibrato below swings 5.2 times a second, and its depth grows from nothing to 0.4
        // percent over the first third of a second: at 440 Hz that is 1.76 Hz either way.
        const float hz = Hz(note);
        // A gentle vibrato that starts after the attack.
        Wave w = Synth::Oscillator(shape, [hz](float t) { return hz * (1.0f + 0.004f * std::min(t * 3.0f, 1.0f) * std::sin(6.28318f * 5.2f * t)); },
                                   len, 0.7f, MusicRate);
        Synth::LowPass(w, 3200.0f);
        Synth::Envelope(w, {0.02f, 0.15f, 0.7f, 0.15f});
        return w;
    }
    void Bass(int note, float atBeat, float beats, float gain, bool gritty = false) {
        // The gritty flag travels in the note list as 0 or 1, which keeps the two bass sounds of
        // one pitch apart in the cache.
        Add(Cached(Key("bass", {note, gritty ? 1 : 0}, beats, 0), [&] { return BassWave(note, beats, gritty); }), atBeat, gain);
    }
    Wave BassWave(int note, float beats, bool gritty) {
        const float len = beats * beat_ + 0.08f;
        Wave w = gritty ? Synth::Tone(Shape::Saw, Hz(note), len, 0.8f, MusicRate)
                        : Synth::Mix(Synth::Tone(Shape::Sine, Hz(note), len, 0.8f, MusicRate),
                                     Synth::Tone(Shape::Triangle, Hz(note) * 2.0f, len, 0.2f, MusicRate));
        // Saturation comes after the low-pass, so the harmonics it adds are not filtered away
        // again; swapping the two would give a duller bass.
        if (gritty) {
            Synth::LowPass(w, 700.0f, 1.2f);
            Synth::Saturate(w, 1.8f);
        }
        Synth::Envelope(w, {0.008f, 0.12f, 0.75f, 0.07f});
        return w;
    }
    void Kick(float atBeat, float gain) {
        // The drums depend on neither pitch nor tempo, so they are function statics shared by all
        // Arrangers, rendered on first use, and not entries in the per-piece cache.
        static const Wave k = [] {
            Wave w = Synth::Sweep(Shape::Sine, 120.0f, 45.0f, 0.35f, 1.0f, true, MusicRate);
            Synth::Decay(w, 0.32f);
            Synth::Fade(w, 0.002f, 0.02f);
            return w;
        }();
        Add(k, atBeat, gain);
    }
    void Snare(float atBeat, float gain) {
        static const Wave s = [] {
            // The seed is a constant, so the noise does not depend on the order in which pieces
            // are rendered.
            Wave n = Synth::WhiteNoise(0.25f, 0.8f, 31, MusicRate);
            Synth::BandPass(n, 2200.0f, 0.7f);
            Synth::Decay(n, 0.18f);
            Wave body = Synth::Tone(Shape::Triangle, 185.0f, 0.15f, 0.7f, MusicRate);
            Synth::Decay(body, 0.1f);
            Wave w = Synth::Mix(n, body);
            Synth::Fade(w, 0.001f, 0.02f);
            return w;
        }();
        Add(s, atBeat, gain);
    }
    void Hat(float atBeat, float gain, bool open = false) {
        // Both hats are rendered on the first call, whichever of them it asks for.
        static const Wave closed = [] {
            Wave n = Synth::WhiteNoise(0.06f, 0.7f, 47, MusicRate);
            Synth::HighPass(n, 7000.0f);
            Synth::Decay(n, 0.04f);
            return Synth::Fade(n, 0.001f, 0.01f);
        }();
        static const Wave wide = [] {
            Wave n = Synth::WhiteNoise(0.3f, 0.7f, 53, MusicRate);
            Synth::HighPass(n, 6000.0f);
            Synth::Decay(n, 0.25f);
            return Synth::Fade(n, 0.001f, 0.03f);
        }();
        Add(open ? wide : closed, atBeat, gain);
    }
    // A brushed swirl for the calm tracks: soft band-passed noise over a beat.
    void Brush(float atBeat, float gain) {
        static const Wave b = [] {
            Wave n = Synth::PinkNoise(0.4f, 0.6f, 61, MusicRate);
            Synth::BandPass(n, 4500.0f, 0.8f);
            Synth::Envelope(n, {0.08f, 0.1f, 0.6f, 0.2f});
            return n;
        }();
        Add(b, atBeat, gain);
    }

    // The loop: the overhang past the end is added onto the start, then cut off.
    Wave FinishLoop(float peak) {
        // Rounded to whole frames: 32 beats at 140 bpm last 13.714 s, which becomes 438857 frames
        // at 32000 Hz. The result must not be zero, since it is the divisor of the wrap below, so
        // a piece needs at least one bar and one beat.
        const auto loopFrames = static_cast<std::size_t>(std::lround(LoopSeconds() * MusicRate));
        Wave w;
        w.sampleRate = MusicRate;
        // Copying this many frames relies on the buffer being longer than the loop, which the 3 s
        // added by the constructor ensure.
        w.samples.assign(out_.samples.begin(), out_.samples.begin() + static_cast<std::ptrdiff_t>(loopFrames));
        // Frame loopFrames lands on frame 0, the next on frame 1, and so on. The modulo also
        // covers an overhang longer than the loop, which wraps round more than once.
        for (std::size_t i = loopFrames; i < out_.samples.size(); ++i) w.samples[(i - loopFrames) % loopFrames] += out_.samples[i];
        // Levelling comes last because folding the tail in can raise the peak. It also means that
        // the gains given to the notes only matter relative to each other.
        return Synth::Normalize(w, peak);
    }
    // A piece that ends: the tail rings out and fades.
    Wave FinishOnce(float peak, float tailSeconds) {
        Wave w = out_;
        // The minimum lets resize shorten the buffer but never pad it with silence. A 60 bpm piece
        // of two bars with a tail of 2.5 s is cut at 10.5 s out of the 11 s available; a tail
        // above 3 s would gain nothing.
        w.samples.resize(std::min(w.samples.size(), static_cast<std::size_t>((LoopSeconds() + tailSeconds) * MusicRate)));
        // No fade-in, so the opening hit keeps its attack; the fade-out takes the whole tail, or
        // its last 1.5 s if the tail is longer.
        Synth::Fade(w, 0.0f, std::min(tailSeconds, 1.5f));
        return Synth::Normalize(w, peak);
    }

private:
    float beat_;
    int bars_;
    int perBar_;
    // The running sum of all notes, at whatever level they add up to; only the Finish methods
    // bring it to a set peak, on a copy.
    Wave out_;
    // Kept per Arranger because note lengths are given in beats: the same key means a different
    // number of seconds at another tempo.
    std::map<std::string, Wave> cache_;
};

using Chord = std::vector<int>;

// "Harbor Lights": a slow minor-seventh walk, pads, keys and brushes, a simple tune on top.
Wave CalmHarbor() {
    Arranger a(84.0f, 8);
    // Am7, Dm7, G7 and Cmaj7. The roots below run in the same order, an octave under the lowest
    // note of their chord, so the two tables must be changed together.
    const Chord chords[] = {{57, 60, 64, 67}, {50, 57, 60, 65}, {55, 59, 62, 65}, {48, 55, 59, 64}};
    const int roots[] = {45, 38, 43, 36};
    for (int bar = 0; bar < 8; ++bar) {
        const int c = bar % 4;
        const float b0 = static_cast<float>(bar * 4);
        a.Pad(chords[c], b0, 4.0f, 0.32f);
        a.Bass(roots[c], b0, 1.5f, 0.5f);
        // Root, fifth and octave across the bar: 45, 52 and 57 in the first one.
        a.Bass(roots[c] + 7, b0 + 2.0f, 1.0f, 0.35f);
        a.Bass(roots[c] + 12, b0 + 3.0f, 0.9f, 0.3f);
        a.Kick(b0, 0.35f);
        a.Kick(b0 + 2.5f, 0.2f);
        // The second and fourth beats get the louder brush, as a soft backbeat.
        for (int i = 0; i < 4; ++i) a.Brush(b0 + static_cast<float>(i), i % 2 ? 0.16f : 0.1f);
        // The keys answer between the beats with the chord's upper two notes an octave up, 76 and
        // 79 in the first bar. Indexes 2 and 3 need chords of four notes.
        a.Keys(chords[c][2] + 12, b0 + 1.5f, 1.0f, 0.12f);
        a.Keys(chords[c][3] + 12, b0 + 3.5f, 0.5f, 0.1f);
    }
    // The tune: A minor pentatonic, two four-bar phrases.
    const struct { int note; float beat, len; } tune[] = {
        {76, 0, 1.5f},  {74, 1.5f, 0.5f}, {72, 2, 2},     {69, 4, 1},     {72, 5, 1},     {74, 6, 2},
        {74, 8, 1.5f},  {72, 9.5f, 0.5f}, {71, 10, 2},    {67, 12, 1},    {71, 13, 1},    {72, 14, 2},
        {76, 16, 1.5f}, {79, 17.5f, 0.5f}, {76, 18, 2},   {74, 20, 1},    {72, 21, 1},    {69, 22, 2},
        {71, 24, 1},    {72, 25, 1},      {74, 26, 1.5f}, {72, 27.5f, 0.5f}, {69, 28, 3.5f},
    };
    // Tune positions count beats from the start of the piece, not of the bar. The last note starts
    // at 28 and lasts 3.5, leaving a short breath before the loop at 32.
    for (const auto& n : tune) a.Lead(n.note, n.beat, n.len, 0.2f);
    return a.FinishLoop(0.7f);
}

// "Side Streets": a lighter major-seventh groove in F with a walking bass.
Wave CalmSideStreets() {
    Arranger a(96.0f, 8);
    const Chord chords[] = {{53, 57, 60, 64}, {52, 55, 59, 62}, {50, 53, 57, 60}, {48, 52, 55, 59}};
    // One row per chord, one note per beat. The last row ends on 40, a semitone under the 41 that
    // opens the first row, so the line leads back round.
    const int walk[4][4] = {{41, 45, 48, 50}, {40, 43, 47, 48}, {38, 41, 45, 47}, {36, 40, 43, 40}};
    for (int bar = 0; bar < 8; ++bar) {
        const int c = bar % 4;
        const float b0 = static_cast<float>(bar * 4);
        a.Pad(chords[c], b0, 4.0f, 0.22f, 1100.0f);
        for (int i = 0; i < 4; ++i) {
            a.Bass(walk[c][i], b0 + static_cast<float>(i), 0.9f, 0.42f);
            // Adding the bar number turns the arpeggio by one note per bar: the first bar plays
            // chord notes 0 1 2 3, the second 1 2 3 0. It repeats every four bars, in step with
            // the chords.
            a.Keys(chords[c][(i + bar) % 4] + 12, b0 + static_cast<float>(i) + 0.5f, 0.45f, 0.1f);
            a.Hat(b0 + static_cast<float>(i) + 0.5f, 0.1f);
        }
        a.Kick(b0, 0.3f);
        a.Snare(b0 + 1.0f, 0.08f);
        a.Snare(b0 + 3.0f, 0.08f);
    }
    const struct { int note; float beat, len; } tune[] = {
        {72, 1, 1}, {74, 2, 1}, {76, 3, 1}, {77, 4, 2}, {76, 6, 2},
        {74, 9, 1}, {72, 10, 1}, {71, 11, 1}, {72, 12, 4},
        {72, 17, 1}, {74, 18, 1}, {76, 19, 1}, {79, 20, 2}, {77, 22, 2},
        {76, 25, 1}, {74, 26, 1}, {71, 27, 1}, {72, 28, 3.5f},
    };
    for (const auto& n : tune) a.Lead(n.note, n.beat, n.len, 0.16f, Shape::Sine);
    return a.FinishLoop(0.7f);
}

// "Sirens": a driving D-minor chase, four-on-the-floor, eighth-note bass, minor stabs.
Wave CombatSirens() {
    Arranger a(140.0f, 8);
    // Roots and stabs have one entry per bar here, with no modulo, so both tables must keep as
    // many entries as the piece has bars.
    const int roots[] = {38, 38, 46, 45, 38, 38, 43, 45};
    const Chord stabs[] = {{62, 65, 69}, {62, 65, 69}, {58, 62, 65}, {57, 61, 64},
                           {62, 65, 69}, {62, 65, 69}, {55, 58, 62}, {57, 61, 64}};
    for (int bar = 0; bar < 8; ++bar) {
        const float b0 = static_cast<float>(bar * 4);
        for (int i = 0; i < 8; ++i) {
            const float at = b0 + 0.5f * static_cast<float>(i);
            // The fourth and eighth notes of the bar jump an octave: 38 38 38 50, twice, in the
            // first bar.
            a.Bass(roots[bar] + (i % 4 == 3 ? 12 : 0), at, 0.42f, 0.42f, true);
            // Hats fall on all sixteenths, the ones between the bass notes louder. The open hat at
            // beat 3.75 leads into the next bar.
            a.Hat(at + 0.25f, 0.12f, i == 7);
            a.Hat(at, 0.08f);
        }
        for (int i = 0; i < 4; ++i) a.Kick(b0 + static_cast<float>(i), 0.55f);
        a.Snare(b0 + 1.0f, 0.3f);
        a.Snare(b0 + 3.0f, 0.3f);
        a.Pad(stabs[bar], b0, 0.5f, 0.28f, 2400.0f);
        // Differs from the stab before it only in place and gain, so it comes from the cache.
        a.Pad(stabs[bar], b0 + 1.5f, 0.5f, 0.22f, 2400.0f);
        a.Pad(stabs[bar], b0 + 2.75f, 0.75f, 0.22f, 2400.0f);
    }
    // A two-note siren motif in the second half.
    for (int bar = 4; bar < 8; ++bar) {
        const float b0 = static_cast<float>(bar * 4);
        a.Lead(74, b0, 1.0f, 0.14f, Shape::Square);
        a.Lead(73, b0 + 1.0f, 1.0f, 0.14f, Shape::Square);
        // The held note alternates, 76 in the even bars and 77 in the odd ones, so the motif does
        // not repeat exactly from bar to bar.
        a.Lead(bar % 2 ? 77 : 76, b0 + 2.0f, 2.0f, 0.14f, Shape::Square);
    }
    return a.FinishLoop(0.72f);
}

// "Heat": E minor, half-time drums with rolling toms feel, a pulsing synth and a tense lead.
Wave CombatHeat() {
    Arranger a(128.0f, 8);
    const int roots[] = {40, 40, 43, 42, 40, 40, 48, 47};
    for (int bar = 0; bar < 8; ++bar) {
        const float b0 = static_cast<float>(bar * 4);
        for (int i = 0; i < 16; ++i) {
            const float at = b0 + 0.25f * static_cast<float>(i);
            // Two sixteenths played and one left out, a pattern of three laid over sixteen steps.
            // It starts afresh in each bar, so steps 15 and 0 sound back to back across the bar
            // line.
            if (i % 3 != 2) a.Bass(roots[bar], at, 0.2f, 0.36f, true);
            a.Hat(at, i % 4 == 2 ? 0.11f : 0.05f);
        }
        a.Kick(b0, 0.6f);
        a.Kick(b0 + 0.75f, 0.35f);
        a.Kick(b0 + 2.5f, 0.45f);
        // A single main snare on the third beat gives the half-time feel; the odd bars add a quiet
        // one just before the next bar.
        a.Snare(b0 + 2.0f, 0.32f);
        if (bar % 2) a.Snare(b0 + 3.75f, 0.15f);
        // A minor triad two octaves above the bass root: root 40 gives 64, 67 and 71.
        a.Pad({roots[bar] + 24, roots[bar] + 27, roots[bar] + 31}, b0, 4.0f, 0.16f, 1800.0f);
    }
    const struct { int note; float beat, len; } tune[] = {
        {71, 0, 3}, {72, 3, 1}, {71, 4, 2}, {67, 6, 2}, {66, 8, 3}, {67, 11, 1}, {69, 12, 4},
        {71, 16, 3}, {74, 19, 1}, {72, 20, 2}, {71, 22, 2}, {69, 24, 2}, {67, 26, 2}, {66, 28, 4},
    };
    for (const auto& n : tune) a.Lead(n.note, n.beat, n.len, 0.15f, Shape::Saw);
    return a.FinishLoop(0.72f);
}

// The menu: a relaxed, confident theme in C minor with a swung feel.
Wave MenuTheme() {
    Arranger a(100.0f, 8);
    const Chord chords[] = {{48, 55, 58, 63}, {53, 56, 60, 63}, {51, 55, 58, 62}, {55, 59, 62, 65}};
    const int roots[] = {36, 41, 39, 43};
    for (int bar = 0; bar < 8; ++bar) {
        const int c = bar % 4;
        const float b0 = static_cast<float>(bar * 4);
        a.Pad(chords[c], b0, 4.0f, 0.26f, 1600.0f);
        a.Bass(roots[c], b0, 0.9f, 0.5f);
        // Off-beats sit at two thirds of the beat instead of half, which makes the swing. The hats
        // below and the short notes of the tune use the same 0.66, so a change to one needs the
        // others.
        a.Bass(roots[c], b0 + 1.66f, 0.3f, 0.35f);
        a.Bass(roots[c] + 7, b0 + 2.0f, 0.9f, 0.4f);
        a.Bass(roots[c] + 10, b0 + 3.0f, 0.9f, 0.35f);
        a.Kick(b0, 0.4f);
        a.Kick(b0 + 2.0f, 0.3f);
        a.Snare(b0 + 1.0f, 0.14f);
        a.Snare(b0 + 3.0f, 0.14f);
        for (int i = 0; i < 4; ++i) {
            a.Hat(b0 + static_cast<float>(i), 0.08f);
            a.Hat(b0 + static_cast<float>(i) + 0.66f, 0.06f);
        }
    }
    const struct { int note; float beat, len; } tune[] = {
        {67, 0, 1}, {70, 1, 0.66f}, {72, 1.66f, 1.34f}, {75, 3, 1}, {72, 4, 3}, {70, 7, 1},
        {68, 8, 1}, {67, 9, 0.66f}, {65, 9.66f, 1.34f}, {67, 11, 1}, {62, 12, 4},
        {67, 16, 1}, {70, 17, 0.66f}, {72, 17.66f, 1.34f}, {75, 19, 1}, {77, 20, 2}, {75, 22, 2},
        {74, 24, 1}, {72, 25, 1}, {71, 26, 2}, {67, 28, 3.5f},
    };
    for (const auto& n : tune) a.Keys(n.note, n.beat, n.len, 0.22f);
    return a.FinishLoop(0.7f);
}

// "WASTED": a slow falling line over a low minor chord that dies away.
Wave DeathPiece() {
    // At 60 bpm a beat is one second, so the positions and lengths below can be read as seconds.
    Arranger a(60.0f, 2);
    a.Pad({45, 52, 57, 60}, 0.0f, 8.0f, 0.45f, 900.0f);
    a.Bass(33, 0.0f, 7.0f, 0.5f);
    const int line[] = {72, 71, 69, 68, 64};
    // Notes start 1.2 beats apart, at 0, 1.2, 2.4, 3.6 and 4.8. The last is held for 3 beats and
    // ends at 7.8, just inside the two bars.
    for (int i = 0; i < 5; ++i) a.Lead(line[i], static_cast<float>(i) * 1.2f, i == 4 ? 3.0f : 1.1f, 0.3f, Shape::Sine);
    a.Kick(0.0f, 0.5f);
    return a.FinishOnce(0.7f, 2.5f);
}

// "BUSTED": a short descending brass-like sting.
Wave ArrestPiece() {
    Arranger a(110.0f, 1);
    const Chord hits[] = {{62, 65, 69}, {61, 64, 68}, {60, 63, 67}};
    // Three minor chords, each a semitone lower, three quarters of a beat apart; the snares
    // further down land on the same beats.
    for (int i = 0; i < 3; ++i) a.Pad(hits[i], static_cast<float>(i) * 0.75f, 0.6f, 0.5f, 2600.0f);
    // The final chord runs to beat 4.25, past the single bar, and rings out in the 2 s tail kept
    // by FinishOnce.
    a.Pad({57, 60, 64}, 2.25f, 2.0f, 0.5f, 2000.0f);
    a.Bass(33, 2.25f, 2.0f, 0.5f);
    a.Snare(0.0f, 0.3f);
    a.Snare(0.75f, 0.3f);
    a.Snare(1.5f, 0.3f);
    a.Kick(2.25f, 0.6f);
    return a.FinishOnce(0.7f, 2.0f);
}

// The city heard from the sidewalk: a low traffic rumble, cars passing by, a far horn, gulls.
Wave CityAmbience() {
    const float seconds = 16.0f;
    const float seam = 0.5f;
    // The noise beds loop by a crossfade of their own ends (they are made exactly that much longer).
    Wave rumble = Synth::PinkNoise(seconds + seam, 0.6f, 101, MusicRate);
    Synth::LowPass(rumble, 380.0f);
    Wave air = Synth::PinkNoise(seconds + seam, 0.25f, 103, MusicRate);
    Synth::BandPass(air, 1800.0f, 0.5f);
    Wave beds = Synth::Mix(rumble, air);
    Synth::LoopCrossfade(beds, seam);
    // The events ring past the end and are folded back onto the start.
    Wave events = Synth::Silence(seconds + 4.0f, MusicRate);
    // Cars passing: noise swelling and fading with a falling tone (the doppler of tyres).
    const float passes[] = {1.0f, 5.5f, 9.0f, 14.2f};
    // Each pass lasts 3 s. The one starting at 14.2 s ends at 17.2 s, so its last 1.2 s are heard
    // at the start of the loop.
    for (int i = 0; i < 4; ++i) {
        Wave car = Synth::PinkNoise(3.0f, 0.7f, 200 + static_cast<std::uint64_t>(i), MusicRate);
        Synth::BandPass(car, 600.0f + 150.0f * static_cast<float>(i), 0.9f);
        Wave hum = Synth::Sweep(Shape::Saw, 120.0f + 10.0f * static_cast<float>(i), 85.0f, 3.0f, 0.25f, true, MusicRate);
        Synth::LowPass(hum, 500.0f);
        Wave pass = Synth::Mix(car, hum);
        Synth::Envelope(pass, {1.3f, 0.2f, 0.8f, 1.4f});
        Synth::MixInto(events, pass, passes[i], 0.5f);
    }
    Wave horn = Synth::Mix(Synth::Tone(Shape::Square, 392.0f, 0.45f, 0.3f, MusicRate),
                           Synth::Tone(Shape::Square, 494.0f, 0.45f, 0.3f, MusicRate));
    Synth::LowPass(horn, 1200.0f);
    Synth::Fade(horn, 0.02f, 0.1f);
    Synth::MixInto(events, horn, 7.3f, 0.12f);
    // The cries start 0.45 s apart and last 0.32 s, so they stay separate.
    for (int i = 0; i < 3; ++i) {
        Wave gull = Synth::Sweep(Shape::Triangle, 1900.0f, 1250.0f, 0.32f, 0.3f, true, MusicRate);
        Synth::Tremolo(gull, 18.0f, 0.5f);
        Synth::Fade(gull, 0.03f, 0.12f);
        Synth::MixInto(events, gull, 3.0f + 0.45f * static_cast<float>(i), 0.07f);
    }
    // Taken from the beds after their crossfade, not computed from the seconds above, so the
    // events wrap at the exact length of the finished loop.
    const std::size_t loopFrames = beds.samples.size();
    Wave loop = beds;
    for (std::size_t i = 0; i < events.samples.size(); ++i) loop.samples[i % loopFrames] += events.samples[i];
    // Done after the events are added, so the peak holds for the sum and not just for the beds.
    return Synth::Normalize(loop, 0.6f);
}

// Renders anew on each call; that a clip is made only once rests on the statics in the functions
// below.
engine::AudioClipPtr Once(Wave (*make)(), const char* name) { return Synth::ToClip(make(), name); }

}  // namespace

game::MusicProfilePtr WorldMusicProfile() {
    // The first call renders all five pieces and waits for them; later calls return the same
    // shared profile. Initialisation of a function static is thread-safe, so two first callers
    // cannot render it twice, and the time is counted once.
    static const game::MusicProfilePtr profile = TimedSynthesis([] {
        auto p = std::make_shared<game::MusicProfile>();
        p->ambientLoop = Once(CityAmbience, "City ambience");
        p->ambientVolume = 0.35f;
        p->musicFadeSeconds = 2.0f;
        p->defaultTracks = {{Once(CalmHarbor, "Harbor Lights"), 0.55f, 2.0f, 2, 3},
                            {Once(CalmSideStreets, "Side Streets"), 0.5f, 1.0f, 2, 3}};
        p->combatTracks = {{Once(CombatSirens, "Sirens"), 0.6f, 1.0f, 2, 4},
                           {Once(CombatHeat, "Heat"), 0.6f, 1.0f, 2, 4}};
        return game::MusicProfilePtr(p);
    });
    return profile;
}

engine::AudioClipPtr MenuThemeClip() {
    // Has its own static, so asking for the menu theme does not render the World's tracks.
    static const engine::AudioClipPtr clip = TimedSynthesis([] { return Once(MenuTheme, "Menu theme"); });
    return clip;
}

engine::AudioClipPtr DeathMusicClip() {
    static const engine::AudioClipPtr clip = TimedSynthesis([] { return Once(DeathPiece, "Wasted"); });
    return clip;
}

engine::AudioClipPtr ArrestMusicClip() {
    static const engine::AudioClipPtr clip = TimedSynthesis([] { return Once(ArrestPiece, "Busted"); });
    return clip;
}

}  // namespace content
