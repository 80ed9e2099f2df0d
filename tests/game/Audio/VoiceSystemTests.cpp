// Character voices on the real engine (null audio): the global cooldown, the cap on voices at
// once, the hearing limit agreeing with a 3D voice's rolloff, the speakers' own cooldowns, and
// the events of NPC health and the player that reach them.
#include <gtest/gtest.h>

#include "engine/Audio/AudioListener.h"
#include "engine/Audio/Synth.h"
#include "game/Audio/NpcVoice.h"
#include "game/Audio/PlayerVoice.h"
#include "game/Audio/VoiceSystem.h"
#include "game/Core/Damage/Health.h"
#include "game/NPC/NpcHealth.h"
#include "game/Player/PlayerState.h"
#include "support/GameDomainReset.h"
#include "support/SceneFixture.h"

namespace {

using game::VoiceEvent;
using game::VoiceSet;
using game::VoiceSystem;

engine::AudioClipPtr VoiceClip(float seconds, const char* name) {
    return engine::Synth::ToClip(engine::Synth::Tone(engine::Synth::Shape::Sine, 300.0f, seconds, 0.5f, 8000), name);
}

// The cooldown belongs to each speaker and event, 1.5 s unless given. It is separate from the
// global one, which all speakers share.
VoiceSet::VoiceEntry Entry(VoiceEvent e, engine::AudioClipPtr clip, float cooldown = 1.5f) {
    VoiceSet::VoiceEntry entry;
    entry.eventType = e;
    entry.clips = {std::move(clip)};
    entry.cooldown = cooldown;
    return entry;
}

class VoiceTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The listener stays at the origin, so the length of a speaker's position is its distance
        // from the ear.
        Create("Listener")->AddComponent<engine::AudioListener>();
        system = Create("VoiceSystem")->AddComponent<VoiceSystem>();
        auto s = std::make_shared<VoiceSet>();
        s->name = "Test";
        // Hurt is listed twice on purpose: lookup must return the first entry, "ouch", and leave
        // the second unused.
        s->entries = {Entry(VoiceEvent::Hurt, VoiceClip(0.5f, "ouch")), Entry(VoiceEvent::Hurt, VoiceClip(0.5f, "second")),
                      Entry(VoiceEvent::Flee, VoiceClip(0.5f, "run"), 0.0f)};
        set = s;
        StepSeconds(0.2f);  // past the global cooldown of game time 0
    }
    void TearDown() override {
        SceneFixture::TearDown();
        testing_support::ResetGameDomainState();
    }
    // The object is inactive while it is put together, so the position, the voice set and any
    // health component are in place before NpcVoice is enabled. Health is added ahead of
    // NpcHealth, and both ahead of the voice that listens to them.
    game::NpcVoice* Speaker(engine::Vec3 at, bool withHealth = false) {
        engine::Object* o = Create("Npc");
        o->SetActive(false);
        o->GetTransform().SetPosition(at);
        if (withHealth) {
            o->AddComponent<game::Health>();
            o->AddComponent<game::NpcHealth>();
        }
        auto* v = o->AddComponent<game::NpcVoice>();
        v->voiceSet = set;
        v->logPlays = false;
        o->SetActive(true);
        return v;
    }
    // This refers to the system's own counters, so each call shows the current figures.
    const VoiceSystem::Counts& Hurt() const { return system->CountsFor(VoiceEvent::Hurt); }

    VoiceSystem* system = nullptr;
    game::VoiceSetPtr set;
};

TEST_F(VoiceTest, TwoShoutsInOneFrameAndTheCapOnVoicesAtOnce) {
    game::NpcVoice* a = Speaker({2, 0, 0});
    game::NpcVoice* b = Speaker({0, 0, 2});
    EXPECT_TRUE(a->Play(VoiceEvent::Hurt));
    EXPECT_FALSE(b->Play(VoiceEvent::Hurt));
    EXPECT_EQ(system->LastRefusal(), VoiceSystem::Refusal::GlobalCooldown);
    EXPECT_EQ(Hurt().refusedGlobalCooldown, 1);
    // The refusal did not start b's own cooldown: it speaks once the global one is over.
    EXPECT_EQ(b->NextPlayTime(VoiceEvent::Hurt), 0.0f);
    // Seven frames are about 0.12 s, enough to clear the global cooldown but short enough that the
    // 0.5 s lines still overlap.
    Step(7);
    EXPECT_TRUE(b->Play(VoiceEvent::Hurt));

    Step(7);
    EXPECT_TRUE(Speaker({1, 0, 1})->Play(VoiceEvent::Hurt));
    Step(7);
    // The first line began 21 frames ago, 0.35 s, so all three are still sounding. The global
    // cooldown has passed as well, which leaves the cap as the only ground for refusal.
    game::NpcVoice* fourth = Speaker({1, 0, -1});
    EXPECT_FALSE(fourth->Play(VoiceEvent::Hurt));
    EXPECT_EQ(system->LastRefusal(), VoiceSystem::Refusal::Cap);
    EXPECT_EQ(system->ActiveVoiceCount(), 3);
    StepSeconds(0.5f);  // the first line has finished and is pruned
    EXPECT_LT(system->ActiveVoiceCount(), 3);
    // Only 0.5 s has passed since the refusal, less than the 1.5 s speaker cooldown. Being
    // accepted now shows that a refusal by the cap does not start that cooldown either.
    EXPECT_TRUE(fourth->Play(VoiceEvent::Hurt));
    EXPECT_EQ(Hurt().played, 4);
}

