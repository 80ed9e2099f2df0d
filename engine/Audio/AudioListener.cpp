/*
 * Registers listeners with the audio device while they are enabled and holds the global volume
 * that the device reads each frame.
 */
#include "engine/Audio/AudioListener.h"

#include <atomic>
#include <cmath>

#include "engine/Audio/AudioDevice.h"
#include "engine/Core/Math.h"

namespace engine {
namespace {
std::atomic<float> gVolume{1.0f};
}  // namespace

void AudioListener::SetVolume(float volume) {
    // A non-finite volume keeps the old one; 1.5 is stored as 1.
    if (std::isfinite(volume)) gVolume.store(Clamp01(volume));
}

float AudioListener::Volume() { return gVolume.load(); }

void AudioListener::OnEnable() {
    if (AudioDevice* device = AudioDevice::GetOrCreate()) device->AddListener(*this);
}

void AudioListener::OnDisable() {
    // Uses Current so that disabling does not create a device.
    if (AudioDevice* device = AudioDevice::Current()) device->RemoveListener(*this);
}

}  // namespace engine
