/*
 * Turns the loopback device's captured samples into a complete WAV file in memory, then writes it
 * out in one go. WriteAudioRecording() takes the samples and their rate from the current device,
 * EncodeStereoWav() builds the header and the samples, and the Put helpers lay numbers out low
 * byte first, as RIFF wants, whatever the machine's byte order.
 */
#include "app/AudioRecording.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Audio/AudioDevice.h"
#include "engine/Platform/FileSystem.h"

namespace app {

namespace {
void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}
}  // namespace

std::string EncodeStereoWav(const std::vector<float>& interleaved, int sampleRate) {
    const std::size_t frames = interleaved.size() / 2;
    // Two channels of two bytes make 4 bytes a frame. An odd last sample is left out: 5 floats
    // give 2 frames, 8 bytes.
    const auto dataBytes = static_cast<std::uint32_t>(frames * 4);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // integer PCM
    Put16(out, 2);
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    Put32(out, static_cast<std::uint32_t>(sampleRate) * 4);
    Put16(out, 4);
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (std::size_t i = 0; i < frames * 2; ++i) {
        float v = interleaved[i];
        // NaN would pass through clamp unchanged, and lround has no defined result for it.
        if (!std::isfinite(v)) v = 0.0f;
        v = std::clamp(v, -1.0f, 1.0f);
        const auto s = static_cast<std::int16_t>(std::lround(v * 32767.0f));
        Put16(out, static_cast<std::uint16_t>(s));
    }
    return out;
}

bool WriteAudioRecording(const std::string& path, std::string& error) {
    engine::AudioDevice* device = engine::AudioDevice::Current();
    if (!device || device->Backend() != engine::AudioBackendKind::Loopback) {
        error = "no loopback audio device could be opened, so nothing was recorded";
        return false;
    }
    std::string wav = EncodeStereoWav(device->Captured(), device->OutputSampleRate());
    return engine::FileSystem::WriteAtomic(path, wav, &error, engine::FileSystem::Links::WriteThrough);
}

}  // namespace app
