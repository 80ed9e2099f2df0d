/*
 * Works out the persistent data folder afresh on each call instead of caching it, so a changed
 * override or environment takes effect at once. Path() tries the override, the environment and
 * then the platform's folder, and creates the chosen one if it is missing. Resolve() builds on it
 * after checking the name. The override and the last warned folder are shared under one mutex,
 * which Path() releases before it touches the disk.
 */
#include "engine/Platform/DataDirectory.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include "engine/Core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
constexpr const char* kOrganisation = "HarborStudio";
constexpr const char* kApplication = "HarborCity";
constexpr const char* kEnvVariable = "HARBOR_DATA_DIR";

struct DataDirectoryState {
    std::mutex mutex;
    std::optional<fs::path> overridePath;
    fs::path lastWarned;  // warn once per folder that cannot be created, not on every call
};
DataDirectoryState& DirectoryState() {
    static DataDirectoryState state;
    return state;
}

// Falls back to the path as given when the absolute form cannot be worked out.
fs::path Absolute(const fs::path& path) {
    std::error_code ec;
    fs::path result = fs::absolute(path, ec);
    return ec ? path : result;
}

// SDL's answer ends in a separator; drop it so the path compares and prints cleanly.
fs::path WithoutTrailingSeparator(fs::path path) {
    // A lone "/" keeps its separator: the size check stops the loop at one character.
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return fs::path(text);
}

fs::path PlatformDefault() {
    if (char* pref = SDL_GetPrefPath(kOrganisation, kApplication)) {
        // SDL allocates the string, so it is copied into a path before SDL_free releases it.
        fs::path result = WithoutTrailingSeparator(pref);
        SDL_free(pref);
        return result;
    }
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / kApplication;
    // No home folder at all (a stripped-down service account): stay next to the game.
    return Absolute(fs::path(kApplication));
}
}  // namespace

fs::path DataDirectory::Path() {
    auto& s = DirectoryState();
    fs::path path;
    {
        std::lock_guard lock(s.mutex);
        if (s.overridePath) path = *s.overridePath;
    }
    if (path.empty()) {
        const char* env = std::getenv(kEnvVariable);
        if (env && *env) path = Absolute(env);
    }
    if (path.empty()) path = PlatformDefault();

    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        fs::create_directories(path, ec);
        if (ec || !fs::is_directory(path)) {
            std::lock_guard lock(s.mutex);
            // Only one folder is remembered: failures for A, A, B, A log three warnings.
            if (s.lastWarned != path) {
                s.lastWarned = path;
                Log::Warning("DataDirectory", Str("cannot create '{}': {}", path.string(),
                                                  ec ? ec.message() : std::string("not a folder")));
            }
        }
    }
    return path;
}

void DataDirectory::SetOverride(const fs::path& path) {
    auto& s = DirectoryState();
    std::lock_guard lock(s.mutex);
    if (path.empty()) {
        s.overridePath.reset();
    } else {
        s.overridePath = Absolute(path);
    }
}

std::optional<fs::path> DataDirectory::Override() {
    auto& s = DirectoryState();
    std::lock_guard lock(s.mutex);
    return s.overridePath;
}

bool DataDirectory::IsPlainFileName(std::string_view fileName) {
    if (fileName.empty() || fileName == "." || fileName == "..") return false;
    for (char c : fileName) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

std::optional<fs::path> DataDirectory::Resolve(std::string_view fileName) {
    // Checked first, so a refused name creates no folder. An absolute name such as "/x" would also
    // make the join below drop the data folder altogether.
    if (!IsPlainFileName(fileName)) return std::nullopt;
    return Path() / fs::path(std::string(fileName));
}

}  // namespace engine
