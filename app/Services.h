#pragma once
// The process services the app hooks into the engine's frame: input polling (SDL when there is a
// window, the script player when one is given), and the renderer and audio device.
#include <memory>
#include <string>

namespace engine {
class Engine;
class ScriptedInputBackend;
}  // namespace engine

namespace app {

struct PlatformOptions {
    bool headless = false;
    int width = 1280;
    int height = 720;
};

class PlatformServices {
public:
    PlatformServices(engine::Engine& engine, const PlatformOptions& options, engine::ScriptedInputBackend* script);
    ~PlatformServices();
    void RequestScreenshot(const std::string& path);
    bool HasPendingScreenshot() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
