/*
 * Creates the folder in the constructor and deletes it in the destructor, so a fixture member
 * gives a test its own empty directory and cleans up even when the test stops early.
 */
#pragma once
// A fresh folder under the system temp directory for one test, removed afterwards.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Core/Log.h"

namespace engine::testing {

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        // The process id keeps parallel test programs apart and the counter keeps folders within
        // one program apart: the third folder of process 412 ends in "412-2".
        path_ = std::filesystem::temp_directory_path() /
                Str("harbor-platform-{}-{}", static_cast<long>(::getpid()), counter++);
        // Process ids are reused, so a crashed run may have left a folder of this name. EntryCount
        // relies on starting from zero.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code form does not throw on a failed removal; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Plain stream access, independent of the code under test.
    void Put(const std::string& name, const std::string& content) const {
        // The temporary stream closes at the end of the statement, so the content is on file
        // before the next call.
        std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << content;
    }
    std::string Get(const std::string& name) const {
        // A missing file reads as an empty string, so check existence separately where that
        // matters.
        std::ifstream in(path_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int EntryCount() const {
        int n = 0;
        // Counts files and folders directly inside, not what lies deeper.
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(path_)) ++n;
        return n;
    }

private:
    std::filesystem::path path_;
};

}  // namespace engine::testing
