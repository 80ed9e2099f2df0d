#include "app/GameApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/AppCommands.h"
#include "app/AudioRecording.h"
#include "app/BuildInfo.h"
#include "app/ConsoleOverlay.h"
#include "app/Services.h"
#include "app/WindowMemory.h"
#include "content/Scenes.h"
#include "engine/Core/Engine.h"
#include "engine/Core/FrameZones.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "engine/Input/ScriptedInputBackend.h"
#include "engine/Audio/AudioDevice.h"
#include "engine/Platform/AppLifecycle.h"
#include "engine/Platform/Application.h"
#include "engine/Platform/CrashHandler.h"
#include "engine/Platform/DataRoot.h"
#include "engine/Platform/DataDirectory.h"
#include "engine/Platform/FileSystem.h"
#include "engine/Platform/LogFile.h"
#include "engine/Platform/SettingsStore.h"
#include "game/Autopilot/Autopilot.h"
#include "game/Systems/PlayerIntentSampler.h"
#include "game/Systems/PopulationScale.h"
#include "engine/UI/EventSystem.h"
#include "engine/UI/Font.h"

namespace app {

namespace {
constexpr float HeadlessFrameTime = 1.0f / 60.0f;
// A window in the background draws nothing anyone sees: a few frames a second keep it answering.
constexpr double BackgroundFrameSeconds = 0.1;
}

struct GameApp::Impl {
    AppOptions options;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::ScriptedInputBackend> script;
    std::unique_ptr<PlatformServices> platform;
    ConsoleOverlay* console = nullptr;  // owned by the engine, as one of its services
    int dumpProvider = 0;
    size_t nextScreenshot = 0;
    // Why each screenshot asked for is missing; any of them makes the exit code 1.
    std::vector<std::string> screenshotErrors;
    int screenshotsTaken = 0;
    std::string stopReason = "running";  // seconds, frames, quit or signal, once stopped
    bool settingsSaved = true;
    std::chrono::steady_clock::time_point lastFrame;
    bool ranExec = false;
    // The background pause: the time scale to give back, and how often it happened.
    bool backgroundPaused = false;
    float timeScaleBeforeBackground = 1.0f;
    int backgroundEntries = 0;

    bool Start();
    bool Frame();
    int Finish();
    bool Setup();
    void StartLog();
    void EndLog();
    void FollowBackground();
    void AddFrameFigures(engine::DumpValue& root) const;
    void FinishScreenshots(int stopSignal);
    bool WriteDump();
};

GameApp::GameApp(AppOptions options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }
GameApp::~GameApp() = default;

int GameApp::Run() {
    if (!Start()) return 2;
    while (Frame()) {
    }
    return Finish();
}
bool GameApp::Start() { return impl_->Start(); }
bool GameApp::Frame() { return impl_->Frame(); }
int GameApp::Finish() { return impl_->Finish(); }

bool GameApp::Impl::Setup() {
    if (!options.dataDir.empty()) engine::DataDirectory::SetOverride(options.dataDir);
    StartLog();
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
        std::fprintf(stderr, "harbor: unknown scene %s; scenes:%s\n", engine::QuoteInput(first).c_str(), names.c_str());
        return false;
    }

    engine = std::make_unique<engine::Engine>();
    PlatformOptions po;
    po.headless = options.headless;
    po.developer = options.developer;
    if (!options.recordAudioPath.empty()) po.recordAudioRate = RecordSampleRate;
    po.width = options.width;
    po.height = options.height;
    if (!options.headless) {
        WindowPlacement place = StartPlacement(engine::SettingsStore::Instance(), options);
        po.width = place.width;
        po.height = place.height;
        po.x = place.x;
        po.y = place.y;
        po.fullscreen = place.fullscreen;
    }
    platform = std::make_unique<PlatformServices>(*engine, po, script.get());
    // After the input service, so the console reads the keys before any component does.
    console = &engine->AddService<ConsoleOverlay>();
    // After the console, so the player's intent is sampled knowing whether the console has the
    // keyboard, and before every component of the frame.
    engine->AddService<game::PlayerIntentSampler>();
    // The autopilot plays through the sampler (as its extra source) and the pointer the UI reads.
    if (options.autopilot) {
        auto& pilot = engine->AddService<game::Autopilot>(options.seed);
        platform->AddInputBackend(&pilot.Pointer());
    }

    RegisterAppCommands(options.developer);
    game::PopulationScale::Load();
    if (options.phone) engine::Application::SetIsPhoneOverride(true);

    dumpProvider = engine::StateDump::AddProvider("app", [this](engine::DumpValue& root) { AddFrameFigures(root); });
    engine::SceneManager::LoadSceneNow(first);
    return true;
}

// The log file of this run (the last three are kept) and, in builds without sanitizers, the crash
// report that goes into it.
void GameApp::Impl::StartLog() {
    static const std::string version = VersionLine();
    std::string error;
    if (engine::LogFile::Open(engine::DataDirectory::Path(), &error)) {
        engine::LogFile::WriteLine("[App] " + version + " started");
        engine::CrashHandler::SetReportDescriptor(engine::LogFile::Descriptor());
    } else {
        engine::Log::Warning("App", "no log file this run: " + error);
    }
    engine::CrashHandler::Install(version.c_str());
}

