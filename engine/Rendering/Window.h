#pragma once
// The game's window and its GL context (SDL2). A context is OpenGL 3.3 core, or OpenGL ES 3.0
// when the desktop profile cannot be made (or when asked for): the renderer's shaders compile
// under both. High-DPI aware: DrawableSize() is in pixels, Size() in screen points.
// With SDL_VIDEODRIVER=offscreen no X server is needed: SDL then makes an EGL context without
// a visible surface, and the renderer draws into its own framebuffer. SDL's video subsystem
// and GL library stay loaded for the life of the process once a window has been made (drivers
// are slow to load and some leak when unloaded).
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace engine {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct WindowOptions {
    std::string title = "Harbor City";
    int width = 1280;  // screen points, clamped to 64..16384
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    // Top-left corner in screen points; unset, or a place where the window would show on no
    // display (a monitor unplugged since), centres it.
    std::optional<int> x;
    std::optional<int> y;
    bool vsync = true;
    bool preferGles = false;  // ask for OpenGL ES 3.0 first
};

class Window {
public:
    // Null, with the reason in `error`, when there is no video device or no suitable context.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* NativeWindow() const;
    PixelSize DrawableSize() const;
    PixelSize Size() const;
    // Top-left corner in screen points.
    ScreenPoint Position() const;
    // The offscreen video driver: nothing is shown and there is no screen to present to.
    bool IsOffscreen() const;
    bool IsGles() const;
    // "OpenGL 4.5 (Core Profile) Mesa ..." and the like.
    const std::string& ContextDescription() const;

    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }
    // False when the driver refused the swap interval.
    bool SetVSync(bool enabled);
    void SetTitle(const std::string& title);
    void MakeCurrent();
    void Swap();

private:
    Window();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
