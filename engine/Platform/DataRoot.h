#pragma once
// The folder of the files the game ships with (its fonts), read-only. Not to be confused with
// the persistent DataDirectory, where the player's settings and save live. Which folder it is,
// highest priority first:
//   1. the environment variable HARBOR_DATA_ROOT (when not empty);
//   2. <folder of the executable>/../share/harbor, when that folder exists (an installed game);
//   3. the source tree's data/ folder, for builds run where they were built.
// Shipped files are read from here only, never from a system folder, so the game looks the same
// on every machine.
#include <filesystem>
#include <optional>

namespace engine {

class DataRoot {
public:
    // The folder, found once and kept for the run.
    static const std::filesystem::path& Path();

    // The rule above on given inputs (an empty environment value counts as unset).
    static std::filesystem::path Find(const char* environment, const std::optional<std::filesystem::path>& executableDir,
                                      const std::filesystem::path& sourceData);

    // The folder that holds the running executable, when the platform can tell.
    static std::optional<std::filesystem::path> ExecutableDirectory();
};

}  // namespace engine
