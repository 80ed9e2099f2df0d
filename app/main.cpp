// The `harbor` executable.
#include <cstdio>
#include <string>
#include <vector>

#include "app/BrowserLoop.h"
#include "app/BuildInfo.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/Platform/MainEntry.h"

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::AppOptions options;
    std::string error;
    // Bad arguments exit with 2, before help or version is considered.
    if (!app::ParseCommandLine(args, options, error)) {
        std::fprintf(stderr, "harbor: %s\n", error.c_str());
        return 2;
    }
    // Help is tested first, so it wins when both flags are set; neither path constructs the app.
    if (options.help) {
        std::fputs(app::HelpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", app::VersionLine().c_str());
        return 0;
    }
#if defined(__EMSCRIPTEN__)
    return app::RunInBrowser(std::move(options));
#else
    // The temporary app lives until Run returns, and Run's result becomes the exit code.
    return app::GameApp(std::move(options)).Run();
#endif
}
