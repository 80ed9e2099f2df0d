/*
 * Exercises atomic writes, capped reads, existence checks and deletes on real files in a
 * TempFolder. Failures come either from real conditions, such as a missing folder, or from a
 * failpoint, a static switch that makes writes fail until it is set back to None. The number of
 * entries in the folder tells whether a write left a temporary file behind.
 */
#include "engine/Platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempFolder.h"

namespace engine {
namespace {

using testing::TempFolder;

class FileSystemTest : public ::testing::Test {
protected:
    // The failpoint outlives the test object, so one left armed would make writes fail in the
    // tests that run later.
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
    // Three writes went to the same name, so one entry means that no temporary file was left
    // beside it.
    EXPECT_EQ(dir.EntryCount(), 1);

    // The explicit length of 4 keeps the embedded null and the 0xFF byte. A write that treated the
    // data as a C string would store just "a".
    std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(FileSystem::WriteAtomic(dir / "b.bin", binary));
    EXPECT_EQ(dir.Get("b.bin"), binary);
}

TEST_F(FileSystemTest, FailedWriteKeepsOldFileWholeAndRemovesTemporaryFile) {
    const std::string old = "{\"old\": \"content that must survive\"}";
    for (auto failpoint : {FileSystem::Failpoint::ShortWrite, FileSystem::Failpoint::BeforeRename}) {
        SCOPED_TRACE(static_cast<int>(failpoint));
        dir.Put("save.json", old);
        // The failpoint stays armed for both writes in this pass, the replacement and the first
        // write to new.json.
        FileSystem::SetFailpointForTests(failpoint);
        std::string error;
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

TEST_F(FileSystemTest, WriteAtomicFailsClearlyWithoutFolderOrOnAFolder) {
    std::string error;
    EXPECT_FALSE(FileSystem::WriteAtomic(dir / "missing" / "a.json", "x", &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::create_directory(dir / "sub");
    EXPECT_FALSE(FileSystem::WriteAtomic(dir / "sub", "x", &error));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
    // The one entry is "sub" itself: the first call did not create "missing", and the second left
    // no temporary file next to the folder.
    EXPECT_EQ(dir.EntryCount(), 1);
}

TEST_F(FileSystemTest, WriteAtomicKeepsPermissionsOfReplacedFile) {
    dir.Put("private.json", "old");
    ::chmod((dir / "private.json").c_str(), 0600);
    ASSERT_TRUE(FileSystem::WriteAtomic(dir / "private.json", "new"));
    struct stat info {};
    ASSERT_EQ(::stat((dir / "private.json").c_str(), &info), 0);
    // The mask drops the file type bits of st_mode. A file renamed into place brings its own mode,
    // so the old 0600 has to be carried over to it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileSystemTest, ReadAllHonoursTheCap) {
    dir.Put("ten.txt", "0123456789");
    std::string out = "untouched";
    std::string error;
    // The cap is inclusive: 10 bytes pass a limit of 10 and fail a limit of 9, and an empty file
    // passes a limit of 0.
    EXPECT_TRUE(FileSystem::ReadAll(dir / "ten.txt", 10, out, &error)) << error;
    EXPECT_EQ(out, "0123456789");

    out = "untouched";
    EXPECT_FALSE(FileSystem::ReadAll(dir / "ten.txt", 9, out, &error));
    EXPECT_EQ(out, "untouched");
    EXPECT_NE(error.find("limit"), std::string::npos) << error;

    dir.Put("empty.txt", "");
    EXPECT_TRUE(FileSystem::ReadAll(dir / "empty.txt", 0, out));
    EXPECT_EQ(out, "");
}

TEST_F(FileSystemTest, ReadAllFailsClearlyOnMissingFileOrFolder) {
    std::string out = "untouched";
    std::string error;
    EXPECT_FALSE(FileSystem::ReadAll(dir / "none.json", 100, out, &error));
    EXPECT_NE(error.find("no such file"), std::string::npos) << error;
    EXPECT_FALSE(FileSystem::ReadAll(dir.Path(), 100, out, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_EQ(out, "untouched");
}

TEST_F(FileSystemTest, ExistsAndDelete) {
    dir.Put("a.txt", "x");
    EXPECT_TRUE(FileSystem::Exists(dir / "a.txt"));
    EXPECT_FALSE(FileSystem::Exists(dir.Path()));  // a folder is not a file
    EXPECT_FALSE(FileSystem::Exists(dir / "b.txt"));

    EXPECT_TRUE(FileSystem::Delete(dir / "a.txt"));
    EXPECT_FALSE(FileSystem::Exists(dir / "a.txt"));
    EXPECT_TRUE(FileSystem::Delete(dir / "a.txt"));  // already gone is fine

    std::filesystem::create_directory(dir / "sub");
    std::string error;
    // The folder is empty, so std::filesystem::remove alone would delete it; Delete has to refuse
    // folders itself.
    EXPECT_FALSE(FileSystem::Delete(dir / "sub", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
}

}  // namespace
}  // namespace engine
