#pragma once
// Shared by the fuzzers: a scratch folder for the files a fuzzer writes (on /dev/shm when the
// machine has it, so the fsync of an atomic write costs nothing), quiet logging, and a check
// that aborts with a message, which libFuzzer reports as a crash with its input.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "engine/Core/Log.h"

namespace fuzz {

inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path(ec);
        std::filesystem::path d = base / ("harbor-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d, ec);
        engine::Log::SetEcho(false);
        // The scratch folder goes with the process.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchDir(), ignored);
        });
        return d;
    }();
    return dir;
}

[[noreturn]] inline void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.c_str());
    std::abort();
}

#define FUZZ_CHECK(cond, detail)                    \
    do {                                            \
        if (!(cond)) ::fuzz::Fail(#cond, (detail)); \
    } while (0)

}  // namespace fuzz
