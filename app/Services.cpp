#include "app/Services.h"

#include <vector>

#include "engine/Audio/AudioDevice.h"
#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "engine/Input/ScriptedInputBackend.h"
#include "engine/Input/SdlInputBackend.h"

namespace app {
namespace {

// Polls the input backends at the start of every frame. Scripts run on real time, so a script
// can still press keys while the game is paused.
class InputService : public engine::EngineService {
public:
    std::vector<engine::InputBackend*> backends;
    void BeginFrame() override { engine::Input::State().Update(backends, engine::Time::RealtimeSinceStartupD()); }
};

}  // namespace

struct PlatformServices::Impl {
    std::unique_ptr<engine::SdlInputBackend> sdlInput;
    InputService* input = nullptr;
    std::vector<std::string> pendingShots;
};

PlatformServices::PlatformServices(engine::Engine& engine, const PlatformOptions& options,
                                   engine::ScriptedInputBackend* script)
    : impl_(std::make_unique<Impl>()) {
    engine::Input::State().Reset();
    impl_->input = &engine.AddService<InputService>();
    if (!options.headless) {
        impl_->sdlInput = std::make_unique<engine::SdlInputBackend>(nullptr);
        impl_->input->backends.push_back(impl_->sdlInput.get());
    }
    if (script) impl_->input->backends.push_back(script);
    // Without a sound card the device falls back to a silent one with a single warning.
    engine::AudioOptions audio;
    audio.headless = options.headless;
    engine::AudioDevice::Create(audio);
}

PlatformServices::~PlatformServices() {
    if (impl_->input) impl_->input->backends.clear();
}

void PlatformServices::RequestScreenshot(const std::string& path) {
    engine::Log::Warning("Harbor", engine::Str("No renderer: screenshot '{}' skipped.", path));
}

bool PlatformServices::HasPendingScreenshot() const { return false; }

}  // namespace app
