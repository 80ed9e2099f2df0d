#pragma once
// Private to engine/Audio: the silent backend. Voices keep a play position on a simulated clock
// that the device advances by real frame time, so clips end, loops wrap and pauses hold exactly
// as they would on a sound card.
#include <vector>

#include "engine/Audio/AudioBackend.h"

namespace engine::audio_detail {

class NullAudioBackend : public AudioBackend {
public:
    static constexpr int Voices = 256;

    std::string DeviceName() const override { return "null"; }
    int VoiceLimit() const override { return Voices; }
    BackendVoiceId Start(const AudioClipPtr& clip, const VoiceParams& params, double offsetSeconds) override;
    void Update(BackendVoiceId id, const VoiceParams& params) override;
    void SetPaused(BackendVoiceId id, bool paused) override;
    void Stop(BackendVoiceId id) override;
    bool IsFinished(BackendVoiceId id) const override;
    double Offset(BackendVoiceId id) const override;
    void Seek(BackendVoiceId id, double seconds) override;
    void SetListener(const ListenerPose&) override {}
    void Advance(double seconds) override;

private:
    struct Voice {
        bool used = false;
        bool paused = false;
        bool finished = false;
        bool loop = false;
        double pitch = 1.0;
        double offset = 0.0;
        double length = 0.0;
    };
    Voice* Find(BackendVoiceId id);
    const Voice* Find(BackendVoiceId id) const;
    std::vector<Voice> voices_;
    std::vector<BackendVoiceId> free_;
};

}  // namespace engine::audio_detail
