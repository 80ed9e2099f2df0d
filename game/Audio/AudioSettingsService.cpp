/*
 * Holds both volumes in one process-wide state that is filled from the settings on first need. The
 * setters hand their value to Change, which loads, limits, compares and optionally saves it; only
 * a real change goes on to the listeners of the events, and for sound to the audio listener first.
 */
#include "game/Audio/AudioSettingsService.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Audio/AudioListener.h"
#include "engine/Core/Math.h"
#include "engine/Platform/SettingsStore.h"

namespace game {
namespace {

struct AudioSettingsState {
    bool initialized = false;
    float soundVolume = 1.0f;
    float musicVolume = 1.0f;
};

AudioSettingsState& S() {
    static AudioSettingsState s;
    return s;
}

// A stored value that is not finite becomes full volume, whereas Change keeps the current volume
// in that case.
float Clamp01Finite(float v) { return engine::IsFinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

// The tolerance grows with the values: near 0.5 it is about 0.0000005. The tiny floor lets 0 match
// 0, because the comparison is strict.
bool Approximately(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) < std::max(0.000001f * scale, 8.0f * std::numeric_limits<float>::denorm_min());
}

// Stores `value` in `slot` and writes it under `key`; false when it is no change.
bool Change(float& slot, float value, const char* key, bool store) {
    // Loading must come first: otherwise the new value would be compared with the default, and a
    // later load would overwrite it.
    AudioSettingsService::Initialize();
    // 1.5 becomes 1; NaN or infinity becomes the held value and so counts as no change.
    const float v = engine::IsFinite(value) ? std::clamp(value, 0.0f, 1.0f) : slot;
    if (Approximately(v, slot)) return false;
    slot = v;
    if (store) {
        engine::SettingsStore& settings = engine::SettingsStore::Instance();
        settings.SetFloat(key, v);
        settings.Flush();
    }
    return true;
}

}  // namespace

void AudioSettingsService::Initialize() {
    AudioSettingsState& s = S();
    if (!s.initialized) {
        s.initialized = true;
        const engine::SettingsStore& store = engine::SettingsStore::Instance();
        s.soundVolume = Clamp01Finite(store.GetFloat(SoundVolumeKey, 1.0f));
        s.musicVolume = Clamp01Finite(store.GetFloat(MusicVolumeKey, 1.0f));
    }
    // Runs on repeated calls too, which puts the held volume back after ApplySoundVolume has set
    // another.
    engine::AudioListener::SetVolume(s.soundVolume);
}

void AudioSettingsService::SetSoundVolume(float value, bool store) {
    AudioSettingsState& s = S();
    if (!Change(s.soundVolume, value, SoundVolumeKey, store)) return;
    engine::AudioListener::SetVolume(s.soundVolume);
    SoundVolumeChanged.Raise(s.soundVolume);
}

void AudioSettingsService::SetMusicVolume(float value, bool store) {
    AudioSettingsState& s = S();
    if (!Change(s.musicVolume, value, MusicVolumeKey, store)) return;
    MusicVolumeChanged.Raise(s.musicVolume);
}

void AudioSettingsService::ApplySoundVolume(float value) {
    // Tested before the clamp, which would let NaN through.
    if (!engine::IsFinite(value)) return;
    engine::AudioListener::SetVolume(std::clamp(value, 0.0f, 1.0f));
}

float AudioSettingsService::SoundVolume() { return S().soundVolume; }
float AudioSettingsService::MusicVolume() { return S().musicVolume; }
bool AudioSettingsService::IsInitialized() { return S().initialized; }

void AudioSettingsService::ResetDomainState() {
    // Assigned in place, so the next Initialize reads the settings again; the audio listener keeps
    // its present volume until then.
    S() = AudioSettingsState{};
    SoundVolumeChanged.Clear();
    MusicVolumeChanged.Clear();
}

}  // namespace game
