// Where the sound set is put into the scenes: the World's music and voice arbiter, the menu's
// theme, the player's voice, steps and sequence music, and each NPC's voice.
#include "content/Audio/GameSounds.h"

#include <cmath>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "game/Audio/MusicSystem.h"
#include "game/Audio/MusicVolumeSource.h"
#include "game/Audio/NpcVoice.h"
#include "game/Audio/PlayerVoice.h"
#include "game/Audio/VoiceSystem.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/FirstPersonMovementAudio.h"
#include "game/Player/PlayerState.h"

namespace content {

namespace {
// Running total behind the two functions below. It is a plain double with no lock, so additions
// have to come from one thread at a time.
double synthesisSeconds = 0.0;
}  // namespace

double SoundSynthesisSeconds() { return synthesisSeconds; }
void AddSynthesisSeconds(double seconds) { synthesisSeconds += seconds; }

// The logged figure is the total at this moment, rounded to whole milliseconds (0.8434 s prints
// 843). Sounds first synthesised after this point are missing from it, so the order of calls
// around this function changes what the log shows.
void AddWorldAudio(engine::Scene& scene) {
    auto* music = scene.CreateObject("MusicSystem")->AddComponent<game::MusicSystem>();
    music->profile = WorldMusicProfile();
    scene.CreateObject("VoiceSystem")->AddComponent<game::VoiceSystem>();
    engine::Log::Info("GameSounds", engine::Str("Sound set synthesised in {} ms (made once per run).",
                                                std::lround(SoundSynthesisSeconds() * 1000.0)));
}

void AddMenuTheme(engine::Scene& scene) {
    engine::Object* o = scene.CreateObject("MenuTheme");
    // The object stays inactive until clip, loop, volume and the volume component are all in
    // place, so play-on-awake meets a finished source when the object is switched on at the end.
    o->SetActive(false);
    auto* source = o->AddComponent<engine::AudioSource>();
    source->SetClip(MenuThemeClip());
    source->SetLoop(true);
    source->SetSpatialBlend(0.0f);
    source->SetVolume(0.6f);
    source->SetPlayOnAwake(true);
    o->AddComponent<game::MusicVolumeSource>()->source = source;
    o->SetActive(true);
}

// The controller and the player state are looked up once, here, so both components have to be on
// the player before this call. Without a PlayerState the sequence music is skipped.
void AddPlayerAudio(engine::Object& player) {
    engine::Scene& scene = player.GetScene();
    auto* voice = player.AddComponent<game::PlayerVoice>();
    voice->voiceSet = VoiceSetFor(VoiceKind::Player);

    engine::Object* steps = scene.CreateObject("MovementAudio", &player.GetTransform());
    steps->SetActive(false);
    auto* movement = steps->AddComponent<game::FirstPersonMovementAudio>();
    movement->controller = player.GetComponent<game::FirstPersonController>();
    movement->CreateVoices();
    const game::PlayerMovementAudioSetPtr& set = MovementAudioSet();
    movement->stepsLoop = StepsLoopClip();
    movement->jumpClips = set->jumpClips;
    movement->landingClips = set->landClips;
    movement->crouchStartClips = set->crouchStartClips;
    movement->crouchEndClips = set->crouchEndClips;
    movement->slideStartClips = SlideStartClips();
    // The three handles are dereferenced straight away, which is why this loop has to come after
    // CreateVoices.
    for (engine::AudioSource* s : {movement->stepsSource.Get(), movement->runSource.Get(), movement->crouchMoveSource.Get()})
        s->SetVolume(0.55f);
    steps->SetActive(true);

    if (auto* state = player.GetComponent<game::PlayerState>()) {
        engine::Object* m = scene.CreateObject("SequenceMusic", &player.GetTransform());
        m->SetActive(false);
        auto* source = m->AddComponent<engine::AudioSource>();
        // Unlike the menu theme this source must stay silent when its object is activated. It gets
        // no clip here; the player state receives the two clips and the source to play them on.
        source->SetPlayOnAwake(false);
        source->SetSpatialBlend(0.0f);
        source->SetVolume(0.7f);
        m->AddComponent<game::MusicVolumeSource>()->source = source;
        m->SetActive(true);
        state->deathMusic = DeathMusicClip();
        state->arrestMusic = ArrestMusicClip();
        state->sequenceMusicSource = source;
    }
}

// NPCs of one kind share a single voice set, because VoiceSetFor keeps its sets for the whole run.
// Adding another NPC therefore synthesises nothing new.
void AddNpcVoice(engine::Object& npc, VoiceKind kind) {
    auto* voice = npc.AddComponent<game::NpcVoice>();
    voice->voiceSet = VoiceSetFor(kind);
    // The world is full of speakers: their plays are counted in the dump, not logged.
    voice->logPlays = false;
}

}  // namespace content
