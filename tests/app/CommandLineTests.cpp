/*
 * Hands argument lists straight to the command-line parser and checks either the options it fills
 * in or the error text it gives back; no game is started. Bad input is table-driven: each BadCase
 * runs through one shared test body, which two separate tables feed. The tests of good input read
 * the fields of AppOptions, where an empty optional means that the choice was not made on the
 * command line.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using app::AppOptions;
using app::ParseCommandLine;

namespace {

// One refused command line. The errorPart is looked for anywhere in the message, so a row pins
// down only the words that matter to it.
struct BadCase {
    std::vector<std::string> args;
    const char* errorPart;
};

// Carries no state of its own; it ties the test body to its tables. The prefixes Cases and
// ScreenshotTimes keep the test names of the two tables apart.
class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, GivesAClearError) {
    AppOptions o;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(GetParam().args, o, error));
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
}

// Many rows sit just past a limit: 9223372036854775808 is one more than a signed 64-bit number
// holds, 18446744073709551616 is 2 to the 64th, 1e400 overflows a double and 3.5e38 a float. The
// rows with blanks and signs matter because C conversions such as strtoull skip leading blanks and
// accept a sign: ' -1' would come out as the largest seed instead of an error. An option name in
// the place of a value, as in '--scene --headless', counts as a missing value.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(BadCase{{"--bogus"}, "unknown option '--bogus'"},
                      BadCase{{"--seconds"}, "--seconds needs a value"},
                      BadCase{{"--seconds", "abc"}, "--seconds takes"},
                      BadCase{{"--seconds", "-1"}, "--seconds takes"},
                      BadCase{{"--seconds", "nan"}, "not 'nan' (not finite)"},
                      BadCase{{"--seconds", "inf"}, "not 'inf' (not finite)"},
                      BadCase{{"--seconds", "1e400"}, "not '1e400' (out of range)"},
                      BadCase{{"--seconds", " 2"}, "--seconds takes"},
                      BadCase{{"--seconds", "2 "}, "--seconds takes"},
                      BadCase{{"--frames", "1.5"}, "--frames takes"},
                      BadCase{{"--frames", "+5"}, "--frames takes"},
                      BadCase{{"--frames", "9223372036854775808"}, "(out of range)"},
                      BadCase{{"--seed", "-3"}, "--seed takes"},
                      BadCase{{"--seed", " -1"}, "not ' -1'"},
                      BadCase{{"--seed", " 5"}, "--seed takes"},
                      BadCase{{"--seed", "5 "}, "--seed takes"},
                      BadCase{{"--seed", "+5"}, "--seed takes"},
                      BadCase{{"--seed", "0x10"}, "--seed takes"},
                      BadCase{{"--seed", "18446744073709551616"}, "(out of range)"},
                      BadCase{{"--seed", "99999999999999999999999"}, "--seed takes"},
                      BadCase{{"--scene", "--headless"}, "--scene needs a value"},
                      BadCase{{"--scene", ""}, "--scene needs a value, not an empty one"},
                      BadCase{{"--data-dir", ""}, "--data-dir needs a value, not an empty one"},
                      BadCase{{"--script", ""}, "--script needs a value, not an empty one"},
                      BadCase{{"--exec", ""}, "--exec needs a value, not an empty one"},
                      BadCase{{"--dump-state", ""}, "--dump-state needs a value, not an empty one"},
                      BadCase{{"--screenshot", "shot.png"}, "--screenshot takes TIME:FILE"},
                      BadCase{{"--screenshot", "1:"}, "--screenshot takes TIME:FILE"},
                      BadCase{{"--screenshot", "3.5e38:a.png"}, "(out of range)"},
                      BadCase{{"--screenshot", "nan:a.png"}, "(not finite)"},
                      BadCase{{"--size", "10x10"}, "--size takes"},
                      BadCase{{"--size", "+800x600"}, "--size takes"},
                      BadCase{{"--size", "800x 600"}, "--size takes"},
                      BadCase{{"--fullscreen", "--windowed"}, "cannot both be given"},
                      BadCase{{"--windowed", "--size", "800x600", "--fullscreen"}, "cannot both be given"},
                      BadCase{{"--autopilot", "soon"}, "--autopilot takes a number of seconds"},
                      BadCase{{"--autopilot", "-5"}, "--autopilot takes a number of seconds"},
                      BadCase{{"--autopilot", "nan"}, "(not finite)"}));

TEST(CommandLineTest, ErrorsQuoteAtMostEightyBytesWithControlBytesEscaped) {
    AppOptions o;
    std::string error;
    // The limit counts bytes of the input, not of the escaped text: one escape byte, the four
    // characters '[31m' and 75 of the z's make 80, although the escape byte is printed as four
    // characters.
    std::string longValue = "\x1b[31m" + std::string(300, 'z');
    ASSERT_FALSE(ParseCommandLine({"--seed", longValue}, o, error));
    EXPECT_NE(error.find("'\\x1b[31m" + std::string(75, 'z') + "'..."), std::string::npos) << error;
    EXPECT_EQ(error.find('\x1b'), std::string::npos);
    // The value alone is 305 bytes long, so this holds only if it was cut.
    EXPECT_LT(error.size(), 200u);

    // An unknown option's own name is quoted by the same rules as a value: the newline shows as
    // \x0a and the carriage return as \x0d.
    ASSERT_FALSE(ParseCommandLine({std::string("--bad\noption\r")}, o, error));
    EXPECT_NE(error.find("'--bad\\x0aoption\\x0d'"), std::string::npos) << error;

    // A cut never splits a UTF-8 character: 79 ASCII bytes, then a two-byte letter.
    std::string utf8 = std::string(79, 'a') + "\xD0\x96" + "tail";
    ASSERT_FALSE(ParseCommandLine({utf8}, o, error));
    // The letter takes bytes 80 and 81, so keeping a full eighty would leave half of it; the quote
    // ends after 79 instead.
    EXPECT_NE(error.find("'" + std::string(79, 'a') + "'..."), std::string::npos) << error;
}

TEST(CommandLineTest, LargestSeedAndRepeatedExecsInOrder) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--seed", "18446744073709551615", "--exec", "money 5; heal 3", "--exec", "wanted 2"},
                                 o, error))
        << error;
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    // Each --exec stays one string, semicolons included; the parser does not split it into
    // commands.
    EXPECT_EQ(o.exec, (std::vector<std::string>{"money 5; heal 3", "wanted 2"}));
    // This seed needs 50 bits, more than the 24 a float carries, so a seed that passed through a
    // float would come back changed. 3.5e38 is accepted here but refused as a screenshot time,
    // which is a float.
    ASSERT_TRUE(ParseCommandLine({"--seed", "1000000000000001", "--seconds", "3.5e38"}, o, error)) << error;
    EXPECT_EQ(o.seed, 1000000000000001ull);
    EXPECT_DOUBLE_EQ(*o.seconds, 3.5e38) << "seconds are a double";
}

// Gives many options in one go, so that an option which took its neighbour's value, or left its
// own unread, shows up in the fields below.
TEST(CommandLineTest, ReadsEveryOption) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--headless", "--fixed-step", "--seconds", "2.5", "--frames", "10", "--seed", "42", "--scene",
                                  "World", "--data-dir", "/tmp/d", "--script", "a.script", "--exec",
                                  "money 5; wanted 2", "--dump-state", "s.json", "--record-audio", "run.wav", "--screenshot", "1:a.png",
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
    EXPECT_EQ(o.exec, (std::vector<std::string>{"money 5; wanted 2"}));
    EXPECT_EQ(o.dumpStatePath, "s.json");
    EXPECT_EQ(o.recordAudioPath, "run.wav");
    // A repeated --screenshot adds to the list in the order given instead of replacing the earlier
    // one.
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_FLOAT_EQ(o.screenshots[1].time, 2.5f);
    EXPECT_EQ(o.screenshots[1].path, "b.png");
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.height, 1080);
    // Tells a size asked for on the command line from the width and height that AppOptions holds
    // anyway.
    EXPECT_TRUE(o.sizeGiven);
}

// The fullscreen option has three states: true, false, and empty when neither flag was given, so
// no choice can be told from a choice of windowed.
TEST(CommandLineTest, WindowModeVersionAndDeveloperFlags) {
    struct Case {
        std::vector<std::string> args;
        std::optional<bool> fullscreen;
        bool sizeGiven, version, developer;
    };
    // Giving --windowed twice is accepted; only the contradicting pair is an error, as the BadCase
    // table shows.
    for (const Case& c : {Case{{}, std::nullopt, false, false, false},
                          Case{{"--fullscreen"}, true, false, false, false},
                          Case{{"--windowed", "--windowed"}, false, false, false, false},
                          Case{{"--windowed", "--size", "800x600"}, false, true, false, false},
                          Case{{"--version"}, std::nullopt, false, true, false},
                          Case{{"--developer", "--fullscreen"}, true, false, false, true}}) {
        // Fresh options for each case, because the parser writes into the object it is given and
        // flags from an earlier row would stay set.
        AppOptions o;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(c.args, o, error)) << error;
        EXPECT_EQ(o.fullscreen, c.fullscreen) << testing::PrintToString(c.args);
        EXPECT_EQ(o.sizeGiven, c.sizeGiven) << testing::PrintToString(c.args);
        EXPECT_EQ(o.version, c.version) << testing::PrintToString(c.args);
        EXPECT_EQ(o.developer, c.developer) << testing::PrintToString(c.args);
    }
}

// The autopilot's seconds are optional and end the run unless --seconds says otherwise.
TEST(CommandLineTest, AutopilotWithAndWithoutSeconds) {
    struct Case {
        std::vector<std::string> args;
        std::optional<double> seconds;
    };
    // A following word that starts with dashes is the next option, not the autopilot's seconds.
    // The last two rows give the same pair in both orders, and --seconds wins with 10 either way.
    const Case cases[] = {
        {{"--autopilot"}, std::nullopt},
        {{"--autopilot", "--headless"}, std::nullopt},
        {{"--autopilot", "90"}, 90.0},
        {{"--autopilot", "90", "--seconds", "10"}, 10.0},
        {{"--seconds", "10", "--autopilot", "90"}, 10.0},
    };
    for (const Case& c : cases) {
        AppOptions o;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(c.args, o, error)) << error;
        EXPECT_TRUE(o.autopilot);
        EXPECT_EQ(o.seconds, c.seconds) << c.args.size();
    }
    // The table does not look at headless; this shows that the word after --autopilot is still
    // read as an option and not dropped.
    AppOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--autopilot", "--headless"}, o, error));
    EXPECT_TRUE(o.headless);
}

TEST(CommandLineTest, HelpListsTheOptions) {
    std::string help = app::HelpText();
    for (const char* opt : {"--headless", "--fixed-step", "--seconds", "--frames", "--seed", "--scene", "--data-dir", "--script",
                            "--exec", "--dump-state", "--record-audio", "--autopilot", "--screenshot", "--fullscreen", "--windowed", "--developer",
                            "--version", "--help"}) {
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
    }
}

// Screenshot times are game times (a float): finite, not negative, representable.
INSTANTIATE_TEST_SUITE_P(
    ScreenshotTimes, BadCommandLine,
    ::testing::Values(BadCase{{"--screenshot", "-1:shot.png"}, "--screenshot takes TIME:FILE"},
                      BadCase{{"--screenshot", "nan:shot.png"}, "--screenshot takes TIME:FILE"},
                      BadCase{{"--screenshot", "inf:shot.png"}, "--screenshot takes TIME:FILE"},
                      BadCase{{"--screenshot", "1e39:shot.png"}, "(out of range)"},
                      BadCase{{"--screenshot", "3.5e38:shot.png"}, "out of range"}));

TEST(CommandLineTest, AScreenshotTimeFarBeyondAnyRunIsStillANumber) {
    // Accepted here; the run reports at exit that it never got that far.
    AppOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--screenshot", "1e30:late.png"}, o, error)) << error;
    ASSERT_EQ(o.screenshots.size(), 1u);
    // 1e30 is well inside a float's range, which ends near 3.4e38.
    EXPECT_FLOAT_EQ(o.screenshots[0].time, 1e30f);
}

}  // namespace
