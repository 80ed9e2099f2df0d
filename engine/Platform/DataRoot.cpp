#include "engine/Platform/DataRoot.h"

#include <cstdlib>
#include <system_error>

#include <SDL.h>

#ifndef HARBOR_SOURCE_DATA_DIR
#error "the build names the source tree's data folder in HARBOR_SOURCE_DATA_DIR"
#endif

namespace engine {

std::filesystem::path DataRoot::Find(const char* environment, const std::optional<std::filesystem::path>& executableDir,
                                     const std::filesystem::path& sourceData) {
    if (environment && *environment) return std::filesystem::path(environment);
    if (executableDir) {
        std::filesystem::path installed = (*executableDir / ".." / "share" / "harbor").lexically_normal();
        std::error_code ec;
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return sourceData;
}

std::optional<std::filesystem::path> DataRoot::ExecutableDirectory() {
    // SDL knows how on each platform (on Linux it reads /proc/self/exe); it works before SDL_Init.
    char* base = SDL_GetBasePath();
    if (!base) return std::nullopt;
    std::filesystem::path dir(base);
    SDL_free(base);
    return dir;
}

const std::filesystem::path& DataRoot::Path() {
#if defined(__EMSCRIPTEN__)
    // The page's data file unpacks the shipped files here, in the browser's memory.
    static const std::filesystem::path root = "/data";
#else
    static const std::filesystem::path root =
        Find(std::getenv("HARBOR_DATA_ROOT"), ExecutableDirectory(), HARBOR_SOURCE_DATA_DIR);
#endif
    return root;
}

}  // namespace engine
