// Playback behaviour of sources, one-shots and the voice cap. The behaviours that every backend
// shares run on both the null clock and the loopback renderer.
#include <gtest/gtest.h>

#include "AudioTestKit.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Time.h"

using namespace engine;
using audio_test::ConstantClip;
using audio_test::SineClip;

namespace {

// Length of one frame in seconds. The frame counts in these tests convert at this rate, so 6
// frames are 0.1 s and 30 are 0.5 s.
constexpr float Frame = 1.0f / 60.0f;

class EveryBackend : public audio_test::AudioFixture, public ::testing::WithParamInterface<AudioBackendKind> {
protected:
    // The base fixture is set up first, then the device, then the listener. The backend is
    // asserted because a device can fall back to the null one, and a loopback run would then test
    // the wrong backend without anyone noticing. A fatal failure here also keeps the test body
    // from running.
    void SetUp() override {
        AudioFixture::SetUp();
        MakeDevice(GetParam());
        ASSERT_EQ(device->Backend(), GetParam());
        MakeListener();
    }
};

TEST_P(EveryBackend, PauseAndResumeContinueFromTheSameOffset) {
    AudioSource* s = MakeSource(SineClip(440.0f, 2.0f));
    s->Play();
    Step(18);  // 0.3 s
    EXPECT_NEAR(s->Time(), 0.3f, 1e-3f);
    s->Pause();
    EXPECT_TRUE(s->IsPaused());
    EXPECT_FALSE(s->IsPlaying());
    // Half a second passes while paused, and the position must not move.
    Step(30);
    EXPECT_NEAR(s->Time(), 0.3f, 1e-3f);
    s->UnPause();
    EXPECT_TRUE(s->IsPlaying());
    Step(6);
    EXPECT_NEAR(s->Time(), 0.4f, 1e-3f);
    // Play on a paused source resumes as well (the footstep loops rely on it).
    s->Pause();
    Step(6);
    // A paused source carries on from 0.4 s, so six more frames bring it to 0.5 s. A source that
    // is already playing starts again from the beginning instead, as a later test checks.
    s->Play();
    Step(6);
    EXPECT_NEAR(s->Time(), 0.5f, 1e-3f);
}

TEST_P(EveryBackend, OverlappingOneShotsKeepThePlayingFlagUntilTheLastEnds) {
    // The source has no clip of its own, so its playing flag depends on the one-shots alone.
    AudioSource* s = MakeSource(nullptr);
    s->PlayOneShot(ConstantClip(0.1f, 0.3f, "a"));
    Step(6);  // 0.1 s
    s->PlayOneShot(ConstantClip(0.2f, 0.5f, "b"), 0.5f);
    EXPECT_EQ(device->ActiveVoiceCount(), 2);
    Step(15);  // 0.35 s: the first has ended
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(device->ActiveVoiceCount(), 1);
    Step(15);  // 0.6 s: the second has 0.5 s to go until 0.6 s
    // The second clip starts at 0.1 s and lasts 0.5 s, so it ends right at the 0.6 s mark. One
    // more frame moves clear of that boundary, where rounding could go either way.
    Step(1);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(device->ActiveVoiceCount(), 0);
}

TEST_P(EveryBackend, AClipThatEndsStopsPlaying) {
    AudioSource* s = MakeSource(ConstantClip(0.1f, 0.5f));
    s->Play();
    // The 0.5 s clip ends between the two checks, at frame 30. Checking one frame before and one
    // after avoids relying on the exact boundary.
    Step(29);  // 0.483 s
    EXPECT_TRUE(s->IsPlaying());
    Step(2);   // 0.517 s
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(device->ActiveVoiceCount(), 0);
    EXPECT_FLOAT_EQ(s->Time(), 0.0f);
}

TEST_P(EveryBackend, AudioRunsWhileTheGameIsPaused) {
    // A time scale of zero stops game time, but the source still advances by real frame time.
    // After 31 frames, or 0.517 s, the 0.5 s clip has ended while the game clock still reads zero.
    Time::SetTimeScale(0.0f);
    AudioSource* s = MakeSource(ConstantClip(0.1f, 0.5f));
    s->Play();
    Step(15);
    EXPECT_NEAR(s->Time(), 0.25f, 1e-3f);
    Step(16);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FLOAT_EQ(Time::GameTime(), 0.0f);
}

TEST_P(EveryBackend, TurningLoopingOffLetsTheClipFinish) {
    AudioSource* s = MakeSource(ConstantClip(0.1f, 0.5f));
    s->SetLoop(true);
    s->Play();
    // 42 frames are 0.7 s, and with one full pass of 0.5 s taken off the position is 0.2 s.
    Step(42);  // 0.7 s: wrapped once
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->Time(), 0.2f, 1e-3f);
    // Turning looping off does not cut the current pass short. From 0.2 s, 17 frames reach 0.483
    // s, and two more pass the end.
    s->SetLoop(false);
    Step(17);  // 0.2 + 0.283
    EXPECT_TRUE(s->IsPlaying());
    Step(2);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_P(EveryBackend, PitchChangesHowFastTheClipRuns) {
    AudioSource* s = MakeSource(SineClip(440.0f, 2.0f));
    s->SetPitch(2.0f);
    s->Play();
    Step(15);
    // A quarter of a second at double pitch covers half a second of the clip, because Time is the
    // position in the clip and not the time elapsed.
    EXPECT_NEAR(s->Time(), 0.5f, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Backends, EveryBackend, ::testing::Values(AudioBackendKind::Null, AudioBackendKind::Loopback),
                         [](const auto& info) { return info.param == AudioBackendKind::Null ? "Null" : "Loopback"; });

class NullAudio : public audio_test::AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        MakeDevice(AudioBackendKind::Null);
        MakeListener();
    }
    // Finds the first voice whose clip has the given name. With no such voice it returns -1, so a
    // negative result means the clip has no voice at all, as opposed to a silent one.
    float HeardGain(const char* clip) const {
        for (const auto& v : device->Voices()) {
            if (v.clip == clip) return v.heardGain;
        }
        return -1.0f;
    }
};

