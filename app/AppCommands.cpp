/*
 * Holds the handlers of the app's own console commands and hands them to engine::Console, which
 * calls one with the words typed after the command name and shows the string it returns. A handler
 * first checks the number of words and answers a bad call through RefuseArguments(), so a refused
 * call changes nothing. The handlers keep no state of their own: they read and set the engine's
 * Time, Application, SceneManager and AppLifecycle.
 */
#include "app/AppCommands.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Core/Console.h"
#include "engine/Core/ConsoleArgs.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/Platform/AppLifecycle.h"
#include "engine/Platform/Application.h"

namespace app {
namespace {

// The refusal text and the help line spell this limit out as 100, so all three have to change
// together.
constexpr float MaxTimeScale = 100.0f;

std::string TimeScale(const std::vector<std::string>& a) {
    if (a.size() > 1) return engine::Console::RefuseArguments("timescale", "takes one number");
    if (a.empty()) return engine::Str("time scale {}", engine::Time::TimeScale());
    // The bounds go to the parser, so a number outside them and a word that is no number end in
    // the same refusal, before SetTimeScale() is reached.
    auto v = engine::ParseConsoleFloat(a[0], 0.0f, MaxTimeScale);
    if (!v) return engine::Console::RefuseArguments("timescale", "'" + a[0] + "' is not a number from 0 to 100");
    engine::Time::SetTimeScale(*v);
    return engine::Str("time scale {}", engine::Time::TimeScale());
}

std::string Quit(const std::vector<std::string>& a) {
    if (!a.empty()) return engine::Console::RefuseArguments("quit", "takes no arguments");
    engine::Application::Quit();
    return "quitting";
}

std::string Scene(const std::vector<std::string>& a) {
    if (a.size() > 1) return engine::Console::RefuseArguments("scene", "takes one scene name");
    if (a.empty()) return "active scene: " + engine::SceneManager::Active().Name();
    if (!engine::SceneManager::Exists(a[0])) {
        std::string names;
        // The separator goes before a name, and only once the list has something in it: A and B
        // give "A, B".
        for (const std::string& n : engine::SceneManager::Names()) names += (names.empty() ? "" : ", ") + n;
        return engine::Console::RefuseArguments("scene", "no scene '" + a[0] + "'; scenes: " + names);
    }
    engine::SceneManager::LoadScene(a[0]);
    return "loading " + a[0];
}

// A write through a null pointer the compiler cannot see coming: a real SIGSEGV, as a bug
// would give, not a trap instruction or a raised signal.
std::string Crash(const std::vector<std::string>& a) {
    if (!a.empty()) return engine::Console::RefuseArguments("crash", "takes no arguments");
    engine::Log::Error("App", "crashing on purpose (console command 'crash')");
    // Volatile makes the program load the address at run time. With a plain constant 0 the
    // compiler could drop the write or put a trap in its place.
    static volatile std::uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
    // Reached only on a platform where a write to address 0 does not fault.
    return "still running";
}

// Sends the app to the background and back as the system would, to try the pause from a script.
std::string Background(const std::vector<std::string>& a) {
    if (a.size() > 1 || (a.size() == 1 && a[0] != "on" && a[0] != "off")) {
        return engine::Console::RefuseArguments("background", "takes on or off");
    }
    if (a.size() == 1) engine::AppLifecycle::SetInBackground(a[0] == "on");
    // Without an argument nothing is set, and this line only reports the current state.
    return engine::AppLifecycle::InBackground() ? "in the background (applied at the next frame)"
                                                : "in the foreground (applied at the next frame)";
}

}  // namespace

void RegisterAppCommands(bool developer) {
    if (developer) engine::Console::Register("crash", "crash: crash the game on purpose (developer mode)", Crash);
    engine::Console::Register("background", "background [on|off]: show or set whether the app is in the background",
                              Background);
    engine::Console::Register("timescale", "timescale [0..100]: show or set the game's time scale", TimeScale);
    engine::Console::Register("quit", "quit: leave the game", Quit);
    engine::Console::Register("scene", "scene [name]: show the active scene or load one", Scene);
}

}  // namespace app
