// The app in the background: the game pauses and goes quiet, and comes back with the time scale
// it had. Runs are driven frame by frame, as a platform that owns the loop drives them, in a
// child process (the engine's globals stay out of this one).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "tests/app/ChildRun.h"

namespace {

namespace fs = std::filesystem;

class BackgroundRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("h_background_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // 3 s of headless frames with the script's console lines; the state dump at the end.
    nlohmann::json Run(const std::string& script) {
        std::ofstream(dir_ / "run.script") << script;
        app::AppOptions o;
        o.headless = true;
        o.scene = "RenderTest";
        o.frames = 180;
        o.dataDir = (dir_ / "data").string();
        o.scriptPath = (dir_ / "run.script").string();
        o.dumpStatePath = (dir_ / "state.json").string();
        return app_test::RunGameInChild(o, app_test::Loop::FrameByFrame);
    }

    fs::path dir_;
};

TEST_F(BackgroundRun, PausesAndMutesThenResumesWithTheTimeScaleItHad) {
    // Game time: 0.5 s at 1, 0.5 s at 0.5, a second in the background, a second at 0.5.
    nlohmann::json dump =
        Run("0.5 console timescale 0.5\n1.0 console background on\n2.0 console background off\n");
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["stop"]["reason"], "frames");
    EXPECT_EQ(dump["background"]["entered"], 1);
    EXPECT_FALSE(dump["background"]["active"].get<bool>());
    EXPECT_DOUBLE_EQ(dump["time"]["timeScale"].get<double>(), 0.5);
    EXPECT_FALSE(dump["audio"]["muted"].get<bool>());
    EXPECT_NEAR(dump["time"]["game"].get<double>(), 0.5 + 0.25 + 0.5, 0.03);
    EXPECT_NEAR(dump["time"]["real"].get<double>(), 3.0, 0.03) << "the app itself kept running";
}

TEST_F(BackgroundRun, StaysPausedAndSilentWhileInTheBackground) {
    nlohmann::json dump = Run("1.0 console background on\n");
    ASSERT_TRUE(dump.is_object());
    EXPECT_TRUE(dump["background"]["active"].get<bool>());
    EXPECT_DOUBLE_EQ(dump["background"]["timeScaleBefore"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(dump["time"]["timeScale"].get<double>(), 0.0);
    EXPECT_TRUE(dump["audio"]["muted"].get<bool>());
    EXPECT_NEAR(dump["time"]["game"].get<double>(), 1.0, 0.03);
}

}  // namespace
