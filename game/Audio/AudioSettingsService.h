#pragma once
// The player's sound and music volumes, 0..1, stored under "SoundVolume" and "MusicVolume"
// (1 when absent, clamped where read). The sound volume is the audio listener's global volume;
// the music volume is announced to the music player and every music-scaled source through
// MusicVolumeChanged. A change to the value already held (within float rounding) is no change:
// nothing is written and nothing raised.
#include "engine/Core/Event.h"

namespace game {

class AudioSettingsService {
public:
    static constexpr const char* SoundVolumeKey = "SoundVolume";
    static constexpr const char* MusicVolumeKey = "MusicVolume";

    // Reads the stored volumes the first time; every time applies the sound volume.
    static void Initialize();
    static void SetSoundVolume(float value, bool store);
    static void SetMusicVolume(float value, bool store);
    // The listener volume without storing (a preview, the background mute's return).
    static void ApplySoundVolume(float value);
    static float SoundVolume();
    static float MusicVolume();
    static bool IsInitialized();
    // Not initialised, both volumes 1, no listeners.
    static void ResetDomainState();

    static inline engine::Event<float> SoundVolumeChanged;
    static inline engine::Event<float> MusicVolumeChanged;
};

}  // namespace game
