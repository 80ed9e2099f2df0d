#pragma once
// The `harbor` command line. Parsing never exits the process: it fills AppOptions or returns a
// clear error, and the caller prints it and exits with code 2.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct ScreenshotRequest {
    float time = 0;  // game time in seconds
    std::string path;
};

struct AppOptions {
    bool headless = false;
    // Rendered frames advance the game by the headless fixed frame time, not by the wall clock.
    bool fixedStep = false;
    bool help = false;
    bool version = false;
    // Developer-only console commands (`crash`) exist.
    bool developer = false;
    // --phone: the platform reads as a phone (the touch controls show), like HARBOR_IS_PHONE=1.
    bool phone = false;
    // --fullscreen (true) or --windowed (false); unset: as the window was left last time.
    std::optional<bool> fullscreen;
    std::optional<double> seconds;
    // --autopilot [S]: the autopilot plays (for S seconds, when --seconds is not given).
    bool autopilot = false;
    std::optional<double> autopilotSeconds;
    std::optional<long long> frames;
    std::uint64_t seed = 1;
    std::string scene;  // empty: the first scene of the game's flow
    std::string dataDir;
    std::string scriptPath;
    std::vector<std::string> exec;  // each --exec in order; each may hold "CMD; CMD"
    std::string dumpStatePath;
    // The run's sound mix as a 16-bit stereo WAV at 22,050 Hz (the last 60 s of a longer run).
    std::string recordAudioPath;
    std::vector<ScreenshotRequest> screenshots;
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;  // --size was given: it wins over the remembered window size
};

// Returns false with `error` set on a bad command line.
bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& options, std::string& error);
std::string HelpText();

}  // namespace app
