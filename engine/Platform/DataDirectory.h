#pragma once
// The game's persistent data directory: where the settings, the save file and screenshots live.
// Which folder it is, highest priority first:
//   1. SetOverride(path), set by the app for `--data-dir DIR` and by tests;
//   2. the environment variable HARBOR_DATA_DIR (when not empty);
//   3. the per-user preference folder SDL reports for this game (on Linux usually
//      ~/.local/share/HarborStudio/HarborCity), or $HOME/.local/share/HarborCity without one.
// Path() creates the folder when it is missing. Files inside it are addressed by plain names
// only: Resolve() refuses anything that could point outside the folder.
#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

class DataDirectory {
public:
    // The folder, created on demand. When it cannot be created a warning is logged and the
    // path is still returned (reads and writes inside it then fail with a clear error).
    static std::filesystem::path Path();

    // Replaces the folder for the rest of the run; an empty path removes the override.
    // A relative path is made absolute against the current directory now.
    static void SetOverride(const std::filesystem::path& path);
    static std::optional<std::filesystem::path> Override();

    // True for a plain file name: not empty, not "." or "..", no '/', '\\' or NUL byte.
    static bool IsPlainFileName(std::string_view fileName);

    // Path() / fileName for a plain file name; nothing for any other name.
    static std::optional<std::filesystem::path> Resolve(std::string_view fileName);
};

}  // namespace engine
