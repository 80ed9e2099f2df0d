#include "app/GameApp.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/ConsoleOverlay.h"
#include "app/Services.h"
#include "content/Scenes.h"
#include "engine/Core/Console.h"
#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "engine/Input/ScriptedInputBackend.h"
#include "engine/Platform/Application.h"
#include "engine/Platform/DataDirectory.h"
#include "engine/Platform/FileSystem.h"

namespace app {

namespace {
constexpr float HeadlessFrameTime = 1.0f / 60.0f;
}

struct GameApp::Impl {
    AppOptions options;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::ScriptedInputBackend> script;
    std::unique_ptr<PlatformServices> platform;
    ConsoleOverlay console;
    int dumpProvider = 0;
    size_t nextScreenshot = 0;

    int Run();
    bool Setup();
    void AddFrameFigures(engine::DumpValue& root) const;
    bool WriteDump();
};

GameApp::GameApp(AppOptions options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }
GameApp::~GameApp() = default;
int GameApp::Run() { return impl_->Run(); }

bool GameApp::Impl::Setup() {
    if (!options.dataDir.empty()) engine::DataDirectory::SetOverride(options.dataDir);
    engine::Random::Global().Seed(options.seed);

    if (!options.scriptPath.empty()) {
        std::string error;
        auto parsed = engine::ScriptedInputBackend::Load(options.scriptPath, error);
        if (!parsed) {
            std::fprintf(stderr, "harbor: %s\n", error.c_str());
            return false;
        }
        script = std::make_unique<engine::ScriptedInputBackend>(std::move(*parsed));
    }

    content::RegisterScenes();
    std::string first = options.scene.empty() ? content::FirstSceneName() : options.scene;
    if (!engine::SceneManager::Exists(first)) {
        std::string names;
        for (auto& n : engine::SceneManager::Names()) names += " " + n;
        std::fprintf(stderr, "harbor: unknown scene '%s'; scenes:%s\n", first.c_str(), names.c_str());
        return false;
    }

    engine = std::make_unique<engine::Engine>();
    PlatformOptions po;
    po.headless = options.headless;
    po.width = options.width;
    po.height = options.height;
    platform = std::make_unique<PlatformServices>(*engine, po, script.get());

    engine::Console::Register("timescale", "timescale <0..100>: set the game's time scale",
                              [](const std::vector<std::string>& a) -> std::string {
                                  if (a.empty()) return engine::Str("time scale {}", engine::Time::TimeScale());
                                  char* end = nullptr;
                                  float v = std::strtof(a[0].c_str(), &end);
                                  if (end == a[0].c_str() || *end != '\0') return "timescale takes a number";
                                  engine::Time::SetTimeScale(v);
                                  return engine::Str("time scale {}", engine::Time::TimeScale());
                              });
    engine::Console::Register("quit", "quit: leave the game", [](const std::vector<std::string>&) {
        engine::Application::Quit();
        return std::string("quitting");
    });
    engine::Console::Register("scene", "scene <name>: load a scene", [](const std::vector<std::string>& a) {
        if (a.empty()) return "active scene: " + engine::SceneManager::Active().Name();
        return engine::SceneManager::LoadScene(a[0]) ? "loading " + a[0] : "no scene '" + a[0] + "'";
    });

    dumpProvider = engine::StateDump::AddProvider("app", [this](engine::DumpValue& root) { AddFrameFigures(root); });
    engine::SceneManager::LoadSceneNow(first);
    return true;
}

void GameApp::Impl::AddFrameFigures(engine::DumpValue& root) const {
    const auto& s = engine->Stats();
    auto& f = root["frames"];
    f["count"] = s.frames;
    f["meanMs"] = s.MeanMs();
    f["minMs"] = s.frames ? s.minMs : 0.0;
    f["maxMs"] = s.maxMs;
    f["p50Ms"] = s.PercentileMs(0.5);
    f["p95Ms"] = s.PercentileMs(0.95);
    f["p99Ms"] = s.PercentileMs(0.99);
    auto& t = root["time"];
    t["game"] = engine::Time::GameTime();
    t["unscaled"] = engine::Time::UnscaledTime();
    t["real"] = engine::Time::RealtimeSinceStartup();
    t["timeScale"] = engine::Time::TimeScale();
    root["fixedStep"] = options.headless || options.fixedStep;
    root["seed"] = static_cast<double>(options.seed);
    root["scene"] = engine::SceneManager::Active().Name();
    root["headless"] = options.headless;
}

bool GameApp::Impl::WriteDump() {
    if (options.dumpStatePath.empty()) return true;
    std::string json = engine::StateDump::Collect().ToJson(2);
    std::string error;
    if (!engine::FileSystem::WriteAtomic(options.dumpStatePath, json, &error)) {
        std::fprintf(stderr, "harbor: cannot write the state dump: %s\n", error.c_str());
        return false;
    }
    return true;
}

int GameApp::Impl::Run() {
    if (!Setup()) return 2;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool ranExec = options.exec.empty();
    while (true) {
        // Headless and fixed-step runs advance by the same fixed frame time, as fast as the
        // machine goes: scripts, screenshots and the game then meet at the same moments.
        float dt = HeadlessFrameTime;
        if (!options.headless && !options.fixedStep) {
            int cap = engine::Application::TargetFrameRate();
            if (cap > 0) {
                auto frameBudget = std::chrono::duration<double>(1.0 / cap);
                auto wake = last + std::chrono::duration_cast<Clock::duration>(frameBudget);
                if (Clock::now() < wake) std::this_thread::sleep_until(wake);
            }
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        engine->Frame(dt);
        console.Update();
        for (const std::string& cmd : engine::Input::ConsumeConsoleCommands()) engine::Console::Execute(cmd);
        if (!ranExec) {
            ranExec = true;
            engine::Console::Execute(options.exec);
        }
        while (nextScreenshot < options.screenshots.size() &&
               engine::Time::GameTime() >= options.screenshots[nextScreenshot].time) {
            platform->RequestScreenshot(options.screenshots[nextScreenshot].path);
            ++nextScreenshot;
        }
        if (engine::Application::IsQuitRequested() || engine::Input::QuitRequested()) break;
        if (options.frames && engine->Stats().frames >= *options.frames) break;
        if (options.seconds && engine::Time::RealtimeSinceStartupD() >= *options.seconds - 1e-6) {
            // Screenshots are timed in game time, which falls behind the run clock when frames
            // are slower than the longest accepted frame time: wait for them a little longer.
            bool shotsLeft = nextScreenshot < options.screenshots.size();
            if (!shotsLeft || engine::Time::RealtimeSinceStartupD() >= *options.seconds + 30.0) break;
        }
    }
    // One more frame so a screenshot asked for on the last frame is written.
    if (platform->HasPendingScreenshot()) engine->Frame(options.headless ? HeadlessFrameTime : 0.0f);
    bool ok = WriteDump();
    engine::StateDump::RemoveProvider(dumpProvider);
    platform.reset();
    engine.reset();
    return ok ? 0 : 1;
}

}  // namespace app
