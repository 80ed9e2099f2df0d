#pragma once
// The persistent key-value settings store: player-facing options (volumes, frame-rate cap,
// language, ...) under fixed string keys, each an int, a float or a string.
//
// - Values keep their type. A getter of another type answers its default: GetInt on a float
//   key, GetFloat on an int key and GetString on a number all give the default. A setter of
//   another type replaces the value and its type.
// - Floats are finite: SetFloat ignores NaN and infinities with a warning.
// - Changes live in memory until Flush(), which writes the whole store atomically as one JSON
//   object ({"key": 1, "other": 0.5, "name": "text"}; an int is a JSON integer, a float always
//   has a decimal point or exponent). Nothing is written on destruction.
// - A damaged file (not JSON, not an object, a value of another kind, a number out of range)
//   loads as an empty store with exactly one warning and is left as it is. The first Flush
//   that replaces it first copies it to "<file>.bad".
// The store is safe to use from several threads.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.json";
    // Largest settings file that is read (and written): far above what the game stores.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

    // The store in DataDirectory::Path() / "settings.json".
    SettingsStore();
    // The store in the given file (tests, tools).
    explicit SettingsStore(std::filesystem::path file);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the store when it has changes (or when a damaged file is still on disk). False,
    // with a warning, when the file could not be written; the changes stay pending then.
    bool Flush();

    const std::filesystem::path& FilePath() const { return file_; }
    // True when the file on disk was damaged at load and has not been replaced yet.
    bool LoadedDamagedFile() const;

    // The process-wide store, created in the data directory on first use (so the data
    // directory override must be set before). Tests install their own with
    // SetInstanceForTests and remove it with ResetInstanceForTests, which drops the current
    // store: references to it must not outlive that call.
    static SettingsStore& Instance();
    // On the way out of a run: writes the process-wide store's changes, if it was ever made
    // and has any (a damaged file with no changes is left for a real save). True when nothing
    // needed writing or the write succeeded.
    static bool FlushInstance();
    static void SetInstanceForTests(std::unique_ptr<SettingsStore> store);
    static void ResetInstanceForTests();

private:
    struct Values;
    void Load();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::unique_ptr<Values> values_;
    bool dirty_ = false;
    bool damaged_ = false;  // the file on disk is damaged and not replaced yet
};

}  // namespace engine
