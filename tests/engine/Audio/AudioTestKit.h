#pragma once
// Helpers shared by the audio tests: simple clips, channel levels of rendered stereo, and a
// scene fixture that owns an audio device of a chosen backend.
#include <cmath>
#include <string>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Audio/AudioDevice.h"
#include "engine/Audio/AudioListener.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Audio/Synth.h"
#include "support/SceneFixture.h"

namespace audio_test {

inline constexpr int Rate = 48000;

// A mono clip holding one value throughout.
inline engine::AudioClipPtr ConstantClip(float value, float seconds, const char* name = "constant") {
    std::vector<float> s(static_cast<size_t>(std::lround(seconds * Rate)), value);
    return engine::AudioClip::FromSamples(name, 1, Rate, std::move(s));
}

inline engine::AudioClipPtr SineClip(float hz, float seconds, float amplitude = 0.5f, const char* name = "sine") {
    return engine::Synth::ToClip(engine::Synth::Tone(engine::Synth::Shape::Sine, hz, seconds, amplitude, Rate), name);
}

// Root mean square of one channel (0 = left, 1 = right) of interleaved stereo.
inline float ChannelRms(const std::vector<float>& stereo, int channel, size_t firstFrame = 0, size_t frames = SIZE_MAX) {
    size_t total = stereo.size() / 2;
    size_t end = frames == SIZE_MAX ? total : std::min(total, firstFrame + frames);
    double sum = 0;
    size_t n = 0;
    for (size_t i = firstFrame; i < end; ++i, ++n) sum += double(stereo[2 * i + channel]) * stereo[2 * i + channel];
    return n ? static_cast<float>(std::sqrt(sum / double(n))) : 0.0f;
}

// Level over both channels: sqrt(mean(L² + R²)), independent of how a sound is panned.
inline float StereoLevel(const std::vector<float>& stereo) {
    float l = ChannelRms(stereo, 0), r = ChannelRms(stereo, 1);
    return std::sqrt(l * l + r * r);
}

// A headless engine with an audio device; the listener volume is restored afterwards.
class AudioFixture : public testing_support::SceneFixture {
protected:
    void TearDown() override {
        SceneFixture::TearDown();
        engine::AudioListener::SetVolume(1.0f);
        engine::Time::SetTimeScale(1.0f);
    }
    engine::AudioDevice& MakeDevice(engine::AudioBackendKind kind, bool renderEachFrame = true) {
        engine::AudioOptions o;
        o.headless = kind == engine::AudioBackendKind::Null;
        o.loopback = kind == engine::AudioBackendKind::Loopback;
        o.loopbackSampleRate = Rate;
        o.loopbackRenderEachFrame = renderEachFrame;
        device = engine::AudioDevice::Create(o);
        return *device;
    }
    engine::AudioListener* MakeListener(const engine::Vec3& position = {}, float yawDegrees = 0.0f) {
        engine::Object* o = Create("Listener");
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetEulerAngles({0.0f, yawDegrees, 0.0f});
        return o->AddComponent<engine::AudioListener>();
    }
    // A source that does not play by itself.
    engine::AudioSource* MakeSource(const engine::AudioClipPtr& clip, const engine::Vec3& position = {},
                                    const char* name = "Source") {
        engine::Object* o = Create(name);
        o->GetTransform().SetPosition(position);
        auto* s = o->AddComponent<engine::AudioSource>();
        s->SetPlayOnAwake(false);
        s->SetClip(clip);
        return s;
    }

    engine::AudioDevice* device = nullptr;
};

}  // namespace audio_test
