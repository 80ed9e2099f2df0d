#pragma once
// Private to engine/Audio: backends on OpenAL Soft, a sound card or a loopback device that
// renders to memory on request (ALC_SOFT_loopback). The OpenAL headers stay in the .cpp.
#include <memory>
#include <string>

#include "engine/Audio/AudioBackend.h"

namespace engine::audio_detail {

// Opens the named output (empty = the system default). Null with the reason in `error`.
std::unique_ptr<AudioBackend> OpenOpenAlDevice(const std::string& deviceName, std::string& error);
// Opens a loopback device with stereo float output at the rate. Needs no sound card.
std::unique_ptr<AudioBackend> OpenOpenAlLoopback(int sampleRate, std::string& error);

}  // namespace engine::audio_detail
