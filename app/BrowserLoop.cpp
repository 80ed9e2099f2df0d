#include "app/BrowserLoop.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "engine/Core/Log.h"
#include "engine/Core/StateDump.h"
#include "engine/Platform/FileSystem.h"

namespace app {
namespace {

std::unique_ptr<GameApp> gApp;
int gWebProvider = 0;

void Tick() {
    if (gApp->Frame()) return;
    // The game asked to stop (the console's quit): nothing is left to draw.
    emscripten_cancel_main_loop();
    engine::StateDump::RemoveProvider(gWebProvider);
    int code = gApp->Finish();
    engine::Log::Info("Browser", engine::Str("The game stopped (exit code {}).", code));
    // The page stays: say so instead of leaving the last frame standing as if it still ran.
    EM_ASM({
        var status = document.getElementById('status');
        if (status) {
            status.textContent = 'Harbor City has stopped. Reload the page to play again.';
            status.style.display = 'block';
        }
    });
}

// What the page reports of itself: the canvas against the page, storage copies and sound.
void AddPageFigures(engine::DumpValue& root) {
    auto& web = root["web"];
    web["cssWidth"] = EM_ASM_DOUBLE({ return Module.canvas ? Module.canvas.clientWidth : 0; });
    web["cssHeight"] = EM_ASM_DOUBLE({ return Module.canvas ? Module.canvas.clientHeight : 0; });
    web["canvasWidth"] = EM_ASM_INT({ return Module.canvas ? Module.canvas.width : 0; });
    web["canvasHeight"] = EM_ASM_INT({ return Module.canvas ? Module.canvas.height : 0; });
    web["devicePixelRatio"] = EM_ASM_DOUBLE({ return window.devicePixelRatio || 1; });
    web["touchPoints"] = EM_ASM_INT({ return navigator.maxTouchPoints || 0; });
    web["storageCopies"] = EM_ASM_INT({ return Module.harborStorage.copies; });
    web["storageFailures"] = EM_ASM_INT({ return Module.harborStorage.failures; });
    web["storageLoaded"] = EM_ASM_INT({ return Module.harborStorage.loaded ? 1 : 0; }) != 0;
    // A copy runs or waits for the one running: a reload now could lose the last write.
    web["storageBusy"] = EM_ASM_INT({ return Module.harborStorage.running || Module.harborStorage.again ? 1 : 0; }) != 0;
    // "running" once the first tap or key has let the browser start the sound.
    static const char* const kAudioStates[] = {"none", "suspended", "running", "closed"};
    int audio = EM_ASM_INT({
        var ctx = (typeof AL !== 'undefined' && AL.currentCtx) ? AL.currentCtx.audioCtx : null;
        if (!ctx) return 0;
        return ctx.state === 'suspended' ? 1 : ctx.state === 'running' ? 2 : 3;
    });
    web["audioContext"] = kAudioStates[audio >= 0 && audio <= 3 ? audio : 0];
}

}  // namespace

int RunInBrowser(AppOptions options) {
    options.dataDir = kBrowserDataDir;
    // A window smaller than any page: SDL then sees that the page's style sizes the canvas
    // and follows that size (and the device pixel ratio) from then on.
    options.width = 64;
    options.height = 64;
    options.sizeGiven = true;
    engine::FileSystem::SetChangeListener([](const std::filesystem::path& path) {
        if (path.string().rfind(kBrowserDataDir, 0) == 0) EM_ASM({ Module.harborPersist(); });
    });
    gApp = std::make_unique<GameApp>(std::move(options));
    if (!gApp->Start()) return 2;
    gWebProvider = engine::StateDump::AddProvider("web", AddPageFigures);
    // Frame on every animation frame; main() returns and the page keeps the game running.
    emscripten_set_main_loop(Tick, 0, 0);
    return 0;
}

}  // namespace app

// The state dump as JSON, for the page and its test (the caller frees the text).
extern "C" EMSCRIPTEN_KEEPALIVE char* harbor_web_state_json() {
    std::string json = engine::StateDump::Collect().ToJson(0);
    char* out = static_cast<char*>(malloc(json.size() + 1));
    if (out) std::memcpy(out, json.c_str(), json.size() + 1);
    return out;
}
#endif