void GameApp::Impl::EndLog() {
    engine::CrashHandler::SetReportDescriptor(-1);
    engine::LogFile::WriteLine(engine::Str("[App] stopped ({})", stopReason));
    engine::LogFile::Close();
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
    engine::FrameZones::Fill(f["phases"]);
    auto& t = root["time"];
    t["game"] = engine::Time::GameTime();
    t["unscaled"] = engine::Time::UnscaledTime();
    t["real"] = engine::Time::RealtimeSinceStartup();
    t["timeScale"] = engine::Time::TimeScale();
    root["fixedStep"] = options.headless || options.fixedStep;
    root["seed"] = options.seed;
    auto& touch = root["touch"];
    touch["fingers"] = engine::EventSystem::Current().FingerCount();
    touch["ignored"] = engine::EventSystem::Current().IgnoredTouches();
    root["scene"] = engine::SceneManager::Active().Name();
    root["headless"] = options.headless;
    root["version"] = VersionLine();
    root["developer"] = options.developer;
    root["phone"] = engine::Application::IsPhone();
    root["log"]["file"] = engine::LogFile::FilePath().string();
    root["log"]["crashReports"] = engine::CrashHandler::Available();
    if (auto w = platform->CurrentWindow()) {
        auto& win = root["window"];
        win["width"] = w->width;
        win["height"] = w->height;
        win["x"] = w->x.value_or(0);
        win["y"] = w->y.value_or(0);
        win["fullscreen"] = w->fullscreen;
    }
    auto& stop = root["stop"];
    stop["reason"] = stopReason;
    int signal = engine::Application::StopSignal();
    stop["signal"] = signal ? engine::Application::SignalName(signal) : std::string();
    stop["settingsSaved"] = settingsSaved;
    auto& shots = root["screenshots"];
    shots["requested"] = static_cast<long long>(options.screenshots.size());
    shots["taken"] = screenshotsTaken;
    shots["failed"] = static_cast<long long>(screenshotErrors.size());
    for (const std::string& e : screenshotErrors) shots["errors"].Append(e);
    auto& background = root["background"];
    background["active"] = backgroundPaused;
    background["entered"] = backgroundEntries;
    background["timeScaleBefore"] = timeScaleBeforeBackground;
    auto& platformInfo = root["platform"];
    platformInfo["dataRoot"] = engine::DataRoot::Path().string();
    platformInfo["fontLoaded"] = engine::Font::Default()->IsValid();
    platformInfo["workerThreads"] = engine::Application::WorkerThreads();
}

// Pauses and mutes the game when the app goes to the background, and gives back the time scale
// it had when it comes back. Read once per frame, before the frame runs, so a whole frame is
// either paused or not.
void GameApp::Impl::FollowBackground() {
    const bool background = engine::AppLifecycle::InBackground();
    if (background == backgroundPaused) return;
    backgroundPaused = background;
    engine::AudioDevice* audio = engine::AudioDevice::Current();
    if (background) {
        ++backgroundEntries;
        timeScaleBeforeBackground = engine::Time::TimeScale();
        engine::Time::SetTimeScale(0.0f);
        if (audio) audio->SetMuted(true);
        engine::Log::Info("GameApp", "In the background: paused and muted.");
    } else {
        engine::Time::SetTimeScale(timeScaleBeforeBackground);
        if (audio) audio->SetMuted(false);
        engine::Log::Info("GameApp", engine::Str("Back in the foreground: time scale {}.", timeScaleBeforeBackground));
    }
}

// Collects why screenshots asked for are missing: write failures, and times the run never
// reached. A run stopped by a signal was cut short on purpose: its untaken screenshots are
// only mentioned, not counted as failures.
void GameApp::Impl::FinishScreenshots(int stopSignal) {
    for (std::string& e : platform->TakeScreenshotErrors()) screenshotErrors.push_back(std::move(e));
    int failedWrites = static_cast<int>(screenshotErrors.size());
    screenshotsTaken = static_cast<int>(nextScreenshot) - failedWrites;
    for (size_t i = nextScreenshot; i < options.screenshots.size(); ++i) {
        const ScreenshotRequest& shot = options.screenshots[i];
        std::string why = engine::Str("'{}' at {} s not taken: the run ended at game time {} s", shot.path,
                                      shot.time, engine::Time::GameTime());
        if (stopSignal) {
            std::fprintf(stderr, "harbor: screenshot %s (stopped by %s)\n", why.c_str(),
                         engine::Application::SignalName(stopSignal).c_str());
        } else {
            screenshotErrors.push_back(std::move(why));
        }
    }
    for (const std::string& e : screenshotErrors) std::fprintf(stderr, "harbor: screenshot %s\n", e.c_str());
}

