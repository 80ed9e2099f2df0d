#pragma once
// Private to engine/Audio: what a backend does for the AudioDevice. The device owns the voice
// table, the cap and stealing; a backend only plays what it is told. Ids are backend-local,
// 0 = none. All calls come from the main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Audio/AudioVoice.h"

namespace engine::audio_detail {

using BackendVoiceId = std::uint32_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual std::string DeviceName() const = 0;
    // Most voices the backend can play at once.
    virtual int VoiceLimit() const = 0;

    // Starts the clip at `offsetSeconds` (wrapped into the clip); 0 when no voice can be made.
    virtual BackendVoiceId Start(const AudioClipPtr& clip, const VoiceParams& params, double offsetSeconds) = 0;
    virtual void Update(BackendVoiceId id, const VoiceParams& params) = 0;
    virtual void SetPaused(BackendVoiceId id, bool paused) = 0;
    // Ends the voice and frees its id.
    virtual void Stop(BackendVoiceId id) = 0;
    // Played to the end (a looping voice never finishes).
    virtual bool IsFinished(BackendVoiceId id) const = 0;
    // Playback position in seconds of the clip.
    virtual double Offset(BackendVoiceId id) const = 0;
    virtual void Seek(BackendVoiceId id, double seconds) = 0;

    virtual void SetListener(const ListenerPose& pose) = 0;
    // Brackets a frame's parameter changes so they take effect together.
    virtual void BeginUpdates() {}
    virtual void EndUpdates() {}
    // Real seconds since the previous frame: the null backend's clock.
    virtual void Advance(double seconds) {}
    // Loopback only: renders interleaved stereo floats (frames × 2 values).
    virtual int OutputSampleRate() const { return 0; }
    virtual bool Render(int frames, float* out) { return false; }
    // Frees what no clip needs any more (uploaded copies of clips that are gone).
    virtual void Collect() {}
};

}  // namespace engine::audio_detail
