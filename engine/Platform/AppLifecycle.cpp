/*
 * Keeps one process-wide flag for whether the app is in the background, fed by an SDL event watch
 * and read by the frame. Install adds the watch, which passes each event through Classify and
 * stores the result; both flags are atomic because SDL may call the watch from another thread.
 */
#include "engine/Platform/AppLifecycle.h"

#include <SDL.h>

#include <atomic>

namespace engine {
namespace {

std::atomic<bool> gBackground{false};
std::atomic<bool> gInstalled{false};

int SDLCALL Watch(void*, SDL_Event* event) {
    int direction = AppLifecycle::Classify(event);
    // Unrelated events give 0 and must leave the flag alone, or a key press would count as a
    // return to the foreground.
    if (direction != 0) gBackground.store(direction > 0);
    return 1;  // the event stays in the queue for the input backend
}

}  // namespace

int AppLifecycle::Classify(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            return 1;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            return -1;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    return 1;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    return -1;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

void AppLifecycle::Install() {
    // The exchange tests and sets in one step, so two callers at once cannot both add the watch.
    if (gInstalled.exchange(true)) return;
    SDL_AddEventWatch(Watch, nullptr);
}

void AppLifecycle::Uninstall() {
    if (!gInstalled.exchange(false)) return;
    SDL_DelEventWatch(Watch, nullptr);
}

bool AppLifecycle::InBackground() { return gBackground.load(); }

void AppLifecycle::SetInBackground(bool background) { gBackground.store(background); }

}  // namespace engine