bool GameApp::Impl::WriteDump() {
    if (options.dumpStatePath.empty()) return true;
    std::string json = engine::StateDump::Collect().ToJson(2);
    std::string error;
    // The user's own path: a link they made to a regular file is written through.
    if (!engine::FileSystem::WriteAtomic(options.dumpStatePath, json, &error, engine::FileSystem::Links::WriteThrough)) {
        std::fprintf(stderr, "harbor: cannot write the state dump: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool GameApp::Impl::Start() {
    // Before the window is made, so that SDL leaves these signals to the game.
    engine::Application::InstallStopSignalHandlers();
    if (!Setup()) {
        EndLog();
        return false;
    }
    engine::AppLifecycle::Install();
    // In time order, so a later entry on the command line with an earlier time is not held up.
    std::stable_sort(options.screenshots.begin(), options.screenshots.end(),
                     [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.time < b.time; });
    if (!platform->CanTakeScreenshots()) {
        for (const ScreenshotRequest& shot : options.screenshots) {
            screenshotErrors.push_back(engine::Str(
                "'{}' at {} s cannot be taken: nothing is drawn in this run (headless, or no GL context)", shot.path,
                shot.time));
        }
        nextScreenshot = options.screenshots.size();
    }
    lastFrame = std::chrono::steady_clock::now();
    ranExec = options.exec.empty();
    return true;
}

bool GameApp::Impl::Frame() {
    using Clock = std::chrono::steady_clock;
    FollowBackground();
    // Headless and fixed-step runs advance by the same fixed frame time, as fast as the
    // machine goes: scripts, screenshots and the game then meet at the same moments.
    float dt = HeadlessFrameTime;
    if (!options.headless && !options.fixedStep) {
        int cap = engine::Application::TargetFrameRate();
        double budget = cap > 0 ? 1.0 / cap : 0.0;
        if (backgroundPaused) budget = std::max(budget, BackgroundFrameSeconds);
#if defined(__EMSCRIPTEN__)
        // The browser calls each frame on its animation frame: sleeping here would only stall
        // the page's one thread.
        budget = 0.0;
#endif
        if (budget > 0.0) {
            auto wake = lastFrame + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget));
            if (Clock::now() < wake) std::this_thread::sleep_until(wake);
        }
        auto now = Clock::now();
        dt = std::chrono::duration<float>(now - lastFrame).count();
        lastFrame = now;
    }
    engine->Frame(dt);
    for (const std::string& cmd : engine::Input::ConsumeConsoleCommands()) console->Run(cmd);
    if (!ranExec) {
        ranExec = true;
        for (const std::string& line : options.exec) console->Run(line);
    }
    while (nextScreenshot < options.screenshots.size() &&
           engine::Time::GameTime() >= options.screenshots[nextScreenshot].time) {
        platform->RequestScreenshot(options.screenshots[nextScreenshot].path);
        ++nextScreenshot;
    }
    if (engine::Application::StopSignal() != 0) {
        stopReason = "signal";
        return false;
    }
    if (engine::Application::IsQuitRequested() || engine::Input::QuitRequested()) {
        stopReason = "quit";
        return false;
    }
    if (options.frames && engine->Stats().frames >= *options.frames) {
        stopReason = "frames";
        return false;
    }
    if (options.seconds && engine::Time::RealtimeSinceStartupD() >= *options.seconds - 1e-6) {
        // Screenshots are timed in game time, which falls behind the run clock when frames
        // are slower than the longest accepted frame time: wait a little longer for those
        // due within the run (one timed after its end is not waited for).
        bool shotsLeft = nextScreenshot < options.screenshots.size() &&
                         options.screenshots[nextScreenshot].time <= *options.seconds;
        if (!shotsLeft || engine::Time::RealtimeSinceStartupD() >= *options.seconds + 30.0) {
            stopReason = "seconds";
            return false;
        }
    }
    return true;
}

int GameApp::Impl::Finish() {
    // One more frame so a screenshot asked for on the last frame is written.
    if (platform->HasPendingScreenshot()) engine->Frame(options.headless ? HeadlessFrameTime : 0.0f);
    const int stopSignal = engine::Application::StopSignal();
    if (stopSignal) std::fprintf(stderr, "harbor: stopped by %s\n", engine::Application::SignalName(stopSignal).c_str());
    FinishScreenshots(stopSignal);
    if (auto w = platform->CurrentWindow()) RememberPlacement(engine::SettingsStore::Instance(), *w);
    settingsSaved = engine::SettingsStore::FlushInstance();
    if (!settingsSaved) std::fprintf(stderr, "harbor: the settings could not be saved (see the warning above)\n");
    bool recorded = true;
    if (!options.recordAudioPath.empty()) {
        std::string error;
        recorded = WriteAudioRecording(options.recordAudioPath, error);
        if (!recorded) std::fprintf(stderr, "harbor: cannot write the audio recording: %s\n", error.c_str());
    }
    bool ok = WriteDump() && settingsSaved && screenshotErrors.empty() && recorded;
    engine::StateDump::RemoveProvider(dumpProvider);
    engine::AppLifecycle::Uninstall();
    platform.reset();
    engine.reset();
    EndLog();
    if (!ok) return 1;
    return stopSignal ? 128 + stopSignal : 0;
}

}  // namespace app
