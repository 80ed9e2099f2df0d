/*
 * Draws one frame per Render call and falls back to a null backend when no window or GL context
 * can be had. The constructor settles the window and backend for the renderer's lifetime; after
 * that the other methods only queue work or read state. Render runs the overlay builders, has the
 * frame builder turn the scene and the 2D lists into a plan, lets the backend execute it, serves
 * waiting screenshots and presents. Overlays, 2D lists and screenshot paths wait in the shared
 * Impl until a Render call consumes them, and its statistics feed both Stats() and the state dump.
 */
#include "engine/Rendering/Renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Core/FrameZones.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Platform/Application.h"
#include "engine/Platform/FileSystem.h"
#include "engine/Rendering/DebugDraw.h"
#include "engine/Rendering/Detail/FrameBuilder.h"
#include "engine/Rendering/Detail/GlBackend.h"
#include "engine/Rendering/Detail/RenderBackend.h"

namespace engine {
namespace {
// Not owned: the constructor sets it, and the destructor clears it only if it still points at the
// renderer being destroyed.
Renderer* current = nullptr;
}

// Window and backend are either both present and GL-based, or there is no window and the null
// backend stands in. Methods therefore test the window before using it, but use the backend
// without a test once construction is done.
struct Renderer::Impl {
    RendererOptions options;
    std::unique_ptr<Window> window;
    std::unique_ptr<detail::RenderBackend> backend;
    detail::FrameBuilder builder;
    detail::FramePlan plan;
    RenderStats stats;
    std::uint64_t frameIndex = 0;
    std::deque<std::string> screenshots;
    int screenshotsWritten = 0;
    int screenshotsFailed = 0;
    std::vector<std::string> screenshotErrors;  // not yet taken by the caller

    // Records a failure three ways: the log, a running count for the state dump, and a text for
    // TakeScreenshotErrors. Taking the texts empties the list but leaves the count as it is.
    void ScreenshotFailed(const std::string& path, const std::string& reason) {
        Log::Warning("Renderer", Str("Screenshot '{}' not written: {}", path, reason));
        ++screenshotsFailed;
        screenshotErrors.push_back(Str("'{}': {}", path, reason));
    }

    // Held through unique_ptr so that its address survives growth of the vector: Render keeps raw
    // pointers to overlays while builders may be adding more.
    struct Overlay {
        int id;
        int order;
        OverlayBuilder build;
        UiDrawList list;
        // Set by RemoveOverlay; the object itself is erased at the end of the next Render, because
        // its list may still be in use by the frame.
        bool removed = false;
    };
    std::vector<std::unique_ptr<Overlay>> overlays;
    // Starts at 1, which leaves 0 free as AddOverlay's answer for an empty builder.
    int nextOverlayId = 1;
    std::vector<UiDrawList> queued2D;
    int dumpProvider = 0;