TEST_F(NullAudio, PlayOnAwakeStartsOnceTheBuilderHasSetTheClip) {
    Object* o = Create("Horn");
    auto* s = o->AddComponent<AudioSource>();
    // Play is not called here. Starting waits for the next frame, which gives the code that adds
    // the component time to set the clip.
    s->SetClip(ConstantClip(0.1f, 1.0f));  // after the component was enabled
    EXPECT_FALSE(s->IsPlaying());
    Step(1);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(NullAudio, DisablingStopsAndReEnablingPlaysOnAwakeAgain) {
    Object* o = Create("Radio");
    auto* s = o->AddComponent<AudioSource>();
    s->SetClip(ConstantClip(0.1f, 2.0f));
    // The source now has its own clip, started on awake, and a one-shot. Disabling it has to
    // release both voices.
    s->PlayOneShot(ConstantClip(0.1f, 2.0f, "shot"));
    Step(30);
    ASSERT_TRUE(s->IsPlaying());
    s->SetEnabled(false);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(device->ActiveVoiceCount(), 0);
    {
        // The capture covers only this block, so the single warning must come from the refused
        // Play.
        LogCapture capture;
        s->Play();  // refused while disabled
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    }
    EXPECT_FALSE(s->IsPlaying());
    // This time playback starts at once without a frame in between, and from the beginning rather
    // than from where it was cut off.
    s->SetEnabled(true);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->Time(), 0.0f);
    o->SetActive(false);
    EXPECT_EQ(device->ActiveVoiceCount(), 0);
}

TEST_F(NullAudio, PlayRestartsAPlayingSourceAndStopRewinds) {
    AudioSource* s = MakeSource(ConstantClip(0.1f, 2.0f));
    s->Play();
    Step(30);
    s->Play();
    EXPECT_NEAR(s->Time(), 0.0f, 1e-6f);
    // Restarting must not leave the old voice running beside the new one.
    EXPECT_EQ(device->ActiveVoiceCount(), 1);
    Step(30);
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->Time(), 0.0f);
    // Setting the time on a stopped source picks the point where the next Play begins: 1.5 s plus
    // six frames gives 1.6 s.
    s->SetTime(1.5f);  // where the next play starts
    s->Play();
    Step(6);
    EXPECT_NEAR(s->Time(), 1.6f, 1e-3f);
}

TEST_F(NullAudio, AFifthOneShotReplacesTheOldestOnTheSameSource) {
    AudioSource* s = MakeSource(nullptr);
    const char* names[] = {"s0", "s1", "s2", "s3", "s4"};
    // Five one-shots start without a frame in between, so the oldest is decided by the order of
    // the calls. The voices that remain must number exactly MaxOneShots, with the first clip gone
    // and the last one present.
    for (const char* n : names) s->PlayOneShot(ConstantClip(0.1f, 1.0f, n));
    auto voices = device->Voices();
    ASSERT_EQ(voices.size(), static_cast<size_t>(AudioSource::MaxOneShots));
    EXPECT_LT(HeardGain("s0"), 0.0f);
    EXPECT_GT(HeardGain("s4"), 0.0f);
}

