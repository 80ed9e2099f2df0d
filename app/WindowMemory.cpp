/*
 * Loads and saves the window's placement through the settings store, applying the same limits in
 * both directions. Size and position are each checked as a pair, so one bad half discards both
 * while the other pair can still be used.
 */
#include "app/WindowMemory.h"

#include "engine/Platform/SettingsStore.h"

namespace app {
namespace {
constexpr int MinWidth = 160, MinHeight = 120, MaxSide = 8192;  // the bounds --size takes
constexpr int MaxCoordinate = 100000;

bool Within(int v, int lo, int hi) { return v >= lo && v <= hi; }
}  // namespace

WindowPlacement StartPlacement(const engine::SettingsStore& s, const AppOptions& o) {
    WindowPlacement p;
    p.width = o.width;
    p.height = o.height;
    if (!o.sizeGiven && s.HasKey(WindowWidthKey) && s.HasKey(WindowHeightKey)) {
        // The -1 default fails the minimums. A stored 1000 by 100 is dropped whole, since 100 is
        // below 120, and the size from the options stays.
        int w = s.GetInt(WindowWidthKey, -1), h = s.GetInt(WindowHeightKey, -1);
        if (Within(w, MinWidth, MaxSide) && Within(h, MinHeight, MaxSide)) {
            p.width = w;
            p.height = h;
        }
    }
    if (s.HasKey(WindowXKey) && s.HasKey(WindowYKey)) {
        // A value of another type reads as the default, which is out of range on purpose.
        int x = s.GetInt(WindowXKey, MaxCoordinate + 1), y = s.GetInt(WindowYKey, MaxCoordinate + 1);
        if (Within(x, -MaxCoordinate, MaxCoordinate) && Within(y, -MaxCoordinate, MaxCoordinate)) {
            p.x = x;
            p.y = y;
        }
    }
    // Only a stored 1 means full screen; any other number starts windowed.
    p.fullscreen = s.GetInt(WindowFullscreenKey, 0) == 1;
    if (o.fullscreen) p.fullscreen = *o.fullscreen;
    return p;
}

void RememberPlacement(engine::SettingsStore& s, const WindowPlacement& now) {
    s.SetInt(WindowFullscreenKey, now.fullscreen ? 1 : 0);
    if (now.fullscreen) return;
    // An out-of-range size is not written, so the last good one survives.
    if (Within(now.width, MinWidth, MaxSide) && Within(now.height, MinHeight, MaxSide)) {
        s.SetInt(WindowWidthKey, now.width);
        s.SetInt(WindowHeightKey, now.height);
    }
    if (now.x && now.y && Within(*now.x, -MaxCoordinate, MaxCoordinate) && Within(*now.y, -MaxCoordinate, MaxCoordinate)) {
        s.SetInt(WindowXKey, *now.x);
        s.SetInt(WindowYKey, *now.y);
    }
}

}  // namespace app
