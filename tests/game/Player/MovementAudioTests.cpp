// Movement sounds on a real first-person player (null audio): the step loops pause and resume
// at their place, switch voice and pitch with the gait, the interval steps time their first
// sprint step, and a step or a landing is not cut off in the frame it starts.
#include <gtest/gtest.h>

#include "engine/Audio/Synth.h"
#include "engine/Core/Time.h"
#include "game/Player/FirstPersonMovementAudio.h"
#include "game/Player/PlayerMovementAudio.h"
#include "tests/game/Player/MovementFixture.h"

namespace {

using engine::Key;

engine::AudioClipPtr Clip(float seconds, const char* name) {
    return engine::Synth::ToClip(engine::Synth::Tone(engine::Synth::Shape::Sine, 200.0f, seconds, 0.5f, 8000), name);
}

class MovementAudioTest : public testing_support::MovementFixture {
protected:
    void SetUp() override {
        MovementFixture::SetUp();
        Ground();
        MakePlayer({0, 0.05f, 0});
        Seconds(0.5f);  // settled on the ground
        ASSERT_TRUE(controller->IsGrounded());
    }
    game::FirstPersonMovementAudio* Loops() {
        engine::Object* o = Create("MovementAudio", &controller->GetTransform());
        o->SetActive(false);
        auto* a = o->AddComponent<game::FirstPersonMovementAudio>();
        a->CreateVoices();
        a->stepsLoop = Clip(2.0f, "loop");
        a->jumpClips = {Clip(0.3f, "jump")};
        a->landingClips = {Clip(0.3f, "land")};
        o->SetActive(true);
        return a;
    }
    game::PlayerMovementAudio* Steps() {
        auto* a = controller->GetObject().AddComponent<game::PlayerMovementAudio>();
        auto set = std::make_shared<game::PlayerMovementAudioSet>();
        set->walkClips = {Clip(0.2f, "walk")};
        set->sprintClips = {Clip(0.2f, "sprint")};
        set->landClips = {Clip(0.4f, "land")};
        a->audioSet = set;
        return a;
    }
};

TEST_F(MovementAudioTest, StepLoopsPauseInPlaceAndFollowTheGait) {
    game::FirstPersonMovementAudio* a = Loops();
    Press(Key::W);
    Seconds(0.6f);
    ASSERT_TRUE(a->stepsSource->IsPlaying());
    EXPECT_FALSE(a->runSource->IsPlaying());
    EXPECT_FLOAT_EQ(a->stepsSource->Pitch(), 1.0f);

    // Sprinting: the run voice takes over in the same frame the flag turns on.
    Press(Key::LeftShift);
    for (int i = 0; i < 60 && !controller->IsSprinting(); ++i) Frame();
    ASSERT_TRUE(controller->IsSprinting());
    EXPECT_TRUE(a->runSource->IsPlaying());
    EXPECT_TRUE(a->stepsSource->IsPaused());
    EXPECT_FLOAT_EQ(a->runSource->Pitch(), 1.2f);

    // Leaving the ground pauses the run loop at once.
    Press(Key::Space);
    for (int i = 0; i < 30 && controller->IsGrounded(); ++i) Frame();
    ASSERT_FALSE(controller->IsGrounded());
    EXPECT_TRUE(a->runSource->IsPaused());
    EXPECT_TRUE(a->jumpSource->IsPlaying());
    Release(Key::Space);
    Release(Key::LeftShift);
    Release(Key::W);
    for (int i = 0; i < 120 && !controller->IsGrounded(); ++i) Frame();
    EXPECT_TRUE(a->landingSource->IsPlaying());

    // Standing still keeps the walk loop's place; walking again resumes from there.
    Seconds(1.0f);
    ASSERT_TRUE(a->stepsSource->IsPaused());
    const float held = a->stepsSource->Time();
    EXPECT_GT(held, 0.3f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(a->stepsSource->Time(), held);
    Press(Key::W);
    Seconds(0.3f);
    EXPECT_TRUE(a->stepsSource->IsPlaying());
    EXPECT_GT(a->stepsSource->Time(), held);
    EXPECT_LT(a->stepsSource->Time(), held + 0.5f);

    // The game paused mid-stride: the loop holds its place and goes on when the game does.
    engine::Time::SetTimeScale(0.0f);
    Frame();
    ASSERT_TRUE(a->stepsSource->IsPaused());
    const float pausedAt = a->stepsSource->Time();
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(a->stepsSource->Time(), pausedAt);
    engine::Time::SetTimeScale(1.0f);
    Seconds(0.2f);
    EXPECT_TRUE(a->stepsSource->IsPlaying());
    EXPECT_GT(a->stepsSource->Time(), pausedAt);
    EXPECT_LT(a->stepsSource->Time(), pausedAt + 0.4f);

    a->SetAudioSourcesEnabled(false);
    EXPECT_FALSE(a->stepsSource->IsPlaying());
    EXPECT_FALSE(a->stepsSource->Enabled());
}

TEST_F(MovementAudioTest, FirstSprintStepComesAfterTheSprintInterval) {
    game::PlayerMovementAudio* a = Steps();
    Press(Key::W);
    Press(Key::LeftShift);
    int frames = 0;
    while (a->StepsPlayed() == 0 && frames < 120) {
        Frame();
        ++frames;
    }
    ASSERT_EQ(a->StepsPlayed(), 1);
    // The first step needs the body to pass minMoveSpeed, then a whole interval: never at once.
    const float seconds = static_cast<float>(frames) * FrameTime;
    EXPECT_GE(seconds, 0.33f);
    EXPECT_LT(seconds, 0.33f + 0.2f);
    // Once sprinting, steps come every 0.33 s.
    ASSERT_TRUE(controller->IsSprinting());
    Seconds(1.0f);
    EXPECT_NEAR(a->StepsPlayed(), 4, 1);
}

TEST_F(MovementAudioTest, AWalkingStepRingsOutAndStandingStillStopsIt) {
    game::PlayerMovementAudio* a = Steps();
    Press(Key::W);
    while (a->StepsPlayed() == 0) Frame();
    // The step was started this frame and is still heard the next one.
    EXPECT_TRUE(a->audioSource->IsPlaying());
    Frame();
    EXPECT_TRUE(a->audioSource->IsPlaying());
    Release(Key::W);
    Seconds(0.5f);
    EXPECT_FALSE(a->audioSource->IsPlaying());
    EXPECT_EQ(a->StepTimer(), 0.0f);

    // A landing while standing still is heard, not cut off in its own frame.
    Press(Key::Space);
    Frame();
    Release(Key::Space);
    for (int i = 0; i < 120 && controller->IsGrounded(); ++i) Frame();
    for (int i = 0; i < 120 && !controller->IsGrounded(); ++i) Frame();
    ASSERT_TRUE(controller->IsGrounded());
    EXPECT_TRUE(a->audioSource->IsPlaying());
}

}  // namespace
