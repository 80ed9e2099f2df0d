/*
 * Checks which folder the data directory resolves to and which file names may be joined to it. The
 * fixture saves two environment variables, clears the static override before and after a test, and
 * puts the variables back, so a test can change both without affecting the next one. A TempFolder
 * supplies the paths.
 */
#include "engine/Platform/DataDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "TempFolder.h"

namespace engine {
namespace {

using testing::TempFolder;

// Restores the environment and the override the tests change.
class DataDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Save("HARBOR_DATA_DIR", savedData_);
        Save("XDG_DATA_HOME", savedXdg_);
        DataDirectory::SetOverride({});
    }
    void TearDown() override {
        Restore("HARBOR_DATA_DIR", savedData_);
        Restore("XDG_DATA_HOME", savedXdg_);
        DataDirectory::SetOverride({});
    }
    TempFolder dir;

private:
    // An unset variable leaves the slot empty, and Restore then unsets it again, so "unset" and
    // "set to an empty string" stay distinct.
    static void Save(const char* name, std::optional<std::string>& slot) {
        if (const char* v = std::getenv(name)) slot = v;
    }
    static void Restore(const char* name, const std::optional<std::string>& slot) {
        if (slot) {
            ::setenv(name, slot->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::optional<std::string> savedData_, savedXdg_;
};

TEST_F(DataDirectoryTest, OverrideBeatsEnvironmentBeatsPlatformFolder) {
    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    ::unsetenv("HARBOR_DATA_DIR");
    auto platform = DataDirectory::Path();
    EXPECT_EQ(platform, dir / "xdg" / "HarborStudio" / "HarborCity");
    EXPECT_TRUE(std::filesystem::is_directory(platform));

    ::setenv("HARBOR_DATA_DIR", (dir / "env").c_str(), 1);
    EXPECT_EQ(DataDirectory::Path(), dir / "env");

    // HARBOR_DATA_DIR is still set here, so this shows the override winning over it.
    DataDirectory::SetOverride(dir / "cli" / "nested");
    EXPECT_EQ(DataDirectory::Path(), dir / "cli" / "nested");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "cli" / "nested"));  // made on demand

    // An empty path withdraws the override, and the environment variable counts again.
    DataDirectory::SetOverride({});
    EXPECT_EQ(DataDirectory::Path(), dir / "env");
}

TEST_F(DataDirectoryTest, ResolveJoinsOnlyPlainFileNames) {
    DataDirectory::SetOverride(dir.Path());
    auto ok = DataDirectory::Resolve("settings.json");
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, dir / "settings.json");
    EXPECT_TRUE(DataDirectory::Resolve("..hidden"));  // dots inside a name are harmless

    // The last entry needs its explicit length of 3: built from the bare literal, the view would
    // end at the null byte and test just "a", a valid name.
    const std::string_view refused[] = {
        "", ".", "..", "../x", "a/b", "/etc/passwd", "a\\b", "x/..", std::string_view("a\0b", 3)};
    for (auto name : refused) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(DataDirectory::Resolve(name));
        EXPECT_FALSE(DataDirectory::IsPlainFileName(name));
    }
}

}  // namespace
}  // namespace engine
