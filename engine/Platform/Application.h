#pragma once
// Process-wide application state and services: the quit request and stop signals the main loop
// polls, the target frame rate and vertical sync the loop and the renderer apply, whether the game runs
// on a phone, and opening web links in the system browser.
// Frame rate: frames per second in [1, 1000], or -1 for no cap (any value <= 0 means no cap).
// Links: only absolute http:// or https:// URLs with a host and without spaces or control
// characters are opened, and always through SDL's URL opener, never through a shell.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Application {
public:
    static constexpr int kNoFrameRateCap = -1;
    static constexpr int kMaxFrameRate = 1000;

    static void Quit();
    static bool IsQuitRequested();

    // Makes SIGINT, SIGTERM and SIGHUP a request to stop, so a run ended from outside still
    // writes what it writes on exit. The handler only records the signal (async-signal-safe);
    // the main loop polls StopSignal() and ends at its next frame. Each handler is reset by
    // its first signal, so a second one of the same kind ends a run that hangs on its way
    // out. Also keeps SDL from installing its own handlers (they turn a signal into a window
    // close). Call it before the window is made.
    static void InstallStopSignalHandlers();
    // The first stop signal received since start (or ResetForTests), or 0.
    static int StopSignal();
    // "SIGINT", "SIGTERM", "SIGHUP", else "signal N".
    static std::string SignalName(int signal);

    static void SetTargetFrameRate(int framesPerSecond);
    static int TargetFrameRate();

    // The renderer installs the listener; it is called (outside any lock) when the value
    // changes, not when it is installed: the renderer reads VSync() when it creates its context.
    static void SetVSync(bool enabled);
    static bool VSync();
    static void SetVSyncListener(std::function<void(bool)> listener);

    // True on Android and in a browser on a device with a touch screen, false on desktop. The environment variable HARBOR_IS_PHONE=1 or 0
    // overrides the platform; SetIsPhoneOverride overrides both (nullopt removes it).
    static bool IsPhone();
    static void SetIsPhoneOverride(std::optional<bool> isPhone);

    // How many threads a job that splits into parts (the navmesh build) may use, the calling
    // thread included. 1 where threads are scarce: two cores or fewer, or a build without
    // threads; else up to 4 by the cores, one core left to the game on a phone.
    static int WorkerThreads();
    // The same rule on a given core count, for a phone or not.
    static int WorkerThreadsFor(int cores, bool phone);

    // The process's resident memory in bytes (what the system counts against it now); 0 where
    // the platform does not say.
    static std::uint64_t ResidentMemoryBytes();

    // Opens the link in the system browser. False, with a warning, for a refused link or
    // when the system opener cannot be started. True means the link was handed to the system
    // (xdg-open on Linux runs detached, so a browser that then fails is not seen here).
    static bool OpenUrl(std::string_view url);
    static bool IsOpenableUrl(std::string_view url);
    // Replaces the system opener (tests); an empty function restores it.
    static void SetUrlOpenerForTests(std::function<bool(const std::string&)> opener);

    // Back to the start-up state: no quit request or stop signal, no cap, vsync on, no listener, overrides
    // and test opener removed.
    static void ResetForTests();
};

}  // namespace engine
