/*
 * Keeps the log of the current run in one file and those of earlier runs beside it under numbered
 * names. Open() shifts the old files up by one, opens an empty one and registers a sink that
 * appends each log record; WriteLine() writes to the same file without going through Log. The
 * descriptor and path sit in one static state whose mutex is held for each write, so lines from
 * different threads do not interleave.
 */
#include "engine/Platform/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>

#include "engine/Core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
struct LogFileState {
    std::mutex mutex;
    int fd = -1;
    int sink = 0;
    fs::path path;
};
LogFileState& LogState() {
    static LogFileState state;
    return state;
}

// Continues after a partial write: if 60 of 100 bytes are taken, the next call sends the other 40.
// On errors other than an interrupt the rest is dropped.
void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// "2027-01-01 04:45:52 " in UTC, so lines of runs on different machines compare.
std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S ", &utc);
    return text;
}

const char* LevelWord(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
        default: return "";
    }
}

// Only a regular file (or nothing) may be moved or replaced: a link, folder or device at one of
// the names stops the rotation rather than being followed or lost.
bool IsRegularOrMissing(const fs::path& p) {
    std::error_code ec;
    fs::file_status st = fs::symlink_status(p, ec);
    return st.type() == fs::file_type::not_found || st.type() == fs::file_type::regular;
}

bool Rotate(const fs::path& folder, std::string* error) {
    // Checks all names before anything moves, so a refusal leaves the old logs as they were.
    for (int age = LogFile::kRunsKept - 1; age >= 0; --age) {
        if (!IsRegularOrMissing(folder / LogFile::NameOfRun(age))) {
            if (error) *error = Str("'{}' is not a regular file", (folder / LogFile::NameOfRun(age)).string());
            return false;
        }
    }
    std::error_code ec;
    fs::remove(folder / LogFile::NameOfRun(LogFile::kRunsKept - 1), ec);
    // Goes from the oldest down so that no rename lands on a log still to be moved. With three
    // runs kept, 1 becomes 2, then 0 becomes 1.
    for (int age = LogFile::kRunsKept - 2; age >= 0; --age) {
        fs::path from = folder / LogFile::NameOfRun(age);
        if (fs::exists(fs::symlink_status(from, ec))) fs::rename(from, folder / LogFile::NameOfRun(age + 1), ec);
    }
    return true;
}
}  // namespace

std::string LogFile::NameOfRun(int age) { return age == 0 ? std::string(kFileName) : Str("harbor.{}.log", age); }

bool LogFile::Open(const fs::path& folder, std::string* error) {
    Close();
    if (!Rotate(folder, error)) return false;
    fs::path path = folder / kFileName;
    // O_NOFOLLOW refuses a link that appeared after the rotation's check; fstat then tests the
    // file actually opened.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = Str("cannot open '{}': {}", path.string(), std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error) *error = Str("'{}' is not a regular file", path.string());
        return false;
    }
    auto& s = LogState();
    {
        std::lock_guard lock(s.mutex);
        s.fd = fd;
        s.path = path;
    }
    s.sink = Log::AddSink([](const LogRecord& r) {
        std::string line = Stamp() + LevelWord(r.level) + r.message + "\n";
        auto& st = LogState();
        std::lock_guard lock(st.mutex);
        if (st.fd >= 0) WriteAll(st.fd, line);
    });
    return true;
}

void LogFile::Close() {
    auto& s = LogState();
    // The sink goes first; a record that still arrives after the close finds fd at -1 and is
    // skipped.
    if (s.sink) Log::RemoveSink(s.sink);
    s.sink = 0;
    std::lock_guard lock(s.mutex);
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    s.path.clear();
}

bool LogFile::IsOpen() {
    std::lock_guard lock(LogState().mutex);
    return LogState().fd >= 0;
}

fs::path LogFile::FilePath() {
    std::lock_guard lock(LogState().mutex);
    return LogState().path;
}

void LogFile::WriteLine(std::string_view line) {
    std::string text = Stamp() + std::string(line) + "\n";
    auto& s = LogState();
    std::lock_guard lock(s.mutex);
    if (s.fd >= 0) WriteAll(s.fd, text);
}

// The descriptor stays owned by LogFile and is -1 when no log is open. A copy kept elsewhere goes
// stale at Close(), which Open() also calls.
int LogFile::Descriptor() {
    std::lock_guard lock(LogState().mutex);
    return LogState().fd;
}

}  // namespace engine
