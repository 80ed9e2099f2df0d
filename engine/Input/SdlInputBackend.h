#pragma once
// Input from SDL: keyboard (physical keys and typed text), mouse, wheel, touch fingers, game
// controllers, window close, resize and focus loss. It also applies the cursor lock and
// visibility that the game asks for (relative mouse mode, cursor shown or hidden).
// Positions are converted to pixels from the window's bottom-left corner; finger positions are
// SDL's normalised coordinates times the window's size. Mouse events that SDL synthesises from
// touches are dropped so that each finger reaches the UI once, as a touch.
// Only the first connected controller is read; when it goes, the next one takes over.
// Every SDL event polled is also handed to the listeners (as a `const SDL_Event*`), after this
// backend has read it: the renderer, for one, follows window resizes that way.
#include <functional>
#include <memory>

#include "engine/Input/InputBackend.h"

struct SDL_Window;

namespace engine {

class SdlInputBackend final : public InputBackend {
public:
    using EventListener = std::function<void(const void* sdlEvent)>;

    // The window is used for pointer coordinates when an event names none; it may be null
    // (the window of each event is then looked up by id).
    explicit SdlInputBackend(SDL_Window* window = nullptr);
    ~SdlInputBackend() override;
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    void SetWindow(SDL_Window* window);
    void Poll(InputFrame& frame, double gameTime) override;

    // Returns an id for RemoveEventListener. Safe to call from inside a listener: a listener
    // added there first hears the next event; one removed there is not called again.
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
