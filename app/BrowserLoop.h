#pragma once
// The game in a browser page (emscripten builds only). The browser owns the loop: RunInBrowser
// starts the game and hands GameApp::Frame to the page's animation frame, then returns while
// the page keeps running. One thread. The player's folder (settings, save) is /persist, which
// the page's start-up script has already filled from IndexedDB before main() runs; every file
// the game writes or deletes there is copied back to IndexedDB right after (FileSystem's change
// listener). The canvas fills the page and follows its size and device pixel ratio.
#include "app/CommandLine.h"

namespace app {

// Where the browser keeps the player's files (the IndexedDB-backed folder).
inline constexpr const char* kBrowserDataDir = "/persist";

// Starts the game on the page's animation frame. Returns main()'s exit code: 0 when the game
// runs on, 2 when it could not start.
int RunInBrowser(AppOptions options);

}  // namespace app