TEST_F(VoiceTest, OnlyLinesTheListenerCanHearAreAccepted) {
    struct Case {
        float distance;
        bool npc;  // 3D with linear rolloff to silence at 20 m, else 2D
        bool played;
    };
    // The 3D voice is refused once its rolloff has reached silence at 20 m. A 2D voice has no such
    // rolloff and is held to a wider limit, between 24 and 30 m, so 24 m gives opposite answers
    // for the two kinds.
    const Case cases[] = {{19.0f, true, true}, {24.0f, true, false}, {30.0f, true, false},
                          {24.0f, false, true}, {30.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << (c.npc ? " npc" : " 2D"));
        // Without this wait an accepted line would make the next case fail on the global cooldown
        // before its distance was tested.
        Step(7);
        engine::Object* o = Create("Speaker");
        auto* source = o->AddComponent<engine::AudioSource>();
        source->SetPlayOnAwake(false);
        if (c.npc) {
            source->SetSpatialBlend(1.0f);
            source->SetRolloffMode(engine::AudioSource::Rolloff::Linear);
            source->SetMinDistance(2.0f);
            source->SetMaxDistance(20.0f);
        }
        // Calling the system directly leaves out NpcVoice and its speaker cooldown. The distance
        // comes from the position argument, since the object itself is not moved.
        EXPECT_EQ(system->TryPlay(source, set->TryGetEntry(VoiceEvent::Hurt), {c.distance, 0, 0}), c.played);
        if (!c.played) {
            EXPECT_EQ(system->LastRefusal(), VoiceSystem::Refusal::Distance);
        }
        // Stopping the source keeps accepted lines from adding up towards the cap while later
        // cases run.
        source->Stop();
    }
}

TEST_F(VoiceTest, SpeakerCooldownFirstEntryAndNpcHealthEvents) {
    game::NpcVoice* v = Speaker({3, 0, 0}, true);
    auto* health = v->GetComponent<game::NpcHealth>();
    // Raised every frame for two seconds: voiced once, then again after its 1.5 s cooldown.
    for (int i = 0; i < 120; ++i) {
        health->VoiceEvent.Raise("Hurt");
        Step();
    }
    // Played on the first frame and again at about 1.5 s; a third would come at 3 s, after the
    // loop's 2 s. Of the other 118 raises, more than 100 must be put down to the speaker's
    // cooldown, so that check has to answer before the global one.
    EXPECT_EQ(Hurt().played, 2);
    EXPECT_GT(Hurt().refusedSpeakerCooldown, 100);
    const VoiceSet::VoiceEntry* first = set->TryGetEntry(VoiceEvent::Hurt);
    EXPECT_EQ(first->clips.front()->Name(), "ouch");
    EXPECT_EQ(set->TryGetEntry(VoiceEvent::Death), nullptr);
    // No entry for the event: nothing happens and nothing is counted.
    health->VoiceEvent.Raise("Death");
    EXPECT_EQ(system->CountsFor(VoiceEvent::Death).played + system->CountsFor(VoiceEvent::Death).refusedSpeakerCooldown, 0);
    // The lookup starts from the object that carries the voice, so it must return that same
    // component.
    EXPECT_EQ(game::NpcVoice::FindPreferred(&v->GetObject()), v);
}

TEST_F(VoiceTest, ThePlayersVoiceHearsHisState) {
    // Built inactive for the same reason as the NPC speakers: PlayerState and the voice set must
    // be there when PlayerVoice wakes. The two frames after activation let it start listening
    // before the event is raised.
    engine::Object* p = Create("Player");
    p->SetActive(false);
    p->AddComponent<game::PlayerState>();
    auto* voice = p->AddComponent<game::PlayerVoice>();
    voice->voiceSet = set;
    p->SetActive(true);
    Step(2);
    p->GetComponent<game::PlayerState>()->VoiceEvent.Raise("Hurt");
    EXPECT_EQ(Hurt().played, 1);
    // The player's voice is 2D, so the camera's distance does not thin it out.
    EXPECT_EQ(voice->voiceSource->SpatialBlend(), 0.0f);
    // An accepted line starts the speaker's cooldown for the player just as it does for an NPC.
    EXPECT_GT(voice->NextPlayTime(VoiceEvent::Hurt), engine::Time::GameTime());
}

}  // namespace
