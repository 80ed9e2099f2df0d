/*
 * Turns a component's settings into voice parameters and drives device voices through handles.
 * Params builds a cleaned snapshot of settings and position, which is used to start a voice and to
 * refresh it later. The handles can outlive their voices, so methods ask the device for the state
 * before relying on one. SyncVoices refreshes live voices and drops ended ones, while loop and
 * pitch changes also go out at once through PushMain. Enabling registers the source with the
 * device, and disabling stops its voices before unregistering it.
 */
#include "engine/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio/AudioDevice.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"

namespace engine {

void AudioSource::SetClip(AudioClipPtr clip) {
    // Setting the same clip again must not cut off the voice or lose a position stored by SetTime.
    if (clip == clip_) return;
    if (main_) {
        if (AudioDevice* d = AudioDevice::Current()) d->StopVoice(main_);
        main_ = {};
    }
    clip_ = std::move(clip);
    startTime_ = 0.0;
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    PushMain();
}

void AudioSource::PushMain() {
    AudioDevice* device = AudioDevice::Current();
    if (device && main_) device->UpdateVoice(main_, Params(1.0f, loop_));
}

void AudioSource::SetVolume(float volume) {
    if (std::isfinite(volume)) volume_ = Clamp01(volume);
}

void AudioSource::SetPitch(float pitch) {
    if (!std::isfinite(pitch)) return;
    pitch_ = Clamp(pitch, audio_math::MinPitch, audio_math::MaxPitch);
    PushMain();
}

void AudioSource::SetSpatialBlend(float blend) {
    if (std::isfinite(blend)) spatialBlend_ = Clamp01(blend);
}

void AudioSource::SetMinDistance(float metres) {
    // The two distances are clamped independently, so they can be set in either order. Params
    // repairs a crossed pair for the voice alone: with min 10 and max 5, maxDistance_ stays 5 but
    // the voice gets 10.01.
    if (std::isfinite(metres)) minDistance_ = Clamp(metres, audio_math::MinDistanceLimit, audio_math::MaxDistanceLimit);
}

void AudioSource::SetMaxDistance(float metres) {
    if (std::isfinite(metres)) maxDistance_ = Clamp(metres, audio_math::MinDistanceLimit, audio_math::MaxDistanceLimit);
}

VoiceParams AudioSource::Params(float gainScale, bool loop) const {
    VoiceParams p;
    p.gain = volume_ * gainScale;
    p.pitch = pitch_;
    p.loop = loop;
    p.spatialBlend = spatialBlend_;
    p.rolloff = rolloff_;
    p.minDistance = minDistance_;
    p.maxDistance = maxDistance_;
    p.position = GetTransform().Position();
    return audio_math::Sanitized(p);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource", Str("'{}' cannot play while it is disabled or inactive.", Name()));
        return;
    }
    if (!clip_) return;
    AudioDevice* device = AudioDevice::GetOrCreate();
    if (!device) return;
    // This check comes before the start path, so a paused voice keeps its position. UnPause also
    // resumes the paused one-shots.
    if (IsPaused()) {
        UnPause();
        return;
    }
    if (device->State(main_) == VoiceState::Playing) {
        device->SeekVoice(main_, 0.0);
        return;
    }
    device->StopVoice(main_);
    // startTime_ is used up by this start, so a later Play begins at 0 unless SetTime stores a new
    // position.
    main_ = device->StartVoice(clip_, Params(1.0f, loop_), startTime_);
    startTime_ = 0.0;
}

void AudioSource::Pause() {
    AudioDevice* device = AudioDevice::Current();
    if (!device) return;
    device->PauseVoice(main_, true);
    for (const OneShot& s : oneShots_) device->PauseVoice(s.voice, true);
}

void AudioSource::UnPause() {
    AudioDevice* device = AudioDevice::Current();
    if (!device) return;
    device->PauseVoice(main_, false);
    for (const OneShot& s : oneShots_) device->PauseVoice(s.voice, false);
}

