/*
 * Opens an SDL window with an OpenGL context and wraps the calls made on the pair. Create loads
 * video and GL once, then tries desktop GL and OpenGL ES in the preferred order, building a new
 * window for each try, and hands out a Window only when a context of sufficient version exists.
 * The other public methods can therefore rely on both handles being set. Failures during creation
 * come back as a null pointer and a text, while later ones are logged or returned.
 */
#include "engine/Rendering/Window.h"

#include <algorithm>
#include <cstring>

#include <SDL2/SDL.h>

#include "engine/Core/Log.h"
#include "engine/Rendering/Detail/GlApi.h"

namespace engine {
namespace {

// SDL video and the GL library, loaded once per process and kept.
bool EnsureVideo(std::string* error) {
    // Set only after both steps succeed, so a failed attempt is repeated on the next call rather
    // than remembered.
    static bool loaded = false;
    if (loaded) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = Str("SDL video is not available: {}", SDL_GetError());
        return false;
    }
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        if (error) *error = Str("the GL library cannot be loaded: {}", SDL_GetError());
        // Undoes the initialisation above, so that a later retry starts from a balanced subsystem
        // count.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    loaded = true;
    return true;
}

void SetContextAttributes(bool gles) {
    // SDL keeps these attributes globally. Without the reset, a second attempt would inherit
    // settings of the first, such as the forward-compatible flag that is set for desktop GL only.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    if (!gles) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    // The renderer draws into framebuffers of its own; the window needs colour only.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}


// True when at least a 64-point square of the window's title corner lies on some display, so
// the player can still grab it there.
bool ShowsOnADisplay(int x, int y, int width, int height) {
    // The whole corner must fit on a single display. On a 1920x1080 display at the origin, x =
    // 1900 leaves 20 of 64 columns visible, an overlap of 1280 instead of 4096 pixels, so the
    // position is rejected.
    SDL_Rect corner{x, y, std::min(width, 64), std::min(height, 64)};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        SDL_Rect overlap;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&corner, &bounds, &overlap) &&
            overlap.w * overlap.h == corner.w * corner.h)
            return true;
    }
    return false;
}
}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool gles = false;
    bool offscreen = false;
    std::string description;
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

// The context goes before its window. Both are null when Create gave up, because failed attempts
// destroy their own handles.
Window::~Window() {
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
}

std::unique_ptr<Window> Window::Create(const WindowOptions& o, std::string* error) {
    if (!EnsureVideo(error)) return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    std::unique_ptr<Window> w(new Window());
    w->impl_->offscreen = driver && std::strcmp(driver, "offscreen") == 0;

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int width = std::clamp(o.width, 64, 16384), height = std::clamp(o.height, 64, 16384);

    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    // A position is used only if both coordinates are given and the corner is visible; otherwise,
    // for example after a monitor was unplugged, the window is centred.
    if (o.x && o.y && ShowsOnADisplay(*o.x, *o.y, width, height)) {
        x = *o.x;
        y = *o.y;
    }

    std::string lastError;
    for (int attempt = 0; attempt < 2; ++attempt) {
#if defined(__EMSCRIPTEN__)
        // The browser offers WebGL 2, which is OpenGL ES 3.0, and nothing else.
        if (attempt > 0) break;
        bool gles = true;
#else
        // With preferGles false the attempts run desktop, then ES; with true they run ES, then
        // desktop.
        bool gles = (attempt == 0) == o.preferGles;
#endif
        // Must come before the window is created, because SDL chooses the window's pixel format
        // from these attributes. That is also why a failed attempt discards its window too.
        SetContextAttributes(gles);
        SDL_Window* win = SDL_CreateWindow(o.title.c_str(), x, y, width, height, flags);
        if (!win) {
            lastError = Str("no window: {}", SDL_GetError());
            continue;
        }
        SDL_GLContext ctx = SDL_GL_CreateContext(win);
        if (!ctx) {
            lastError = Str("no {} context: {}", gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core", SDL_GetError());
            SDL_DestroyWindow(win);
            continue;
        }
        SDL_GL_MakeCurrent(win, ctx);
#if defined(__EMSCRIPTEN__)
        // A WebGL 2 context is OpenGL ES 3.0.
        int version = 30;
        bool es = true;
#else
        // Epoxy reports the version of the context that is current.
        int version = epoxy_gl_version();
        bool es = !epoxy_is_desktop_gl();
#endif
        // Versions are major times ten plus minor. A 3.1 context reads 31, which is enough for ES
        // but too low for desktop GL, where 33 is required.
        if (version < 30 || (!es && version < 33)) {
            lastError = Str("the context offers GL version {}.{} only", version / 10, version % 10);
            SDL_GL_DeleteContext(ctx);
            SDL_DestroyWindow(win);
            continue;
        }
        w->impl_->window = win;
        w->impl_->context = ctx;
        // Taken from the context actually obtained, not from the kind that was asked for.
        w->impl_->gles = es;
        const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        w->impl_->description = Str("{} | {}", v ? v : "?", r ? r : "?");
        // The result is ignored: a driver that refuses the vsync setting does not make creation
        // fail.
        w->SetVSync(o.vsync);
        return w;
    }
    // Only the last attempt's reason is reported; an earlier one is overwritten.
    if (error) *error = lastError;
    return nullptr;
}

SDL_Window* Window::NativeWindow() const {
    return impl_->window;
}

PixelSize Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    // At least 1x1, so that a window reporting no area does not lead to zero-sized buffers.
    return {std::max(w, 1), std::max(h, 1)};
}

ScreenPoint Window::Position() const {
    int x = 0, y = 0;
    SDL_GetWindowPosition(impl_->window, &x, &y);
    return {x, y};
}

// In screen points, which on a high-DPI display can be fewer than DrawableSize's pixels.
PixelSize Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return {w, h};
}

bool Window::IsOffscreen() const {
    return impl_->offscreen;
}
bool Window::IsGles() const {
    return impl_->gles;
}
const std::string& Window::ContextDescription() const {
    return impl_->description;
}

void Window::SetFullscreen(bool fullscreen) {
    if (SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("Window", Str("Cannot change full screen mode: {}", SDL_GetError()));
    }
}

bool Window::IsFullscreen() const {
    return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool Window::SetVSync(bool enabled) {
#if defined(__EMSCRIPTEN__)
    // The browser paces frames with its animation frame: there is no swap interval to set.
    return enabled;
#else
    // The swap interval belongs to the current context, so this window's context has to be made
    // current first.
    MakeCurrent();
    if (!enabled) return SDL_GL_SetSwapInterval(0) == 0;
    // Adaptive sync first (tears only when a frame is late), then plain vsync.
    return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
#endif
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(impl_->window, title.c_str());
}
void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
}
void Window::Swap() {
    SDL_GL_SwapWindow(impl_->window);
}

}  // namespace engine
