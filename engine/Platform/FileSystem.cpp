#include "engine/Platform/FileSystem.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <optional>
#include <system_error>

#include "engine/Core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
std::atomic<FileSystem::Failpoint> gFailpoint{FileSystem::Failpoint::None};
std::atomic<unsigned> gTempCounter{0};

std::string ErrnoText(int code) {
    return std::generic_category().message(code);
}

// The result is false in every case, so callers can report and leave with a single return; a null
// `error` just drops the text.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// Writes all of `data`, retrying on interrupts and partial writes. Sets errno on failure.
bool WriteFully(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Without this a write that makes no progress would loop for ever. Setting errno gives the
        // caller a reason to print.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

int Fsync(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// What stands at a path when it is not a regular file, for error messages.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

std::string TempName(const std::string& name, long pid, unsigned counter) {
    return Str(".{}.tmp-{}-{}", name, pid, counter);
}

// The pid in a temporary name made by TempName for `name`, or nullopt for any other name.
std::optional<pid_t> TempOwner(std::string_view entry, const std::string& name) {
    const std::string prefix = "." + name + ".tmp-";
    if (entry.size() <= prefix.size() || entry.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view rest = entry.substr(prefix.size());
    long pid = 0;
    auto [afterPid, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || afterPid == rest.data() || *afterPid != '-') return std::nullopt;
    const char* counter = afterPid + 1;
    const char* end = rest.data() + rest.size();
    unsigned long n = 0;
    auto [afterCounter, ec2] = std::from_chars(counter, end, n);
    if (ec2 != std::errc() || afterCounter != end || counter == end) return std::nullopt;
    // Never 0 or negative: kill() would address a process group, not one process.
    if (pid <= 0 || pid != static_cast<pid_t>(pid)) return std::nullopt;
    return static_cast<pid_t>(pid);
}

bool ProcessIsGone(pid_t pid) {
    // EPERM means it runs under another user: alive.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the temporary files of `name` in `folder` whose writer has died (a crash between
// creating and renaming). Best effort: a file that cannot be removed is left.
void RemoveStaleTemporaries(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    const pid_t self = ::getpid();
    for (; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        std::optional<pid_t> owner = TempOwner(entry, name);
        if (!owner || *owner == self || !ProcessIsGone(*owner)) continue;
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlink(it->path().c_str()) == 0) {
            Log::Info("FileSystem", Str("removed '{}', left by a run that ended before finishing it",
                                        it->path().string()));
        }
    }
}

// Follows `path` to the regular file a write should replace. `target` is the path itself for
// a regular file or nothing there, else the end of the link chain when links are written
// through. Fails with the reason for anything else.
bool ResolveWriteTarget(const fs::path& path, FileSystem::Links links, fs::path& target,
                        std::string& reason) {
    constexpr int MaxLinks = 40;  // as the kernel's limit for a chain
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                reason = ErrnoText(errno);
                return false;
            }
            if (hops == 0) return true;  // a new file
            reason = Str("it is a symbolic link to '{}', which does not exist", target.string());
            return false;
        }
        if (S_ISREG(info.st_mode)) return true;
        if (!S_ISLNK(info.st_mode)) {
            reason = hops == 0 ? Str("it is {}, not a regular file", KindOf(info.st_mode))
                               : Str("it is a symbolic link to '{}', which is {}, not a regular file",
                                     target.string(), KindOf(info.st_mode));
            return false;
        }
        if (links == FileSystem::Links::Refuse) {
            reason = "it is a symbolic link (links are not written through here)";
            return false;
        }
        if (hops >= MaxLinks) {
            reason = ErrnoText(ELOOP);
            return false;
        }
        fs::path folder = target.parent_path();
        if (folder.empty()) folder = ".";
        struct stat folderInfo {};
        if (::stat(folder.c_str(), &folderInfo) != 0) {
            reason = ErrnoText(errno);
            return false;
        }
        if (info.st_uid != ::geteuid() && info.st_uid != folderInfo.st_uid) {
            reason = Str("'{}' is a symbolic link owned by another user", target.string());
            return false;
        }
        std::error_code ec;
        fs::path next = fs::read_symlink(target, ec);
        if (ec) {
            reason = ec.message();
            return false;
        }
        target = next.is_absolute() ? next : folder / next;
    }
}
}  // namespace

void FileSystem::SetFailpointForTests(Failpoint failpoint) {
    gFailpoint.store(failpoint);
}

