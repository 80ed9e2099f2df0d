#pragma once
// --record-audio: the loopback mix of a run as a 16-bit stereo PCM WAV file.
#include <string>
#include <vector>

namespace app {

constexpr int RecordSampleRate = 22050;

// A RIFF/WAVE file of interleaved stereo samples in [-1, 1] (clipped beyond), 16-bit.
std::string EncodeStereoWav(const std::vector<float>& interleaved, int sampleRate);

// Writes the live loopback device's capture to `path` (atomically; a link the user made to a
// regular file is written through). False with a reason when there is no loopback capture or
// the file cannot be written.
bool WriteAudioRecording(const std::string& path, std::string& error);

}  // namespace app
