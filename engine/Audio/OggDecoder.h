#pragma once
// Private to engine/Audio: the Ogg Vorbis decoder behind AudioClip::FromOgg.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::audio_detail {

struct DecodedPcm {
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::int16_t> samples;  // interleaved
};

// Decodes a whole stream. False (with the reason in `error`) when the bytes are not Vorbis.
bool DecodeOggVorbis(std::span<const std::uint8_t> bytes, DecodedPcm& out, std::string& error);

}  // namespace engine::audio_detail
