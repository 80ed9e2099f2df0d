// Whole runs of the real `harbor` executable, started as a child process: how a run ends
// (signals, screenshots that cannot be taken, paths that are not regular files) and the exit
// code it reports.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts the game's executable as a child process and checks its exit code, its output and the
// files it leaves in a temporary folder. A test makes a Folder, then a Harbor, whose constructor
// launches the program; Wait collects the exit code, and a child not collected by then is killed
// by the destructor. Declare the Folder first, so that it is destroyed last and the child is gone
// before its files are removed. The process id and a counter keep folder names apart.
class Folder {
public:
    Folder() {
        path_ = fs::temp_directory_path() / ("harbor-app-" + std::to_string(::getpid()) + "-" + std::to_string(count_++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() {
        // With an error code the removal does not throw on a file system error; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Returns a string so that the result can go straight into an argument list. An empty name
    // gives the folder with a trailing separator, which the {dir} replacement relies on.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    static inline int count_ = 0;
    fs::path path_;
};

// A file that cannot be opened reads as an empty string, which then fails as JSON or as a text
// search instead of throwing.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A running `harbor`, its output going to a file.
class Harbor {
public:
    Harbor(std::vector<std::string> args, const std::string& outputFile) : output_(outputFile) {
        // By convention the first argument of a program is its own path, and execv below also
        // takes the file to run from there.
        args.insert(args.begin(), HARBOR_EXECUTABLE);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Standard output and standard error share this one descriptor and so one write
            // position: their text is interleaved and neither overwrites the other.
            int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            // execv wants a list of char pointers ended by a null. The pointers lead into the
            // strings of args, which must stay unchanged until the call. If the program cannot be
            // started, the child leaves with 127, as a shell does.
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Harbor() {
        // Kills only a child that Wait has not collected; once collected, its id may belong to
        // another process. The waitpid after the kill keeps a zombie from staying behind.
        if (pid_ > 0 && !exitCode_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // True once the process catches `signal` (its handler is installed), read from /proc.
    bool WaitUntilCatching(int signal, std::chrono::seconds limit) const {
        // Polls because a signal sent before the handler is in place would take its default action
        // and kill the game with no dump written.
        for (auto end = Clock::now() + limit; Clock::now() < end;) {
            std::istringstream status(ReadText("/proc/" + std::to_string(pid_) + "/status"));
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("SigCgt:", 0) != 0) continue;
                // The value is a hexadecimal mask in which signal N is bit N - 1: SIGTERM is 15,
                // so its bit is 0x4000. The 7 skips 'SigCgt:', and stoull skips the tab after it.
                unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                if (mask & (1ull << (signal - 1))) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Call it before Wait has returned a code; after that the id is no longer this child's.
    void Send(int signal) const { ::kill(pid_, signal); }

    // The exit code (128 + N when it was killed by signal N), or nullopt after the limit.
    std::optional<int> Wait(std::chrono::seconds limit) {
        for (auto end = Clock::now() + limit; Clock::now() < end;) {
            int status = 0;
            // WNOHANG makes waitpid return 0 at once while the child runs, so the loop can keep
            // its time limit. A successful call also reaps the child, so a later Wait would find
            // nothing and run to its limit.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return exitCode_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    std::string Output() const { return ReadText(output_); }

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    std::string output_;
};

// Generous: the sanitizer build loads a scene slowly on a shared machine.
constexpr std::chrono::seconds Limit{120};

// The expected code is 128 plus the signal's number: SIGINT is 2, which gives 130.
struct StopCase {
    int signal;
    int exitCode;
    bool headless;
};

// GoogleTest finds this overload by the type's namespace and uses it to name the case in its
// messages.
void PrintTo(const StopCase& c, std::ostream* os) { *os << "signal " << c.signal << (c.headless ? " headless" : " windowed"); }

class StopSignal : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopSignal, EndsTheRunAtTheNextFrameWithTheDumpWritten) {
    const StopCase c = GetParam();
    Folder dir;
    std::vector<std::string> args = {"--scene", "RenderTest", "--seconds", "60", "--data-dir", dir / "data",
                                     "--dump-state", dir / "state.json"};
    if (c.headless) args.insert(args.begin(), "--headless");
    auto started = Clock::now();
    Harbor harbor(args, dir / "output.txt");
    ASSERT_TRUE(harbor.WaitUntilCatching(c.signal, Limit)) << harbor.Output();
    harbor.Send(c.signal);
    std::optional<int> code = harbor.Wait(Limit);
    ASSERT_TRUE(code.has_value()) << "still running after the signal";
    EXPECT_EQ(*code, c.exitCode) << harbor.Output();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(55)) << "the run went on to its end";

    // Wait reports 143 both for a run that handled SIGTERM and for one killed by it, so the dump
    // is what shows that the run ended in good order.
    nlohmann::json dump = nlohmann::json::parse(ReadText(dir / "state.json"), nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << "the dump is not JSON";
    EXPECT_EQ(dump["stop"]["reason"], "signal");
    // Anything but SIGINT and SIGTERM is taken for SIGHUP here and in the test names below; a new
    // signal in the table needs a branch in both places.
    EXPECT_EQ(dump["stop"]["signal"], c.signal == SIGINT ? "SIGINT" : c.signal == SIGTERM ? "SIGTERM" : "SIGHUP");
    EXPECT_EQ(dump["scene"], "RenderTest");
    EXPECT_GE(dump["frames"]["count"].get<double>(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         ::testing::Values(StopCase{SIGINT, 130, true}, StopCase{SIGTERM, 143, true},
                                           StopCase{SIGHUP, 129, true}, StopCase{SIGTERM, 143, false}),
                         [](const auto& info) {
                             return std::string(info.param.signal == SIGINT    ? "Int"
                                                : info.param.signal == SIGTERM ? "Term"
                                                                               : "Hup") +
                                    (info.param.headless ? "Headless" : "Windowed");
                         });

// A run that ends by itself; `{dir}` in an argument is the test's folder.
struct RunCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* outputPart;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class Run : public ::testing::TestWithParam<RunCase> {};

TEST_P(Run, EndsWithTheExitCodeAndSaysWhy) {
    const RunCase& c = GetParam();
    Folder dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    // The target is relative and is resolved from the link's own folder, so it leads to the FIFO
    // made above.
    fs::create_symlink("fifo", dir / "link-to-fifo");
    std::vector<std::string> args;
    for (std::string a : c.args) {
        // The 5 is the length of '{dir}', and only its first occurrence in an argument is
        // replaced. In '0.2:{dir}shot.png' the time stays in front and the full path follows the
        // colon.
        if (auto at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, dir / "");
        args.push_back(a);
    }
    Harbor harbor(args, dir / "output.txt");
    std::optional<int> code = harbor.Wait(Limit);
    ASSERT_TRUE(code.has_value()) << "still running (a FIFO read or written would block)";
    EXPECT_EQ(*code, c.exitCode) << harbor.Output();
    EXPECT_NE(harbor.Output().find(c.outputPart), std::string::npos) << harbor.Output();

    // lstat looks at the entry itself. A writer that made a new file and renamed it over the path
    // would leave a regular file here.
    struct stat info {};
    ASSERT_EQ(::lstat((dir / "fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
}

TEST(RunTest, DumpIsWrittenThroughTheUsersLinkToARegularFile) {
    Folder dir;
    { std::ofstream(dir / "real.json") << "old"; }
    fs::create_symlink("real.json", dir / "state.json");
    Harbor harbor({"--headless", "--scene", "RenderTest", "--frames", "3", "--data-dir", dir / "data", "--dump-state",
                   dir / "state.json"},
                  dir / "output.txt");
    // A run that timed out gives an empty optional, which is not equal to 0 either, so this one
    // check covers both failures.
    ASSERT_EQ(harbor.Wait(Limit), 0) << harbor.Output();
    // Renaming a finished file over the link would have turned it into a regular file and left
    // real.json with its old text, which is not JSON.
    EXPECT_TRUE(fs::is_symlink(dir / "state.json"));
    nlohmann::json dump = nlohmann::json::parse(ReadText(dir / "real.json"), nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["stop"]["reason"], "frames");
}

// The last argument turns exceptions off: text that is missing or broken gives a discarded value,
// which callers can test for.
nlohmann::json ReadDump(const std::string& path) { return nlohmann::json::parse(ReadText(path), nullptr, false); }

// Four windowed runs in one data folder: the window comes back as it was left, the command line
// overrides it, and the log folder keeps the last three runs.
TEST(RunTest, TheWindowIsRememberedAndTheLogKeepsThreeRuns) {
    Folder dir;
    // Each call is a new process that has ended before its dump is read, so only the data folder
    // carries anything from one run to the next.
    auto run = [&](std::vector<std::string> more) {
        std::vector<std::string> args = {"--scene", "RenderTest", "--frames", "2", "--data-dir", dir / "data",
                                         "--dump-state", dir / "state.json"};
        args.insert(args.end(), more.begin(), more.end());
        Harbor harbor(args, dir / "output.txt");
        EXPECT_EQ(harbor.Wait(Limit), 0) << harbor.Output();
        return ReadDump(dir / "state.json")["window"];
    };
    nlohmann::json w = run({"--size", "800x600", "--windowed"});
    EXPECT_EQ(w["width"], 800);
    EXPECT_EQ(w["fullscreen"], false);
    EXPECT_EQ(run({"--fullscreen"})["fullscreen"], true);
    EXPECT_EQ(run({})["fullscreen"], true) << "full screen is remembered";
    w = run({"--windowed"});
    EXPECT_EQ(w["fullscreen"], false);
    EXPECT_EQ(w["width"], 800) << "the windowed size outlives a full-screen run";
    EXPECT_EQ(w["height"], 600);

    const fs::path data = dir / "data";
    EXPECT_NE(ReadText((data / "harbor.log").string()).find("[App] Harbor City 0.1.0"), std::string::npos);
    // Four runs have gone by: the current log and two numbered ones remain, and the oldest is
    // gone.
    EXPECT_TRUE(fs::exists(data / "harbor.1.log"));
    EXPECT_TRUE(fs::exists(data / "harbor.2.log"));
    EXPECT_FALSE(fs::exists(data / "harbor.3.log"));
}

// The fonts come from the game's data folder only; without them the game still runs and says
// what is missing and where it looked.
TEST(RunTest, AMissingFontIsAClearErrorNotACrash) {
    Folder dir;
    fs::create_directories(dir / "empty");
    const std::vector<std::string> args = {"--headless", "--scene", "RenderTest", "--frames", "3", "--data-dir",
                                           dir / "data", "--dump-state", dir / "state.json"};
    ::setenv("HARBOR_DATA_ROOT", (dir / "empty").c_str(), 1);
    // The child gets its copy of the environment at the fork inside this constructor, so the
    // variable can be removed right after it, and the second run below starts without it.
    Harbor missing(args, dir / "output.txt");
    ::unsetenv("HARBOR_DATA_ROOT");
    ASSERT_EQ(missing.Wait(Limit), 0) << missing.Output();
    EXPECT_NE(missing.Output().find("The game's font is missing from " + (dir / "empty/fonts")), std::string::npos)
        << missing.Output();
    nlohmann::json dump = nlohmann::json::parse(ReadText(dir / "state.json"), nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["platform"]["dataRoot"], dir / "empty");
    EXPECT_FALSE(dump["platform"]["fontLoaded"].get<bool>());

    // Writes its dump over the first run's, which has been read by now; the output has its own
    // file.
    Harbor shipped(args, dir / "output2.txt");
    ASSERT_EQ(shipped.Wait(Limit), 0) << shipped.Output();
    dump = nlohmann::json::parse(ReadText(dir / "state.json"), nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_TRUE(dump["platform"]["fontLoaded"].get<bool>()) << "from the source tree's data/fonts";
}

const std::vector<std::string> Short = {"--scene", "RenderTest", "--seconds", "0.5", "--data-dir", "{dir}data"};

// Works on a copy of the shared arguments and puts the extra ones at the end, so Short stays the
// same for each row.
std::vector<std::string> With(std::vector<std::string> more) {
    std::vector<std::string> args = Short;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The exit codes fall into groups: 1 when a screenshot or dump could not be delivered, 2 when an
// argument or the script was refused, 0 otherwise. The screenshot times show the border: 1e30
// parses and fails only when the run ends without reaching it, while 1e39 does not fit a float and
// is refused as an argument. The last row shows that an unknown command in --exec is reported but
// does not fail the run.
INSTANTIATE_TEST_SUITE_P(
    Cases, Run,
    ::testing::Values(
        RunCase{"GoodScreenshot", With({"--screenshot", "0.2:{dir}shot.png"}), 0, "Screenshot written"},
        RunCase{"HeadlessScreenshot", With({"--headless", "--screenshot", "0.2:{dir}shot.png"}), 1,
                "at 0.2 s cannot be taken: nothing is drawn in this run"},
        RunCase{"ScreenshotBeyondTheRun", With({"--screenshot", "1e30:{dir}late.png"}), 1,
                "at 1e+30 s not taken: the run ended at game time"},
        RunCase{"ScreenshotIntoAFifo", With({"--screenshot", "0.2:{dir}fifo"}), 1,
                "fifo': it is a FIFO, not a regular file"},
        RunCase{"ScreenshotIntoAMissingFolder", With({"--screenshot", "0.2:{dir}none/shot.png"}), 1,
                "shot.png': No such file or directory"},
        RunCase{"DumpIntoAFifo", With({"--headless", "--dump-state", "{dir}fifo"}), 1,
                "cannot write the state dump: cannot write '"},
        RunCase{"DumpThroughALinkToAFifo", With({"--headless", "--dump-state", "{dir}link-to-fifo"}), 1,
                "link-to-fifo': it is a symbolic link to '"},
        RunCase{"ScriptFromAFifo", With({"--headless", "--script", "{dir}fifo"}), 2,
                "fifo': it is a FIFO, not a regular file"},
        RunCase{"MissingScript", With({"--headless", "--script", "{dir}none.script"}), 2,
                "none.script': No such file or directory"},
        RunCase{"ScreenshotTimeOutOfRange", With({"--screenshot", "1e39:{dir}shot.png"}), 2, "out of range"},
        RunCase{"Version", {"--version"}, 0, "Harbor City 0.1.0 ("},
        RunCase{"CrashIsOnlyForDevelopers", With({"--headless", "--exec", "crash"}), 0, "Unknown command 'crash'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
