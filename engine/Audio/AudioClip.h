#pragma once
// A piece of sound held in memory as interleaved PCM: 1 (mono) or 2 (stereo) channels at a
// sample rate, stored as 32-bit floats (synthesised clips) or 16-bit integers (decoded files).
// Clips are immutable once made and shared between the sources that play them
// (std::shared_ptr); a voice keeps its clip alive while it plays. Only mono clips are panned in
// 3D; stereo clips are attenuated by distance but play their channels as they are.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    enum class SampleFormat { Float32, Int16 };

    static constexpr int MinSampleRate = 1000;
    static constexpr int MaxSampleRate = 384000;
    // Files larger than this are refused before decoding.
    static constexpr std::size_t MaxEncodedBytes = 64u << 20;

    // Clips from interleaved samples. Null (with a warning) for 0 or more than 2 channels, a
    // rate outside [MinSampleRate, MaxSampleRate], no whole frame, or a sample count that is not
    // a multiple of the channel count. Non-finite float samples become silence.
    static AudioClipPtr FromSamples(std::string name, int channels, int sampleRate,
                                                  std::vector<float> interleaved);
    static AudioClipPtr FromSamples(std::string name, int channels, int sampleRate,
                                                  std::vector<std::int16_t> interleaved);

    // RIFF/WAVE files: integer PCM of 8, 16, 24 or 32 bits and 32 or 64-bit float, plain or
    // extensible format. A data chunk that claims more bytes than the file holds is cut to the
    // whole frames present (streamed writers leave the size unset). Null with a warning when the
    // bytes are not a usable WAV.
    static AudioClipPtr FromWav(std::span<const std::uint8_t> bytes, std::string name = "");
    // Ogg Vorbis streams, decoded whole to 16-bit samples. Null with a warning on failure.
    static AudioClipPtr FromOgg(std::span<const std::uint8_t> bytes, std::string name = "");

    const std::string& Name() const { return name_; }
    int Channels() const { return channels_; }
    int SampleRate() const { return rate_; }
    std::size_t Frames() const { return frames_; }
    // Seconds at pitch 1.
    float Length() const { return static_cast<float>(LengthD()); }
    double LengthD() const { return static_cast<double>(frames_) / rate_; }
    SampleFormat Format() const { return format_; }
    // Exactly one of these is non-empty, as Format() says.
    std::span<const float> FloatSamples() const { return floats_; }
    std::span<const std::int16_t> Int16Samples() const { return ints_; }
    // One sample as a float in [-1, 1] (int16 scaled by 1/32768); 0 outside the clip.
    float Sample(std::size_t frame, int channel) const;
    // Unique for the life of the process (backends key their uploaded copies by it).
    std::uint64_t Id() const { return id_; }

    struct Private {};
    AudioClip(Private, std::string name, int channels, int rate, std::vector<float> floats,
              std::vector<std::int16_t> ints);

private:
    std::string name_;
    int channels_;
    int rate_;
    std::size_t frames_;
    SampleFormat format_;
    std::vector<float> floats_;
    std::vector<std::int16_t> ints_;
    std::uint64_t id_;
};

}  // namespace engine
