/*
 * Keeps a table of voice slots that mirrors what the backend is playing, and turns handles into
 * slots by index plus generation. A start request passes through clamping, retirement of ended
 * voices and the voice cap before the backend sees it; later calls look the handle up again and do
 * nothing when it is stale. BeginFrame moves the clock and then frees ended slots, Render stores
 * the listener pose and sends parameters, and EndFrame lets the backend collect. The stored pose
 * is also what ranks voices by loudness, so starts made before the next Render are judged from the
 * previous pose.
 */
#include "engine/Audio/AudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio/AudioBackend.h"
#include "engine/Audio/AudioListener.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Audio/NullAudioBackend.h"
#include "engine/Audio/OpenAlBackend.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"

namespace engine {
namespace {

// Not an owner: the constructor sets it and the destructor clears it.
AudioDevice* gCurrent = nullptr;
// Generations are unique across devices, so a handle kept from an earlier device never names
// a voice of a later one.
std::uint32_t gNextGeneration = 1;

// Skips 0 when the counter wraps, because 0 marks an empty slot: after 4294967295 the next value
// is 1.
std::uint32_t NextGeneration() {
    std::uint32_t g = gNextGeneration++;
    if (gNextGeneration == 0) gNextGeneration = 1;
    return g;
}

const char* KindName(AudioBackendKind kind) {
    switch (kind) {
        case AudioBackendKind::Device: return "device";
        case AudioBackendKind::Loopback: return "loopback";
        case AudioBackendKind::Null: return "null";
    }
    return "null";
}

}  // namespace

// A headless request leaves backend_ empty on purpose and drops into the same fallback as a failed
// open, but without the warning. The backend must exist before its name and voice limit are read.
// With a limit of 64, a request for 100 voices becomes 64 and a request for 0 becomes 1.
AudioDevice::AudioDevice(const AudioOptions& options) {
    if (gCurrent) Log::Warning("AudioDevice", "A second audio device replaces the current one.");
    gCurrent = this;
    std::string error;
    if (options.headless) {
        kind_ = AudioBackendKind::Null;
    } else if (options.loopback) {
        backend_ = audio_detail::OpenOpenAlLoopback(std::clamp(options.loopbackSampleRate, 8000, 192000), error);
        kind_ = AudioBackendKind::Loopback;
    } else {
        backend_ = audio_detail::OpenOpenAlDevice(options.deviceName, error);
        kind_ = AudioBackendKind::Device;
    }
    if (!backend_) {
        if (!options.headless) Log::Warning("AudioDevice", Str("{}; sound is off (null output).", error));
        backend_ = std::make_unique<audio_detail::NullAudioBackend>();
        kind_ = AudioBackendKind::Null;
    }
    deviceName_ = backend_->DeviceName();
    renderEachFrame_ = options.loopbackRenderEachFrame;
    maxVoices_ = std::clamp(options.maxVoices, 1, backend_->VoiceLimit());
    lastRealTime_ = Time::RealtimeSinceStartupD();
    if (kind_ == AudioBackendKind::Device) Log::Info("AudioDevice", Str("Playing through '{}'.", deviceName_));
    dumpProvider_ = StateDump::AddProvider("audio", [this](DumpValue& root) {
        DumpValue& a = root["audio"];
        a["backend"] = KindName(kind_);
        a["device"] = deviceName_;
        a["voices"] = ActiveVoiceCount();
        a["maxVoices"] = maxVoices_;
        a["volume"] = AudioListener::Volume();
        a["muted"] = muted_;
    });
}

// The dump provider goes first because its callback captures this device. Voices are released
// while the backend still exists, since Release calls into it.
AudioDevice::~AudioDevice() {
    StateDump::RemoveProvider(dumpProvider_);
    for (Voice& v : voices_) {
        if (v.used) Release(v);
    }
    backend_.reset();
    // A later device may have taken over the pointer, and destroying this one must not clear it.
    if (gCurrent == this) gCurrent = nullptr;
}

AudioDevice* AudioDevice::Create(const AudioOptions& options) {
    if (gCurrent) {
        Log::Warning("AudioDevice", "An audio device exists already; keeping it.");
        return gCurrent;
    }
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Error("AudioDevice", "There is no engine to add an audio device to.");
        return nullptr;
    }
    return &engine->AddService<AudioDevice>(options);
}