TEST_F(NullAudio, DestroyingAPlayingSourceFreesItsVoices) {
    AudioSource* s = MakeSource(ConstantClip(0.1f, 2.0f));
    s->SetLoop(true);
    s->Play();
    // A looping clip would never end by itself, so an empty voice list afterwards shows that
    // destroying the object released it.
    s->PlayOneShot(ConstantClip(0.1f, 2.0f));
    Step(1);
    Destroy(&s->GetObject());
    Step(1);
    EXPECT_EQ(device->ActiveVoiceCount(), 0);
}

TEST_F(NullAudio, TheVoiceCapStealsTheQuietestThenTheOldest) {
    device->SetMaxVoices(2);
    auto clip = ConstantClip(0.1f, 5.0f);
    // Starts a named source at the given volume and runs one frame, so each voice is a frame older
    // than the next. That difference in age settles ties in loudness.
    auto play = [&](const char* name, float volume) {
        AudioSource* s = MakeSource(clip, {}, name);
        s->SetVolume(volume);
        s->Play();
        Step(1);
        return s;
    };
    AudioSource* quiet = play("quiet", 0.2f);
    AudioSource* loudOld = play("loudOld", 0.8f);
    // With two voices allowed, the third start has to take one. The voices at 0.2 and 0.8 are in
    // use, so the one at 0.2 goes.
    AudioSource* middle = play("middle", 0.5f);
    EXPECT_FALSE(quiet->IsPlaying());
    EXPECT_TRUE(loudOld->IsPlaying());
    EXPECT_TRUE(middle->IsPlaying());

    AudioSource* loudNew = play("loudNew", 0.8f);
    EXPECT_FALSE(middle->IsPlaying());
    AudioSource* loudest = play("loudest", 0.8f);  // ties with both: the older goes
    EXPECT_FALSE(loudOld->IsPlaying());
    EXPECT_TRUE(loudNew->IsPlaying());
    EXPECT_TRUE(loudest->IsPlaying());

    AudioSource* whisper = play("whisper", 0.1f);  // quieter than everything: refused
    EXPECT_FALSE(whisper->IsPlaying());
    EXPECT_EQ(device->ActiveVoiceCount(), 2);

    // A paused voice is silent, so it is the first to go.
    loudNew->Pause();
    AudioSource* late = play("late", 0.3f);
    EXPECT_TRUE(late->IsPlaying());
    EXPECT_FALSE(loudNew->IsPaused());
}

TEST_F(NullAudio, ClipsPlayedAtAPointAreHeardIn3dAndEndOnTheirOwn) {
    AudioSource::PlayClipAtPoint(ConstantClip(0.1f, 0.5f, "crash"), {0.0f, 0.0f, 4.0f}, 0.8f);
    Step(1);
    auto voices = device->Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_TRUE(voices[0].atPoint);
    EXPECT_NEAR(voices[0].heardGain, 0.8f * 1.0f / 4.0f, 1e-5f);  // logarithmic from 1 m
    // Together with the frame above this makes 31 frames, or 0.517 s, just past the end of the 0.5
    // s clip. No source holds this voice, so nothing else has to stop it.
    Step(30);
    EXPECT_EQ(device->ActiveVoiceCount(), 0);
}

TEST_F(NullAudio, TheGlobalVolumeScalesEveryVoice) {
    AudioSource* flat = MakeSource(ConstantClip(0.1f, 5.0f, "flat"));
    flat->SetVolume(0.8f);
    AudioSource* spatial = MakeSource(ConstantClip(0.1f, 5.0f, "spatial"), {0.0f, 0.0f, 10.0f});
    // A blend of 1 makes the sound fully positional. At 10 m, with linear falloff from 2 m to 20
    // m, the gain is 1 - 8/18, about 0.556, and the global volume halves it to about 0.278.
    spatial->SetSpatialBlend(1.0f);
    spatial->SetRolloffMode(AudioSource::Rolloff::Linear);
    spatial->SetMinDistance(2.0f);
    spatial->SetMaxDistance(20.0f);
    flat->Play();
    spatial->Play();
    AudioSource::PlayClipAtPoint(ConstantClip(0.1f, 5.0f, "point"), {0.0f, 0.0f, 2.0f}, 1.0f);
    // Set after the sounds have started, so it has to reach voices that are already playing.
    AudioListener::SetVolume(0.5f);
    Step(1);
    EXPECT_NEAR(HeardGain("flat"), 0.5f * 0.8f, 1e-5f);
    EXPECT_NEAR(HeardGain("spatial"), 0.5f * (1.0f - 8.0f / 18.0f), 1e-5f);
    EXPECT_NEAR(HeardGain("point"), 0.5f * 0.5f, 1e-5f);
    // NaN leaves the previous volume in place, while a finite value out of range is clamped, so 3
    // becomes 1.
    AudioListener::SetVolume(NAN);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.5f);
    AudioListener::SetVolume(3.0f);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.0f);
}

