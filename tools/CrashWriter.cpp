// Writes the files the player keeps over and over, so that scripts/crash-safety can kill it
// (SIGKILL) at any moment and check that what is on disk always loads, the old version or the
// new one, never a mixture or a torn file.
//   harbor_crash_writer write settings DIR   writes DIR/settings.json until killed; after the
//                                            first complete write it creates DIR/ready
//   harbor_crash_writer check settings DIR   exit 0 when the file loads whole; prints its
//                                            generation
// Every write stores a new generation: the number itself and some hundred values derived from
// it, so a file that mixes two writes, or lost part of one, is told apart from a whole one.
// A writer continues from the generation on disk, so the check also sees that a file never
// goes back to an older generation than the one the last check found.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/Core/Log.h"
#include "engine/Platform/FileSystem.h"
#include "engine/Platform/SettingsStore.h"

namespace {
namespace fs = std::filesystem;

constexpr int FillerKeys = 120;
constexpr const char* GenerationKey = "CrashTest.Generation";

std::string FillerKey(int k) { return engine::Str("CrashTest.Value{}", k); }
std::string FillerValue(long long generation, int k) {
    return engine::Str("generation {} value {} {}", generation, k, std::string(static_cast<size_t>(k % 40), 'x'));
}

int Usage() {
    std::fprintf(stderr, "usage: harbor_crash_writer write|check settings DIR\n");
    return 2;
}

// The store's generation, or -1 with the reason printed when the file is not one whole write.
long long CheckSettings(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        std::fprintf(stderr, "harbor_crash_writer: %s is missing\n", file.c_str());
        return -1;
    }
    engine::SettingsStore store(file);
    if (store.LoadedDamagedFile()) {
        std::fprintf(stderr, "harbor_crash_writer: %s is damaged\n", file.c_str());
        return -1;
    }
    const int generation = store.GetInt(GenerationKey, -1);
    if (generation < 1) {
        std::fprintf(stderr, "harbor_crash_writer: %s has no generation\n", file.c_str());
        return -1;
    }
    for (int k = 0; k < FillerKeys; ++k) {
        if (store.GetString(FillerKey(k)) != FillerValue(generation, k)) {
            std::fprintf(stderr, "harbor_crash_writer: %s mixes generations (value %d is not of %d)\n",
                         file.c_str(), k, generation);
            return -1;
        }
        if (store.GetFloat(FillerKey(k) + ".f", -1.0f) != static_cast<float>(generation % 1000) + 0.25f) {
            std::fprintf(stderr, "harbor_crash_writer: %s mixes generations (number %d)\n", file.c_str(), k);
            return -1;
        }
    }
    return generation;
}

int WriteSettings(const fs::path& dir) {
    const fs::path file = dir / engine::SettingsStore::kFileName;
    engine::SettingsStore store(file);
    int generation = std::max(0, store.GetInt(GenerationKey, 0));
    bool announced = false;
    for (;;) {
        ++generation;
        store.SetInt(GenerationKey, generation);
        for (int k = 0; k < FillerKeys; ++k) {
            store.SetString(FillerKey(k), FillerValue(generation, k));
            store.SetFloat(FillerKey(k) + ".f", static_cast<float>(generation % 1000) + 0.25f);
        }
        if (!store.Flush()) {
            std::fprintf(stderr, "harbor_crash_writer: cannot write %s\n", file.c_str());
            return 1;
        }
        if (!announced) {
            announced = engine::FileSystem::WriteAtomic(dir / "ready", "ready\n");
        }
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage();
    const std::string_view verb = argv[1], kind = argv[2];
    const fs::path dir = argv[3];
    engine::Log::SetEcho(false);
    if (kind != "settings") return Usage();
    if (verb == "write") return WriteSettings(dir);
    if (verb == "check") {
        const long long generation = CheckSettings(dir / engine::SettingsStore::kFileName);
        if (generation < 0) return 1;
        std::printf("%lld\n", generation);
        return 0;
    }
    return Usage();
}
