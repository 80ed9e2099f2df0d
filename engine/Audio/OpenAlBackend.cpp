/*
 * Plays clips on an OpenAL device, either a sound card or a loopback device that renders to
 * memory. Start pairs a pooled source with a buffer shared by the voices of one clip, Apply turns
 * voice parameters into source settings, and Stop hands source and id back for reuse. Collect
 * later frees buffers whose clip is gone. Init must succeed before other calls, and methods switch
 * to this backend's context before touching OpenAL. Part 3D voices are computed from the last
 * listener pose, so SetListener belongs before Update.
 */
#include "engine/Audio/OpenAlBackend.h"

#include "engine/Audio/OpenAlExtensions.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace engine::audio_detail {
namespace {

// Blends this close to 0 or 1 count as plain 2D or fully 3D.
constexpr float BlendEpsilon = 1e-4f;

// OpenAL keeps one current context per process; switch only when another backend's is current.
ALCcontext* gCurrentContext = nullptr;

// The engine's world is left-handed (x right, y up, z forward); OpenAL's is right-handed with
// -z forward. Mirroring z maps one onto the other and keeps x as the listener's right.
void ToAl(const Vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// Brings a time into the clip by wrapping both ways: with length 2, 5 gives 1 and -0.5 gives 1.5.
// An empty clip gives 0, as fmod by zero would be NaN.
double WrapOffset(double t, double length) {
    if (length <= 0.0) return 0.0;
    double w = std::fmod(t, length);
    return w < 0.0 ? w + length : w;
}

class OpenAlBackend final : public AudioBackend {
public:
    // Takes ownership of the device, which the destructor closes. A sound card passes rate 0 and
    // Init reads the real one.
    OpenAlBackend(ALCdevice* device, bool loopback, int rate) : device_(device), loopback_(loopback), rate_(rate) {}

    // Order matters: sources go before buffers, because OpenAL refuses to delete a buffer still
    // attached to a source, and the context is released before it is destroyed. After a failed
    // Init there may be no context, and then only the device is closed.
    ~OpenAlBackend() override {
        if (context_) {
            MakeCurrent();
            for (const Voice& v : voices_) {
                if (v.used) alSourceStop(v.source);
            }
            for (const Voice& v : voices_) {
                if (v.used) idleSources_.push_back(v.source);
            }
            if (!idleSources_.empty()) alDeleteSources(static_cast<ALsizei>(idleSources_.size()), idleSources_.data());
            for (auto& [id, b] : buffers_) alDeleteBuffers(1, &b.buffer);
            alcMakeContextCurrent(nullptr);
            gCurrentContext = nullptr;
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
    }

    // Creates the context and finds out which extensions can be used. The al* queries need a
    // current context, so they come after MakeCurrent. On false the caller just drops the backend.
    bool Init(std::string& error) {
        std::vector<ALCint> attrs;
        if (loopback_) {
            auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
                alcGetProcAddress(device_, "alcIsRenderFormatSupportedSOFT"));
            render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
            if (!supported || !render_ || !supported(device_, rate_, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
                error = "the loopback device cannot render stereo float samples";
                return false;
            }
            attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, rate_};
            // Plain stereo panning and no limiter, so rendered levels follow the gains exactly.
            if (alcIsExtensionPresent(device_, "ALC_SOFT_HRTF")) attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
#ifdef ALC_OUTPUT_LIMITER_SOFT
            if (alcIsExtensionPresent(device_, "ALC_SOFT_output_limiter")) {
                attrs.insert(attrs.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
            }
#endif
            // OpenAL reads the attribute list up to a terminating zero.
            attrs.push_back(0);
        }
        // A sound card passes no attributes, leaving the output format to the device.
        context_ = alcCreateContext(device_, attrs.empty() ? nullptr : attrs.data());
        if (!context_) {
            error = "no OpenAL context could be created";
            return false;
        }
        MakeCurrent();
        if (!loopback_) {
            ALCint freq = 0;
            alcGetIntegerv(device_, ALC_FREQUENCY, 1, &freq);
            rate_ = freq;
        }
        ALCint mono = 0;
        alcGetIntegerv(device_, ALC_MONO_SOURCES, 1, &mono);
        // Caps the voices at 256 and keeps at least one, even if the device reports 0 mono
        // sources.
        sourceLimit_ = std::clamp<int>(mono, 1, 256);
        perSourceModel_ = alIsExtensionPresent("AL_EXT_source_distance_model");
        floatBuffers_ = alIsExtensionPresent("AL_EXT_FLOAT32");
        directChannels_ = alIsExtensionPresent("AL_SOFT_direct_channels");
        if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
            defer_ = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
            process_ = reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
        }
        // Voices with logarithmic and linear rolloff can play together, which one context-wide
        // model could not serve.
        if (perSourceModel_) {
            alEnable(AL_SOURCE_DISTANCE_MODEL);
        } else {
            // Without per-source models every 3D gain is computed here (see Apply).
            alDistanceModel(AL_NONE);
        }
        alDopplerFactor(0.0f);
        const ALCchar* name = nullptr;
        if (alcIsExtensionPresent(device_, "ALC_ENUMERATE_ALL_EXT")) name = alcGetString(device_, ALC_ALL_DEVICES_SPECIFIER);
        if (!name) name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        name_ = loopback_ ? "loopback" : (name ? name : "OpenAL");
        // Drops any error left by the set-up calls, so that it is not blamed on a later one.
        alGetError();
        return true;
    }

    std::string DeviceName() const override { return name_; }
    int VoiceLimit() const override { return sourceLimit_; }
    int OutputSampleRate() const override { return rate_; }

    // Returns 0 when the clip is null, its upload fails, the sources are used up or OpenAL reports
    // an error. Stopped ids are handed out again, so a caller must forget an id once it has
    // stopped it.
    BackendVoiceId Start(const AudioClipPtr& clip, const VoiceParams& params, double offsetSeconds) override {
        if (!clip) return 0;
        MakeCurrent();
        // OpenAL holds an error until it is read; clearing it here makes the checks below speak
        // for this start only.
        alGetError();
        Buffer* buffer = BufferFor(clip);
        if (!buffer) return 0;
        ALuint source = 0;
        if (!idleSources_.empty()) {
            source = idleSources_.back();
            idleSources_.pop_back();
        } else if (sourcesMade_ < sourceLimit_) {
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR) return 0;
            ++sourcesMade_;
        } else {
            return 0;
        }
        // Ids are the slot index plus one, which keeps 0 free for "no voice": the first voice is
        // id 1 in voices_[0].
        BackendVoiceId id;
        if (!free_.empty()) {
            id = free_.back();
            free_.pop_back();
        } else {
            voices_.emplace_back();
            id = static_cast<BackendVoiceId>(voices_.size());
        }
        Voice& v = voices_[id - 1];
        v = Voice{};
        v.used = true;
        v.source = source;
        v.clipId = clip->Id();
        v.rate = clip->SampleRate();
        v.length = clip->LengthD();
        // Counted before anything below can fail, so that the Stop on the error path takes back
        // exactly this use.
        ++buffer->users;
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer->buffer));
        Apply(v, params);
        // The offset is set before playing, so the voice begins there. Starting 2.5 s into a 2 s
        // clip at 44100 Hz wraps to 0.5 s, sample 22050.
        double offset = WrapOffset(offsetSeconds, v.length);
        alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(offset * v.rate));
        alSourcePlay(source);
        if (alGetError() != AL_NO_ERROR) {
            Stop(id);
            return 0;
        }
        return id;
    }

    void Update(BackendVoiceId id, const VoiceParams& params) override {
        if (Voice* v = Find(id)) {
            MakeCurrent();
            Apply(*v, params);
        }
    }

    void SetPaused(BackendVoiceId id, bool paused) override {
        Voice* v = Find(id);
        if (!v || v->paused == paused) return;
        MakeCurrent();
        v->paused = paused;
        // Asks OpenAL, since a voice may have ended by itself. Playing a stopped source would
        // restart it from the beginning, so only one that is really paused is resumed.
        ALint state = State(*v);
        if (paused && state == AL_PLAYING) alSourcePause(v->source);
        if (!paused && state == AL_PAUSED) alSourcePlay(v->source);
    }

    void Stop(BackendVoiceId id) override {
        Voice* v = Find(id);
        if (!v) return;
        MakeCurrent();
        alSourceStop(v->source);
        // Detaching the buffer lets Collect delete it later; the source must be stopped first, as
        // a playing one does not accept a buffer change.
        alSourcei(v->source, AL_BUFFER, 0);
        idleSources_.push_back(v->source);
        auto it = buffers_.find(v->clipId);
        if (it != buffers_.end()) --it->second.users;
        v->used = false;
        free_.push_back(id);
    }

    bool IsFinished(BackendVoiceId id) const override {
        const Voice* v = Find(id);
        if (!v) return true;
        MakeCurrent();
        ALint state = State(*v);
        // A paused voice is not finished, however long it waits.
        return state == AL_STOPPED || state == AL_INITIAL;
    }

    double Offset(BackendVoiceId id) const override {
        const Voice* v = Find(id);
        if (!v || v->rate <= 0) return 0.0;
        MakeCurrent();
        ALint state = State(*v);
        // OpenAL reports offset 0 for a stopped source, so the end of the clip is returned
        // instead.
        if (state == AL_STOPPED) return v->length;
        ALint samples = 0;
        alGetSourcei(v->source, AL_SAMPLE_OFFSET, &samples);
        return samples / v->rate;
    }

    void Seek(BackendVoiceId id, double seconds) override {
        Voice* v = Find(id);
        if (!v) return;
        MakeCurrent();
        ALint state = State(*v);
        alSourcei(v->source, AL_SAMPLE_OFFSET, static_cast<ALint>(WrapOffset(seconds, v->length) * v->rate));
        // A voice that had already ended plays again from the new position, unless it is marked
        // paused.
        if (state == AL_STOPPED && !v->paused) alSourcePlay(v->source);
    }

    void SetListener(const ListenerPose& pose) override {
        MakeCurrent();
        // Kept for Apply, which works out part 3D voices itself. Those keep their old gain and
        // direction until their next Update.
        listener_ = pose;
        ALfloat p[3], at[3], up[3];
        ToAl(pose.position, p);
        // With no rotation, forward (0, 0, 1) becomes (0, 0, -1) after mirroring, OpenAL's own
        // default view.
        ToAl(pose.rotation * Vec3(0.0f, 0.0f, 1.0f), at);
        ToAl(pose.rotation * Vec3(0.0f, 1.0f, 0.0f), up);
        ALfloat orientation[6] = {at[0], at[1], at[2], up[0], up[1], up[2]};
        alListenerfv(AL_POSITION, p);
        alListenerfv(AL_ORIENTATION, orientation);
        alListenerf(AL_GAIN, Clamp01(pose.volume));
    }

    // Between BeginUpdates and EndUpdates, changes are held back and then take effect together.
    // Without the extension both pointers are null and changes apply as they are made.
    void BeginUpdates() override {
        MakeCurrent();
        if (defer_) defer_();
    }
    void EndUpdates() override {
        MakeCurrent();
        if (process_) process_();
    }

    // Works on a loopback device only. `out` needs room for two floats per frame, so 512 frames
    // fill 1024 floats.
    bool Render(int frames, float* out) override {
        if (!loopback_ || !render_ || frames <= 0) return false;
        MakeCurrent();
        render_(device_, out, frames);
        return true;
    }

    void Collect() override {
        bool any = false;
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            // Both conditions are needed: a voice may outlast its clip, and a clip that still
            // exists may be started again without another upload.
            if (it->second.users <= 0 && it->second.clip.expired()) {
                if (!any) MakeCurrent();
                any = true;
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct Buffer {
        // Weak, so that a cached buffer does not keep its clip alive.
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
        int users = 0;
    };
    struct Voice {
        bool used = false;
        bool paused = false;
        ALuint source = 0;
        // Key into buffers_, with which Stop finds the buffer whose use count it lowers.
        std::uint64_t clipId = 0;
        double rate = 0.0;
        double length = 0.0;
    };

    // Const because queries such as Offset need the context too. The shared pointer saves a switch
    // when this context is already current.
    void MakeCurrent() const {
        if (gCurrentContext != context_) {
            alcMakeContextCurrent(context_);
            gCurrentContext = context_;
        }
    }

    // Null for id 0, an id beyond the slots or a stopped voice, which lets callers ignore such
    // ids.
    Voice* Find(BackendVoiceId id) {
        if (id == 0 || id > voices_.size() || !voices_[id - 1].used) return nullptr;
        return &voices_[id - 1];
    }
    const Voice* Find(BackendVoiceId id) const { return const_cast<OpenAlBackend*>(this)->Find(id); }

    static ALint State(const Voice& v) {
        // If the query fails, the voice counts as ended.
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state;
    }

    // Uploads a clip on first use and returns the cached buffer afterwards. The pointer stays
    // valid while the map grows, until Collect erases the entry. Null on failure, with nothing
    // cached, so a later Start tries again.
    Buffer* BufferFor(const AudioClipPtr& clip) {
        auto it = buffers_.find(clip->Id());
        if (it != buffers_.end()) return &it->second;
        ALenum format;
        const void* data;
        std::size_t bytes;
        // Declared out here because `data` may point into it until alBufferData has copied the
        // samples.
        std::vector<std::int16_t> converted;
        bool stereo = clip->Channels() == 2;
        if (clip->Format() == AudioClip::SampleFormat::Float32 && floatBuffers_) {
            format = stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
            data = clip->FloatSamples().data();
            bytes = clip->FloatSamples().size_bytes();
        } else if (clip->Format() == AudioClip::SampleFormat::Float32) {
            converted.reserve(clip->FloatSamples().size());
            for (float s : clip->FloatSamples()) {
                // Clamping comes first, as louder samples would overflow 16 bits: 1.5 becomes
                // 32767, and 0.5 becomes 16384.
                converted.push_back(static_cast<std::int16_t>(std::lround(Clamp(s, -1.0f, 1.0f) * 32767.0f)));
            }
            format = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
            data = converted.data();
            bytes = converted.size() * sizeof(std::int16_t);
        } else {
            format = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
            data = clip->Int16Samples().data();
            bytes = clip->Int16Samples().size_bytes();
        }
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) return nullptr;
        alBufferData(buffer, format, data, static_cast<ALsizei>(bytes), clip->SampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            return nullptr;
        }
        Buffer& b = buffers_[clip->Id()];
        b.clip = clip;
        b.buffer = buffer;
        return &b;
    }

    // Sets the full state each time, since a reused source still carries the settings of its last
    // voice. Expects sanitized parameters, as HeardGain does.
    void Apply(Voice& v, const VoiceParams& p) {
        ALuint s = v.source;
        alSourcef(s, AL_PITCH, p.pitch);
        alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        float blend = p.spatialBlend;
        float gain = p.gain;
        ALfloat pos[3] = {0.0f, 0.0f, 0.0f};
        if (blend >= 1.0f - BlendEpsilon && perSourceModel_) {
            // Fully 3D: OpenAL's own clamped distance models do the attenuation.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcei(s, AL_DISTANCE_MODEL,
                      p.rolloff == AudioRolloff::Linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
            alSourcef(s, AL_REFERENCE_DISTANCE, p.minDistance);
            alSourcef(s, AL_MAX_DISTANCE, p.maxDistance);
            // Restores what the other branch sets to 0. With minDistance 1, a logarithmic voice 4
            // m away is then heard at 1/4 of its gain.
            alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
            ToAl(p.position, pos);
        } else {
            // 2D or part 3D: a listener-relative source without attenuation, the gain computed
            // here and the direction pulled towards straight ahead as the blend falls.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            if (perSourceModel_) alSourcei(s, AL_DISTANCE_MODEL, AL_NONE);
            alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
            if (blend > BlendEpsilon) {
                // For example, gain 0.8, blend 0.5 and a distance gain of 0.25 give 0.8 × (0.5 +
                // 0.125) = 0.5.
                gain = audio_math::HeardGain(p, listener_.position);
                // The conjugate of a unit rotation is its inverse, so this turns the world offset
                // into the listener's own axes.
                Vec3 local = glm::conjugate(listener_.rotation) * (p.position - listener_.position);
                Vec3 dir = SafeNormalize(local, Vec3(0.0f, 0.0f, 1.0f));
                Vec3 blended = Lerp(Vec3(0.0f, 0.0f, 1.0f), dir, blend);
                // A voice directly behind at blend 0.5 cancels out to zero length, which cannot be
                // normalized, so its true direction is used. One directly to the right ends up 45
                // degrees to the right.
                blended = glm::length(blended) > 1e-3f ? glm::normalize(blended) : dir;
                ToAl(blended, pos);
            }
        }
        // A 2D voice keeps position zero, which for a relative source is the listener itself, so
        // it is not panned.
        alSourcefv(s, AL_POSITION, pos);
        alSourcef(s, AL_GAIN, gain);
        if (directChannels_) alSourcei(s, AL_DIRECT_CHANNELS_SOFT, blend <= BlendEpsilon ? AL_TRUE : AL_FALSE);
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool loopback_ = false;
    int rate_ = 0;
    std::string name_;
    int sourceLimit_ = 1;
    int sourcesMade_ = 0;
    bool perSourceModel_ = false;
    bool floatBuffers_ = false;
    bool directChannels_ = false;
    LPALDEFERUPDATESSOFT defer_ = nullptr;
    LPALPROCESSUPDATESSOFT process_ = nullptr;
    LPALCRENDERSAMPLESSOFT render_ = nullptr;
    ListenerPose listener_;
    std::unordered_map<std::uint64_t, Buffer> buffers_;
    std::vector<Voice> voices_;
    std::vector<BackendVoiceId> free_;
    std::vector<ALuint> idleSources_;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenOpenAlDevice(const std::string& deviceName, std::string& error) {
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) {
        error = deviceName.empty() ? "no output device could be opened" : "output device '" + deviceName + "' could not be opened";
        return nullptr;
    }
    auto backend = std::make_unique<OpenAlBackend>(device, false, 0);
    // The backend already owns the device, so dropping it on failure also closes the device.
    if (!backend->Init(error)) return nullptr;
    return backend;
}

std::unique_ptr<AudioBackend> OpenOpenAlLoopback(int sampleRate, std::string& error) {
    // Asked with a null device because the extension is what opens the device in the first place.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "OpenAL has no loopback devices (ALC_SOFT_loopback)";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device) {
        error = "no loopback device could be opened";
        return nullptr;
    }
    auto backend = std::make_unique<OpenAlBackend>(device, true, sampleRate);
    if (!backend->Init(error)) return nullptr;
    return backend;
}

}  // namespace engine::audio_detail