AudioDevice* AudioDevice::Current() { return gCurrent; }

// Adds the null device quietly, unlike Create; the constructor sets gCurrent, so later calls
// return that same device.
AudioDevice* AudioDevice::GetOrCreate() {
    if (gCurrent) return gCurrent;
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    AudioOptions options;
    options.headless = true;
    return &engine->AddService<AudioDevice>(options);
}

int AudioDevice::Capacity() const { return std::min(maxVoices_, backend_->VoiceLimit()); }

void AudioDevice::SetMaxVoices(int count) {
    maxVoices_ = std::clamp(count, 1, backend_->VoiceLimit());
    RetireFinished();
    while (ActiveVoiceCount() > Capacity()) MakeRoom(1e30f);
}

// Paused voices count towards the cap. Voices that have ended but are not yet retired do not, so
// the result can be lower than the number of used slots.
int AudioDevice::ActiveVoiceCount() const {
    int n = 0;
    for (const Voice& v : voices_) n += v.used && !backend_->IsFinished(v.backendId);
    return n;
}

std::vector<AudioDevice::VoiceInfo> AudioDevice::Voices() const {
    std::vector<VoiceInfo> out;
    for (const Voice& v : voices_) {
        if (!v.used || backend_->IsFinished(v.backendId)) continue;
        VoiceInfo info;
        info.clip = v.clip ? v.clip->Name() : std::string();
        // Includes the listener volume as of the last Render, so a gain of 0.5 at volume 0.4 reads
        // 0.2, and everything reads 0 once a mute has gone through Render.
        info.heardGain = v.paused ? 0.0f : audio_math::HeardGain(v.params, listener_.position) * listener_.volume;
        info.time = backend_->Offset(v.backendId);
        info.paused = v.paused;
        info.loop = v.params.loop;
        info.atPoint = v.atPoint;
        out.push_back(std::move(info));
    }
    return out;
}

int AudioDevice::OutputSampleRate() const { return backend_->OutputSampleRate(); }

std::vector<float> AudioDevice::RenderSamples(int frames) {
    if (kind_ != AudioBackendKind::Loopback) return {};
    // One call renders at most ten seconds; a negative count becomes 0 and gives an empty result.
    frames = std::clamp(frames, 0, OutputSampleRate() * 10);
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    if (frames > 0) backend_->Render(frames, out.data());
    return out;
}

// Slots are reused, so the index alone proves nothing. If slot 2 held generation 7 and now holds
// 12, a handle {2, 7} yields null. The pointer is good only until voices_ grows, which StartVoice
// can cause.
AudioDevice::Voice* AudioDevice::Find(VoiceHandle voice) {
    if (!voice || voice.index >= voices_.size()) return nullptr;
    Voice& v = voices_[voice.index];
    return v.used && v.generation == voice.generation ? &v : nullptr;
}

const AudioDevice::Voice* AudioDevice::Find(VoiceHandle voice) const {
    return const_cast<AudioDevice*>(this)->Find(voice);
}

// Resetting the slot drops its share of the clip and sets the generation back to 0, so old handles
// stop matching. The slot stays in the vector, which keeps the indices of other voices valid.
void AudioDevice::Release(Voice& v) {
    backend_->Stop(v.backendId);
    v = Voice{};
}

void AudioDevice::RetireFinished() {
    for (Voice& v : voices_) {
        if (v.used && backend_->IsFinished(v.backendId)) Release(v);
    }
}

