/*
 * Builds immutable sound clips from raw samples, WAV bytes or Ogg Vorbis bytes. Both file readers
 * end in FromSamples, so a clip from any source passes ValidShape before the constructor runs.
 * FromWav walks the chunks, checks the format, then copies 16-bit data as integers and turns other
 * widths into floats through DecodeSample. Failures log a warning and return null, so callers must
 * test the pointer. The only shared mutable state is the atomic id counter.
 */
#include "engine/Audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/Audio/OggDecoder.h"
#include "engine/Core/Log.h"

namespace engine {
namespace {

// The atomic increment lets several threads make clips without two of them getting the same id.
// The first clip gets 1.
std::atomic<std::uint64_t> gNextClipId{1};

// The channel test must come first, because the frame test divides by the channel count. Five
// samples in stereo leave a remainder of 1 and are refused, while six make three frames.
bool ValidShape(const std::string& name, int channels, int rate, std::size_t samples) {
    if (channels < 1 || channels > 2) {
        Log::Warning("AudioClip", Str("'{}': {} channels are not supported (1 or 2).", name, channels));
        return false;
    }
    if (rate < AudioClip::MinSampleRate || rate > AudioClip::MaxSampleRate) {
        Log::Warning("AudioClip", Str("'{}': sample rate {} is out of range.", name, rate));
        return false;
    }
    if (samples == 0 || samples % static_cast<std::size_t>(channels) != 0) {
        Log::Warning("AudioClip", Str("'{}': {} samples do not make whole frames.", name, samples));
        return false;
    }
    return true;
}

// Assembles the value byte by byte, so neither the alignment of p nor the byte order of the
// machine matters. The caller must have checked that the bytes exist.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::uint16_t WavePcm = 1;
constexpr std::uint16_t WaveFloat = 3;
constexpr std::uint16_t WaveExtensible = 0xFFFE;

struct WavFormat {
    std::uint16_t tag = 0;
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Returns null so that each check in FromWav can log and leave in one statement.
AudioClipPtr WavFail(const std::string& name, std::string_view why) {
    Log::Warning("AudioClip", Str("'{}' is not a usable WAV: {}.", name, why));
    return nullptr;
}

// Converts one little-endian sample to a float in [-1, 1].
float DecodeSample(const std::uint8_t* p, const WavFormat& f) {
    if (f.tag == WaveFloat) {
        if (f.bits == 32) {
            std::uint32_t u = U32(p);
            float v;
            std::memcpy(&v, &u, sizeof v);
            return std::isfinite(v) ? v : 0.0f;
        }
        // The low word comes first in the file. Bytes are joined as an integer and copied with
        // memcpy, which avoids an unaligned read and a pointer cast between types.
        std::uint64_t u = static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
        double v;
        std::memcpy(&v, &u, sizeof v);
        return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
    }
    switch (f.bits) {
        // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
        // gives about 0.992.
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 24: {
            // Puts the three bytes in the top of a 32-bit integer, so the sign bit lands in place
            // and the 32-bit divisor fits. Bytes 00 00 40 become 0x40000000, which is 0.5; 00 00
            // 80 give -1.
            std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                       static_cast<std::uint32_t>(p[1]) << 16 |
                                                       static_cast<std::uint32_t>(p[2]) << 24);
            return static_cast<float>(v / 2147483648.0);
        }
        case 32: return static_cast<float>(static_cast<std::int32_t>(U32(p)) / 2147483648.0);
        default: return 0.0f;
    }
}

}  // namespace

// Members initialise in the order the class declares them, so frames_ and format_ read the vectors
// before floats_ and ints_ take them over. Moving those declarations would break both. One vector
// must be empty, and channels must not be 0.
AudioClip::AudioClip(Private, std::string name, int channels, int rate, std::vector<float> floats,
                     std::vector<std::int16_t> ints)
    : name_(std::move(name)),
      channels_(channels),
      rate_(rate),
      frames_((floats.empty() ? ints.size() : floats.size()) / static_cast<std::size_t>(channels)),
      format_(floats.empty() ? SampleFormat::Int16 : SampleFormat::Float32),
      floats_(std::move(floats)),
      ints_(std::move(ints)),
      id_(gNextClipId.fetch_add(1)) {}

AudioClipPtr AudioClip::FromSamples(std::string name, int channels, int sampleRate, std::vector<float> interleaved) {
    if (!ValidShape(name, channels, sampleRate, interleaved.size())) return nullptr;
    for (float& s : interleaved) {
        if (!std::isfinite(s)) s = 0.0f;
    }
    return std::make_shared<const AudioClip>(Private{}, std::move(name), channels, sampleRate, std::move(interleaved),
                                             std::vector<std::int16_t>{});
}

AudioClipPtr AudioClip::FromSamples(std::string name, int channels, int sampleRate,
                                    std::vector<std::int16_t> interleaved) {
    if (!ValidShape(name, channels, sampleRate, interleaved.size())) return nullptr;
    return std::make_shared<const AudioClip>(Private{}, std::move(name), channels, sampleRate, std::vector<float>{},
                                             std::move(interleaved));
}

float AudioClip::Sample(std::size_t frame, int channel) const {
    if (frame >= frames_ || channel < 0 || channel >= channels_) return 0.0f;
    // Frames are interleaved: in stereo, frame 3 channel 1 is at 3 * 2 + 1 = 7.
    std::size_t i = frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel);
    return format_ == SampleFormat::Float32 ? floats_[i] : ints_[i] / 32768.0f;
}

