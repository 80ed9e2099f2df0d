#pragma once
// The process services the app hooks into the engine's frame: input polling (SDL when there is a
// window, the script player when one is given), and the renderer and audio device.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class InputBackend;
class ScriptedInputBackend;
}  // namespace engine

#include "app/WindowMemory.h"

namespace app {

struct PlatformOptions {
    bool headless = false;
    int width = 1280;
    int height = 720;
    std::optional<int> x;  // window position; unset centres it
    std::optional<int> y;
    bool fullscreen = false;
    bool developer = false;  // GL errors checked every frame in release builds too
    // Render the sound to memory at this rate (for --record-audio) instead of playing it.
    int recordAudioRate = 0;
};

class PlatformServices {
public:
    PlatformServices(engine::Engine& engine, const PlatformOptions& options, engine::ScriptedInputBackend* script);
    ~PlatformServices();
    // Another input source polled every frame after the others (the autopilot's pointer). It
    // must live as long as these services.
    void AddInputBackend(engine::InputBackend* backend);
    // False when nothing is drawn (headless, or no GL context): no screenshot can be taken.
    bool CanTakeScreenshots() const;
    void RequestScreenshot(const std::string& path);
    bool HasPendingScreenshot() const;
    // Screenshots that failed since the last call, each "'path': reason".
    std::vector<std::string> TakeScreenshotErrors();
    // The window as it is now; nothing without a window (headless, or none could be made).
    std::optional<WindowPlacement> CurrentWindow() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
