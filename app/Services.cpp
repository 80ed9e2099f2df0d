/*
 * Builds what a run needs around the engine: input polling, drawing and sound, with headless runs
 * getting neither SDL input nor a window to report. The constructor adds the input service first,
 * then the renderer and the UI renderer that draws through it, and creates the audio device last.
 * The engine owns those services and this object keeps plain pointers to them, so it has to be
 * destroyed before the engine, as GameApp's Finish does. The remaining methods mostly pass
 * screenshot and window queries on to the renderer.
 */
#include "app/Services.h"

#include <vector>

#include "engine/Audio/AudioDevice.h"
#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "engine/Input/ScriptedInputBackend.h"
#include "engine/Input/SdlInputBackend.h"
#include "engine/Rendering/Renderer.h"
#include "engine/Rendering/Window.h"
#include "engine/UI/UiRenderer.h"

namespace app {
namespace {

// Polls the input backends at the start of every frame. Scripts run on real time, so a script
// can still press keys while the game is paused.
class InputService : public engine::EngineService {
public:
    // Not owned. Update gets them in the order they were added: SDL, the script, then those from
    // AddInputBackend.
    std::vector<engine::InputBackend*> backends;
    void BeginFrame() override { engine::Input::State().Update(backends, engine::Time::RealtimeSinceStartupD()); }
};

}  // namespace

struct PlatformServices::Impl {
    std::unique_ptr<engine::SdlInputBackend> sdlInput;
    InputService* input = nullptr;
    engine::Renderer* renderer = nullptr;
};

PlatformServices::PlatformServices(engine::Engine& engine, const PlatformOptions& options,
                                   engine::ScriptedInputBackend* script)
    : impl_(std::make_unique<Impl>()) {
    engine::Input::State().Reset();
    impl_->input = &engine.AddService<InputService>();
    if (!options.headless) {
        // Starts without a window because the renderer, created further down, is what makes one;
        // SetWindow supplies it afterwards.
        impl_->sdlInput = std::make_unique<engine::SdlInputBackend>(nullptr);
        impl_->input->backends.push_back(impl_->sdlInput.get());
    }
    if (script) impl_->input->backends.push_back(script);
    // Headless runs (and machines without GL) get the null renderer: same culling and figures,
    // nothing drawn.
    engine::RendererOptions ro;
    ro.headless = options.headless;
    ro.width = options.width;
    ro.height = options.height;
    ro.x = options.x;
    ro.y = options.y;
    ro.fullscreen = options.fullscreen;
    if (options.developer) ro.checkGlErrorsEachFrame = true;
    impl_->renderer = &engine.AddService<engine::Renderer>(ro);
    engine.AddService<engine::UiRenderer>(*impl_->renderer);
    if (impl_->sdlInput && impl_->renderer->GetWindow()) {
        impl_->sdlInput->SetWindow(impl_->renderer->GetWindow()->NativeWindow());
        // The listener holds the bare renderer pointer, which stays valid because sdlInput is
        // destroyed with this object, ahead of the engine's services.
        engine::Renderer* r = impl_->renderer;
        impl_->sdlInput->AddEventListener([r](const void* e) { r->HandleSdlEvent(e); });
    }
    // Without a sound card the device falls back to a silent one with a single warning.
    engine::AudioOptions audio;
    audio.headless = options.headless;
    // Recording overrides headless: a headless run with a rate of 48000 ends up with headless
    // false, loopback true and a loopback rate of 48000.
    if (options.recordAudioRate > 0) {
        audio.headless = false;
        audio.loopback = true;
        audio.loopbackSampleRate = options.recordAudioRate;
    }
    engine::AudioDevice::Create(audio);
}

PlatformServices::~PlatformServices() {
    // The input service outlives this object, so the list is emptied before sdlInput is freed;
    // otherwise a later BeginFrame would poll a dangling pointer.
    if (impl_->input) impl_->input->backends.clear();
}

std::optional<WindowPlacement> PlatformServices::CurrentWindow() const {
    engine::Window* w = impl_->renderer->GetWindow();
    // Without a window the result is empty, and GameApp then leaves the remembered placement
    // alone.
    if (!w) return std::nullopt;
    WindowPlacement p;
    engine::PixelSize size = w->Size();
    engine::ScreenPoint at = w->Position();
    p.width = size.width;
    p.height = size.height;
    p.x = at.x;
    p.y = at.y;
    p.fullscreen = w->IsFullscreen();
    return p;
}

void PlatformServices::AddInputBackend(engine::InputBackend* backend) {
    // Null is ignored. The backend stays the caller's and must live until this object is
    // destroyed.
    if (backend) impl_->input->backends.push_back(backend);
}

bool PlatformServices::CanTakeScreenshots() const { return impl_->renderer->HasGpu(); }

std::vector<std::string> PlatformServices::TakeScreenshotErrors() { return impl_->renderer->TakeScreenshotErrors(); }

void PlatformServices::RequestScreenshot(const std::string& path) { impl_->renderer->RequestScreenshot(path); }

bool PlatformServices::HasPendingScreenshot() const { return impl_->renderer->HasPendingScreenshot(); }

}  // namespace app
