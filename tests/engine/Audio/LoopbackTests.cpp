// What OpenAL actually renders: levels and panning measured on the loopback device. Each case
// plays a steady tone, lets the mixer settle, and measures a window of rendered samples.
#include <gtest/gtest.h>

#include "AudioTestKit.h"
#include "engine/Core/Object.h"

using namespace engine;
using audio_test::ChannelRms;
using audio_test::ConstantClip;
using audio_test::Rate;
using audio_test::SineClip;
using audio_test::StereoLevel;

namespace {

class Loopback : public audio_test::AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        MakeDevice(AudioBackendKind::Loopback, /*renderEachFrame=*/false);
        ASSERT_EQ(device->Backend(), AudioBackendKind::Loopback);
        ASSERT_EQ(device->OutputSampleRate(), Rate);
    }
    // Sends this frame's poses, skips the mixer's parameter ramp, and renders 0.2 s.
    std::vector<float> Measure() {
        Step(1);
        device->RenderSamples(2048);
        return device->RenderSamples(Rate / 5);
    }
    AudioSource* Tone(const Vec3& position, float blend, AudioRolloff rolloff = AudioRolloff::Linear) {
        AudioSource* s = MakeSource(SineClip(500.0f, 1.0f, 0.25f), position);
        s->SetLoop(true);
        s->SetSpatialBlend(blend);
        s->SetRolloffMode(rolloff);
        s->SetMinDistance(2.0f);
        s->SetMaxDistance(20.0f);
        return s;
    }
    float LevelOf(const Vec3& position, float blend, AudioRolloff rolloff = AudioRolloff::Linear) {
        AudioSource* s = Tone(position, blend, rolloff);
        s->Play();
        float level = StereoLevel(Measure());
        Destroy(&s->GetObject());
        Step(1);
        return level;
    }
};

TEST_F(Loopback, LinearRolloffRendersTheExpectedGainsAtDistance) {
    MakeListener();
    float reference = LevelOf({}, 0.0f);  // 2D: the tone at full gain
    ASSERT_GT(reference, 0.1f);
    struct Case {
        AudioRolloff rolloff;
        float distance;
        float gain;
    } cases[] = {
        {AudioRolloff::Linear, 1.0f, 1.0f},                   // inside the minimum distance
        {AudioRolloff::Linear, 10.0f, 1.0f - 8.0f / 18.0f},   // 0.556
        {AudioRolloff::Linear, 25.0f, 0.0f},                  // past the maximum distance
        {AudioRolloff::Logarithmic, 8.0f, 0.25f},             // 2 / 8
        {AudioRolloff::Logarithmic, 40.0f, 0.1f},             // held at 2 / 20
    };
    for (const Case& c : cases) {
        float level = LevelOf({0.0f, 0.0f, c.distance}, 1.0f, c.rolloff);
        EXPECT_NEAR(level / reference, c.gain, 0.01f) << static_cast<int>(c.rolloff) << " at " << c.distance << " m";
        EXPECT_NEAR(c.gain, audio_math::DistanceGain(c.rolloff, 2.0f, 20.0f, c.distance), 1e-6f);
    }
}

TEST_F(Loopback, ASourceOnTheRightIsLouderInTheRightChannel) {
    struct Case {
        const char* name;
        float listenerYaw;
        float blend;
        bool rightLouder;
    } cases[] = {
        {"3d, listener facing +z", 0.0f, 1.0f, true},
        {"3d, listener turned round", 180.0f, 1.0f, false},
        {"half 3d", 0.0f, 0.5f, true},
        {"half 3d, turned round", 180.0f, 0.5f, false},
    };
    std::vector<float> sidedness;
    for (const Case& c : cases) {
        AudioListener* listener = MakeListener({}, c.listenerYaw);
        AudioSource* s = Tone({5.0f, 0.0f, 0.0f}, c.blend);
        s->Play();
        std::vector<float> out = Measure();
        float left = ChannelRms(out, 0), right = ChannelRms(out, 1);
        float louder = c.rightLouder ? right : left, softer = c.rightLouder ? left : right;
        EXPECT_GT(louder, 1.5f * softer) << c.name << " left " << left << " right " << right;
        sidedness.push_back(louder / std::max(softer, 1e-6f));
        Destroy(&s->GetObject());
        Destroy(&listener->GetObject());
        Step(1);
    }
    // Blending towards 2D pulls the sound towards the middle.
    EXPECT_GT(sidedness[0], sidedness[2]);
    // A centred 2D source is even.
    MakeListener();
    AudioSource* flat = Tone({5.0f, 0.0f, 0.0f}, 0.0f);
    flat->Play();
    std::vector<float> out = Measure();
    EXPECT_NEAR(ChannelRms(out, 0), ChannelRms(out, 1), 1e-4f);
}