    // Asked afresh on each call, so a resized window shows up in the next frame. Without a window
    // it gives the clamped options: a requested 10x2000 becomes 64x2000.
    PixelSize Drawable() const {
        if (window) return window->DrawableSize();
        return {std::max(options.width, 1), std::max(options.height, 1)};
    }
};

Renderer::Renderer(const RendererOptions& options) : impl_(std::make_unique<Impl>()) {
    Impl& I = *impl_;
    I.options = options;
    I.options.width = std::clamp(options.width, 64, 16384);
    I.options.height = std::clamp(options.height, 64, 16384);
    if (!options.headless) {
        WindowOptions wo;
        wo.title = options.title;
        wo.width = I.options.width;
        wo.height = I.options.height;
        wo.resizable = options.resizable;
        wo.fullscreen = options.fullscreen;
        wo.x = options.x;
        wo.y = options.y;
        wo.vsync = options.vsync.value_or(Application::VSync());
        wo.preferGles = options.preferGles;
        std::string why;
        I.window = Window::Create(wo, &why);
        if (I.window) {
            detail::GlBackendOptions go;
            go.msaaSamples = options.msaaSamples;
            go.shadowMapSize = options.shadowMapSize;
            go.checkErrorsEachFrame = options.checkGlErrorsEachFrame;
            I.backend = detail::CreateGlBackend(*I.window, go, &why);
            // Dropping the window here keeps the rest of the class from treating a window without
            // a backend as usable; sizes then come from the options.
            if (!I.backend) I.window.reset();
        }
        if (!I.backend) {
            Log::Warning("Renderer", Str("No GL rendering ({}); running without drawing.", why));
        } else {
            Log::Info("Renderer", Str("{} ({}x{} pixels).", I.window->ContextDescription(),
                                      I.window->DrawableSize().width, I.window->DrawableSize().height));
        }
    }
    // Reached for headless runs and after either GL step failed, so the backend is non-null from
    // here on.
    if (!I.backend) I.backend = std::make_unique<detail::NullBackend>();

    if (current) Log::Warning("Renderer", "A second renderer replaces the current one.");
    current = this;
    if (I.window) Application::SetVSyncListener([this](bool on) { SetVSync(on); });
    // The callback captures this and reads the statistics when a dump is made, so it must be
    // removed before the renderer goes away.
    I.dumpProvider = StateDump::AddProvider("render", [this](DumpValue& root) {
        const RenderStats& s = impl_->stats;
        auto& r = root["render"];
        r["backend"] = BackendName();
        PixelSize size = DrawableSize();
        r["width"] = size.width;
        r["height"] = size.height;
        r["frames"] = static_cast<long long>(s.framesRendered);
        r["drawCalls"] = s.drawCalls;
        r["shadowDrawCalls"] = s.shadowDrawCalls;
        r["triangles"] = s.triangles;
        r["instances"] = s.instances;
        r["batches"] = s.batches;
        r["visibleRenderers"] = s.visibleRenderers;
        r["culledRenderers"] = s.culledRenderers;
        r["shadowCasters"] = s.shadowCasters;
        r["cameras"] = s.cameras;
        r["hiddenCameras"] = s.hiddenCameras;
        r["particles"] = s.particles;
        r["overlayTriangles"] = s.overlayTriangles;
        r["screenshots"] = impl_->screenshotsWritten;
        r["screenshotsFailed"] = impl_->screenshotsFailed;
    });
}

// The order matters: first the callbacks that capture this are withdrawn, then the backend goes
// while the window it was created from still exists, and the window goes last.
Renderer::~Renderer() {
    StateDump::RemoveProvider(impl_->dumpProvider);
    if (impl_->window) Application::SetVSyncListener({});
    impl_->backend.reset();
    impl_->window.reset();
    if (current == this) current = nullptr;
}

Renderer* Renderer::Current() {
    return current;
}

const char* Renderer::BackendName() const {
    return impl_->backend->Name();
}
bool Renderer::HasGpu() const {
    return impl_->backend->IsGpu();
}
Window* Renderer::GetWindow() const {
    return impl_->window.get();
}
PixelSize Renderer::DrawableSize() const {
    return impl_->Drawable();
}
const RenderStats& Renderer::Stats() const {
    return impl_->stats;
}
std::uint64_t Renderer::FrameIndex() const {
    return impl_->frameIndex;
}

void Renderer::Render(Scene& active) {
    Impl& I = *impl_;
    // Raised before the plan is built, so the first frame has index 1.
    ++I.frameIndex;
    PixelSize size = I.Drawable();

    detail::FrameBuilder::Input in;
    in.active = &active;
    in.width = size.width;
    in.height = size.height;
    in.frameIndex = I.frameIndex;
    in.shadowMapSize = I.options.shadowMapSize;
    // Render preparation: the overlays' draw lists (the UI counts its own) and the frame plan.
    // What the backend does with the plan is the GPU's share and belongs to no phase.
    std::optional<FrameZone> zone(std::in_place, FramePhase::RenderPrep);
    // Overlay builders, lowest order first; a builder may remove overlays (itself included).
    std::vector<Impl::Overlay*> order;
    for (auto& o : I.overlays) order.push_back(o.get());
    // The sort is stable, so overlays with equal order keep the sequence in which they were added.
    // An overlay added by a builder during the loop below is missing from this snapshot and is
    // first built in the next frame.
    std::stable_sort(order.begin(), order.end(),
                     [](const Impl::Overlay* a, const Impl::Overlay* b) { return a->order < b->order; });
    // What a builder made this frame is drawn even if it was removed afterwards.
    for (Impl::Overlay* o : order) {
        // Catches an overlay removed since the last frame or by an earlier builder in this one. If
        // the builder of order 0 removes the overlay of order 5, the latter is neither built nor
        // drawn.
        if (o->removed) continue;
        o->list.Clear();
        o->build(o->list, size);
        in.overlays.push_back(&o->list);
    }
    // Appended after the overlays so that these lists land on top. Collecting them after the
    // builders have run also lets a Draw2D call made inside a builder count for this frame. The
    // pointers refer to queued2D's elements, so that vector must not change until the plan has
    // been executed.
    for (const UiDrawList& l : I.queued2D) in.overlays.push_back(&l);

    I.builder.Build(in, I.plan, I.stats);
    zone.reset();
    I.backend->Execute(I.plan);
    ++I.stats.framesRendered;

    // Sits between Execute and Present, so the pixels read are those of the frame just drawn. All
    // waiting paths are served from this one frame, and each leaves the queue before its attempt,
    // so a failed one is not tried again.
    while (!I.screenshots.empty()) {
        std::string path = std::move(I.screenshots.front());
        I.screenshots.pop_front();
        Image image;
        std::string error;
        if (!I.backend->ReadPixels(image)) {
            I.ScreenshotFailed(path, "the frame cannot be read back");
        } else if (!image.WritePng(path, &error, FileSystem::Links::WriteThrough)) {
            I.ScreenshotFailed(path, error);
        } else {
            ++I.screenshotsWritten;
            Log::Info("Renderer", Str("Screenshot written: {} ({}x{}).", path, image.width, image.height));
        }
    }
    I.backend->Present();

    // The plan outlives the frame, so its overlay entries are cleared before the queued lists and
    // the removed overlays are destroyed.
    I.plan.overlays.clear();
    I.queued2D.clear();
    std::erase_if(I.overlays, [](const std::unique_ptr<Impl::Overlay>& o) { return o->removed; });
    DebugDraw::Expire(Time::RealtimeSinceStartupD());
}

// Refused at once without a GPU, since a queued path could only end in a failed read.
bool Renderer::RequestScreenshot(const std::string& path) {
    if (!HasGpu()) {
        Log::Warning("Renderer",
                     Str("Screenshot '{}' skipped: nothing is drawn without a GL context.", path));
        return false;
    }
    impl_->screenshots.push_back(path);
    return true;
}

bool Renderer::HasPendingScreenshot() const {
    return !impl_->screenshots.empty();
}

std::vector<std::string> Renderer::TakeScreenshotErrors() {
    return std::exchange(impl_->screenshotErrors, {});
}

bool Renderer::ReadPixels(Image& out) {
    if (impl_->stats.framesRendered == 0) return false;
    return impl_->backend->ReadPixels(out);
}

int Renderer::AddOverlay(OverlayBuilder builder, int order) {
    if (!builder) return 0;
    auto o = std::make_unique<Impl::Overlay>();
    o->id = impl_->nextOverlayId++;
    o->order = order;
    o->build = std::move(builder);
    impl_->overlays.push_back(std::move(o));
    return impl_->overlays.back()->id;
}

// Only marks the overlay, which makes the call possible from inside a builder while Render is
// walking the list. An unknown id, 0 included, changes nothing.
void Renderer::RemoveOverlay(int id) {
    for (auto& o : impl_->overlays) {
        if (o->id == id) o->removed = true;
    }
}

void Renderer::Draw2D(const UiDrawList& list) {
    if (!list.Empty()) impl_->queued2D.push_back(list);
}

void Renderer::HandleSdlEvent(const void* sdlEvent) {
    if (!sdlEvent || !impl_->window) return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    // Resizes need no work here: the frame's framebuffer follows the drawable size, which is
    // read every frame.
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && (e.key.keysym.sym == SDLK_RETURN) &&
        (e.key.keysym.mod & KMOD_ALT)) {
        impl_->window->ToggleFullscreen();
    }
}

void Renderer::SetFullscreen(bool fullscreen) {
    if (impl_->window) impl_->window->SetFullscreen(fullscreen);
}

// Also the target of the listener set in the constructor. Without a window it does nothing and
// gives no warning.
void Renderer::SetVSync(bool enabled) {
    if (impl_->window && !impl_->window->SetVSync(enabled)) {
        Log::Warning("Renderer", Str("The driver refused to turn vsync {}.", enabled ? "on" : "off"));
    }
}

}  // namespace engine
