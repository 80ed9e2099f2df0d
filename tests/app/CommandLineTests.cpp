#include <gtest/gtest.h>

#include "app/CommandLine.h"

using app::AppOptions;
using app::ParseCommandLine;

namespace {

struct BadCase {
    std::vector<std::string> args;
    const char* errorPart;
};

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, GivesAClearError) {
    AppOptions o;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(GetParam().args, o, error));
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(BadCase{{"--bogus"}, "unknown option '--bogus'"},
                      BadCase{{"--seconds"}, "--seconds needs a value"},
                      BadCase{{"--seconds", "abc"}, "--seconds takes"},
                      BadCase{{"--seconds", "-1"}, "--seconds takes"},
                      BadCase{{"--seconds", "nan"}, "--seconds takes"},
                      BadCase{{"--frames", "1.5"}, "--frames takes"},
                      BadCase{{"--seed", "-3"}, "--seed takes"},
                      BadCase{{"--seed", "99999999999999999999999"}, "--seed takes"},
                      BadCase{{"--scene", "--headless"}, "--scene needs a value"},
                      BadCase{{"--screenshot", "shot.png"}, "--screenshot takes TIME:FILE"},
                      BadCase{{"--screenshot", "1:"}, "--screenshot takes TIME:FILE"},
                      BadCase{{"--size", "10x10"}, "--size takes"}));

TEST(CommandLineTest, ReadsEveryOption) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--headless", "--fixed-step", "--seconds", "2.5", "--frames", "10", "--seed", "42", "--scene",
                                  "World", "--data-dir", "/tmp/d", "--script", "a.script", "--exec",
                                  "money 5; wanted 2", "--dump-state", "s.json", "--screenshot", "1:a.png",
                                  "--screenshot", "2.5:b.png", "--size", "1920x1080"},
                                 o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fixedStep);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(*o.frames, 10);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.scene, "World");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.scriptPath, "a.script");
    EXPECT_EQ(o.exec, "money 5; wanted 2");
    EXPECT_EQ(o.dumpStatePath, "s.json");
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_FLOAT_EQ(o.screenshots[1].time, 2.5f);
    EXPECT_EQ(o.screenshots[1].path, "b.png");
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.height, 1080);
}

TEST(CommandLineTest, HelpListsTheOptions) {
    std::string help = app::HelpText();
    for (const char* opt : {"--headless", "--fixed-step", "--seconds", "--frames", "--seed", "--scene", "--data-dir", "--script",
                            "--exec", "--dump-state", "--screenshot", "--help"}) {
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
    }
}

}  // namespace
