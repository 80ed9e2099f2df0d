#pragma once
// The window's size, position and full-screen state, remembered in the settings store from one
// run to the next. The command line wins over what was remembered: --size over the size,
// --fullscreen and --windowed over the full-screen state.
#include <optional>

#include "app/CommandLine.h"

namespace engine {
class SettingsStore;
}

namespace app {

struct WindowPlacement {
    int width = 1280;  // screen points, in a window (not full screen)
    int height = 720;
    std::optional<int> x;  // top-left corner; unset: centred
    std::optional<int> y;
    bool fullscreen = false;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// Settings keys.
inline constexpr const char* WindowWidthKey = "WindowWidth";
inline constexpr const char* WindowHeightKey = "WindowHeight";
inline constexpr const char* WindowXKey = "WindowX";
inline constexpr const char* WindowYKey = "WindowY";
inline constexpr const char* WindowFullscreenKey = "WindowFullscreen";

// How the window starts: remembered values that are usable (a size within what --size takes, a
// position within +-100000 points, both corners or none), else the defaults, then the command
// line on top.
WindowPlacement StartPlacement(const engine::SettingsStore& settings, const AppOptions& options);

// Remembers the window as it is at exit. A full-screen window's size and place are the screen's,
// so then only the full-screen state is stored and the windowed size and place stay as they were.
void RememberPlacement(engine::SettingsStore& settings, const WindowPlacement& now);

}  // namespace app
