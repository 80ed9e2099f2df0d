#pragma once
// A sound emitter on an object: plays its clip on a main voice (play, pause that keeps the
// position, resume, stop, loop) and overlapping one-shots on a small pool of extra voices, at
// the object's position each frame. Settings are clamped when set; non-finite values are
// ignored. A source that is disabled (or whose object goes inactive) stops everything it plays.
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Audio/AudioVoice.h"
#include "engine/Core/Component.h"

namespace engine {

class AudioDevice;

class AudioSource : public Component {
public:
    using Rolloff = AudioRolloff;
    // One-shots playing at once on one source; a further one-shot replaces the oldest.
    static constexpr int MaxOneShots = 4;

    // A different clip stops the main voice (one-shots play on).
    void SetClip(AudioClipPtr clip);
    const AudioClipPtr& Clip() const { return clip_; }

    // Switching looping off while the main voice plays lets it finish its current pass.
    void SetLoop(bool loop);
    bool Loop() const { return loop_; }
    void SetVolume(float volume);  // 0..1
    float Volume() const { return volume_; }
    void SetPitch(float pitch);    // 0.01..3, speed and pitch together
    float Pitch() const { return pitch_; }
    // 0 = 2D (heard the same anywhere, centred), 1 = fully 3D; in between blends both.
    void SetSpatialBlend(float blend);
    float SpatialBlend() const { return spatialBlend_; }
    void SetRolloffMode(Rolloff rolloff) { rolloff_ = rolloff; }
    Rolloff RolloffMode() const { return rolloff_; }
    // Full volume up to minDistance; maxDistance is where linear rolloff reaches silence and
    // logarithmic rolloff stops falling. Kept above minDistance.
    void SetMinDistance(float metres);
    float MinDistance() const { return minDistance_; }
    void SetMaxDistance(float metres);
    float MaxDistance() const { return maxDistance_; }
    // Plays the clip when the source starts, and again whenever it is re-enabled.
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    bool PlayOnAwake() const { return playOnAwake_; }

    // From the start (or the position set with SetTime); a paused source resumes instead, and
    // a playing one restarts. Only while the source is active and enabled.
    void Play();
    // Holds the main voice and the one-shots at their positions.
    void Pause();
    void UnPause();
    // Ends the main voice and every one-shot; the position returns to 0.
    void Stop();
    // Plays a clip once beside the main voice at volume × volumeScale (0..1).
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);

    // True while the main voice or any one-shot is playing (paused voices do not count).
    bool IsPlaying() const;
    bool IsPaused() const;
    // Position of the main voice in seconds of its clip.
    float Time() const;
    void SetTime(float seconds);

    // Plays the clip once, fully 3D, at a world position; the voice belongs to no object.
    static void PlayClipAtPoint(const AudioClipPtr& clip, const Vec3& position, float volume = 1.0f);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioDevice;
    VoiceParams Params(float gainScale, bool loop) const;
    // Sends this frame's position and settings to every voice (called by the device).
    void SyncVoices(AudioDevice& device);
    void PruneOneShots(AudioDevice& device);
    // Sends the settings to the main voice at once (for changes that cannot wait a frame).
    void PushMain();

    struct OneShot {
        VoiceHandle voice;
        float scale = 1.0f;
    };

    AudioClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    float spatialBlend_ = 0.0f;
    Rolloff rolloff_ = Rolloff::Logarithmic;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    bool playOnAwake_ = true;
    bool registered_ = false;
    VoiceHandle main_;
    std::vector<OneShot> oneShots_;
    double startTime_ = 0.0;  // where the next Play starts
};

}  // namespace engine
