#pragma once
// The renderer: an engine service that draws the active scene (and the persistent one) once per
// frame, after all LateUpdate work, through every enabled camera in depth order, then the 2D
// overlays, and presents the result to the window.
//
// Backends: OpenGL 3.3 core or OpenGL ES 3.0 through a Window (SDL2; SDL_VIDEODRIVER=offscreen
// renders without a screen), or the null backend for headless runs and machines where no GL
// context can be made (one warning). The null backend draws nothing but runs the same culling
// and batching, so Stats() and the state dump report the draws a GPU would have been given.
//
// What it owns: the window (when there is one), the GPU copies of meshes and textures, the
// shadow map, the frame's framebuffer, the overlay lists, pending screenshots. Units: pixels
// for sizes and overlay coordinates (origin at the bottom-left of the drawable).
// Invariants: one renderer is Current() at a time (the last one made); screenshots are written
// after the frame they were asked before has been drawn, overlays included.
//
// Add it to the engine with engine.AddService<engine::Renderer>(options), or make one with
// Renderer::Create(options) where an engine is not involved.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Core/Engine.h"
#include "engine/Rendering/Image.h"
#include "engine/Rendering/RenderStats.h"
#include "engine/Rendering/UiDrawList.h"
#include "engine/Rendering/Window.h"

namespace engine {

struct RendererOptions {
    bool headless = false;  // the null backend, no window
    int width = 1280;       // window size in screen points (the null backend's virtual screen)
    int height = 720;
    std::string title = "Harbor City";
    // Unset: Application::VSync(). Later changes through Application::SetVSync are followed.
    std::optional<bool> vsync;
    bool resizable = true;
    bool fullscreen = false;
    std::optional<int> x;  // window position in screen points; unset centres it
    std::optional<int> y;
    int msaaSamples = 4;
    int shadowMapSize = 2048;
    bool preferGles = false;  // ask for an OpenGL ES 3.0 context first
    // Report GL errors after every frame: always in checked builds, else on request (developer
    // runs); it stalls on the GPU where GL is remote.
#ifdef NDEBUG
    bool checkGlErrorsEachFrame = false;
#else
    bool checkGlErrorsEachFrame = true;
#endif
};

class Renderer : public EngineService {
public:
    explicit Renderer(const RendererOptions& options = {});
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    static std::unique_ptr<Renderer> Create(const RendererOptions& options) {
        return std::make_unique<Renderer>(options);
    }
    // The renderer made last that still lives, or null.
    static Renderer* Current();

    // "gl33", "gles3" or "null".
    const char* BackendName() const;
    bool HasGpu() const;
    // Null for the null backend.
    Window* GetWindow() const;
    // Pixels of the drawable (the null backend: the options' size).
    PixelSize DrawableSize() const;

    // EngineService: draws and presents the frame.
    void Render(Scene& active) override;

    // Figures of the last rendered frame.
    const RenderStats& Stats() const;
    // Frames rendered so far (the index of the last one).
    std::uint64_t FrameIndex() const;

    // Writes a PNG of the next rendered frame (atomically: temporary file, then rename). The
    // path is the caller's own: a symbolic link to a regular file is written through, and
    // anything else that is not a regular file is refused. The null backend cannot take
    // screenshots: the request is dropped with a warning and false is returned.
    bool RequestScreenshot(const std::string& path);
    bool HasPendingScreenshot() const;
    // Screenshots that were asked for and failed (the frame could not be read back, the file
    // could not be written), each "'path': reason", oldest first. Taking them empties the list.
    std::vector<std::string> TakeScreenshotErrors();
    // The last rendered frame, top row first; false for the null backend or before a frame.
    bool ReadPixels(Image& out);

    // 2D overlays. A builder fills its list every rendered frame (the list is cleared before);
    // lower `order` is drawn first. Builders only add geometry: they must not create or destroy
    // objects. Returns an id for RemoveOverlay.
    using OverlayBuilder = std::function<void(UiDrawList& list, PixelSize drawable)>;
    int AddOverlay(OverlayBuilder builder, int order = 0);
    void RemoveOverlay(int id);
    // Draws a copy of the list over everything in the next rendered frame only.
    void Draw2D(const UiDrawList& list);

    // Window events (a `const SDL_Event*` from the input module's listener): Alt+Enter
    // toggles full screen. Resizes need nothing: the frame follows the drawable size.
    void HandleSdlEvent(const void* sdlEvent);
    void SetFullscreen(bool fullscreen);
    void SetVSync(bool enabled);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