// Frees one slot when the cap is reached: the quietest voice as heard now (a paused voice is
// silent), the oldest among equals. False when the new voice would be the quietest of all.
bool AudioDevice::MakeRoom(float newGain) {
    while (ActiveVoiceCount() >= Capacity()) {
        Voice* victim = nullptr;
        float victimGain = 0.0f;
        for (Voice& v : voices_) {
            if (!v.used) continue;
            // Listener volume is left out, so muting does not make all voices look equally quiet
            // and change which one is taken.
            float g = v.paused ? 0.0f : audio_math::HeardGain(v.params, listener_.position);
            if (!victim || g < victimGain - 1e-6f || (std::abs(g - victimGain) <= 1e-6f && v.order < victim->order)) {
                victim = &v;
                victimGain = g;
            }
        }
        // A tie favours the new voice: against a quietest gain of 0.2, a newcomer at 0.2 takes the
        // slot and one at 0.1 is refused. The small margin keeps rounding noise from deciding.
        if (!victim || newGain < victimGain - 1e-6f) return false;
        Release(*victim);
    }
    return true;
}

VoiceHandle AudioDevice::StartVoice(const AudioClipPtr& clip, const VoiceParams& params, double offsetSeconds) {
    if (!clip) return {};
    VoiceParams p = audio_math::Sanitized(params);
    // Must come before MakeRoom, whose search looks at used slots without checking whether they
    // have ended.
    RetireFinished();
    if (!MakeRoom(audio_math::HeardGain(p, listener_.position))) return {};
    double offset = std::isfinite(offsetSeconds) ? std::max(0.0, offsetSeconds) : 0.0;
    // The backend starts first, so a failed start leaves no used slot without a backend voice
    // behind it.
    std::uint32_t id = backend_->Start(clip, p, offset);
    if (id == 0) return {};
    size_t index = 0;
    while (index < voices_.size() && voices_[index].used) ++index;
    if (index == voices_.size()) voices_.emplace_back();
    Voice& v = voices_[index];
    v.generation = NextGeneration();
    v.used = true;
    v.backendId = id;
    // A rising number, not the slot index, records age, because a reused low slot may hold the
    // newest voice.
    v.order = nextOrder_++;
    v.clip = clip;
    v.params = p;
    return VoiceHandle{static_cast<std::uint32_t>(index), v.generation};
}

void AudioDevice::UpdateVoice(VoiceHandle voice, const VoiceParams& params) {
    if (Voice* v = Find(voice)) {
        // The clamped copy is kept because MakeRoom, Voices and the per-frame refresh in Render
        // read it later.
        v->params = audio_math::Sanitized(params);
        backend_->Update(v->backendId, v->params);
    }
}

void AudioDevice::PauseVoice(VoiceHandle voice, bool paused) {
    Voice* v = Find(voice);
    // Repeating the current state sends nothing to the backend.
    if (!v || v->paused == paused || backend_->IsFinished(v->backendId)) return;
    v->paused = paused;
    backend_->SetPaused(v->backendId, paused);
}

void AudioDevice::StopVoice(VoiceHandle voice) {
    if (Voice* v = Find(voice)) Release(*v);
}

VoiceState AudioDevice::State(VoiceHandle voice) const {
    const Voice* v = Find(voice);
    // An ended voice reads None at once, even though its slot stays used until the next
    // RetireFinished.
    if (!v || backend_->IsFinished(v->backendId)) return VoiceState::None;
    return v->paused ? VoiceState::Paused : VoiceState::Playing;
}

double AudioDevice::VoiceTime(VoiceHandle voice) const {
    const Voice* v = Find(voice);
    return v ? backend_->Offset(v->backendId) : 0.0;
}

void AudioDevice::SeekVoice(VoiceHandle voice, double seconds) {
    if (!std::isfinite(seconds)) return;
    if (Voice* v = Find(voice)) backend_->Seek(v->backendId, std::max(0.0, seconds));
}

VoiceHandle AudioDevice::PlayAtPoint(const AudioClipPtr& clip, const Vec3& position, float volume) {
    VoiceParams p;
    // A non-finite volume plays at full gain instead of being passed on.
    p.gain = std::isfinite(volume) ? volume : 1.0f;
    p.spatialBlend = 1.0f;
    p.rolloff = AudioRolloff::Logarithmic;
    p.minDistance = 1.0f;
    p.maxDistance = 500.0f;
    p.position = position;
    VoiceHandle h = StartVoice(clip, p);
    // Looked up again by handle because StartVoice may have refused the voice. The flag makes
    // Render refresh it, as no source does.
    if (Voice* v = Find(h)) v->atPoint = true;
    return h;
}