TEST_F(Loopback, HalfBlendedSourcesMixTheFlatAndDistanceGains) {
    MakeListener();
    float reference = LevelOf({}, 0.0f);
    float level = LevelOf({0.0f, 0.0f, 10.0f}, 0.5f);
    float expected = 0.5f + 0.5f * (1.0f - 8.0f / 18.0f);
    EXPECT_NEAR(level / reference, expected, 0.01f);
}

TEST_F(Loopback, TheGlobalVolumeScalesEverything) {
    MakeListener();
    AudioSource* flat = Tone({}, 0.0f);
    AudioSource* spatial = Tone({0.0f, 0.0f, 10.0f}, 1.0f);
    flat->Play();
    spatial->Play();
    float full = StereoLevel(Measure());
    AudioListener::SetVolume(0.5f);
    float half = StereoLevel(Measure());
    AudioListener::SetVolume(0.0f);
    float none = StereoLevel(Measure());
    EXPECT_NEAR(half / full, 0.5f, 0.01f);
    EXPECT_LT(none, 1e-5f);
}

TEST_F(Loopback, OverlappingOneShotsBothSound) {
    // Steady values add up exactly, so each stretch shows which shots are sounding.
    MakeListener();
    AudioSource* s = MakeSource(nullptr);
    Step(1);
    s->PlayOneShot(ConstantClip(0.1f, 0.3f, "a"));
    std::vector<float> firstOnly = device->RenderSamples(Rate / 10);
    s->PlayOneShot(ConstantClip(0.2f, 0.5f, "b"), 0.5f);
    std::vector<float> both = device->RenderSamples(Rate / 10);
    device->RenderSamples(Rate / 5);  // the first ends at 0.3 s
    std::vector<float> secondOnly = device->RenderSamples(Rate / 10);
    device->RenderSamples(Rate / 5);  // the second ends at 0.6 s
    std::vector<float> silence = device->RenderSamples(Rate / 10);
    float unit = ChannelRms(firstOnly, 0, 1024) / 0.1f;  // the pan gain of a centred source
    ASSERT_GT(unit, 0.3f);
    EXPECT_NEAR(ChannelRms(both, 0, 1024) / unit, 0.2f, 0.002f);
    EXPECT_NEAR(ChannelRms(secondOnly, 0, 1024) / unit, 0.1f, 0.002f);
    EXPECT_LT(ChannelRms(silence, 0), 1e-5f);
}

TEST_F(Loopback, PauseHoldsTheSoundAndResumeContinuesIt) {
    // A rising ramp: the level heard after resuming shows where playback continued.
    MakeListener();
    std::vector<float> ramp(Rate);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.5f * static_cast<float>(i) / static_cast<float>(Rate);
    AudioSource* s = MakeSource(AudioClip::FromSamples("ramp", 1, Rate, ramp));
    s->Play();
    Step(1);
    std::vector<float> before = device->RenderSamples(Rate / 4);
    s->Pause();
    std::vector<float> paused = device->RenderSamples(Rate / 4);
    s->UnPause();
    std::vector<float> after = device->RenderSamples(Rate / 4);
    EXPECT_LT(ChannelRms(paused, 0, 512), 1e-5f);
    // The last value before the pause and the first after it are neighbours on the ramp.
    float lastBefore = before[before.size() - 2];
    float firstAfter = after[2 * 64];
    EXPECT_NEAR(firstAfter, lastBefore, 0.01f);
    EXPECT_NEAR(s->Time(), 0.5f, 1e-3f);
}

}  // namespace
