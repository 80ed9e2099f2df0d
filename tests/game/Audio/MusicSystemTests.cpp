// The music on the real engine (null audio): loop counts, weighted picks, the crossfade's gains
// with a volume change mid-fade, the combat state that follows only the player's wanted level,
// and the stop and resume around a death or arrest.
#include <gtest/gtest.h>

#include "engine/Audio/Synth.h"
#include "game/Audio/AudioSettingsService.h"
#include "game/Audio/MusicSystem.h"
#include "game/Core/GameEvents.h"
#include "game/Systems/Wanted/WantedFixture.h"
#include "support/GameDomainReset.h"

namespace {

using game::MusicProfile;
using game::MusicSystem;
using game::MusicTrackEntry;
using State = game::MusicSystem::MusicState;

// The name matters as much as the length: tests compare it through Track and use it to spot a
// track that should not be picked.
engine::AudioClipPtr Clip(float seconds, const char* name) {
    return engine::Synth::ToClip(engine::Synth::Tone(engine::Synth::Shape::Sine, 220.0f, seconds, 0.5f, 8000), name);
}

class MusicTest : public wanted_test::WantedFixture {
protected:
    // The fixture comes down first and the domain reset follows. State set outside the scene, such
    // as the music volume changed through AudioSettingsService, would otherwise carry over into
    // the next test.
    void TearDown() override {
        WantedFixture::TearDown();
        testing_support::ResetGameDomainState();
    }
    // One track per state, each with weight 1 and exactly one loop, so neither the pick nor the
    // length is random. The peak volumes differ, 0.8 for calm and 0.6 for fight, so the fade
    // checks can tell the two voices apart.
    std::shared_ptr<MusicProfile> Profile(float fade = 1.0f) {
        auto p = std::make_shared<MusicProfile>();
        p->musicFadeSeconds = fade;
        p->ambientLoop = Clip(1.0f, "amb");
        p->defaultTracks = {{calm, 0.8f, 1.0f, 1, 1}};
        p->combatTracks = {{fight, 0.6f, 1.0f, 1, 1}};
        return p;
    }
    // The object stays inactive while the component is added, so the profile is already set when
    // the system wakes. The single Step then lets it start. A null profile is allowed and is
    // itself a case under test.
    MusicSystem* Make(std::shared_ptr<MusicProfile> p) {
        engine::Object* o = Create("Music");
        o->SetActive(false);
        auto* m = o->AddComponent<MusicSystem>();
        m->profile = p;
        o->SetActive(true);
        Step();
        return m;
    }
    // With no current track this gives an empty string, so a failed comparison reports a name
    // instead of dereferencing null.
    const char* Track(MusicSystem* m) { return m->CurrentTrack() ? m->CurrentTrack()->clip->Name().c_str() : ""; }

