#pragma once
// A settings store of the test's own in a fresh temporary file, installed as the process-wide
// store for the test's lifetime.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Platform/SettingsStore.h"

namespace testing_support {

class TempSettings {
public:
    TempSettings() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        file_ = std::filesystem::temp_directory_path() /
                ("h_settings_" + std::to_string(::getpid()) + "_" + std::string(info ? info->name() : "x") + ".json");
        std::filesystem::remove(file_);
        engine::SettingsStore::SetInstanceForTests(std::make_unique<engine::SettingsStore>(file_));
    }
    ~TempSettings() {
        engine::SettingsStore::ResetInstanceForTests();
        std::filesystem::remove(file_);
        std::filesystem::remove(file_.string() + ".bad");
    }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    engine::SettingsStore& Store() { return engine::SettingsStore::Instance(); }
    // What a fresh run would read from the file.
    std::unique_ptr<engine::SettingsStore> Reopen() const { return std::make_unique<engine::SettingsStore>(file_); }
    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace testing_support
