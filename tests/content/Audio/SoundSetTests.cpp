// The synthesised sound set as a listener would check it: nothing clips, nothing is silent,
// every loop's seam joins without a click (the jump across it is no larger than the steps
// inside the clip), and the clips are made once and shared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/Audio/GameSounds.h"

namespace {

struct Level {
    float peak = 0.0f;
    float rms = 0.0f;
    float maxStep = 0.0f;  // the largest jump between neighbouring samples inside the clip
    float seam = 0.0f;     // the jump from the last sample back to the first
};

Level Measure(const engine::AudioClip& c) {
    Level l;
    double sum = 0.0;
    const std::size_t n = c.Frames();
    for (std::size_t i = 0; i < n; ++i) {
        const float v = c.Sample(i, 0);
        l.peak = std::max(l.peak, std::fabs(v));
        sum += static_cast<double>(v) * v;
        if (i > 0) l.maxStep = std::max(l.maxStep, std::fabs(v - c.Sample(i - 1, 0)));
    }
    l.rms = n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : 0.0f;
    l.seam = n ? std::fabs(c.Sample(0, 0) - c.Sample(n - 1, 0)) : 0.0f;
    return l;
}

void ExpectAudible(const engine::AudioClipPtr& c, float minRms) {
    ASSERT_NE(c, nullptr);
    SCOPED_TRACE(c->Name());
    Level l = Measure(*c);
    EXPECT_LT(l.peak, 0.99f);
    EXPECT_GT(l.rms, minRms);
}

void ExpectSeamless(const engine::AudioClipPtr& c) {
    ASSERT_NE(c, nullptr);
    SCOPED_TRACE(c->Name());
    Level l = Measure(*c);
    EXPECT_LE(l.seam, l.maxStep);
    // Quiet or continuous at the seam: the ends sit well below the peak or join smoothly.
    EXPECT_LT(l.seam, 0.1f);
}

TEST(SoundSet, MusicAndAmbienceLoopWithoutClicksOrClipping) {
    game::MusicProfilePtr p = content::WorldMusicProfile();
    ASSERT_EQ(p->defaultTracks.size(), 2u);
    ASSERT_EQ(p->combatTracks.size(), 2u);
    std::vector<engine::AudioClipPtr> loops = {p->ambientLoop, content::MenuThemeClip(), content::StepsLoopClip()};
    for (const auto& t : p->defaultTracks) loops.push_back(t.clip);
    for (const auto& t : p->combatTracks) loops.push_back(t.clip);
    for (const auto& c : loops) {
        ExpectAudible(c, 0.02f);
        ExpectSeamless(c);
    }
    for (const auto& t : p->defaultTracks) EXPECT_GT(t.clip->Length(), 15.0f);
    // The ends of the one-off pieces fade to silence.
    for (const auto& c : {content::DeathMusicClip(), content::ArrestMusicClip()}) {
        ExpectAudible(c, 0.02f);
        EXPECT_LT(std::fabs(c->Sample(c->Frames() - 1, 0)), 1e-3f);
    }
    // Made once: a second call hands out the same clips.
    EXPECT_EQ(content::WorldMusicProfile(), p);
}

TEST(SoundSet, EveryVoiceAndMovementClipIsHeardAndShort) {
    using K = content::VoiceKind;
    const struct {
        K kind;
        std::vector<game::VoiceEvent> events;
    } speakers[] = {
        {K::Player, {game::VoiceEvent::Hurt, game::VoiceEvent::Death}},
        {K::Civilian, {game::VoiceEvent::Hurt, game::VoiceEvent::Flee, game::VoiceEvent::Death}},
        {K::Officer, {game::VoiceEvent::Hurt, game::VoiceEvent::Death, game::VoiceEvent::Arrest, game::VoiceEvent::Aggro}},
        {K::Gang, {game::VoiceEvent::Hurt, game::VoiceEvent::Death, game::VoiceEvent::Aggro}},
    };
    for (const auto& s : speakers) {
        game::VoiceSetPtr set = content::VoiceSetFor(s.kind);
        SCOPED_TRACE(set->name);
        EXPECT_EQ(set->entries.size(), s.events.size());
        for (game::VoiceEvent e : s.events) {
            const game::VoiceSet::VoiceEntry* entry = set->TryGetEntry(e);
            ASSERT_NE(entry, nullptr) << game::VoiceEventName(e);
            EXPECT_GE(entry->clips.size(), 2u);
            EXPECT_GT(entry->cooldown, 0.0f);
            for (const auto& c : entry->clips) {
                ExpectAudible(c, 0.05f);
                EXPECT_LT(c->Length(), 1.5f);
            }
        }
    }
    game::PlayerMovementAudioSetPtr m = content::MovementAudioSet();
    for (const auto* clips : {&m->walkClips, &m->sprintClips, &m->crouchStepClips, &m->jumpClips, &m->landClips,
                              &m->crouchStartClips, &m->crouchEndClips, &content::SlideStartClips()}) {
        ASSERT_FALSE(clips->empty());
        for (const auto& c : *clips) {
            ExpectAudible(c, 0.01f);
            EXPECT_LT(c->Length(), 1.0f);
        }
    }
}

}  // namespace
