// Voice lines made by a small formant speaker: a glottal buzz (a band-limited saw with jitter
// and vibrato) shaped by three band-pass formants per vowel, with noise for the consonants. The
// lines are short exclamations whose vowels and pitch contours carry them: a grunt when hurt, a
// falling groan at death, a scream or "help!" when fleeing, "freeze!" and "stop!" from the
// police, "hey!" and "yo!" when a fight starts.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/Audio/GameSounds.h"
#include "engine/Audio/Synth.h"

namespace content {

namespace {

using engine::Synth;
using engine::Wave;
using Shape = engine::Synth::Shape;

struct Formants {
    float f1, f2, f3;
};
// Vowels of an adult male voice; a higher voice scales them up.
constexpr Formants A{730, 1090, 2440};   // "a" of father
constexpr Formants U{640, 1190, 2390};   // "u" of hut
constexpr Formants E{530, 1840, 2480};   // "e" of bed
constexpr Formants I{270, 2290, 3010};   // "ee" of freeze
constexpr Formants O{570, 840, 2410};    // "o" of stop
constexpr Formants OO{300, 870, 2240};   // "oo"
constexpr Formants R{490, 1350, 1690};   // "r"
constexpr Formants L{360, 1050, 2800};   // "l"

// None and Z keep the buzz. The other kinds replace it with silence plus noise, so the vowel of
// such a segment is not heard.
enum class Noise { None, S, F, T, P, H, Z };

// One piece of a line: a vowel (or a voiced consonant) over `seconds`, the pitch gliding from
// startHz to endHz, or a noise consonant when `noise` is set (voiced too for Z).
struct Segment {
    // Nominal length. Speak lets the piece run 25 ms into its neighbours on either side.
    float seconds;
    Formants vowel;
    // These matter for a noise segment too: the neighbouring voiced pieces reach 25 ms into it and
    // take their buzz at its pitch.
    float startHz, endHz;
    // Weight against the other segments of the same line only, since Speak normalises the finished
    // line.
    float level = 1.0f;
    Noise noise = Noise::None;
};

// The line functions fill this by position, so a changed field order would silently swap scale,
// breath and roughness.
struct Speaker {
    float formantScale = 1.0f;  // 1 male, about 1.17 female
    float breath = 0.08f;       // aspiration mixed into the buzz
    float rough = 0.0f;         // 0..1: growl (saturation) for shouts and groans
    std::uint64_t seed = 1;
};

// The three filters work side by side on copies of the source. Run one after another, each would
// remove the band the previous one had kept. The weights 1, 0.6 and 0.3 let the lowest formant
// lead.
Wave Formant(const Wave& source, const Formants& f, float scale) {
    Wave a = source, b = source, c = source;
    Synth::BandPass(a, f.f1 * scale, 5.0f);
    Synth::BandPass(b, f.f2 * scale, 7.0f);
    Synth::BandPass(c, f.f3 * scale, 9.0f);
    Wave w = Synth::Mix(a, b, 1.0f, 0.6f);
    return Synth::Mix(w, c, 1.0f, 0.3f);
}

Wave ConsonantNoise(Noise n, float seconds, std::uint64_t seed) {
    Wave w = Synth::WhiteNoise(seconds, 0.8f, seed, EffectRate);
    switch (n) {
        case Noise::S: case Noise::Z: Synth::HighPass(w, 4500.0f); Synth::Gain(w, 0.5f); break;
        case Noise::F: Synth::BandPass(w, 3500.0f, 0.6f); Synth::Gain(w, 0.35f); break;
        // T and P are bursts that die away, while S, Z, F and H hold their level. The 20 ms floor
        // keeps the decay time from reaching zero for a very short piece.
        case Noise::T: Synth::HighPass(w, 3000.0f); Synth::Decay(w, std::max(seconds, 0.02f)); break;
        case Noise::P: Synth::LowPass(w, 1500.0f); Synth::Decay(w, std::max(seconds, 0.02f)); break;
        case Noise::H: Synth::BandPass(w, 1500.0f, 0.5f); Synth::Gain(w, 0.4f); break;
        case Noise::None: break;
    }
    return w;
}

// Makes one buzz for the whole line, cuts a slice of it per segment, shapes the slice or replaces
// it with noise, and cross-fades the pieces into the output. An empty line mixes in nothing and
// starts from 0.1 s of silence.
Wave Speak(const std::vector<Segment>& line, const Speaker& who) {
    // The pitch curve over the whole line, so the buzz stays continuous across segments.
    std::vector<float> starts;
    // After the loop this is the length of the line, and starts holds where each segment begins.
    // Segments of 0.26 s and 0.06 s give starts 0 and 0.26 and a total of 0.32.
    float total = 0.0f;
    for (const Segment& s : line) {
        starts.push_back(total);
        total += s.seconds;
    }
    auto pitchAt = [&](float t) {
        for (size_t i = 0; i < line.size(); ++i) {
            const Segment& s = line[i];
            // The last segment also takes every time past its end, because the buzz runs 50 ms
            // longer than the line. The clamp below then holds the pitch at endHz.
            if (t < starts[i] + s.seconds || i + 1 == line.size()) {
                // The 1 ms floor avoids a division by zero for an empty segment. For the player's
                // "hurt 2" (base 115) the first glide runs from 218.5 to 149.5 Hz over 0.26 s, so
                // at 0.13 s it gives 184 Hz.
                float u = std::clamp((t - starts[i]) / std::max(s.seconds, 0.001f), 0.0f, 1.0f);
                return s.startHz + (s.endHz - s.startHz) * u;
            }
        }
        // Reached only when the line has no segments.
        return 120.0f;
    };
    // The remainder keeps the phase offset small, so a large seed does not use up the float's
    // precision inside the sine.
    const float jitterSeed = static_cast<float>(who.seed % 97);
    Wave buzz = Synth::Oscillator(Shape::Saw, [&](float t) {
        // The two wobbles add up to at most 2 percent, which is 4 Hz at a pitch of 200 Hz.
        float hz = pitchAt(t);
        // Vibrato and a little irregularity keep it from sounding like a synthesiser.
        return hz * (1.0f + 0.012f * std::sin(6.28318f * 5.5f * t) + 0.008f * std::sin(37.0f * t + jitterSeed));
    }, total + 0.05f, 0.8f, EffectRate);
    // Mixed in before the formant filters, so the breath takes on the vowel as well and is heard
    // only where the buzz is kept.
    Wave breath = Synth::WhiteNoise(total + 0.05f, 0.8f, who.seed, EffectRate);
    buzz = Synth::Mix(buzz, breath, 1.0f, who.breath);

    // The last piece ends 25 ms after the nominal end, so the 0.1 s of extra room holds it with
    // some silence to spare.
    Wave out = Synth::Silence(total + 0.1f, EffectRate);
    const float overlap = 0.025f;
    for (size_t i = 0; i < line.size(); ++i) {
        const Segment& s = line[i];
        // A piece starts 25 ms early and ends 25 ms late, but the first cannot start before zero.
        // In "hurt 2" the first piece covers 0 to 0.285 s and the second 0.235 to 0.345 s, so they
        // share 50 ms.
        const float from = std::max(starts[i] - overlap, 0.0f);
        const float len = s.seconds + (starts[i] - from) + overlap;
        Wave piece;
        piece.sampleRate = EffectRate;
        const auto a = static_cast<std::size_t>(from * EffectRate);
        // Limited to the buzz that exists, since the iterators below must not run past its end.
        const auto b = std::min(buzz.samples.size(), a + static_cast<std::size_t>(len * EffectRate));
        if (s.noise == Noise::None || s.noise == Noise::Z) {
            // The slice is taken at the same time position it is mixed back to, so the wave keeps
            // its phase from one piece to the next.
            piece.samples.assign(buzz.samples.begin() + static_cast<std::ptrdiff_t>(a),
                                 buzz.samples.begin() + static_cast<std::ptrdiff_t>(b));
            piece = Formant(piece, s.vowel, who.formantScale);
            // A voiced hiss needs less buzz than a vowel, or the noise would be drowned.
            if (s.noise == Noise::Z) Synth::Gain(piece, 0.4f);
        } else {
            piece = Synth::Silence(len, EffectRate);
        }
        if (s.noise != Noise::None) {
            // The seed moves on with the segment index, so two noises in one line differ while the
            // line still comes out the same in every run.
            Wave n = ConsonantNoise(s.noise, len, who.seed + i * 7);
            piece = Synth::Mix(piece, n, 1.0f, 0.5f);
        }
        // The limit of 30 percent keeps the two fades from meeting in a short piece. The 20 ms
        // opening of "hurt 3" is 45 ms long here and fades over 13.5 ms.
        Synth::Fade(piece, std::min(overlap, len * 0.3f), std::min(overlap, len * 0.3f));
        Synth::MixInto(out, piece, from, s.level);
    }
    // Saturation comes after the segment levels, so louder segments growl more. It has to precede
    // the normalisation, which then sets the final level whatever the drive was; a roughness of
    // 0.35 gives a drive of 2.4.
    if (who.rough > 0.0f) Synth::Saturate(out, 1.0f + 4.0f * who.rough);
    Synth::HighPass(out, 90.0f);
    Synth::Fade(out, 0.004f, 0.04f);
    return Synth::Normalize(out, 0.8f);
}

engine::AudioClipPtr Line(const std::vector<Segment>& line, const Speaker& who, std::string name) {
    return Synth::ToClip(Speak(line, who), std::move(name));
}

// The lines of one kind of speaker; `base` is the speaking pitch in hertz.
struct VoiceSpec {
    const char* name;
    float base;
    float formantScale;
    std::uint64_t seed;
};

// Pitches are multiples of the base, so one table serves every speaker. For the civilian woman
// (base 210) the first grunt opens at 336 Hz, rises to 357 and falls to 252.
std::vector<engine::AudioClipPtr> HurtLines(const VoiceSpec& v) {
    Speaker who{v.formantScale, 0.12f, 0.35f, v.seed};
    const float p = v.base;
    return {
        Line({{0.03f, U, p * 1.6f, p * 1.7f, 0.6f, Noise::H}, {0.2f, U, p * 1.7f, p * 1.2f}}, who, std::string(v.name) + " hurt 1"),
        Line({{0.26f, A, p * 1.9f, p * 1.3f}, {0.06f, U, p * 1.3f, p * 1.1f, 0.6f}}, who, std::string(v.name) + " hurt 2"),
        Line({{0.02f, U, p * 1.5f, p * 1.5f, 0.5f, Noise::H}, {0.12f, U, p * 1.5f, p * 1.6f}, {0.14f, OO, p * 1.5f, p * 1.1f, 0.8f}},
             who, std::string(v.name) + " hurt 3"),
    };
}

std::vector<engine::AudioClipPtr> DeathLines(const VoiceSpec& v) {
    // Each of the line functions offsets the seed differently, from 0 to 5, so one speaker's lines
    // do not share the same noise.
    Speaker who{v.formantScale, 0.15f, 0.5f, v.seed + 1};
    const float p = v.base;
    return {
        Line({{0.45f, A, p * 2.0f, p * 1.5f}, {0.35f, O, p * 1.5f, p * 0.9f, 0.8f}, {0.25f, OO, p * 0.9f, p * 0.7f, 0.5f}},
             who, std::string(v.name) + " death 1"),
        Line({{0.08f, U, p * 1.6f, p * 2.2f}, {0.5f, A, p * 2.2f, p * 1.2f}, {0.3f, U, p * 1.2f, p * 0.8f, 0.6f}},
             who, std::string(v.name) + " death 2"),
    };
}

std::vector<engine::AudioClipPtr> FleeLines(const VoiceSpec& v) {
    // The scream is rougher than the call for help, which has to stay understandable.
    Speaker scream{v.formantScale, 0.1f, 0.25f, v.seed + 2};
    Speaker call{v.formantScale, 0.08f, 0.1f, v.seed + 3};
    const float p = v.base;
    return {
        Line({{0.1f, A, p * 2.4f, p * 3.0f}, {0.5f, A, p * 3.0f, p * 2.6f}, {0.15f, A, p * 2.6f, p * 2.0f, 0.6f}},
             scream, std::string(v.name) + " scream"),
        // "help!"
        Line({{0.07f, E, p * 1.9f, p * 1.9f, 0.6f, Noise::H}, {0.18f, E, p * 1.9f, p * 2.3f}, {0.08f, L, p * 2.3f, p * 2.0f, 0.8f},
              {0.06f, L, p * 2.0f, p * 2.0f, 0.9f, Noise::P}},
             call, std::string(v.name) + " help"),
    };
}

std::vector<engine::AudioClipPtr> ArrestLines(const VoiceSpec& v) {
    Speaker who{v.formantScale, 0.08f, 0.2f, v.seed + 4};
    const float p = v.base;
    return {
        // "freeze!"
        Line({{0.08f, E, p, p, 0.7f, Noise::F}, {0.06f, R, p * 1.5f, p * 1.6f, 0.8f}, {0.26f, I, p * 1.7f, p * 1.3f},
              {0.14f, I, p * 1.3f, p * 1.2f, 0.7f, Noise::Z}},
             who, std::string(v.name) + " freeze"),
        // "stop!"
        Line({{0.1f, E, p, p, 0.7f, Noise::S}, {0.03f, O, p, p, 0.9f, Noise::T}, {0.22f, O, p * 1.7f, p * 1.35f},
              {0.07f, O, p * 1.3f, p * 1.3f, 0.8f, Noise::P}},
             who, std::string(v.name) + " stop"),
    };
}

std::vector<engine::AudioClipPtr> AggroLines(const VoiceSpec& v) {
    Speaker who{v.formantScale, 0.1f, 0.3f, v.seed + 5};
    const float p = v.base;
    return {
        // "hey!"
        Line({{0.06f, E, p * 1.9f, p * 1.9f, 0.6f, Noise::H}, {0.16f, E, p * 1.9f, p * 1.7f}, {0.14f, I, p * 1.7f, p * 1.3f, 0.8f}},
             who, std::string(v.name) + " hey"),
        // "yo!"
        Line({{0.06f, I, p * 1.5f, p * 1.7f, 0.7f}, {0.26f, O, p * 1.8f, p * 1.3f}, {0.08f, OO, p * 1.3f, p * 1.2f, 0.6f}},
             who, std::string(v.name) + " yo"),
    };
}

game::VoiceSet::VoiceEntry Entry(game::VoiceEvent e, std::vector<engine::AudioClipPtr> clips, float volume, float cooldown) {
    game::VoiceSet::VoiceEntry entry;
    entry.eventType = e;
    entry.clips = std::move(clips);
    entry.volume = volume;
    entry.cooldown = cooldown;
    return entry;
}

// Synthesises every line of the kind before returning, so it is costly and belongs behind the
// cache in VoiceSetFor. A set has entries only for the events listed in its case; the player's,
// for example, has just Hurt and Death.
game::VoiceSetPtr Build(VoiceKind kind) {
    auto set = std::make_shared<game::VoiceSet>();
    using game::VoiceEvent;
    switch (kind) {
        case VoiceKind::Player: {
            VoiceSpec v{"Player", 115.0f, 1.0f, 11};
            set->name = "PlayerVoice";
            set->entries = {Entry(VoiceEvent::Hurt, HurtLines(v), 0.7f, 0.6f), Entry(VoiceEvent::Death, DeathLines(v), 0.85f, 3.0f)};
            break;
        }
        case VoiceKind::Civilian: {
            // Two voices share the set's lines: a man's and a woman's, picked per play.
            VoiceSpec man{"Civilian", 125.0f, 1.0f, 21};
            VoiceSpec woman{"Civilian woman", 210.0f, 1.17f, 22};
            // Takes both lists by value and appends to its own copy, the man's clips first. Hurt
            // ends up with six clips, Flee and Death with four each.
            auto both = [](std::vector<engine::AudioClipPtr> a, std::vector<engine::AudioClipPtr> b) {
                a.insert(a.end(), b.begin(), b.end());
                return a;
            };
            set->name = "CivilianVoice";
            set->entries = {Entry(VoiceEvent::Hurt, both(HurtLines(man), HurtLines(woman)), 0.8f, 1.0f),
                            Entry(VoiceEvent::Flee, both(FleeLines(man), FleeLines(woman)), 0.9f, 4.0f),
                            Entry(VoiceEvent::Death, both(DeathLines(man), DeathLines(woman)), 0.9f, 3.0f)};
            break;
        }
        case VoiceKind::Officer: {
            VoiceSpec v{"Officer", 105.0f, 0.96f, 31};
            set->name = "OfficerVoice";
            set->entries = {Entry(VoiceEvent::Hurt, HurtLines(v), 0.8f, 1.0f),
                            Entry(VoiceEvent::Death, DeathLines(v), 0.9f, 3.0f),
                            Entry(VoiceEvent::Arrest, ArrestLines(v), 1.0f, 3.0f),
                            Entry(VoiceEvent::Aggro, AggroLines(v), 1.0f, 4.0f)};
            break;
        }
        case VoiceKind::Gang: {
            VoiceSpec v{"Gang", 135.0f, 1.03f, 41};
            set->name = "GangVoice";
            set->entries = {Entry(VoiceEvent::Hurt, HurtLines(v), 0.8f, 1.0f),
                            Entry(VoiceEvent::Death, DeathLines(v), 0.9f, 3.0f),
                            Entry(VoiceEvent::Aggro, AggroLines(v), 1.0f, 4.0f)};
            break;
        }
    }
    return set;
}

}  // namespace

// The first call for any kind builds all four sets, because the static array is initialised as a
// whole. C++ lets only one thread do this while others wait. Later calls just hand out the
// finished sets.
game::VoiceSetPtr VoiceSetFor(VoiceKind kind) {
    static const game::VoiceSetPtr sets[] = {TimedSynthesis([] { return Build(VoiceKind::Player); }),
                                             TimedSynthesis([] { return Build(VoiceKind::Civilian); }),
                                             TimedSynthesis([] { return Build(VoiceKind::Officer); }),
                                             TimedSynthesis([] { return Build(VoiceKind::Gang); })};
    // The enum value is the index, so the array order has to follow the numbering of VoiceKind,
    // and a new kind needs its own element.
    return sets[static_cast<int>(kind)];
}

}  // namespace content