bool FileSystem::Exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool FileSystem::ReadAll(const fs::path& path, std::size_t maxBytes, std::string& out, std::string* error) {
    const std::string where = path.string();
    // O_NONBLOCK so that a pipe left at the path cannot make the open hang; it has no effect
    // on regular files, and anything else is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Fail(error, Str("cannot open '{}': {}", where, ErrnoText(errno)));
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return Fail(error, Str("cannot read '{}': {}", where, ErrnoText(errno)));
    }
    if (!S_ISREG(info.st_mode)) {
        return Fail(error, Str("cannot read '{}': it is {}, not a regular file", where, KindOf(info.st_mode)));
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return Fail(error, Str("cannot read '{}': {} bytes is more than the limit of {}", where,
                               static_cast<long long>(info.st_size), maxBytes));
    }

    // The size is only a hint: read until the end, and stop as soon as the cap is passed in
    // case the file grew since fstat.
    std::string buffer;
    buffer.reserve(static_cast<size_t>(info.st_size));
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return Fail(error, Str("cannot read '{}': {}", where, ErrnoText(errno)));
        }
        if (n == 0) break;
        if (buffer.size() + static_cast<size_t>(n) > maxBytes) {
            return Fail(error, Str("cannot read '{}': more than the limit of {} bytes", where, maxBytes));
        }
        buffer.append(chunk, static_cast<size_t>(n));
    }
    out = std::move(buffer);
    return true;
}

bool FileSystem::WriteAtomic(const fs::path& requested, std::string_view data, std::string* error,
                             Links links, FolderSync folderSync) {
    const std::string where = requested.string();
    if (requested.filename().empty() || requested.filename() == "." || requested.filename() == "..") {
        return Fail(error, Str("cannot write '{}': not a file name", where));
    }
    fs::path path;
    std::string refusal;
    if (!ResolveWriteTarget(requested, links, path, refusal)) {
        return Fail(error, Str("cannot write '{}': {}", where, refusal));
    }
    const std::string name = path.filename().string();
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    RemoveStaleTemporaries(folder, name);

    // A hidden, uniquely named sibling: same folder, so the rename stays on one file system.
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / TempName(name, static_cast<long>(::getpid()), gTempCounter.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return Fail(error, Str("cannot write '{}': {}", where, ErrnoText(errno)));
        }
    }
    if (fd < 0) return Fail(error, Str("cannot write '{}': no free temporary name", where));

    auto abandon = [&](std::string reason) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return Fail(error, Str("cannot write '{}': {}", where, reason));
    };

    // Keep the permissions of the file being replaced (a private file stays private).
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);
    }

    const Failpoint failpoint = gFailpoint.load();
    if (failpoint == Failpoint::ShortWrite) {
        WriteFully(fd, data.substr(0, data.size() / 2));
        return abandon(ErrnoText(ENOSPC));
    }
    if (!WriteFully(fd, data)) return abandon(ErrnoText(errno));
    if (Fsync(fd) != 0) return abandon(ErrnoText(errno));
    int closeResult = ::close(fd);
    fd = -1;
    if (closeResult != 0) return abandon(ErrnoText(errno));
    if (failpoint == Failpoint::BeforeRename) return abandon("failed before the rename (test)");

    // Look again just before the rename: something other than a regular file put there
    // meanwhile must not be replaced either.
    struct stat now {};
    if (::lstat(path.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
        return abandon(Str("it is {}, not a regular file", KindOf(now.st_mode)));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon(ErrnoText(errno));

    // Make the rename itself durable.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool synced = dirFd >= 0 && Fsync(dirFd) == 0;
    std::string syncError = synced ? std::string() : ErrnoText(errno);
    if (failpoint == Failpoint::FolderSync) {
        synced = false;
        syncError = "failed to sync the folder (test)";
    }
    if (dirFd >= 0) ::close(dirFd);
    if (!synced) {
        const std::string message = Str("wrote '{}' but could not sync its folder: {}", where, syncError);
        if (folderSync == FolderSync::Required) return Fail(error, message);
        Log::Warning("FileSystem", message);
    }
    return true;
}

bool FileSystem::Delete(const fs::path& path, std::string* error) {
    // errno is read only when unlink failed, so a stale value cannot count as success.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    return Fail(error, Str("cannot delete '{}': {}", path.string(), ErrnoText(errno)));
}

}  // namespace engine