AudioClipPtr AudioClip::FromWav(std::span<const std::uint8_t> bytes, std::string name) {
    if (bytes.size() > MaxEncodedBytes) return WavFail(name, "file too large");
    // The length test comes first so the comparisons stay inside the buffer. The size in bytes 4
    // to 7 is not used.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return WavFail(name, "no RIFF/WAVE header");
    }
    std::optional<WavFormat> fmt;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    // Chunk walk with sizes checked against what is left, so a damaged size cannot read past
    // the end. Offsets are 64-bit: 32-bit chunk sizes cannot overflow them.
    std::uint64_t off = 12;
    while (off + 8 <= bytes.size()) {
        const std::uint8_t* head = bytes.data() + off;
        std::uint64_t size = U32(head + 4);
        std::uint64_t bodyStart = off + 8;
        std::uint64_t available = bytes.size() - bodyStart;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            // A format chunk must be present in full, unlike a data chunk, which is cut to what is
            // left.
            if (size < 16 || size > available) return WavFail(name, "short format chunk");
            const std::uint8_t* b = head + 8;
            WavFormat f;
            f.tag = U16(b);
            f.channels = U16(b + 2);
            // Capping before the cast keeps a rate above the int range positive, so it fails the
            // upper limit below instead of turning negative.
            f.rate = static_cast<int>(std::min<std::uint32_t>(U32(b + 4), 0x7fffffff));
            f.blockAlign = U16(b + 12);
            f.bits = U16(b + 14);
            if (f.tag == WaveExtensible) {
                if (size < 40) return WavFail(name, "short extensible format chunk");
                f.tag = U16(b + 24);  // the first two bytes of the sub-format GUID
            }
            fmt = f;
        } else if (std::memcmp(head, "data", 4) == 0) {
            // Data may come before the format: the pointer is kept and the walk goes on until both
            // are found.
            data = head + 8;
            dataSize = static_cast<std::size_t>(std::min(size, available));
        }
        if (fmt && data) break;
        // Chunks are padded to an even length that the size leaves out. A 5-byte body starting at
        // 20 puts the next chunk at 26.
        off = bodyStart + size + (size & 1);
    }
    if (!fmt) return WavFail(name, "no format chunk");
    if (!data) return WavFail(name, "no data chunk");
    const WavFormat& f = *fmt;
    bool pcmOk = f.tag == WavePcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    bool floatOk = f.tag == WaveFloat && (f.bits == 32 || f.bits == 64);
    if (!pcmOk && !floatOk) return WavFail(name, Str("unsupported encoding {} with {} bits", f.tag, f.bits));
    if (f.channels < 1 || f.channels > 2) return WavFail(name, Str("{} channels (1 or 2 are supported)", f.channels));
    if (f.rate < MinSampleRate || f.rate > MaxSampleRate) return WavFail(name, Str("sample rate {}", f.rate));
    int bytesPerSample = f.bits / 8;
    // For 24-bit stereo this must be 3 * 2 = 6. A match also proves blockAlign is not 0 before the
    // division below.
    if (f.blockAlign != bytesPerSample * f.channels) return WavFail(name, "block alignment does not match the format");
    // Integer division drops a partial last frame: 10 bytes at 4 per frame give 2 frames.
    std::size_t frames = dataSize / static_cast<std::size_t>(f.blockAlign);
    if (frames == 0) return WavFail(name, "no samples");
    std::size_t count = frames * static_cast<std::size_t>(f.channels);
    if (f.tag == WavePcm && f.bits == 16) {
        std::vector<std::int16_t> s(count);
        for (std::size_t i = 0; i < count; ++i) s[i] = static_cast<std::int16_t>(U16(data + 2 * i));
        return FromSamples(std::move(name), f.channels, f.rate, std::move(s));
    }
    std::vector<float> s(count);
    for (std::size_t i = 0; i < count; ++i) s[i] = DecodeSample(data + i * static_cast<std::size_t>(bytesPerSample), f);
    return FromSamples(std::move(name), f.channels, f.rate, std::move(s));
}

AudioClipPtr AudioClip::FromOgg(std::span<const std::uint8_t> bytes, std::string name) {
    if (bytes.size() > MaxEncodedBytes) {
        Log::Warning("AudioClip", Str("'{}' is not a usable Ogg Vorbis stream: file too large.", name));
        return nullptr;
    }
    audio_detail::DecodedPcm pcm;
    std::string error;
    if (!audio_detail::DecodeOggVorbis(bytes, pcm, error)) {
        Log::Warning("AudioClip", Str("'{}' is not a usable Ogg Vorbis stream: {}.", name, error));
        return nullptr;
    }
    // The decoder's channel count and rate still go through ValidShape, so a decoded stream can
    // end in null here too.
    return FromSamples(std::move(name), pcm.channels, pcm.sampleRate, std::move(pcm.samples));
}

}  // namespace engine
