/*
 * Checks that typed settings survive the trip through a JSON file, and that a bad file or a failed
 * write never costs the player data silently. Setters and deletes change a store's memory, and
 * Flush carries them to disk, so most tests write with one store and read with a second one built
 * on the same path. Damaged files are put in place by hand, to check what loading and the next
 * Flush do with them. The last two tests use the shared instance, whose path comes from the data
 * directory: the override is set first, then the instance is reset, and both are undone at the
 * end.
 */
#include "engine/Platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TempFolder.h"
#include "engine/Core/Log.h"
#include "engine/Platform/DataDirectory.h"
#include "engine/Platform/FileSystem.h"

namespace engine {
namespace {

using testing::TempFolder;

class SettingsStoreTest : public ::testing::Test {
protected:
    // The failpoint is static state: left set, it would make flushes in later tests fail too.
    // Clearing it here also covers a test that an ASSERT cut short.
    void TearDown() override { FileSystem::SetFailpointForTests(FileSystem::Failpoint::None); }
    std::filesystem::path File() const { return dir / "settings.json"; }
    TempFolder dir;
};

TEST_F(SettingsStoreTest, ValuesRoundTripThroughFlushWithTheirTypes) {
    {
        // The inner scope destroys this store before the next one is built, so the values below
        // can only come from the file.
        SettingsStore store(File());
        store.SetInt("FpsLimitMode", 1);
        store.SetInt("Min", std::numeric_limits<int>::min());
        store.SetFloat("SoundVolume", 0.1f);
        store.SetFloat("Whole", 2.0f);
        store.SetFloat("Tiny", -1.5e-30f);
        store.SetString("Name", "Кирилл \"quoted\"\n");
        store.SetString("Empty", "");
        store.SetInt("", 7);  // any string is a key
        ASSERT_TRUE(store.Flush());
    }
    SettingsStore store(File());
    EXPECT_EQ(store.GetInt("FpsLimitMode", 2), 1);
    EXPECT_EQ(store.GetInt("Min"), std::numeric_limits<int>::min());
    // Compared exactly on purpose: 0.1 has no exact float form, so the file must hold enough
    // digits to give back the very same float.
    EXPECT_EQ(store.GetFloat("SoundVolume"), 0.1f);
    EXPECT_EQ(store.GetFloat("Whole"), 2.0f);  // stays a float although it is whole
    EXPECT_EQ(store.GetInt("Whole", -9), -9);
    EXPECT_EQ(store.GetFloat("Tiny"), -1.5e-30f);
    EXPECT_EQ(store.GetString("Name"), "Кирилл \"quoted\"\n");
    EXPECT_TRUE(store.HasKey("Empty"));
    // The default differs from the stored value, so an empty string that was saved can be told
    // from a missing key.
    EXPECT_EQ(store.GetString("Empty", "default"), "");
    EXPECT_EQ(store.GetInt(""), 7);
    EXPECT_FALSE(store.LoadedDamagedFile());
}

TEST_F(SettingsStoreTest, GettersOfAnotherTypeGiveTheDefault) {
    SettingsStore store(File());
    store.SetInt("i", 3);
    store.SetFloat("f", 0.5f);
    store.SetString("s", "12");
    EXPECT_EQ(store.GetInt("f", -1), -1);
    // No conversion is tried, not even for a string such as "12" that reads as a number.
    EXPECT_EQ(store.GetInt("s", -1), -1);
    EXPECT_EQ(store.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("i", "d"), "d");
    EXPECT_EQ(store.GetInt("absent", 42), 42);

    store.SetFloat("i", 1.25f);  // a setter replaces value and type
    EXPECT_EQ(store.GetFloat("i"), 1.25f);
    EXPECT_EQ(store.GetInt("i", -1), -1);
}

TEST_F(SettingsStoreTest, NonFiniteFloatsAreIgnoredWithAWarning) {
    SettingsStore store(File());
    store.SetFloat("MusicVolume", 0.75f);
    // Capture starts after the valid set, so the count of 3 is one warning for each refused value.
    // A refused value leaves the earlier 0.75 in place and creates no key.
    LogCapture log;
    store.SetFloat("MusicVolume", std::numeric_limits<float>::quiet_NaN());
    store.SetFloat("MusicVolume", std::numeric_limits<float>::infinity());
    store.SetFloat("Other", -std::numeric_limits<float>::infinity());
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_EQ(store.GetFloat("MusicVolume"), 0.75f);
    EXPECT_FALSE(store.HasKey("Other"));
}

TEST_F(SettingsStoreTest, DeleteKeyAndDeleteAllReachTheFile) {
    {
        SettingsStore store(File());
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetString("c", "x");
        ASSERT_TRUE(store.Flush());
        // The first Flush has already put "a" in the file, so the second must take it out again.
        // Deleting an absent key does no harm.
        store.DeleteKey("a");
        store.DeleteKey("never there");
        ASSERT_TRUE(store.Flush());
    }
    {
        SettingsStore store(File());
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("b"));
        ASSERT_TRUE(store.Flush());
    }
    SettingsStore store(File());
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
}

TEST_F(SettingsStoreTest, NothingIsWrittenWithoutFlush) {
    {
        SettingsStore store(File());
        store.SetInt("a", 1);
    }
    EXPECT_FALSE(FileSystem::Exists(File()));
}

TEST_F(SettingsStoreTest, FailedFlushReportsFailureAndKeepsChangesPending) {
    dir.Put("settings.json", "{\"a\": 1}");
    SettingsStore store(File());
    store.SetInt("a", 2);
    // The write fails before the new file takes the old one's name, so the old content must still
    // be there in full.
    FileSystem::SetFailpointForTests(FileSystem::Failpoint::BeforeRename);
    LogCapture log;
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(dir.Get("settings.json"), "{\"a\": 1}");

    FileSystem::SetFailpointForTests(FileSystem::Failpoint::None);
    // Nothing is set again before this retry: it succeeds in saving 2 only because the failed
    // Flush kept the change pending.
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(SettingsStore(File()).GetInt("a"), 2);
}

// Files the store must survive: each loads as an empty store with exactly one warning and
// stays on disk, byte for byte, until a Flush, which keeps a copy in settings.json.bad.
TEST_F(SettingsStoreTest, DamagedFileGivesDefaultsOnceAndIsKeptUntilFlush) {
    // The two integers lie just outside a 32-bit int: 4294967296 is 2 to the power 32, and
    // -2147483649 is one below the minimum. Both are valid JSON, so the range has to be checked
    // apart from the parsing.
    const std::string cases[] = {
        "garbage \x01\x02",
        "{\"SoundVolume\": 0.5, \"FpsLimitMode\": ",  // truncated
        "",                                           // empty
        "[1, 2, 3]",
        "\"just a string\"",
        "{\"ShowFps\": true}",
        "{\"ShowFps\": null}",
        "{\"ShowFps\": [1]}",
        "{\"ShowFps\": {\"nested\": 1}}",
        "{\"FpsLimitMode\": 4294967296}",  // does not fit an int
        "{\"FpsLimitMode\": -2147483649}",
        "{\"SoundVolume\": 1e300}",  // does not fit a float
        "{\"Name\": \"\xff\xfe\"}",  // not UTF-8
    };
    for (const auto& content : cases) {
        SCOPED_TRACE(content);
        // Removes the copy left by the previous case, so the later check proves that this case
        // made its own. Removing a file that isn't there is no error.
        std::filesystem::remove(dir / "settings.json.bad");
        dir.Put("settings.json", content);
        {
            LogCapture log;
            SettingsStore store(File());
            EXPECT_EQ(log.Count(LogLevel::Warning), 1);
            EXPECT_EQ(log.CountContaining("damaged"), 1);
            EXPECT_TRUE(store.LoadedDamagedFile());
            // Loading is all or nothing: in the truncated case SoundVolume is complete and
            // readable, yet it must not be taken over.
            EXPECT_FALSE(store.HasKey("SoundVolume"));
            EXPECT_FALSE(store.HasKey("FpsLimitMode"));
            EXPECT_FALSE(store.HasKey("ShowFps"));
            EXPECT_EQ(store.GetInt("FpsLimitMode", 2), 2);

            store.SetInt("ShowFps", 0);
            EXPECT_EQ(dir.Get("settings.json"), content);  // not clobbered by a change
        }
        EXPECT_EQ(dir.Get("settings.json"), content);  // nor by the store going away

        // A fresh store loads the damaged file again, as the first one's unflushed change went
        // with it. This time Flush sets the bad content aside, writes a good file and clears the
        // damaged flag.
        SettingsStore store(File());
        store.SetInt("ShowFps", 0);
        ASSERT_TRUE(store.Flush());
        EXPECT_FALSE(store.LoadedDamagedFile());
        EXPECT_EQ(dir.Get("settings.json.bad"), content);
        LogCapture log;
        SettingsStore reloaded(File());
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
        // The default of 1 differs from the saved 0, so a lost key would show.
        EXPECT_EQ(reloaded.GetInt("ShowFps", 1), 0);
    }
}

TEST_F(SettingsStoreTest, OversizedFileIsTreatedAsDamaged) {
    // Well-formed JSON, 9 bytes over the limit: 7 before the run of x and 2 after it. Only the
    // size can be the reason to reject it.
    dir.Put("settings.json", "{\"a\": \"" + std::string(SettingsStore::kMaxFileBytes, 'x') + "\"}");
    LogCapture log;
    SettingsStore store(File());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_FALSE(store.HasKey("a"));
}

TEST_F(SettingsStoreTest, InstanceLivesInTheDataDirectoryAndCanBeReplacedForTests) {
    DataDirectory::SetOverride(dir.Path());
    // Reset after the override, so that the next Instance call builds a store with the new
    // folder's path.
    SettingsStore::ResetInstanceForTests();
    SettingsStore& global = SettingsStore::Instance();
    EXPECT_EQ(global.FilePath(), dir / "settings.json");
    EXPECT_EQ(&SettingsStore::Instance(), &global);
    global.SetInt("GameLanguage", 1);
    ASSERT_TRUE(global.Flush());
    EXPECT_EQ(SettingsStore(dir / "settings.json").GetInt("GameLanguage"), 1);

    TempFolder other;
    SettingsStore::SetInstanceForTests(std::make_unique<SettingsStore>(other / "s.json"));
    EXPECT_EQ(SettingsStore::Instance().FilePath(), other / "s.json");
    // Drops the store that points into other while that folder object still exists.
    SettingsStore::ResetInstanceForTests();
    DataDirectory::SetOverride({});
}

TEST_F(SettingsStoreTest, FlushInstanceWritesPendingChangesOnly) {
    DataDirectory::SetOverride(dir.Path());
    SettingsStore::ResetInstanceForTests();
    EXPECT_TRUE(SettingsStore::FlushInstance());  // never made: nothing to write, nothing made
    EXPECT_EQ(dir.EntryCount(), 0);

    // A damaged file with no changes stays as it is for a real save to deal with.
    dir.Put("settings.json", "{damaged");
    // This call builds the instance, which loads the damaged file. With no change pending,
    // FlushInstance then reports success and leaves the file alone.
    SettingsStore::Instance();
    EXPECT_TRUE(SettingsStore::FlushInstance());
    EXPECT_EQ(dir.Get("settings.json"), "{damaged");

    SettingsStore::Instance().SetFloat("MusicVolume", 0.25f);
    EXPECT_TRUE(SettingsStore::FlushInstance());
    EXPECT_FLOAT_EQ(SettingsStore(File()).GetFloat("MusicVolume"), 0.25f);

    SettingsStore::Instance().SetInt("ShowFps", 1);
    FileSystem::SetFailpointForTests(FileSystem::Failpoint::BeforeRename);
    // False needs both a pending change and a failing write: without the change, FlushInstance
    // would have nothing to write and return true. The failpoint stays set until TearDown.
    EXPECT_FALSE(SettingsStore::FlushInstance());
    SettingsStore::ResetInstanceForTests();
    DataDirectory::SetOverride({});
}

}  // namespace
}  // namespace engine
