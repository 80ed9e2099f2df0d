#pragma once
// The audio device: the process-wide service that owns every playing voice, the listener pose
// and one backend: an OpenAL output device, an OpenAL loopback device that renders to memory
// (tests), or the null backend with a simulated clock (headless runs, machines without sound).
// Units: seconds of real time, metres, plain gains (0..1). Invariants:
// - audio runs on real time: the clock never stops at time scale 0;
// - at most MaxVoices() voices play at once; a new voice takes the slot of the quietest one
//   heard (the oldest among equals), or is refused when it would be quieter still;
// - a handle names one voice for its whole life; once the voice ends it reads VoiceState::None.
// Sources and listeners register themselves while enabled; each frame (the Render hook, after
// every LateUpdate) the device sends the listener pose and every source's parameters to the
// backend, and at the start of the next frame it advances the clock and retires ended voices.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Audio/AudioVoice.h"
#include "engine/Core/Engine.h"
#include "engine/Core/Ref.h"

namespace engine {

class AudioSource;
class AudioListener;
namespace audio_detail {
class AudioBackend;
}

enum class AudioBackendKind { Device, Loopback, Null };

struct AudioOptions {
    bool headless = false;    // null backend; no device is opened
    bool loopback = false;    // render to memory instead of a sound card (tests)
    std::string deviceName;   // output device to open; empty = the system default
    int loopbackSampleRate = 48000;
    // The loopback device renders each frame's share of real time into Captured(); off, it
    // renders only through RenderSamples().
    bool loopbackRenderEachFrame = true;
    int maxVoices = 32;
};

class AudioDevice : public EngineService {
public:
    static constexpr int DefaultMaxVoices = 32;
    // Captured loopback output is kept up to this many seconds (older samples are dropped).
    static constexpr double MaxCaptureSeconds = 60.0;

    // Opens the backend the options ask for. When no output device opens, logs one warning and
    // runs on the null backend; a loopback device that cannot open falls back the same way.
    explicit AudioDevice(const AudioOptions& options = {});
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Adds a device to the current engine (the app calls this at start-up). A second call
    // returns the device already there, with a warning; null (an error) without an engine.
    static AudioDevice* Create(const AudioOptions& options);
    // The live device, or null.
    static AudioDevice* Current();
    // The live device; without one, a null device is added to the current engine so that
    // sources keep time in tests and tools that set up no audio. Null without an engine.
    static AudioDevice* GetOrCreate();

    AudioBackendKind Backend() const { return kind_; }
    const std::string& DeviceName() const { return deviceName_; }

    // Silences everything heard, whatever the listener's volume, while the app is in the
    // background; voices keep their places and go on when unmuted.
    void SetMuted(bool muted) { muted_ = muted; }
    bool Muted() const { return muted_; }

    int MaxVoices() const { return maxVoices_; }
    // Clamped to [1, what the backend can play]; voices above a lowered cap are stolen now.
    void SetMaxVoices(int count);
    int ActiveVoiceCount() const;

    struct VoiceInfo {
        std::string clip;
        float heardGain = 0.0f;  // as the listener hears it, global volume included
        double time = 0.0;       // seconds into the clip
        bool paused = false;
        bool loop = false;
        bool atPoint = false;    // a PlayClipAtPoint voice
    };
    std::vector<VoiceInfo> Voices() const;
    const ListenerPose& Listener() const { return listener_; }

    // Loopback only (empty elsewhere): renders `frames` frames now and returns them as
    // interleaved stereo floats. Rendering advances the audio clock.
    std::vector<float> RenderSamples(int frames);
    int OutputSampleRate() const;
    // Loopback output rendered each frame, interleaved stereo.
    const std::vector<float>& Captured() const { return captured_; }
    void ClearCaptured() { captured_.clear(); }

    // Voices, for AudioSource and PlayClipAtPoint. Parameters are sanitized here.
    VoiceHandle StartVoice(const AudioClipPtr& clip, const VoiceParams& params, double offsetSeconds = 0.0);
    void UpdateVoice(VoiceHandle voice, const VoiceParams& params);
    void PauseVoice(VoiceHandle voice, bool paused);
    void StopVoice(VoiceHandle voice);
    VoiceState State(VoiceHandle voice) const;
    double VoiceTime(VoiceHandle voice) const;
    void SeekVoice(VoiceHandle voice, double seconds);
    // A fully 3D voice with logarithmic rolloff (1 m to 500 m) that nothing owns.
    VoiceHandle PlayAtPoint(const AudioClipPtr& clip, const Vec3& position, float volume);

    void AddSource(AudioSource& source);
    void RemoveSource(AudioSource& source);
    // The most recently enabled live listener is the one heard through.
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);

    void BeginFrame() override;
    void Render(Scene& active) override;
    void EndFrame() override;

private:
    struct Voice {
        std::uint32_t generation = 0;
        bool used = false;
        bool paused = false;
        bool atPoint = false;
        std::uint32_t backendId = 0;
        std::uint64_t order = 0;
        AudioClipPtr clip;
        VoiceParams params;
    };
    Voice* Find(VoiceHandle voice);
    const Voice* Find(VoiceHandle voice) const;
    void Release(Voice& v);
    void RetireFinished();
    bool MakeRoom(float newGain);
    int Capacity() const;
    void Advance(double seconds);

    std::unique_ptr<audio_detail::AudioBackend> backend_;
    AudioBackendKind kind_ = AudioBackendKind::Null;
    std::string deviceName_;
    int maxVoices_ = DefaultMaxVoices;
    bool renderEachFrame_ = true;
    bool muted_ = false;
    std::vector<Voice> voices_;
    std::uint64_t nextOrder_ = 1;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioListener>> listeners_;
    ListenerPose listener_;
    double lastRealTime_ = 0.0;
    double renderDebt_ = 0.0;  // frames owed to the loopback renderer (fractional)
    std::vector<float> captured_;
    int dumpProvider_ = -1;
};

}  // namespace engine