TEST_F(NullAudio, SettingsAreClampedAndNonFiniteValuesIgnored) {
    AudioSource* s = MakeSource(nullptr);
    s->SetVolume(2.0f);
    EXPECT_FLOAT_EQ(s->Volume(), 1.0f);
    s->SetVolume(NAN);
    EXPECT_FLOAT_EQ(s->Volume(), 1.0f);
    s->SetPitch(-1.0f);
    EXPECT_FLOAT_EQ(s->Pitch(), audio_math::MinPitch);
    // Infinity is ignored like NaN and not clamped to an upper limit, so the pitch stays at the
    // minimum set just before.
    s->SetPitch(INFINITY);
    EXPECT_FLOAT_EQ(s->Pitch(), audio_math::MinPitch);
    s->SetSpatialBlend(1.5f);
    EXPECT_FLOAT_EQ(s->SpatialBlend(), 1.0f);
    s->SetMinDistance(-3.0f);
    EXPECT_FLOAT_EQ(s->MinDistance(), audio_math::MinDistanceLimit);
}

// The distances are limited to the range from 2 m to 20 m before the gain is worked out.
// Logarithmic falloff is the minimum divided by the distance: 2/4 gives 0.5 at 4 m, and 40 m
// counts as 20 m, giving 2/20 = 0.1. A NaN distance gives silence.
TEST(AudioDistance, GainFollowsOpenAlsClampedModels) {
    struct Case {
        AudioRolloff rolloff;
        float distance, expected;
    } cases[] = {
        {AudioRolloff::Linear, 1.0f, 1.0f},   {AudioRolloff::Linear, 2.0f, 1.0f},
        {AudioRolloff::Linear, 10.0f, 1.0f - 8.0f / 18.0f}, {AudioRolloff::Linear, 20.0f, 0.0f},
        {AudioRolloff::Linear, 25.0f, 0.0f},  {AudioRolloff::Logarithmic, 1.0f, 1.0f},
        {AudioRolloff::Logarithmic, 4.0f, 0.5f}, {AudioRolloff::Logarithmic, 40.0f, 0.1f},  // held at max
        {AudioRolloff::Linear, NAN, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(audio_math::DistanceGain(c.rolloff, 2.0f, 20.0f, c.distance), c.expected, 1e-6f)
            << static_cast<int>(c.rolloff) << " at " << c.distance;
    }
}

TEST(AudioDeviceFallback, NoOutputDeviceFallsBackToNullWithOneWarning) {
    Log::SetEcho(false);
    LogCapture capture;
    {
        // The engine lives inside this block, so the counts after it also include anything logged
        // while it shuts down.
        Engine engine;
        AudioOptions options;
        options.deviceName = "no such output device";
        AudioDevice* device = AudioDevice::Create(options);
        ASSERT_TRUE(device);
        EXPECT_EQ(device->Backend(), AudioBackendKind::Null);
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(capture.Contains("[AudioDevice]"));
        // The game runs on: sources keep time on the null clock.
        Object* o = SceneManager::Active().CreateObject("Siren");
        auto* s = o->AddComponent<AudioSource>();
        s->SetClip(ConstantClip(0.1f, 0.1f));
        engine.Frame(Frame);
        EXPECT_TRUE(s->IsPlaying());
        // The clip lasts 0.1 s, or six frames, so ten more are enough for it to end.
        for (int i = 0; i < 10; ++i) engine.Frame(Frame);
        EXPECT_FALSE(s->IsPlaying());
        EXPECT_EQ(AudioDevice::Create(options), device);  // a second request keeps the first
    }
    // One warning had been counted right after the fallback, so the rest of the block has to add
    // exactly one more.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    Log::SetEcho(true);
}

TEST(AudioDeviceFallback, SourcesWithoutADeviceGetAQuietNullOne) {
    Log::SetEcho(false);
    LogCapture capture;
    {
        // No device is created here. By the end of the first frame there must be a null one,
        // without a warning, since no particular device was asked for.
        Engine engine;
        Object* o = SceneManager::Active().CreateObject("Step");
        auto* s = o->AddComponent<AudioSource>();
        s->SetClip(ConstantClip(0.1f, 0.05f));
        engine.Frame(Frame);
        ASSERT_TRUE(AudioDevice::Current());
        EXPECT_EQ(AudioDevice::Current()->Backend(), AudioBackendKind::Null);
        EXPECT_TRUE(s->IsPlaying());
        for (int i = 0; i < 4; ++i) engine.Frame(Frame);
        EXPECT_FALSE(s->IsPlaying());
    }
    // The device made on demand must not outlive the engine.
    EXPECT_FALSE(AudioDevice::Current());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
    Log::SetEcho(true);
}

}  // namespace
