#pragma once
// The game's synthesised sound set: music, ambience, voice lines and movement sounds. Every
// clip is made once per process on first use and shared afterwards (nothing is synthesised per
// play). Music and ambience are mono at MusicRate; their loops are seamless (the tail that
// rings past the loop's end is folded back onto its start).
#include <chrono>
#include <memory>

#include "engine/Audio/AudioClip.h"
#include "game/Audio/MusicProfile.h"
#include "game/Audio/VoiceSet.h"
#include "game/Player/PlayerMovementAudioSet.h"

namespace engine {
class Object;
class Scene;
}

namespace content {

constexpr int MusicRate = 32000;
constexpr int EffectRate = 44100;

// The World's calm and combat tracks and the city ambience.
game::MusicProfilePtr WorldMusicProfile();
// Looping theme of the menu scene.
engine::AudioClipPtr MenuThemeClip();
// A short sombre piece under "WASTED", and a sting under "BUSTED".
engine::AudioClipPtr DeathMusicClip();
engine::AudioClipPtr ArrestMusicClip();

enum class VoiceKind { Player, Civilian, Officer, Gang };
game::VoiceSetPtr VoiceSetFor(VoiceKind kind);

// Interval steps (PlayerMovementAudio) and the looped-step set (FirstPersonMovementAudio).
game::PlayerMovementAudioSetPtr MovementAudioSet();
engine::AudioClipPtr StepsLoopClip();
const std::vector<engine::AudioClipPtr>& SlideStartClips();

// Seconds of CPU spent synthesising the set so far in this process (each clip is made once).
double SoundSynthesisSeconds();
void AddSynthesisSeconds(double seconds);
// Runs a builder and adds its time to SoundSynthesisSeconds.
template <typename F>
auto TimedSynthesis(F&& build) {
    struct Add {
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        ~Add() { AddSynthesisSeconds(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()); }
    } timer;
    return build();
}

// The scene's music and voice arbiter (World), and the menu theme (Menu).
void AddWorldAudio(engine::Scene& scene);
void AddMenuTheme(engine::Scene& scene);
// The player's voice, movement sounds and the death and arrest music.
void AddPlayerAudio(engine::Object& player);
void AddNpcVoice(engine::Object& npc, VoiceKind kind);

}  // namespace content
