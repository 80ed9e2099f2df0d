#pragma once
// The game's log file in the data folder, beside the terminal: every log line of the run, each
// written through at once so a crash loses none of them. Each run starts a new file and the
// last three are kept: harbor.log (this run), harbor.1.log (the one before), harbor.2.log.
// The file is the game's own: a symbolic link or anything but a regular file at its name is
// refused, not followed, and the run goes on without a log file (one warning).
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class LogFile {
public:
    static constexpr const char* kFileName = "harbor.log";
    static constexpr int kRunsKept = 3;

    // Rotates the older files in `folder`, opens a new harbor.log there and sends every log
    // line to it until Close(). False, with the reason in `error`, when it cannot be opened.
    static bool Open(const std::filesystem::path& folder, std::string* error = nullptr);
    static void Close();
    static bool IsOpen();
    // The open file's path; empty when none is open.
    static std::filesystem::path FilePath();
    // A line of the run's own (the start line, the app's messages), as it is.
    static void WriteLine(std::string_view line);
    // The open file's descriptor for the crash report, which can only write(2); -1 when closed.
    static int Descriptor();

    // harbor.log, harbor.1.log, ... harbor.<n>.log: the file of the run `age` runs back.
    static std::string NameOfRun(int age);
};

}  // namespace engine