void AudioSource::Stop() {
    startTime_ = 0.0;
    AudioDevice* device = AudioDevice::Current();
    if (device) {
        device->StopVoice(main_);
        for (const OneShot& s : oneShots_) device->StopVoice(s.voice);
    }
    main_ = {};
    oneShots_.clear();
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip || !IsActiveAndEnabled()) return;
    AudioDevice* device = AudioDevice::GetOrCreate();
    if (!device) return;
    float scale = std::isfinite(volumeScale) ? Clamp01(volumeScale) : 1.0f;
    // Ended one-shots are dropped first so they don't count towards the limit; paused ones still
    // do. New entries go to the back, which makes the front one the oldest.
    PruneOneShots(*device);
    if (oneShots_.size() >= static_cast<size_t>(MaxOneShots)) {
        device->StopVoice(oneShots_.front().voice);
        oneShots_.erase(oneShots_.begin());
    }
    VoiceHandle voice = device->StartVoice(clip, Params(scale, false));
    if (voice) oneShots_.push_back({voice, scale});
}

bool AudioSource::IsPlaying() const {
    const AudioDevice* device = AudioDevice::Current();
    if (!device) return false;
    if (device->State(main_) == VoiceState::Playing) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [&](const OneShot& s) { return device->State(s.voice) == VoiceState::Playing; });
}

bool AudioSource::IsPaused() const {
    const AudioDevice* device = AudioDevice::Current();
    return device && device->State(main_) == VoiceState::Paused;
}

float AudioSource::Time() const {
    const AudioDevice* device = AudioDevice::Current();
    // Without a live main voice this reports the stored start position, so a SetTime before Play
    // reads back.
    if (device && device->State(main_) != VoiceState::None) return static_cast<float>(device->VoiceTime(main_));
    return static_cast<float>(startTime_);
}

void AudioSource::SetTime(float seconds) {
    if (!std::isfinite(seconds)) return;
    double t = std::max(0.0, static_cast<double>(seconds));
    // With a 3 s clip, a request for 5 s becomes 3 s and one for -1 s becomes 0. Without a clip
    // there is no upper bound.
    if (clip_) t = std::min(t, clip_->LengthD());
    AudioDevice* device = AudioDevice::Current();
    if (device && device->State(main_) != VoiceState::None) {
        device->SeekVoice(main_, t);
    } else {
        startTime_ = t;
    }
}

void AudioSource::PlayClipAtPoint(const AudioClipPtr& clip, const Vec3& position, float volume) {
    if (!clip) return;
    if (AudioDevice* device = AudioDevice::GetOrCreate()) device->PlayAtPoint(clip, position, volume);
}

void AudioSource::OnEnable() {
    if (AudioDevice* device = AudioDevice::GetOrCreate()) {
        device->AddSource(*this);
        // Records that AddSource was called, so OnDisable calls RemoveSource only for a source
        // that was added.
        registered_ = true;
    }
    // The first play waits for Start, when whoever built the object has set the clip.
    if (IsStarted() && playOnAwake_) Play();
}

void AudioSource::Start() {
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
    // Stopping first clears the handles and the stored position, so a source that is enabled again
    // begins from the start of its clip.
    Stop();
    if (registered_) {
        if (AudioDevice* device = AudioDevice::Current()) device->RemoveSource(*this);
        registered_ = false;
    }
}

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::PruneOneShots(AudioDevice& device) {
    std::erase_if(oneShots_, [&](const OneShot& s) { return device.State(s.voice) == VoiceState::None; });
}

void AudioSource::SyncVoices(AudioDevice& device) {
    if (main_) {
        if (device.State(main_) == VoiceState::None) {
            // Clearing the handle of an ended voice lets PushMain skip it.
            main_ = {};
        } else {
            device.UpdateVoice(main_, Params(1.0f, loop_));
        }
    }
    PruneOneShots(device);
    // The scale is stored per one-shot so that later volume changes reach it too: volume 0.5 with
    // scale 0.5 gives a gain of 0.25.
    for (const OneShot& s : oneShots_) device.UpdateVoice(s.voice, Params(s.scale, false));
}

}  // namespace engine
