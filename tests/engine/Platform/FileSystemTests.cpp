/*
 * Tests whole-file writing, capped reading and deletion on real files in a temporary folder. A
 * write is expected to go to a temporary file beside the target and then be renamed over it, so
 * the tests look at the target's content and also count the folder's entries to find leftovers.
 * Failpoints force errors at chosen steps of the write. Further tests put FIFOs, sockets, devices,
 * folders and symbolic links where a file is expected, and check that they are refused and left as
 * they were.
 */
#include "engine/Platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "TempFolder.h"

namespace engine {
namespace {

using testing::TempFolder;

class FileSystemTest : public ::testing::Test {
protected:
    // The failpoint is static, and a failed ASSERT leaves a test early, so it is cleared here to
    // keep it from breaking the next test's writes.
    void TearDown() override { FileSystem::SetFailpointForTests(FileSystem::Failpoint::None); }
    TempFolder dir;
};

TEST_F(FileSystemTest, WriteAtomicCreatesAndReplacesLeavingNoTemporaryFile) {
    std::string error;
    ASSERT_TRUE(FileSystem::WriteAtomic(dir / "a.json", "first", &error)) << error;
    EXPECT_EQ(dir.Get("a.json"), "first");
    ASSERT_TRUE(FileSystem::WriteAtomic(dir / "a.json", "second, longer content", &error)) << error;
    EXPECT_EQ(dir.Get("a.json"), "second, longer content");
    ASSERT_TRUE(FileSystem::WriteAtomic(dir / "a.json", "", &error)) << error;
    EXPECT_EQ(dir.Get("a.json"), "");
    // Only the target is left after three writes, so none of them left its temporary file behind.
    EXPECT_EQ(dir.EntryCount(), 1);

    // The length is given because the text holds a zero byte; without it the string would be just
    // "a".
    std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(FileSystem::WriteAtomic(dir / "b.bin", binary));
    EXPECT_EQ(dir.Get("b.bin"), binary);
}

TEST_F(FileSystemTest, FailedWriteKeepsOldFileWholeAndRemovesTemporaryFile) {
    const std::string old = "{\"old\": \"content that must survive\"}";
    for (auto failpoint : {FileSystem::Failpoint::ShortWrite, FileSystem::Failpoint::BeforeRename}) {
        SCOPED_TRACE(static_cast<int>(failpoint));
        dir.Put("save.json", old);
        FileSystem::SetFailpointForTests(failpoint);
        std::string error;
        // Much longer than the old content and of a single letter, so a partly written target
        // could not pass for the old one.
        EXPECT_FALSE(FileSystem::WriteAtomic(dir / "save.json", std::string(10000, 'x'), &error));
        EXPECT_NE(error.find("save.json"), std::string::npos) << error;
        EXPECT_EQ(dir.Get("save.json"), old);
        EXPECT_EQ(dir.EntryCount(), 1);

        // A failed first write creates nothing at all.
        EXPECT_FALSE(FileSystem::WriteAtomic(dir / "new.json", "data"));
        EXPECT_FALSE(FileSystem::Exists(dir / "new.json"));
        EXPECT_EQ(dir.EntryCount(), 1);
        FileSystem::SetFailpointForTests(FileSystem::Failpoint::None);
    }
}

TEST_F(FileSystemTest, AFolderThatCannotBeSyncedFailsTheWriteOnlyWhenTheSyncIsRequired) {
    FileSystem::SetFailpointForTests(FileSystem::Failpoint::FolderSync);
    std::string error;
    EXPECT_TRUE(FileSystem::WriteAtomic(dir / "settings.json", "logged")) << "by default only a warning";
    // The folder is synced after the rename, to make the new name last through a power loss. A
    // failure there comes too late to undo the write, so false does not mean that the old content
    // is still in place.
    EXPECT_FALSE(FileSystem::WriteAtomic(dir / "save.json", "required", &error, FileSystem::Links::Refuse,
                                         FileSystem::FolderSync::Required));
    EXPECT_NE(error.find("sync its folder"), std::string::npos) << error;
    // The rename was made: the file holds the new text or (after a power loss) the old one.
    EXPECT_EQ(dir.Get("save.json"), "required");
    EXPECT_EQ(dir.EntryCount(), 2) << "no temporary file is left";
}

TEST_F(FileSystemTest, WriteAtomicFailsClearlyWithoutFolderOrOnAFolder) {
    std::string error;
    EXPECT_FALSE(FileSystem::WriteAtomic(dir / "missing" / "a.json", "x", &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::create_directory(dir / "sub");
    // The folder must survive: the rename may not replace it, and the temporary file must be gone.
    EXPECT_FALSE(FileSystem::WriteAtomic(dir / "sub", "x", &error));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
    EXPECT_EQ(dir.EntryCount(), 1);
}

TEST_F(FileSystemTest, WriteAtomicKeepsPermissionsOfReplacedFile) {
    dir.Put("private.json", "old");
    ::chmod((dir / "private.json").c_str(), 0600);
    // The rename puts a newly made file in place of the old one, so the mode has to be carried
    // over or a private file could become readable to others.
    ASSERT_TRUE(FileSystem::WriteAtomic(dir / "private.json", "new"));
    struct stat info {};
    ASSERT_EQ(::stat((dir / "private.json").c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileSystemTest, ReadAllHonoursTheCap) {
    dir.Put("ten.txt", "0123456789");
    std::string out = "untouched";
    std::string error;
    // The cap is inclusive: ten bytes pass with a limit of 10 and fail with 9, and a failed read
    // leaves the output as it was.
    EXPECT_TRUE(FileSystem::ReadAll(dir / "ten.txt", 10, out, &error)) << error;
    EXPECT_EQ(out, "0123456789");

    out = "untouched";
    EXPECT_FALSE(FileSystem::ReadAll(dir / "ten.txt", 9, out, &error));
    EXPECT_EQ(out, "untouched");
    EXPECT_NE(error.find("limit"), std::string::npos) << error;

    dir.Put("empty.txt", "");
    // An empty file fits even a limit of zero, and success overwrites the old text with nothing.
    EXPECT_TRUE(FileSystem::ReadAll(dir / "empty.txt", 0, out));
    EXPECT_EQ(out, "");
}

TEST_F(FileSystemTest, ReadAllFailsClearlyOnMissingFileOrFolder) {
    std::string out = "untouched";
    std::string error;
    EXPECT_FALSE(FileSystem::ReadAll(dir / "none.json", 100, out, &error));
    EXPECT_EQ(error, "cannot open '" + (dir / "none.json").string() + "': No such file or directory");
    EXPECT_FALSE(FileSystem::ReadAll(dir.Path(), 100, out, &error));
    EXPECT_NE(error.find("a folder, not a regular file"), std::string::npos) << error;
    EXPECT_EQ(out, "untouched");
}

// Makes something other than a regular file at `path`; false when this machine cannot.
using Maker = std::function<bool(const std::filesystem::path&)>;
// The text in kind is compared with the error message, so it must match the wording FileSystem
// uses.
struct SpecialFile {
    const char* kind;
    Maker make;
    // Making a device node needs root, so that case is skipped for other users.
    bool rootOnly;
};

// Binding creates the entry in the folder, and closing the descriptor does not remove it. The path
// must fit in sun_path; the copy stops one byte short so that the zeroed structure keeps its
// terminator.
bool MakeSocket(const std::filesystem::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

const SpecialFile kSpecialFiles[] = {
    {"a FIFO", [](const auto& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, false},
    {"a folder", [](const auto& p) { return std::filesystem::create_directory(p); }, false},
    {"a socket", MakeSocket, false},
    // The same device as /dev/null, made in the test's folder.
    {"a character device", [](const auto& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, true},
};

// Uses lstat so that a link is reported as a link and not as its target; 0 means that nothing is
// there.
mode_t TypeAt(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

TEST_F(FileSystemTest, WriteAtomicRefusesWhatIsNotARegularFileAndLeavesItInPlace) {
    for (const SpecialFile& special : kSpecialFiles) {
        SCOPED_TRACE(special.kind);
        if (special.rootOnly && ::geteuid() != 0) continue;
        // A folder of its own for each kind, so that the entry count of 1 below means just the
        // special file.
        TempFolder here;
        const auto path = here / "state.json";
        ASSERT_TRUE(special.make(path));
        const mode_t before = TypeAt(path);
        // Writing through links must not loosen the check on the file's type.
        for (auto links : {FileSystem::Links::Refuse, FileSystem::Links::WriteThrough}) {
            std::string error;
            EXPECT_FALSE(FileSystem::WriteAtomic(path, "{}", &error, links));
            EXPECT_EQ(error, Str("cannot write '{}': it is {}, not a regular file", path.string(), special.kind));
        }
        EXPECT_EQ(TypeAt(path), before);
        EXPECT_EQ(here.EntryCount(), 1);  // no temporary file left

        // Reading it is refused as well, at once (a FIFO with no writer would block a read).
        std::string out, error;
        EXPECT_FALSE(FileSystem::ReadAll(path, 100, out, &error));
        // Opening a socket's path fails in the system call itself, so the message is about the
        // open and does not name the kind.
        if (std::string(special.kind) != "a socket") {  // a socket cannot even be opened
            EXPECT_NE(error.find(special.kind), std::string::npos) << error;
        }
    }
}

TEST_F(FileSystemTest, SymbolicLinksAreRefusedUnlessWrittenThroughToARegularFile) {
    dir.Put("target.json", "old");
    // A relative target is resolved from the link's folder, not from the working directory.
    std::filesystem::create_symlink("target.json", dir / "link.json");  // relative, as users make them
    std::string error;
    EXPECT_FALSE(FileSystem::WriteAtomic(dir / "link.json", "new", &error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_EQ(dir.Get("target.json"), "old");

    // Written through: the target gets the content, the link stays a link to it.
    std::filesystem::create_symlink(dir / "link.json", dir / "chain.json");
    // Passes through two links, chain to link to target, and both must still be links afterwards.
    // Renaming over the given path would have turned chain.json into a regular file.
    ASSERT_TRUE(FileSystem::WriteAtomic(dir / "chain.json", "new", &error, FileSystem::Links::WriteThrough)) << error;
    EXPECT_EQ(dir.Get("target.json"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.json"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.json"));
    EXPECT_EQ(dir.EntryCount(), 3);

    // A link to nothing or to a FIFO is not a way round the checks.
    ::mkfifo((dir / "fifo").c_str(), 0644);
    std::filesystem::create_symlink(dir / "fifo", dir / "to-fifo.json");
    std::filesystem::create_symlink(dir / "absent.json", dir / "dangling.json");
    EXPECT_FALSE(FileSystem::WriteAtomic(dir / "to-fifo.json", "x", &error, FileSystem::Links::WriteThrough));
    EXPECT_NE(error.find("a FIFO, not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(S_ISFIFO(TypeAt(dir / "fifo")));
    EXPECT_FALSE(FileSystem::WriteAtomic(dir / "dangling.json", "x", &error, FileSystem::Links::WriteThrough));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.json"));
    // The three entries from before plus the FIFO and the two new links; the missing target was
    // not created.
    EXPECT_EQ(dir.EntryCount(), 6);
}

TEST_F(FileSystemTest, ALinkOwnedByAStrangerInAFolderNotTheirsIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
    dir.Put("victim.json", "precious");
    std::filesystem::create_symlink(dir / "victim.json", dir / "planted.json");
    // lchown changes the owner of the link itself; plain chown would follow it and change the
    // victim file.
    ASSERT_EQ(::lchown((dir / "planted.json").c_str(), 54321, 54321), 0);
    std::string error;
    EXPECT_FALSE(FileSystem::WriteAtomic(dir / "planted.json", "x", &error, FileSystem::Links::WriteThrough));
    EXPECT_NE(error.find("owned by another user"), std::string::npos) << error;
    EXPECT_EQ(dir.Get("victim.json"), "precious");
}

TEST_F(FileSystemTest, WriteRemovesTemporaryFilesOfDeadWritersOnly) {
    // Obtains a process id that is known to be dead. The child leaves with _exit so that it does
    // not run the test program's exit handlers or flush its copied buffers.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    // Until it is waited for, an ended child still occupies its id and would look alive to a
    // check.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);  // reaped: that pid is gone
    const long dead = child;
    const long live = ::getpid();
    // The pattern is a dot, the target's name, ".tmp-", the writer's process id and a number. Only
    // a name that fits it fully, for this target and with a dead writer, may be removed.
    const std::string crashed = Str(".save.json.tmp-{}-3", dead);
    const std::vector<std::string> kept = {
        Str(".save.json.tmp-{}-7", live),   // a write of this process in progress
        Str(".other.json.tmp-{}-1", dead),  // another target's
        ".save.json.tmp-0-1",               // pid 0 names no process
        Str(".save.json.tmp-{}-x", dead),   // not a name the writer makes
        Str("save.json.tmp-{}-3", dead),
    };
    dir.Put(crashed, "half a fi");
    for (const auto& name : kept) dir.Put(name, "?");

    // The cleanup is part of an ordinary write to the same target; nothing else is called for it.
    ASSERT_TRUE(FileSystem::WriteAtomic(dir / "save.json", "whole"));
    EXPECT_FALSE(std::filesystem::exists(dir / crashed));
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_EQ(dir.Get("save.json"), "whole");
}

TEST_F(FileSystemTest, ExistsAndDelete) {
    dir.Put("a.txt", "x");
    EXPECT_TRUE(FileSystem::Exists(dir / "a.txt"));
    EXPECT_FALSE(FileSystem::Exists(dir.Path()));  // a folder is not a file
    EXPECT_FALSE(FileSystem::Exists(dir / "b.txt"));

    EXPECT_TRUE(FileSystem::Delete(dir / "a.txt"));
    EXPECT_FALSE(FileSystem::Exists(dir / "a.txt"));
    // Deleting asks for the file to be absent afterwards, so a missing one counts as success,
    // while a folder is an error and stays.
    EXPECT_TRUE(FileSystem::Delete(dir / "a.txt"));  // already gone is fine

    std::filesystem::create_directory(dir / "sub");
    std::string error;
    EXPECT_FALSE(FileSystem::Delete(dir / "sub", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
}

}  // namespace
}  // namespace engine
