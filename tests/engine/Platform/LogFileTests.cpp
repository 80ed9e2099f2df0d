// The run's log file: every log line written through, three runs kept, and only a regular file
// of the game's own ever opened or moved.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "engine/Core/Log.h"
#include "engine/Platform/LogFile.h"

namespace {

namespace fs = std::filesystem;
using engine::LogFile;
using engine::testing::TempFolder;

// The open log is state shared by static calls, so it outlives a test. TearDown runs before the
// fixture's members are destroyed, so the file is closed before dir goes, even when an ASSERT
// ended the test early.
class LogFileTest : public ::testing::Test {
protected:
    void TearDown() override { LogFile::Close(); }
    TempFolder dir;

    // One whole run of the game in small: open, one line, close. A failed ASSERT here returns only
    // from this helper, so the calling test goes on.
    void RunOnce(const std::string& text) {
        ASSERT_TRUE(LogFile::Open(dir.Path()));
        engine::Log::Info("Test", text);
        LogFile::Close();
    }
};

TEST_F(LogFileTest, LinesAreInTheFileAtOnceNotOnlyAtClose) {
    ASSERT_TRUE(LogFile::Open(dir.Path()));
    EXPECT_EQ(LogFile::FilePath(), dir / "harbor.log");
    engine::Log::Warning("Radio", "static on channel 9");
    LogFile::WriteLine("[App] a line of the app's own");
    // Read while the log is still open, so text held back in a buffer until Close would be missing
    // here.
    std::string text = dir.Get("harbor.log");
    EXPECT_NE(text.find("warning: [Radio] static on channel 9\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[App] a line of the app's own\n"), std::string::npos) << text;
    LogFile::Close();
    engine::Log::Info("Radio", "after close");
    EXPECT_EQ(dir.Get("harbor.log").find("after close"), std::string::npos);
    EXPECT_FALSE(LogFile::IsOpen());
    EXPECT_EQ(LogFile::Descriptor(), -1);
}

TEST_F(LogFileTest, KeepsTheLastThreeRuns) {
    // Five runs for three names: the fifth ends in harbor.log, the fourth in harbor.1.log, the
    // third in harbor.2.log. The entry count of 3 shows that the first two are gone, not kept
    // under further names.
    for (const char* run : {"run one", "run two", "run three", "run four", "run five"}) RunOnce(run);
    EXPECT_NE(dir.Get("harbor.log").find("run five"), std::string::npos);
    EXPECT_NE(dir.Get("harbor.1.log").find("run four"), std::string::npos);
    EXPECT_NE(dir.Get("harbor.2.log").find("run three"), std::string::npos);
    EXPECT_EQ(dir.Get("harbor.log").find("run four"), std::string::npos) << "each run starts a new file";
    EXPECT_EQ(dir.EntryCount(), 3);
}

TEST_F(LogFileTest, ALinkAtTheLogsNameIsNotFollowed) {
    dir.Put("precious.txt", "keep me");
    // A relative link target is resolved from the link's own folder, so this points at the
    // precious.txt beside it.
    fs::create_symlink("precious.txt", dir / "harbor.log");
    std::string error;
    EXPECT_FALSE(LogFile::Open(dir.Path(), &error));
    EXPECT_NE(error.find("harbor.log' is not a regular file"), std::string::npos) << error;
    EXPECT_EQ(dir.Get("precious.txt"), "keep me");
    EXPECT_TRUE(fs::is_symlink(dir / "harbor.log"));
    EXPECT_FALSE(LogFile::IsOpen());
}

TEST_F(LogFileTest, AFolderAtAnOlderRunsNameStopsTheRotation) {
    RunOnce("kept");
    // The folder takes the name that harbor.log would move to, so Open has to fail before it moves
    // anything.
    fs::create_directory(dir / "harbor.1.log");
    EXPECT_FALSE(LogFile::Open(dir.Path()));
    EXPECT_NE(dir.Get("harbor.log").find("kept"), std::string::npos) << "nothing was moved or lost";
    EXPECT_TRUE(fs::is_directory(dir / "harbor.1.log"));
}

TEST_F(LogFileTest, AMissingFolderIsReported) {
    std::string error;
    EXPECT_FALSE(LogFile::Open(dir / "none", &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

}  // namespace
