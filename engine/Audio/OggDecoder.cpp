/*
 * Decodes an in-memory Ogg Vorbis stream into interleaved 16-bit samples through stb_vorbis,
 * leaving the output untouched on failure.
 */
#include "engine/Audio/OggDecoder.h"

#include <cstdlib>
#include <limits>

// The decoder's implementation lives in this translation unit only.
#include <stb/stb_vorbis.h>

namespace engine::audio_detail {

bool DecodeOggVorbis(std::span<const std::uint8_t> bytes, DecodedPcm& out, std::string& error) {
    // The library takes the length as an int, so larger sizes must be refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "empty or oversized stream";
        return false;
    }
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &pcm);
    if (frames < 0 || !pcm) {
        if (pcm) std::free(pcm);
        error = "not an Ogg Vorbis stream";
        return false;
    }
    out.channels = channels;
    out.sampleRate = rate;
    // Frames count per channel: 1000 stereo frames are 2000 samples. Widening before multiplying
    // avoids int overflow.
    std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels > 0 ? channels : 0);
    out.samples.assign(pcm, pcm + count);
    std::free(pcm);
    return true;
}

}  // namespace engine::audio_detail
