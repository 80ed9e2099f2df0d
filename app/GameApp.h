#pragma once
// Runs the game: applies the command line, sets up the engine and its services (input now; the
// renderer and audio device when a window is wanted), loads the first scene, drives frames until
// the time or frame limit, a quit request, a stop signal or the end, and writes the settings
// and the state dump on exit.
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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