    // Four seconds is long enough that, with one loop and a 1 s fade, the next fade is due only
    // about 3 s in, after the 1.1 s that the crossfade test waits.
    engine::AudioClipPtr calm = Clip(4.0f, "calm");
    engine::AudioClipPtr fight = Clip(4.0f, "fight");
};

// loopsLow and loopsHigh bound the drawn count. secondsPerLoop is kept apart from clipSeconds
// because a very short clip is charged more time than it lasts.
struct LoopCase {
    const char* name;
    int minLoops, maxLoops;
    float clipSeconds;
    int loopsLow, loopsHigh;
    float secondsPerLoop;
};

class MusicLoopTest : public MusicTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(MusicLoopTest, TrackChangeComesAfterTheDrawnLoops) {
    const LoopCase& c = GetParam();
    auto p = Profile(0.0f);
    p->defaultTracks = {{Clip(c.clipSeconds, "t"), 0.8f, 1.0f, c.minLoops, c.maxLoops}};
    MusicSystem* m = Make(p);
    // The count is drawn at random, so one start would prove little. Make has already started
    // playback, hence the stop before each new start. No frame runs between reading the time and
    // starting, so the two agree.
    for (int i = 0; i < 20; ++i) {
        m->StopImmediate();
        const float start = engine::Time::GameTime();
        m->StartPlayback();
        ASSERT_GE(m->CurrentLoops(), c.loopsLow);
        ASSERT_LE(m->CurrentLoops(), c.loopsHigh);
        // For the tiny clip this expects 2 x 0.1 = 0.2 s, not the 0.04 s that the clip itself
        // would take.
        EXPECT_NEAR(m->NextTrackChangeTime() - start, c.secondsPerLoop * static_cast<float>(m->CurrentLoops()), 1e-3f);
    }
}

// The labels become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Loops, MusicLoopTest,
                         ::testing::Values(LoopCase{"ZeroMeansOnce", 0, 0, 1.0f, 1, 1, 1.0f},
                                           LoopCase{"MinAboveMaxPlaysMin", 4, 2, 1.0f, 4, 4, 1.0f},
                                           LoopCase{"Range", 1, 3, 1.0f, 1, 3, 1.0f},
                                           LoopCase{"TinyClipCountsTenthPerLoop", 2, 2, 0.02f, 2, 2, 0.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicTest, TheNextTrackFadesInBeforeTheLoopsEnd) {
    auto p = Profile(0.5f);
    // Two loops of 4 s put the track change 8 s after the start and the fade at 7.5 s.
    p->defaultTracks = {{calm, 0.8f, 1.0f, 2, 2}, {fight, 0.8f, 1.0f, 2, 2}};
    MusicSystem* m = Make(p);
    EXPECT_NEAR(m->NextTrackFadeTime() - m->NextTrackChangeTime(), -0.5f, 1e-3f);
    const float fadeAt = m->NextTrackFadeTime();
    // Stopping 0.05 s into a fade of 0.5 s leaves the system certain to be still mid-fade.
    StepSeconds(fadeAt - engine::Time::GameTime() + 0.05f);
    EXPECT_TRUE(m->IsFading());
    // The incoming track has already booked its own fade, about 7.5 s further on. An unchanged
    // time would mean nothing had been scheduled after the switch.
    EXPECT_GT(m->NextTrackFadeTime(), fadeAt + 3.0f);
}

TEST_F(MusicTest, PicksFollowTheWeightsAndZeroWeightsTakeTheFirstClip) {
    auto p = Profile();
    // A negative weight counts as zero, so the total is 1 + 3 = 4 and fight should take 3/4 of the
    // picks. If -5 were summed in, the shares would be meaningless.
    p->defaultTracks = {{calm, 0.8f, 1.0f, 1, 1}, {fight, 0.8f, 3.0f, 1, 1}, {Clip(1, "never"), 0.8f, -5.0f, 1, 1}};
    MusicSystem* m = Make(p);
    // A fixed seed makes the 4000 draws repeatable. The tolerance of 0.03 is over four standard
    // deviations wide as well.
    m->Rng().Seed(7);
    int fights = 0, nevers = 0;
    for (int i = 0; i < 4000; ++i) {
        const MusicTrackEntry* e = m->PickTrack(State::Default);
        fights += e->clip == fight;
        nevers += e->clip->Name() == "never";
    }
    EXPECT_NEAR(fights / 4000.0, 0.75, 0.03);
    EXPECT_EQ(nevers, 0);

    // With no weight to draw by, the first entry that has a clip wins each time: the null entry is
    // passed over and calm, further down, is not reached.
    p->defaultTracks = {{nullptr, 0.8f, 0.0f, 1, 1}, {fight, 0.8f, 0.0f, 1, 1}, {calm, 0.8f, 0.0f, 1, 1}};
    for (int i = 0; i < 50; ++i) EXPECT_EQ(m->PickTrack(State::Default)->clip, fight);
    // The combat list still holds its track; the switch alone makes the pick null.
    p->combatTracksEnabled = false;
    EXPECT_EQ(m->PickTrack(State::Combat), nullptr);
}

TEST_F(MusicTest, CrossfadeGainsFollowTheFractionAndAVolumeChangeMidFade) {
    MusicSystem* m = Make(Profile(1.0f));
    StepSeconds(1.1f);  // the first track has faded in
    ASSERT_FALSE(m->IsFading());
    engine::AudioSource* calmVoice = m->ActiveSource();
    EXPECT_NEAR(calmVoice->Volume(), 0.8f, 1e-4f);

    // The switch takes effect inside the call, with no frame stepped: the other source is already
    // the active one, at zero gain, while the old one still has its full volume.
    m->SetCombatActive(true);
    engine::AudioSource* fightVoice = m->ActiveSource();
    ASSERT_NE(fightVoice, calmVoice);
    EXPECT_EQ(m->CurrentState(), State::Combat);
    EXPECT_NEAR(fightVoice->Volume(), 0.0f, 1e-4f);  // fraction 0
    EXPECT_NEAR(calmVoice->Volume(), 0.8f, 1e-4f);

    // Thirty frames of 1/60 s are half of the 1 s fade. The gains are linear, so fight is at 0.5 x
    // 0.6 = 0.3 and calm at 0.5 x 0.8 = 0.4.
    Step(30);  // fraction 0.5
    EXPECT_NEAR(m->FadeFraction(), 0.5f, 1e-3f);
    EXPECT_NEAR(fightVoice->Volume(), 0.5f * 0.6f, 1e-3f);
    EXPECT_NEAR(calmVoice->Volume(), 0.5f * 0.8f, 1e-3f);

    // The new volume must reach both voices without waiting for a frame, and must scale the fade
    // rather than restart it: 0.3 becomes 0.15 and 0.4 becomes 0.2.
    game::AudioSettingsService::SetMusicVolume(0.5f, false);
    EXPECT_NEAR(fightVoice->Volume(), 0.5f * 0.5f * 0.6f, 1e-3f);
    EXPECT_NEAR(calmVoice->Volume(), 0.5f * 0.5f * 0.8f, 1e-3f);

    Step(31);  // fraction 1: the old voice is gone
    EXPECT_FALSE(m->IsFading());
    EXPECT_FALSE(calmVoice->IsPlaying());
    EXPECT_NEAR(fightVoice->Volume(), 0.5f * 0.6f, 1e-3f);
}

TEST_F(MusicTest, CombatFollowsOnlyThePlayersWantedLevel) {
    MusicSystem* m = Make(Profile());
    ASSERT_TRUE(m->BoundToWantedSystem());
    engine::Object* npc = MakeNpc("Thug", game::NpcFaction::Gang);
    // The first crime is the NPC's. Its level is asserted as raised, so the music staying in
    // Default shows the event was ignored and not that it was missing.
    Crime(game::CrimeType::Gunshot, npc);
    ASSERT_NE(Level(npc), game::WantedLevel::None);
    Step();
    EXPECT_EQ(m->CurrentState(), State::Default);

    // Without an actor the crime is the player's. The state is checked with no Step in between, so
    // the change has to arrive through the event and not by polling.
    Crime(game::CrimeType::Gunshot);
    ASSERT_NE(Level(), game::WantedLevel::None);
    EXPECT_EQ(m->CurrentState(), State::Combat);
    EXPECT_STREQ(Track(m), "fight");

    wanted->ClearWanted(player);
    EXPECT_EQ(m->CurrentState(), State::Default);
    EXPECT_STREQ(Track(m), "calm");
}

TEST_F(MusicTest, RebindingListensToTheWantedSystemOnce) {
    MusicSystem* m = Make(Profile());
    // This count already includes the music's own listener, which is why the last check expects
    // one fewer once the system is disabled.
    const size_t before = wanted->WantedLevelChanged.ListenerCount();
    for (int i = 0; i < 3; ++i) {
        m->SetEnabled(false);
        m->SetEnabled(true);
    }
    // Running on lets a second subscription made on some later frame show up in the count too.
    StepSeconds(2.5f);
    EXPECT_EQ(wanted->WantedLevelChanged.ListenerCount(), before);
    m->SetEnabled(false);
    EXPECT_EQ(wanted->WantedLevelChanged.ListenerCount(), before - 1);
}

TEST_F(MusicTest, MissingProfileOrTracksAndASecondInstance) {
    MusicSystem* none = Make(nullptr);
    EXPECT_FALSE(none->HasStarted());
    EXPECT_EQ(none->ActiveSource() ? none->ActiveSource()->IsPlaying() : false, false);
    // The first system must be gone before the next is made, because a later instance does not
    // take over from a living one, as the end of this test checks.
    engine::Destroy(&none->GetObject());
    Step();

    auto p = Profile();
    p->combatTracks.clear();
    p->defaultTracksEnabled = false;
    MusicSystem* m = Make(p);
    EXPECT_EQ(m->CurrentTrack(), nullptr);
    EXPECT_EQ(m->ActiveSource(), nullptr);
    EXPECT_TRUE(m->ambientSource->IsPlaying());  // the ambience plays on

    MusicSystem* second = Make(Profile());
    Step();
    EXPECT_EQ(MusicSystem::Instance(), m);
    EXPECT_TRUE(m->ambientSource->IsPlaying());
    (void)second;
}

TEST_F(MusicTest, DeathSequenceCueStopsAtOnceAndResumes) {
    MusicSystem* m = Make(Profile());
    // Half a second in, the first 1 s fade is still running, so the cue has to cut through a fade
    // and not just a steady track.
    StepSeconds(0.5f);
    game::events::MusicCues().Raise(GetScene(), game::events::MusicCue::StopImmediate);
    EXPECT_FALSE(m->HasStarted());
    EXPECT_FALSE(m->musicSourceA->IsPlaying());
    EXPECT_FALSE(m->musicSourceB->IsPlaying());
    EXPECT_FALSE(m->ambientSource->IsPlaying());
    // A zero fade time means no track change is left pending that could restart the music during
    // the sequence.
    EXPECT_EQ(m->NextTrackFadeTime(), 0.0f);
    game::events::MusicCues().Raise(GetScene(), game::events::MusicCue::ResumeWithFade);
    EXPECT_TRUE(m->HasStarted());
    EXPECT_TRUE(m->IsFading());
    EXPECT_TRUE(m->ActiveSource()->IsPlaying());
}

}  // namespace