void AudioDevice::AddSource(AudioSource& source) {
    // Registering twice must not sync a source twice per frame.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.emplace_back(&source);
}

void AudioDevice::RemoveSource(AudioSource& source) {
    std::erase_if(sources_, [&](const Ref<AudioSource>& r) { return !r || r.Get() == &source; });
}

void AudioDevice::AddListener(AudioListener& listener) {
    // Removing first moves a re-enabled listener to the back of the list, where Render picks the
    // one to hear through.
    RemoveListener(listener);
    listeners_.emplace_back(&listener);
}

void AudioDevice::RemoveListener(AudioListener& listener) {
    std::erase_if(listeners_, [&](const Ref<AudioListener>& r) { return !r || r.Get() == &listener; });
}

void AudioDevice::Advance(double seconds) {
    if (kind_ != AudioBackendKind::Loopback) {
        backend_->Advance(seconds);
        return;
    }
    if (!renderEachFrame_) return;
    int rate = OutputSampleRate();
    renderDebt_ += seconds * rate;
    auto frames = static_cast<long long>(std::floor(renderDebt_));
    renderDebt_ -= static_cast<double>(frames);
    // A long hitch renders at most a second; the rest of the debt is dropped.
    frames = std::min<long long>(frames, rate);
    if (frames <= 0) return;
    size_t start = captured_.size();
    captured_.resize(start + static_cast<size_t>(frames) * 2);
    backend_->Render(static_cast<int>(frames), captured_.data() + start);
    // Counted in floats, two per frame: 60 s at 48000 Hz is 5,760,000 values. The oldest are
    // erased from the front.
    auto cap = static_cast<size_t>(MaxCaptureSeconds * rate) * 2;
    if (captured_.size() > cap) captured_.erase(captured_.begin(), captured_.end() - static_cast<std::ptrdiff_t>(cap));
}

void AudioDevice::BeginFrame() {
    double now = Time::RealtimeSinceStartupD();
    double dt = now - lastRealTime_;
    lastRealTime_ = now;
    // A clock that jumps back or gives a non-finite step counts as no time passed.
    if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
    Advance(dt);
    // Runs after Advance so that voices ending within this step free their slots in the same
    // frame.
    RetireFinished();
}

void AudioDevice::Render(Scene&) {
    std::erase_if(listeners_, [](const Ref<AudioListener>& r) { return !r; });
    ListenerPose pose;
    if (!listeners_.empty()) {
        const Transform& t = listeners_.back()->GetTransform();
        pose.position = t.Position();
        pose.rotation = t.Rotation();
    }
    // A broken transform falls back to the origin or to no rotation, so non-finite numbers reach
    // neither the backend nor the loudness ranking.
    if (!IsFinite(pose.position)) pose.position = Vec3(0.0f);
    if (!IsFinite(pose.rotation)) pose.rotation = QuatIdentity();
    pose.volume = muted_ ? 0.0f : AudioListener::Volume();
    // Stored before the sources sync, so a voice started during the sync is ranked against this
    // frame's pose.
    listener_ = pose;

    backend_->BeginUpdates();
    backend_->SetListener(listener_);
    std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    // Walk a copy: a source's sync never registers sources, but keep the walk safe anyway.
    std::vector<Ref<AudioSource>> sources = sources_;
    for (const Ref<AudioSource>& r : sources) {
        if (AudioSource* s = r.Get()) s->SyncVoices(*this);
    }
    for (Voice& v : voices_) {
        // These voices belong to no source, so their stored parameters are sent again here, inside
        // the same update bracket as the rest.
        if (v.used && v.atPoint) backend_->Update(v.backendId, v.params);
    }
    backend_->EndUpdates();
}

void AudioDevice::EndFrame() { backend_->Collect(); }

}  // namespace engine
