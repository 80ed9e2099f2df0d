// The window's size, place and full-screen state carried from one run to the next through the
// settings store, and the command line's say over them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/WindowMemory.h"
#include "engine/Platform/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using app::AppOptions;
using app::WindowPlacement;

// Gives a test a settings file of its own that is gone before it starts and after it ends. The
// tests built on StartPlacementCase do not use it, as they read values back from the store they
// just filled.
class WindowMemoryTest : public ::testing::Test {
protected:
    // The process id in the name keeps test programs running side by side from reading or deleting
    // each other's file.
    fs::path file = fs::temp_directory_path() / ("harbor-window-" + std::to_string(::getpid()) + ".json");
    // Clears what a killed run may have left behind. Removing a file that does not exist is not an
    // error.
    void SetUp() override { fs::remove(file); }
    void TearDown() override { fs::remove(file); }
};

struct StartCase {
    const char* name;
    // Stored values: -1 leaves the key out; a huge or tiny value is a damaged entry.
    int width, height, x, y, fullscreen;
    // The test body knows three words: --fullscreen, --windowed and --size, the last always
    // meaning 800 by 600. Any other word is skipped without a failure, so a misspelt one would
    // leave the options untouched.
    std::vector<std::string> args;  // what the command line set, as AppOptions fields below
    WindowPlacement expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StartCase. It makes a failure show the case's name instead of the raw bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartPlacementCase : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartPlacementCase, RememberedValuesUnderTheCommandLine) {
    const StartCase& c = GetParam();
    engine::SettingsStore s(fs::temp_directory_path() / "harbor-window-unused.json");
    if (c.width != -1) s.SetInt(app::WindowWidthKey, c.width);
    if (c.height != -1) s.SetInt(app::WindowHeightKey, c.height);
    if (c.x != -1) s.SetInt(app::WindowXKey, c.x);
    if (c.y != -1) s.SetInt(app::WindowYKey, c.y);
    if (c.fullscreen != -1) s.SetInt(app::WindowFullscreenKey, c.fullscreen);
    // Left as built, the options let the stored values decide. Setting fullscreen to false is a
    // different thing from leaving it alone: with 1 stored, --windowed gives false, while no
    // argument gives true.
    AppOptions o;
    for (const std::string& a : c.args) {
        if (a == "--fullscreen") o.fullscreen = true;
        if (a == "--windowed") o.fullscreen = false;
        if (a == "--size") {
            o.width = 800;
            o.height = 600;
            o.sizeGiven = true;
        }
    }
    EXPECT_EQ(app::StartPlacement(s, o), c.expected);
}

// Size and place are each taken as a pair or not at all, and apart from one another. A stored 100
// by 900 drops the good height too and gives 1280 by 720, yet the place 40, 30 is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartPlacementCase,
    ::testing::Values(
        StartCase{"NothingStored", -1, -1, -1, -1, -1, {}, {1280, 720, std::nullopt, std::nullopt, false}},
        StartCase{"AllStored", 1600, 900, 40, 30, 1, {}, {1600, 900, 40, 30, true}},
        StartCase{"NegativePlaceOnALeftMonitor", 1600, 900, -1500, 0, 0, {}, {1600, 900, -1500, 0, false}},
        StartCase{"SizeOptionWins", 1600, 900, 40, 30, 0, {"--size"}, {800, 600, 40, 30, false}},
        StartCase{"WindowedOptionWins", 1600, 900, 40, 30, 1, {"--windowed"}, {1600, 900, 40, 30, false}},
        StartCase{"FullscreenOptionWins", 1600, 900, 40, 30, 0, {"--fullscreen"}, {1600, 900, 40, 30, true}},
        StartCase{"SizeTooSmallIsIgnored", 100, 900, 40, 30, 0, {}, {1280, 720, 40, 30, false}},
        StartCase{"SizeTooLargeIsIgnored", 1600, 9000, 40, 30, 0, {}, {1280, 720, 40, 30, false}},
        StartCase{"HalfASizeIsIgnored", 1600, -1, 40, 30, 0, {}, {1280, 720, 40, 30, false}},
        StartCase{"HalfAPlaceCentres", 1600, 900, 40, -1, 0, {}, {1600, 900, std::nullopt, std::nullopt, false}},
        StartCase{"FarAwayPlaceCentres", 1600, 900, 40, 2000000, 0, {}, {1600, 900, std::nullopt, std::nullopt, false}},
        StartCase{"OnlyOneMeansFullscreen", -1, -1, -1, -1, 7, {}, {1280, 720, std::nullopt, std::nullopt, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bad string takes its partner down with it: the valid height 900 gives way to 720, and the
// valid y of 0 is dropped along with x.
TEST_F(WindowMemoryTest, AStringWhereANumberBelongsIsIgnored) {
    engine::SettingsStore s(file);
    s.SetString(app::WindowWidthKey, "wide");
    s.SetInt(app::WindowHeightKey, 900);
    s.SetString(app::WindowXKey, "left");
    s.SetInt(app::WindowYKey, 0);
    EXPECT_EQ(app::StartPlacement(s, AppOptions{}), (WindowPlacement{1280, 720, std::nullopt, std::nullopt, false}));
}

TEST_F(WindowMemoryTest, AWindowLeftOnScreenComesBackFromTheFile) {
    {
        // This store goes out of scope before the second one opens the file, so what the second
        // one reads has come from disk.
        engine::SettingsStore s(file);
        app::RememberPlacement(s, {1024, 640, 200, 100, false});
        ASSERT_TRUE(s.Flush());
    }
    engine::SettingsStore again(file);
    EXPECT_EQ(app::StartPlacement(again, AppOptions{}), (WindowPlacement{1024, 640, 200, 100, false}));
}

TEST_F(WindowMemoryTest, FullscreenKeepsTheWindowedSizeAndPlaceForLater) {
    engine::SettingsStore s(file);
    app::RememberPlacement(s, {1024, 640, 200, 100, false});
    // Full screen, the window is as big as the screen and at its corner.
    app::RememberPlacement(s, {2560, 1440, 0, 0, true});
    // The second call changed the flag alone. Had it stored its size and place too, this would
    // read 2560 by 1440 at 0, 0, and leaving full screen would give a window as large as the
    // screen.
    EXPECT_EQ(app::StartPlacement(s, AppOptions{}), (WindowPlacement{1024, 640, 200, 100, true}));
    AppOptions windowed;
    windowed.fullscreen = false;
    EXPECT_EQ(app::StartPlacement(s, windowed), (WindowPlacement{1024, 640, 200, 100, false}));
}

}  // namespace
