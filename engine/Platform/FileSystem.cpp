/*
 * Reads, replaces and deletes whole files through POSIX calls, reporting failure as false plus an
 * optional message. ReadAll opens first and then checks the open descriptor, so the file it judges
 * is the file it reads. WriteAtomic goes through a fixed order: create a temporary sibling, copy
 * the permissions, write, sync, close, rename, sync the folder. Failures between creating the
 * temporary file and the rename go through one cleanup lambda. The test failpoint and the
 * temporary name counter are process-wide atomics.
 */
#include "engine/Platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
    if (fd < 0) {
        // Saved at once, since building the message could overwrite errno.
        int code = errno;
        if (code == ENOENT) return Fail(error, Str("cannot read '{}': no such file", where));
        return Fail(error, Str("cannot read '{}': {}", where, ErrnoText(code)));
    }
    // Closes the descriptor on every return path below.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return Fail(error, Str("cannot read '{}': {}", where, ErrnoText(errno)));
    }
    if (!S_ISREG(info.st_mode)) {
        return Fail(error, Str("cannot read '{}': not a regular file", where));
    }
    // Refuses an oversized file before memory is reserved for it.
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
        // Tested before appending, so the buffer never exceeds the cap. With maxBytes 20000, a
        // first chunk of 16384 fits; if the file has grown and the next chunk brings 5000, the
        // total of 21384 is refused.
        if (buffer.size() + static_cast<size_t>(n) > maxBytes) {
            return Fail(error, Str("cannot read '{}': more than the limit of {} bytes", where, maxBytes));
        }
        buffer.append(chunk, static_cast<size_t>(n));
    }
    // `out` is touched only here, after the end of the file was reached, which is what keeps it
    // unchanged on failure.
    out = std::move(buffer);
    return true;
}

bool FileSystem::WriteAtomic(const fs::path& path, std::string_view data, std::string* error) {
    const std::string where = path.string();
    const std::string name = path.filename().string();
    // A path ending in a separator has an empty file name and is refused here too.
    if (name.empty() || name == "." || name == "..") {
        return Fail(error, Str("cannot write '{}': not a file name", where));
    }
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";

    // A hidden, uniquely named sibling: same folder, so the rename stays on one file system.
    fs::path temp;
    int fd = -1;
    // O_EXCL makes the open fail with EEXIST rather than reuse a leftover file, and the next
    // attempt takes a new number. For "settings.json" in process 1234 the first names are
    // ".settings.json.tmp-1234-0" and ".settings.json.tmp-1234-1". Any other error ends the search
    // at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / Str(".{}.tmp-{}-{}", name, static_cast<long>(::getpid()), gTempCounter.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return Fail(error, Str("cannot write '{}': {}", where, ErrnoText(errno)));
        }
    }
    if (fd < 0) return Fail(error, Str("cannot write '{}': no free temporary name", where));

    // Takes the reason as a finished string, so errno is already turned into text before close and
    // unlink can change it. It sees `fd` by reference: once that is -1, the descriptor is not
    // closed a second time.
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

    // Loaded once, so a single write acts on one setting even if a test changes it meanwhile.
    const Failpoint failpoint = gFailpoint.load();
    if (failpoint == Failpoint::ShortWrite) {
        WriteFully(fd, data.substr(0, data.size() / 2));
        return abandon(ErrnoText(ENOSPC));
    }
    if (!WriteFully(fd, data)) return abandon(ErrnoText(errno));
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // pointing at incomplete content.
    if (Fsync(fd) != 0) return abandon(ErrnoText(errno));
    int closeResult = ::close(fd);
    fd = -1;
    if (closeResult != 0) return abandon(ErrnoText(errno));
    if (failpoint == Failpoint::BeforeRename) return abandon("failed before the rename (test)");

    // From here on the new content is visible under the target name, so later trouble no longer
    // makes the call fail.
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon(ErrnoText(errno));

    // Make the rename itself durable.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || Fsync(dirFd) != 0) {
        Log::Warning("FileSystem",
                     Str("wrote '{}' but could not sync its folder: {}", where, ErrnoText(errno)));
    }
    if (dirFd >= 0) ::close(dirFd);
    return true;
}

bool FileSystem::Delete(const fs::path& path, std::string* error) {
    // errno is read only when unlink failed, so a stale value cannot count as success.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    return Fail(error, Str("cannot delete '{}': {}", path.string(), ErrnoText(errno)));
}

}  // namespace engine
