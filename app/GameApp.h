#pragma once
// Runs the game: applies the command line, sets up the engine and its services (input now; the
// renderer and audio device when a window is wanted), loads the first scene, drives frames until
// the time or frame limit, a quit request, a stop signal or the end, and writes the settings
// and the state dump on exit. The loop is one call per frame, so a platform whose own loop calls
// the app (a phone's, a browser's) drives the same frames as Run() does here. While the app is
// in the background the game is paused (time scale 0) and muted; it comes back as it was.
#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace app {

class GameApp {
public:
    explicit GameApp(AppOptions options);
    ~GameApp();
    // Returns the process exit code: 0 on a clean run, 1 on a run-time failure (a dump,
    // settings or screenshot not written), 2 on bad input, 128 + N when stopped by signal N.
    int Run();

    // Run() in parts, for a platform that owns the loop: Start once (false: bad input, exit
    // code 2), then Frame until it returns false, then Finish for the exit code.
    bool Start();
    bool Frame();
    int Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
