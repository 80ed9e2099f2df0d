/*
 * Multiplies a base volume by the music setting on waking, on enabling and at each change event.
 */
#include "game/Audio/MusicVolumeSource.h"

#include <algorithm>
#include <cmath>

#include "game/Audio/AudioSettingsService.h"

namespace game {

namespace {
float ClampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void MusicVolumeSource::Awake() {
    if (!source) source = GetComponent<engine::AudioSource>();
    // Has to precede Apply, which overwrites the source's volume. Captured afterwards, a source at
    // 0.8 under a setting of 0.5 would have base 0.4 and play at 0.2.
    if (captureInitialVolumeOnAwake && source) baseVolume = ClampVolume(source->Volume());
    AudioSettingsService::Initialize();
    Apply(AudioSettingsService::MusicVolume());
}

void MusicVolumeSource::OnEnable() {
    if (!handle_) handle_ = AudioSettingsService::MusicVolumeChanged.Subscribe([this](float v) { Apply(v); });
    // Catches up with changes made while this component was disabled and unsubscribed.
    Apply(AudioSettingsService::MusicVolume());
}

void MusicVolumeSource::OnDisable() {
    if (handle_) AudioSettingsService::MusicVolumeChanged.Unsubscribe(handle_);
    handle_ = 0;
}

void MusicVolumeSource::Apply(float musicVolume) {
    if (engine::AudioSource* s = source.Get()) s->SetVolume(ClampVolume(ClampVolume(musicVolume) * ClampVolume(baseVolume)));
}

}  // namespace game
