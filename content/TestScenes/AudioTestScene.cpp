/*
 * Synthesises three clips in memory, gives each its own audio source and registers the builder
 * that does so under a scene name. The builder hands the sources to a director component, which
 * starts the tone, plays the burst once after a delay and moves the hum's object round the origin
 * every frame. The hum needs no call from the director to sound, as it is set to play on awake.
 * The director's references must be filled in before its Start runs.
 */
#include "content/TestScenes/AudioTestScene.h"

#include <cmath>

#include "engine/Audio/AudioListener.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Audio/Synth.h"
#include "engine/Core/Component.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"

namespace content {
namespace {

using engine::Synth;
using engine::Wave;

constexpr float OrbitRadius = 6.0f;
constexpr float OrbitSeconds = 2.5f;  // one lap
constexpr float BurstAt = 1.3f;       // seconds after the start, once the tone has faded

// A bell-like tone: a sine with two soft overtones under a short ADSR.
engine::AudioClipPtr MakeTone() {
    Wave tone = Synth::Tone(Synth::Shape::Sine, 440.0f, 1.2f, 0.5f);
    Synth::MixInto(tone, Synth::Tone(Synth::Shape::Sine, 880.0f, 1.2f, 0.15f), 0.0f);
    Synth::MixInto(tone, Synth::Tone(Synth::Shape::Triangle, 1320.0f, 1.2f, 0.05f), 0.0f);
    Synth::Envelope(tone, {0.01f, 0.25f, 0.5f, 0.5f});
    return Synth::ToClip(tone, "AudioTest.Tone");
}

// A burst of pink noise, darkened and decaying like a distant blast.
engine::AudioClipPtr MakeBurst() {
    Wave burst = Synth::PinkNoise(0.7f, 0.9f, 42);
    Synth::LowPass(burst, 2500.0f);
    Synth::Decay(burst, 0.6f);
    Synth::Fade(burst, 0.005f, 0.05f);
    return Synth::ToClip(burst, "AudioTest.Burst");
}

// A low engine hum that loops without a click: two detuned saws through a low-pass, with a
// slow wobble.
engine::AudioClipPtr MakeHum() {
    Wave hum = Synth::Tone(Synth::Shape::Saw, 82.0f, 2.1f, 0.35f);
    // Saws 1.5 Hz apart beat slowly against each other. Over 2 s they make 164 and 167 whole
    // cycles and the 6 Hz wobble makes 12, and the 0.1 s beyond that equals the crossfade length.
    Synth::MixInto(hum, Synth::Tone(Synth::Shape::Saw, 83.5f, 2.1f, 0.35f), 0.0f);
    Synth::LowPass(hum, 600.0f, 1.2f);
    Synth::Tremolo(hum, 6.0f, 0.3f);
    Synth::LoopCrossfade(hum, 0.1f);
    // Normalised last, because the mix, the filter and the wobble each change the peak level.
    Synth::Normalize(hum, 0.8f);
    return Synth::ToClip(hum, "AudioTest.Hum");
}

// Runs the show on real time, so it goes on when the game is paused.
class AudioTestDirector : public engine::Component {
public:
    engine::Ref<engine::AudioSource> tone, burst;
    engine::Ref<engine::Object> orbiter;

    void Start() override {
        startTime_ = engine::Time::UnscaledTime();
        if (engine::AudioSource* t = tone.Get()) {
            t->Play();
            engine::Log::Info("AudioTest", "Tone.");
        }
    }

    void Update() override {
        float t = engine::Time::UnscaledTime() - startTime_;
        if (!burstPlayed_ && t >= BurstAt) {
            // Set before the source is looked up, so a missing source is not tried again each
            // frame.
            burstPlayed_ = true;
            if (engine::AudioSource* b = burst.Get()) {
                b->Play();
                engine::Log::Info("AudioTest", "Noise burst.");
            }
        }
        if (engine::Object* o = orbiter.Get()) {
            float angle = 2.0f * engine::Pi * t / OrbitSeconds;
            // At t = 0 this gives (0, 0, 6), where the builder put the object, so the hum does not
            // jump; a quarter lap later, at 0.625 s, it gives (6, 0, 0).
            o->GetTransform().SetPosition({OrbitRadius * std::sin(angle), 0.0f, OrbitRadius * std::cos(angle)});
        }
    }

private:
    float startTime_ = 0.0f;
    bool burstPlayed_ = false;
};

engine::AudioSource* AddSource(engine::Scene& scene, const char* name, engine::AudioClipPtr clip) {
    engine::Object* o = scene.CreateObject(name);
    auto* s = o->AddComponent<engine::AudioSource>();
    // Off by default so that the director chooses the moment; the hum switches it back on.
    s->SetPlayOnAwake(false);
    s->SetClip(std::move(clip));
    return s;
}

void BuildAudioTestScene(engine::Scene& scene) {
    engine::Object* listener = scene.CreateObject("Listener");
    listener->AddComponent<engine::AudioListener>();

    engine::AudioSource* tone = AddSource(scene, "Tone", MakeTone());
    engine::AudioSource* burst = AddSource(scene, "NoiseBurst", MakeBurst());
    burst->SetVolume(0.8f);

    engine::AudioSource* hum = AddSource(scene, "Orbiter", MakeHum());
    hum->GetTransform().SetPosition({0.0f, 0.0f, OrbitRadius});
    hum->SetLoop(true);
    hum->SetSpatialBlend(1.0f);
    hum->SetRolloffMode(engine::AudioSource::Rolloff::Linear);
    hum->SetMinDistance(2.0f);
    hum->SetMaxDistance(20.0f);
    hum->SetVolume(0.7f);
    hum->SetPlayOnAwake(true);

    engine::Object* director = scene.CreateObject("AudioTestDirector");
    auto* d = director->AddComponent<AudioTestDirector>();
    d->tone = tone;
    d->burst = burst;
    d->orbiter = &hum->GetObject();
}

}  // namespace

void RegisterAudioTestScene() { engine::SceneManager::Register("AudioTest", BuildAudioTestScene); }

}  // namespace content
