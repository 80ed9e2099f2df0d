// The player's movement sounds: shoe steps on pavement (a heel click over a soft thud and a
// scuff, a few variants), harder sprint steps and soft crouched ones, the cloth-and-push of a
// jump, the thump of a landing, the rustle of crouching down and standing up, the scrape of a
// slide, and a loop of four walking steps for the looped-step player.
#include <algorithm>
#include <vector>

#include "content/Audio/GameSounds.h"
#include "engine/Audio/Synth.h"

namespace content {

namespace {

using engine::Synth;
using engine::Wave;
using Shape = engine::Synth::Shape;

// One step: `hard` 0 (creeping) .. 1 (running).
Wave Step(std::uint64_t seed, float hard) {
    Wave thud = Synth::PinkNoise(0.12f, 0.9f, seed, EffectRate);
    Synth::LowPass(thud, 260.0f + 200.0f * hard);
    Synth::Decay(thud, 0.07f + 0.03f * hard);
    Wave click = Synth::WhiteNoise(0.05f, 0.7f, seed + 1000, EffectRate);
    Synth::BandPass(click, 2400.0f + 300.0f * static_cast<float>(seed % 4), 1.2f);
    Synth::Decay(click, 0.025f);
    Wave scuff = Synth::WhiteNoise(0.09f, 0.4f, seed + 2000, EffectRate);
    Synth::BandPass(scuff, 5000.0f, 0.8f);
    Synth::Envelope(scuff, {0.02f, 0.03f, 0.4f, 0.04f});
    Wave w = Synth::Mix(thud, click, 1.0f, 0.45f + 0.4f * hard);
    Synth::MixInto(w, scuff, 0.012f, 0.25f);
    Synth::Fade(w, 0.001f, 0.02f);
    if (hard < 0.3f) Synth::LowPass(w, 1800.0f);
    return Synth::Normalize(w, 0.45f + 0.3f * hard);
}

Wave Rustle(float seconds, float centre, std::uint64_t seed, bool rising) {
    Wave w = Synth::PinkNoise(seconds, 0.7f, seed, EffectRate);
    Synth::BandPass(w, centre, 0.8f);
    Synth::Tremolo(w, 23.0f, 0.4f);
    if (rising) Synth::Envelope(w, {seconds * 0.6f, 0.05f, 0.8f, seconds * 0.3f});
    else Synth::Envelope(w, {0.02f, seconds * 0.3f, 0.5f, seconds * 0.5f});
    return Synth::Normalize(w, 0.35f);
}

std::vector<engine::AudioClipPtr> Steps(const char* name, std::uint64_t seed, float hard, int count) {
    std::vector<engine::AudioClipPtr> out;
    for (int i = 0; i < count; ++i)
        out.push_back(Synth::ToClip(Step(seed + static_cast<std::uint64_t>(i) * 17, hard), std::string(name) + " " + std::to_string(i + 1)));
    return out;
}

Wave Jump() {
    Wave push = Step(901, 0.8f);
    Wave whoosh = Synth::PinkNoise(0.3f, 0.6f, 905, EffectRate);
    Synth::BandPass(whoosh, 900.0f, 0.7f);
    Synth::Envelope(whoosh, {0.08f, 0.05f, 0.6f, 0.15f});
    Wave w = Synth::Mix(push, whoosh, 1.0f, 0.5f);
    return Synth::Normalize(w, 0.5f);
}

Wave Land(std::uint64_t seed) {
    Wave thump = Synth::PinkNoise(0.25f, 0.9f, seed, EffectRate);
    Synth::LowPass(thump, 220.0f);
    Synth::Decay(thump, 0.16f);
    Wave body = Synth::Sweep(Shape::Sine, 95.0f, 55.0f, 0.18f, 0.8f, true, EffectRate);
    Synth::Decay(body, 0.14f);
    Wave grit = Synth::WhiteNoise(0.12f, 0.5f, seed + 3, EffectRate);
    Synth::BandPass(grit, 3500.0f, 0.9f);
    Synth::Decay(grit, 0.07f);
    Wave w = Synth::Mix(thump, body, 1.0f, 0.7f);
    w = Synth::Mix(w, grit, 1.0f, 0.35f);
    Synth::Fade(w, 0.001f, 0.03f);
    return Synth::Normalize(w, 0.7f);
}

Wave Slide() {
    Wave scrape = Synth::WhiteNoise(0.65f, 0.7f, 951, EffectRate);
    Synth::BandPass(scrape, 1300.0f, 0.9f);
    Synth::Tremolo(scrape, 31.0f, 0.35f);
    Synth::Envelope(scrape, {0.03f, 0.15f, 0.6f, 0.35f});
    Wave cloth = Rustle(0.5f, 2200.0f, 953, false);
    Wave w = Synth::Mix(scrape, cloth, 1.0f, 0.6f);
    return Synth::Normalize(w, 0.55f);
}

// Four walking steps half a second apart; each has died away before the next and before the
// loop's end, so the loop point is silent.
Wave StepsLoop() {
    Wave w = Synth::Silence(2.0f, EffectRate);
    for (int i = 0; i < 4; ++i) Synth::MixInto(w, Step(1301 + static_cast<std::uint64_t>(i) * 13, 0.5f), 0.02f + 0.5f * static_cast<float>(i));
    return w;
}

}  // namespace

game::PlayerMovementAudioSetPtr MovementAudioSet() {
    static const game::PlayerMovementAudioSetPtr set = TimedSynthesis([] {
        auto s = std::make_shared<game::PlayerMovementAudioSet>();
        s->walkClips = Steps("Step", 101, 0.5f, 4);
        s->sprintClips = Steps("Run step", 201, 1.0f, 4);
        s->crouchStepClips = Steps("Crouch step", 301, 0.15f, 3);
        s->jumpClips = {Synth::ToClip(Jump(), "Jump")};
        s->landClips = {Synth::ToClip(Land(401), "Land 1"), Synth::ToClip(Land(409), "Land 2")};
        s->crouchStartClips = {Synth::ToClip(Rustle(0.22f, 1600.0f, 501, false), "Crouch down")};
        s->crouchEndClips = {Synth::ToClip(Rustle(0.28f, 1900.0f, 503, true), "Stand up")};
        return game::PlayerMovementAudioSetPtr(s);
    });
    return set;
}

engine::AudioClipPtr StepsLoopClip() {
    static const engine::AudioClipPtr clip = TimedSynthesis([] { return Synth::ToClip(StepsLoop(), "Steps loop"); });
    return clip;
}

const std::vector<engine::AudioClipPtr>& SlideStartClips() {
    static const std::vector<engine::AudioClipPtr> clips =
        TimedSynthesis([] { return std::vector<engine::AudioClipPtr>{Synth::ToClip(Slide(), "Slide")}; });
    return clips;
}

}  // namespace content
