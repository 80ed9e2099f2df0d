#pragma once
// Whether the app is in the background: a phone's app switched away from, or a desktop window
// minimised or hidden. The system says so through SDL's application events, which a phone
// sends from its own thread and expects handled at once: they are caught by an event watch as
// they arrive (not when the frame polls), and only flip a flag the frame reads.
// Losing keyboard focus is not the background: a window beside another one keeps running.
namespace engine {

class AppLifecycle {
public:
    // Starts watching SDL's events (again after Uninstall; a second call does nothing).
    static void Install();
    static void Uninstall();

    static bool InBackground();
    // Sets the state as the system would (the watch, tests and the developer console).
    static void SetInBackground(bool background);

    // How the watch reads one SDL event (an SDL_Event*): +1 for the background, -1 for the
    // foreground, 0 for any other event. For tests.
    static int Classify(const void* sdlEvent);
};

}  // namespace engine
