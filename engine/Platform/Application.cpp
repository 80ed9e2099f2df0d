/*
 * Holds the process-wide settings and requests that the main loop and renderer consult, and wraps
 * a few system services: stop signals, memory use, device kind and opening links. The settings
 * live in one AppState, where the two values that are polled are atomic and the rest sit behind a
 * mutex. Callbacks are copied out under that mutex and called after it is released. The stop
 * signal is kept apart in a plain global, since a signal handler must not take a lock.
 */
#include "engine/Platform/Application.h"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <mutex>

#include "engine/Core/Log.h"

namespace engine {

namespace {
// The mutex guards vsync, both callbacks and the phone override; quitRequested and targetFrameRate
// are atomics, read and written without it.
struct AppState {
    std::mutex mutex;
    std::atomic<bool> quitRequested{false};
    std::atomic<int> targetFrameRate{Application::kNoFrameRateCap};
    bool vsync = true;
    std::function<void(bool)> vsyncListener;
    std::optional<bool> isPhoneOverride;
    std::function<bool(const std::string&)> urlOpener;
};
// Built on first use, so calls made during static initialisation of other code also find it ready.
AppState& State() {
    static AppState state;
    return state;
}

// Written only by the signal handler (and reset by tests); a lock-free atomic is safe there.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void RecordStopSignal(int signal) {
    // The first signal wins: a SIGTERM that follows a SIGINT leaves SIGINT recorded.
    if (gStopSignal == 0) gStopSignal = signal;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The link as it may appear in a log line: control bytes escaped, long links shortened.
std::string Printable(std::string_view text) {
    constexpr size_t kMaxShown = 200;
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < text.size() && i < kMaxShown; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // A newline comes out as \x0a, so a link cannot break the log line in two. The backslash
        // is escaped as well (\x5c), so a literal "\x0a" in the link cannot be mistaken for an
        // escaped byte.
        if (c < 0x20 || c == 0x7f || c == '\\') {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > kMaxShown) out += "...";
    return out;
}
}  // namespace

void Application::Quit() {
    State().quitRequested = true;
}
bool Application::IsQuitRequested() {
    return State().quitRequested;
}

void Application::InstallStopSignalHandlers() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = RecordStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART is not set, so a blocking system call that a signal interrupts may return early
    // with EINTR.
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            Log::Warning("Application", Str("{} cannot be caught; it will end the run at once", SignalName(signal)));
        }
    }
}

int Application::StopSignal() {
    return gStopSignal;
}

std::string Application::SignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return Str("signal {}", signal);
    }
}

void Application::SetTargetFrameRate(int framesPerSecond) {
    // 0 and -5 both become -1, and 5000 becomes 1000.
    int value = framesPerSecond <= 0 ? kNoFrameRateCap : std::min(framesPerSecond, kMaxFrameRate);
    State().targetFrameRate = value;
}
int Application::TargetFrameRate() {
    return State().targetFrameRate;
}

void Application::SetVSync(bool enabled) {
    std::function<void(bool)> listener;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (s.vsync == enabled) return;
        s.vsync = enabled;
        // Copied so that the call below runs unlocked: a listener that calls VSync() would
        // otherwise lock the same non-recursive mutex again and hang.
        listener = s.vsyncListener;
    }
    if (listener) listener(enabled);
}

bool Application::VSync() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.vsync;
}

void Application::SetVSyncListener(std::function<void(bool)> listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.vsyncListener = std::move(listener);
}

// On a phone 3 cores give 2 threads, 4 give 3 and 8 give 4; elsewhere 3 give 3 and 4 or more give
// 4.
int Application::WorkerThreadsFor(int cores, bool phone) {
    if (cores <= 2) return 1;
    return std::min(4, phone ? cores - 1 : cores);
}

std::uint64_t Application::ResidentMemoryBytes() {
#if defined(__linux__)
    // The second field of /proc/self/statm is the resident set, in pages.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    if (read != 2) return 0;
    const long page = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure, which must not be multiplied as an unsigned number.
    return page > 0 ? resident * static_cast<std::uint64_t>(page) : 0;
#else
    return 0;
#endif
}

int Application::WorkerThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 1;
#else
    return WorkerThreadsFor(SDL_GetCPUCount(), IsPhone());
#endif
}

bool Application::IsPhone() {
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (s.isPhoneOverride) return *s.isPhoneOverride;
    }
    // A value other than "1" or "0" is ignored and the platform decides below.
    if (const char* env = std::getenv("HARBOR_IS_PHONE")) {
        std::string_view v(env);
        if (v == "1") return true;
        if (v == "0") return false;
    }
#if defined(__ANDROID__)
    return true;
#elif defined(__EMSCRIPTEN__)
    // In the browser the page is played as on a phone wherever the device has a touch screen.
    return EM_ASM_INT({ return (navigator.maxTouchPoints || 0) > 0 ? 1 : 0; }) != 0;
#else
    return false;
#endif
}

void Application::SetIsPhoneOverride(std::optional<bool> isPhone) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.isPhoneOverride = isPhone;
}

// Checks only the scheme, the characters and that something stands where the host begins; it does
// not parse the host or resolve it.
bool Application::IsOpenableUrl(std::string_view url) {
    size_t schemeLength;
    if (StartsWithNoCase(url, "https://")) {
        schemeLength = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else {
        return false;
    }
    for (char ch : url) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below as
        // controls; the cast lets UTF-8 bytes through.
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return false;  // controls, space, NUL
    }
    // A host must follow the scheme ("https:///x" or "https://?q" opens nothing sensible).
    std::string_view rest = url.substr(schemeLength);
    return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
}

bool Application::OpenUrl(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("Application",
                     Str("refused to open \"{}\": only http and https links are opened", Printable(url)));
        return false;
    }
    std::function<bool(const std::string&)> opener;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        opener = s.urlOpener;
    }
    // A string_view need not end in a NUL, and SDL_OpenURL takes a C string.
    const std::string link(url);
    if (opener) {
        // An installed opener replaces SDL's entirely: its false is reported as a failure and does
        // not fall back to the system opener.
        if (opener(link)) return true;
        Log::Warning("Application", Str("could not open \"{}\"", Printable(url)));
        return false;
    }
#if SDL_VERSION_ATLEAST(2, 0, 14)
    // SDL hands the link to the platform's opener as one argument (xdg-open on Linux, an
    // intent on Android); no shell sees it.
    if (SDL_OpenURL(link.c_str()) != 0) {
        Log::Warning("Application", Str("could not open \"{}\": {}", Printable(url), SDL_GetError()));
        return false;
    }
    return true;
#else
    Log::Warning("Application", Str("cannot open \"{}\": this SDL has no URL opener", Printable(url)));
    return false;
#endif
}

void Application::SetUrlOpenerForTests(std::function<bool(const std::string&)> opener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.urlOpener = std::move(opener);
}

void Application::ResetForTests() {
    auto& s = State();
    s.quitRequested = false;
    gStopSignal = 0;
    s.targetFrameRate = kNoFrameRateCap;
    // Declared before the lock so that they are destroyed after it is released. The old callbacks
    // are swapped into them, and whatever those callbacks captured is then freed with the mutex
    // open, so a destructor that calls back into Application does not deadlock.
    std::function<void(bool)> oldListener;
    std::function<bool(const std::string&)> oldOpener;
    std::lock_guard lock(s.mutex);
    s.vsync = true;
    oldListener.swap(s.vsyncListener);
    oldOpener.swap(s.urlOpener);
    s.isPhoneOverride.reset();
}

}  // namespace engine
