// Where the files the game ships with are found: the environment first, then an installed
// game's share/harbor beside its executable, then the source tree.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Platform/DataRoot.h"
#include "engine/Platform/FileSystem.h"
#include "tests/engine/Platform/TempFolder.h"

namespace fs = std::filesystem;
using engine::DataRoot;

namespace {

TEST(DataRoot, EnvironmentThenInstalledFolderThenSourceTree) {
    engine::testing::TempFolder tmp;
    const fs::path bin = tmp / "usr/games";
    const fs::path share = tmp / "usr/share/harbor";
    fs::create_directories(bin);
    const fs::path source = tmp / "src/data";

    EXPECT_EQ(DataRoot::Find(nullptr, bin, source), source) << "nothing installed yet";
    EXPECT_EQ(DataRoot::Find(nullptr, std::nullopt, source), source) << "the executable's folder is unknown";
    fs::create_directories(share);
    EXPECT_EQ(DataRoot::Find(nullptr, bin, source), share);
    EXPECT_EQ(DataRoot::Find("", bin, source), share) << "an empty variable counts as unset";
    EXPECT_EQ(DataRoot::Find("/opt/harbor-data", bin, source), fs::path("/opt/harbor-data"));
    // A file of that name is not the folder.
    fs::remove_all(share);
    tmp.Put("usr/share/harbor", "not a folder");
    EXPECT_EQ(DataRoot::Find(nullptr, bin, source), source);
}

TEST(DataRoot, BuildsRunInPlaceFindTheShippedFontsAndTheirLicence) {
    for (const char* name : {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf", "fonts/LICENSE-DejaVu.txt"}) {
        EXPECT_TRUE(engine::FileSystem::Exists(DataRoot::Path() / name)) << (DataRoot::Path() / name);
    }
    EXPECT_TRUE(DataRoot::ExecutableDirectory().has_value());
}

}  // namespace
