/*
 * Checks the text format for scripted input and its playback. The parse tests feed short scripts
 * and compare either the events delivered or the exact error message. The playback tests pass the
 * clock in as a number, polling the script directly or through InputState::Update, so no real time
 * goes by. The load tests write real files into a temporary folder and check that errors name the
 * path. Events are compared as the text lines that Describe produces.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Input/InputState.h"
#include "engine/Input/ScriptedInputBackend.h"
#include "EventText.h"

using namespace engine;
using engine::input_test::Describe;

namespace {

// Reports a parse error without ending the test: ASSERT cannot be used in a function that returns
// a value, so a failure falls back to an empty script. That fallback is dereferenced unchecked and
// relies on empty text being valid, which the GoodLines table covers.
ScriptedInputBackend MustParse(std::string_view text) {
    std::string error;
    std::optional<ScriptedInputBackend> script = ScriptedInputBackend::Parse(text, error);
    EXPECT_TRUE(script.has_value()) << error;
    return script ? std::move(*script) : *ScriptedInputBackend::Parse("", error);
}

// Uses a fresh frame, so the result holds only what this poll delivered. The script remembers its
// position between calls, which is why it is passed by reference and why tests move time forward.
std::vector<std::string> PollAt(ScriptedInputBackend& script, double time) {
    InputFrame frame;
    script.Poll(frame, time);
    return Describe(frame);
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(ScriptParse, GoodLines) {
    struct Case {
        const char* line;
        Lines events;  // what the line delivers on its first poll
    };
    // Names of keys, buttons and axes match in any case and come back in the engine's spelling, as
    // leftshift does. A text argument loses the spaces before it but keeps those inside and after
    // it, and a # in it is plain text, while after quit a # starts a comment. A press shows only
    // its down event, because the release waits for the next poll.
    const Case cases[] = {
        {"0.5 key down W", {"key down W"}},
        {"0 key up leftshift", {"key up LeftShift"}},
        {"1 key press Space", {"key down Space"}},
        {"2 text Привет, мир!", {"text [Привет, мир!]"}},
        {"2 text   two  spaces kept ", {"text [two  spaces kept ]"}},
        {"2 text # not a comment", {"text [# not a comment]"}},
        {"1e-1 mouse move 40 -2.5", {"mouse move 40 -2.5"}},
        {"0 mouse pos 640 360", {"mouse pos 640 360"}},
        {"0 mouse down left", {"mouse down Left"}},
        {"0 mouse up Right", {"mouse up Right"}},
        {"0 wheel 0 -1", {"wheel 0 -1"}},
        {"0 touch down 3 100 200", {"touch down 3 100 200"}},
        {"0 touch cancel 3 100 200", {"touch cancel 3 100 200"}},
        {"0 touch move -1 1.5 2.5", {"touch move -1 1.5 2.5"}},
        {"0 touch up 9223372036854775807 0 0", {"touch up 9223372036854775807 0 0"}},
        {"3 console teleport 10 0 5", {"console [teleport 10 0 5]"}},
        {"0 pad connect", {"pad connected"}},
        {"0 pad disconnect", {"pad disconnected"}},
        {"0 pad down south", {"pad down South"}},
        {"0 pad up RightShoulder", {"pad up RightShoulder"}},
        {"0 pad press North", {"pad down North"}},
        {"0 pad axis LeftY -0.5", {"pad axis LeftY -0.5"}},
        {"0 pad axis righttrigger 1", {"pad axis RightTrigger 1"}},
        {"4 quit", {"quit"}},
        {"4 quit   # and a trailing comment", {"quit"}},
        {"\t 0.25\tkey down F1\r", {"key down F1"}},
        {"# a comment", {}},
        {"   ", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto script = ScriptedInputBackend::Parse(c.line, error);
        ASSERT_TRUE(script.has_value()) << c.line << ": " << error;
        // 10 seconds is later than any time in the table, so one poll delivers everything the line
        // holds.
        EXPECT_EQ(PollAt(*script, 10.0), c.events) << c.line;
    }
}

// The six words that tell number readers apart, as a time and as an argument: what the script
// reader made of them when it read numbers with the standard library's charconv.
TEST(ScriptParse, NumbersReadAsBefore) {
    struct Case {
        const char* word;
        const char* asTime;      // the error, or "" when the line is taken
        const char* asArgument;  // the event, or the error
    };
    // The same word can pass as a time and fail as an argument. 1e39 fits a double but is beyond
    // the largest float, about 3.4e38. Negative zero is not less than zero, so it is accepted as a
    // time, and as an argument it keeps its sign.
    const Case cases[] = {
        {"1e-1", "", "mouse move 0.1 0"},
        {"-0", "", "mouse move -0 0"},
        {"1e39", "", "line 1: number '1e39' is out of range"},
        {"x", "line 1: bad time 'x'", "line 1: bad number 'x'"},
        {"inf", "line 1: time 'inf' must be a finite number of seconds, not negative",
         "line 1: number 'inf' is not finite"},
        {"nan", "line 1: time 'nan' must be a finite number of seconds, not negative",
         "line 1: number 'nan' is not finite"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto timed = ScriptedInputBackend::Parse(std::string(c.word) + " quit", error);
        // An empty asTime string, seen by its first character being the terminator, marks a word
        // that must be accepted. In that case the error must also have stayed empty.
        EXPECT_EQ(timed.has_value(), *c.asTime == 0) << c.word;
        EXPECT_EQ(error, c.asTime) << c.word;
        error.clear();
        auto argument = ScriptedInputBackend::Parse(std::string("0 mouse move ") + c.word + " 0", error);
        // asArgument is an event or an error depending on the outcome. A word wrongly accepted
        // still fails, because its event text cannot equal the error message.
        if (argument) {
            EXPECT_EQ(PollAt(*argument, 1.0), Lines{c.asArgument}) << c.word;
        } else {
            EXPECT_EQ(error, c.asArgument) << c.word;
        }
    }
}

TEST(ScriptParse, BadLinesNameTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"# header\n\n0 key down Foo", "line 3: unknown key 'Foo'"},
        {"0 key hold W", "line 1: unknown key action 'hold' (down, up or press)"},
        {"0 key down", "line 1: missing key name"},
        {"0 key", "line 1: missing key action (down, up or press)"},
        {"0 key down W S", "line 1: unexpected 'S'"},
        {"abc key down W", "line 1: bad time 'abc'"},
        {"1.5s key down W", "line 1: bad time '1.5s'"},
        {"-1 key down W", "line 1: time '-1' must be a finite number of seconds, not negative"},
        {"inf quit", "line 1: time 'inf' must be a finite number of seconds, not negative"},
        {"nan quit", "line 1: time 'nan' must be a finite number of seconds, not negative"},
        {"1", "line 1: missing verb"},
        {"1 # nothing", "line 1: missing verb"},
        {"1 jump", "line 1: unknown verb 'jump'"},
        {"1 KEY down W", "line 1: unknown verb 'KEY'"},
        {"1 text", "line 1: 'text' needs some text"},
        {"1 text \xD0", "line 1: text is not valid UTF-8"},
        {"1 console   ", "line 1: 'console' needs a command line"},
        {"1 mouse move 1", "line 1: missing number"},
        {"1 mouse move 1 x", "line 1: bad number 'x'"},
        {"1 mouse move nan 0", "line 1: number 'nan' is not finite"},
        {"1 mouse move 1e39 0", "line 1: number '1e39' is out of range"},
        {"1 wheel 0 3.5e38", "line 1: number '3.5e38' is out of range"},
        {"1 mouse pos 1 2 3", "line 1: unexpected '3'"},
        {"1 mouse click left", "line 1: unknown mouse action 'click' (move, pos, down or up)"},
        {"1 mouse down back", "line 1: unknown mouse button 'back'"},
        {"1 wheel 1", "line 1: missing number"},
        {"1 touch tap 1 2 3", "line 1: unknown touch phase 'tap' (down, move, up or cancel)"},
        {"1 touch down one 2 3", "line 1: bad finger id 'one'"},
        {"1 touch down 1.5 2 3", "line 1: bad finger id '1.5'"},
        {"1 touch down 1 2", "line 1: missing number"},
        {"1 pad plug", "line 1: unknown pad action 'plug' (connect, disconnect, down, up, press or axis)"},
        {"1 pad down A", "line 1: unknown pad button 'A'"},
        {"1 pad axis LeftZ 0", "line 1: unknown pad axis 'LeftZ'"},
        {"1 pad axis LeftX 1.5", "line 1: pad axis value '1.5' is outside -1..1"},
        {"1 pad axis LeftTrigger -0.2", "line 1: pad axis value '-0.2' is outside 0..1"},
        {"1 pad axis LeftX nan", "line 1: number 'nan' is not finite"},
        {"1 quit now", "line 1: unexpected 'now'"},
        {"0 quit\r\n0 quit\r\n0 key up Bar\r\n", "line 3: unknown key 'Bar'"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto script = ScriptedInputBackend::Parse(c.text, error);
        // One bad line rejects the whole script, as in the last row, where two good lines come
        // first.
        EXPECT_FALSE(script.has_value()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ScriptPlayback, DeliversEventsWhenTheirTimeComesInStableTimeOrder) {
    ScriptedInputBackend script = MustParse(
        "# out of order on purpose\n"
        "1.0 key down A\n"
        "0.5 key down W\n"
        "1.0 mouse down left\n"
        "0.5 text x\n"
        "2.0 quit\n");
    // The comment line is not counted, and EndTime is the time of the latest event.
    EXPECT_EQ(script.EventCount(), 5u);
    EXPECT_DOUBLE_EQ(script.EndTime(), 2.0);
    EXPECT_EQ(PollAt(script, 0.0), Lines{});
    EXPECT_EQ(PollAt(script, 0.49), Lines{});
    // Events are sorted by time, and those with equal times keep their order in the text: W comes
    // before x at 0.5, and A before the mouse button at 1.0.
    EXPECT_EQ(PollAt(script, 0.5), (Lines{"key down W", "text [x]"}));  // time <= now
    EXPECT_EQ(PollAt(script, 0.9), Lines{});
    // A long frame delivers everything that fell due during it, in order.
    EXPECT_EQ(PollAt(script, 5.0), (Lines{"key down A", "mouse down Left", "quit"}));
    EXPECT_TRUE(script.Finished());
    // Polling a finished script is allowed and delivers nothing again.
    EXPECT_EQ(PollAt(script, 6.0), Lines{});
}

TEST(ScriptPlayback, KeyPressIsHeldForExactlyOneFrame) {
    ScriptedInputBackend script = MustParse("0.5 key press Space\n0.5 key down W\n");
    InputState state;
    // The list holds plain pointers and owns nothing, so the script must outlive the updates.
    std::vector<InputBackend*> backends{&script};
    const double dt = 0.125;  // exact in binary, so frame 4 is exactly at 0.5 s
    std::vector<int> held, down, up;
    // Frame 4 falls at 4 * 0.125 = 0.5 s, when both lines are due. The release of Space has no
    // time of its own in the script; it arrives with the poll after the press.
    for (int frame = 0; frame < 12; ++frame) {
        state.Update(backends, frame * dt);
        held.push_back(state.GetKey(Key::Space));
        down.push_back(state.GetKeyDown(Key::Space));
        up.push_back(state.GetKeyUp(Key::Space));
        // Both lines have been delivered by now, but the pending release must keep the script
        // unfinished, or a caller that stops on Finished would leave Space held.
        if (frame == 4) {
            EXPECT_FALSE(script.Finished());  // the release is still to come
        }
    }
    // The press comes in frame 4 and the release in frame 5.
    EXPECT_EQ(held, (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(down, (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(up, (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(state.GetKey(Key::W));  // a plain down stays down
    EXPECT_TRUE(script.Finished());
}

TEST(ScriptPlayback, PadPressIsHeldForExactlyOneFrame) {
    // The connect line plays in frame 0 and the press in frame 4, since 4 * 0.125 = 0.5.
    ScriptedInputBackend script = MustParse("0 pad connect\n0.5 pad press South\n");
    InputState state;
    std::vector<InputBackend*> backends{&script};
    std::vector<int> held;
    for (int frame = 0; frame < 8; ++frame) {
        state.Update(backends, frame * 0.125);
        held.push_back(state.GetGamepadButton(GamepadButton::South));
    }
    EXPECT_TRUE(state.GamepadConnected());
    EXPECT_EQ(held, (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0}));
    // Finished turns true only once the release has been delivered as well.
    EXPECT_TRUE(script.Finished());
}

TEST(ScriptPlayback, ConsoleLinesAndTouchesReachTheGame) {
    ScriptedInputBackend script = MustParse(
        "0 console money 500\n"
        "0 touch down 1 10 20\n"
        "0 touch down 2 30 40\n"
        "0.1 console give pistol\n"
        "0.1 touch up 2 31 41\n");
    InputState state;
    std::vector<InputBackend*> backends{&script};

    state.Update(backends, 0.0);
    EXPECT_EQ(state.ConsumeConsoleCommands(), (std::vector<std::string>{"money 500"}));
    ASSERT_EQ(state.Touches().size(), 2u);
    EXPECT_EQ(state.Touches()[0].fingerId, 1);
    EXPECT_EQ(state.Touches()[1].fingerId, 2);
    EXPECT_EQ(state.Touches()[1].position, glm::vec2(30.0f, 40.0f));

    // No event is due between 0 and 0.1, so the touch list is empty although neither finger has
    // been lifted.
    state.Update(backends, 0.05);
    EXPECT_TRUE(state.ConsumeConsoleCommands().empty());
    EXPECT_TRUE(state.Touches().empty());

    state.Update(backends, 0.1);
    EXPECT_EQ(state.ConsumeConsoleCommands(), (std::vector<std::string>{"give pistol"}));
    // Finger 1 is still down but had no event in this frame, so only finger 2 is listed.
    ASSERT_EQ(state.Touches().size(), 1u);
    EXPECT_EQ(state.Touches()[0].fingerId, 2);
    EXPECT_EQ(state.Touches()[0].phase, TouchPhase::Up);
}

TEST(ScriptPlayback, ScriptAndAnotherBackendFeedOneFrame) {
    // Stands in for a device that reports a key already held: it sends a repeat of D on each poll
    // and ignores the time.
    struct Fixed : InputBackend {
        void Poll(InputFrame& frame, double) override { frame.KeyDown(Key::D, true); }
    } held;
    ScriptedInputBackend script = MustParse("0 mouse move 10 0\n0 key down D\n");
    InputState state;
    // Backends are polled in list order into the same frame, and a null entry is skipped. The
    // mouse move of 10 becomes 10 * 0.1 = 1 on the axis.
    state.Update({&held, nullptr, &script}, 0.0);
    EXPECT_FLOAT_EQ(state.GetAxis("Mouse X"), 1.0f);
    EXPECT_TRUE(state.GetKey(Key::D));
    EXPECT_FALSE(state.GetKeyDown(Key::D));  // the repeat came first and the down is no press
}

// Gives each test a temporary folder of its own, made before the test and deleted with its
// contents afterwards.
class ScriptLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder name, so the tests of this fixture do not share
        // files within a run.
        dir_ = std::filesystem::temp_directory_path() /
               ("harbor-input-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An existing folder is not an error here, so one left by an interrupted run is simply
        // used again.
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Creates a file in the test's folder and returns its full path, which the tests need for the
    // expected messages.
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (dir_ / name).string();
        // Binary mode writes the bytes unchanged, which the size test depends on. The temporary
        // stream is closed at the end of this statement, so the file is complete before Load opens
        // it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(ScriptLoad, ReadsAFileAndNamesItInErrors) {
    std::string error;
    auto good = ScriptedInputBackend::Load(Write("good.script", "0 key down W\n1 quit\n"), error);
    ASSERT_TRUE(good.has_value()) << error;
    EXPECT_EQ(good->EventCount(), 2u);

    // Load puts the path in front of the parser's own message, which still carries the line
    // number.
    std::string badPath = Write("bad.script", "0 key down W\n1 key down Foo\n");
    EXPECT_FALSE(ScriptedInputBackend::Load(badPath, error).has_value());
    EXPECT_EQ(error, badPath + ": line 2: unknown key 'Foo'");

    // The end of the expected message is the system's text for a missing file.
    std::string missing = (dir_ / "missing.script").string();
    EXPECT_FALSE(ScriptedInputBackend::Load(missing, error).has_value());
    EXPECT_EQ(error, "cannot open '" + missing + "': No such file or directory");

    // A folder exists but is not a script, so it gets a message about its kind instead of the one
    // for a missing file.
    EXPECT_FALSE(ScriptedInputBackend::Load(dir_.string(), error).has_value());
    EXPECT_EQ(error, "cannot read '" + dir_.string() + "': it is a folder, not a regular file");

    // A FIFO with nobody writing to it is refused at once instead of blocking the game.
    std::string fifo = (dir_ / "fifo.script").string();
    // Without the FIFO the check below would only see a missing file, so a failure here ends the
    // test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(ScriptedInputBackend::Load(fifo, error).has_value());
    EXPECT_EQ(error, "cannot read '" + fifo + "': it is a FIFO, not a regular file");
}

TEST_F(ScriptLoad, SizeCapIsOneMebibyte) {
    // A comment line padded to the exact cap loads; one byte more does not.
    std::string atCap(ScriptedInputBackend::MaxFileBytes, ' ');
    // The leading # turns the whole text into one comment, so it parses to nothing and only its
    // size can make the load fail.
    atCap[0] = '#';
    std::string error;
    EXPECT_TRUE(ScriptedInputBackend::Load(Write("cap.script", atCap), error).has_value()) << error;

    // One extra space makes 1048576 + 1 = 1048577 bytes. The text follows MaxFileBytes, but the
    // message below spells the numbers out, so a new cap means changing that string too.
    std::string overPath = Write("over.script", atCap + " ");
    EXPECT_FALSE(ScriptedInputBackend::Load(overPath, error).has_value());
    EXPECT_EQ(error, "cannot read '" + overPath + "': 1048577 bytes is more than the limit of 1048576");
}
