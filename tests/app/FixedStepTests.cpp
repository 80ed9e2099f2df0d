// A rendered run with --fixed-step keeps the headless clock: every frame is 1/60 s of game and
// script time whatever the frame costs, so a scripted run ends where the same headless run does.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "tests/app/ChildRun.h"

namespace {

namespace fs = std::filesystem;

class FixedStepRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("h_fixed_step_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Look right at 0.5 s, walk forward from 0.6 s to 1.1 s.
        std::ofstream(dir_ / "look.script") << "0.5 mouse move 100 0\n0.6 key down W\n1.1 key up W\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    nlohmann::json Run(bool headless, bool fixedStep, const std::string& name) {
        app::AppOptions o;
        o.headless = headless;
        o.fixedStep = fixedStep;
        o.scene = "MovementTest";
        o.frames = 90;
        o.width = 320;
        o.height = 240;
        o.dataDir = (dir_ / ("data_" + name)).string();
        o.scriptPath = (dir_ / "look.script").string();
        o.dumpStatePath = (dir_ / (name + ".json")).string();
        return app_test::RunGameInChild(o);
    }

    fs::path dir_;
};

TEST_F(FixedStepRun, RenderedFramesKeepTheHeadlessClockAndEndWhereTheHeadlessRunDoes) {
    const nlohmann::json rendered = Run(false, true, "rendered");
    const nlohmann::json headless = Run(true, false, "headless");
    ASSERT_TRUE(rendered.is_object());
    ASSERT_TRUE(headless.is_object());

    EXPECT_FALSE(rendered["headless"].get<bool>());
    EXPECT_TRUE(rendered["fixedStep"].get<bool>());
    EXPECT_EQ(rendered["frames"]["count"].get<long long>(), 90);
    // A rendered frame prepares what it draws; its phases never add up past the frame's worst.
    EXPECT_GT(rendered["frames"]["phases"]["renderPrep"]["medianMs"].get<double>(), 0.0);
    EXPECT_LE(rendered["frames"]["phases"]["renderPrep"]["worstMs"].get<double>(),
              rendered["frames"]["maxMs"].get<double>());
    // 90 frames of 1/60 s on the game clock (which times screenshots) and on the clock the
    // script plays by.
    EXPECT_NEAR(rendered["time"]["game"].get<double>(), 1.5, 1e-4);
    EXPECT_NEAR(rendered["time"]["real"].get<double>(), 1.5, 1e-4);

    // The script met the game at the same moments: the same turn and the same walk.
    EXPECT_NEAR(rendered["movement"]["yaw"].get<double>(), headless["movement"]["yaw"].get<double>(), 1e-4);
    EXPECT_NEAR(rendered["movement"]["yaw"].get<double>(), 10.0, 0.5);
    for (const char* axis : {"x", "y", "z"}) {
        EXPECT_NEAR(rendered["movement"]["position"][axis].get<double>(),
                    headless["movement"]["position"][axis].get<double>(), 1e-4)
            << axis;
    }
    EXPECT_GT(rendered["movement"]["position"]["z"].get<double>(), -5.0 + 1.0);  // he walked from z = -5
}

}  // namespace
