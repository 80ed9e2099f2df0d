/*
 * Keeps typed settings in a map behind the store's mutex and moves them between memory and one
 * JSON file. Loading fills a separate map and adopts it only when the whole file converts, so a
 * single bad entry leaves the store empty and marked damaged. Setters and deletes edit the map and
 * raise the dirty flag. Flush turns the map into text, copies a damaged file aside, writes, and
 * only then clears both flags. The process-wide store hangs from a second mutex, which is taken
 * before the store's own.
 */
#include "engine/Platform/SettingsStore.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

#include "engine/Core/Log.h"
#include "engine/Platform/DataDirectory.h"
#include "engine/Platform/FileSystem.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// JSON with single-precision floats: a float is written in its shortest exact form ("0.1",
// not "0.10000000149011612") and reads back bit for bit.
using SettingsJson =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

using Value = std::variant<int, float, std::string>;

void LogWarnings(const std::vector<std::string>& warnings) {
    for (const auto& w : warnings) Log::Warning("SettingsStore", w);
}

// The value of one entry of the file, or why it cannot be one.
std::optional<Value> ToValue(const SettingsJson& j, std::string& reason, const std::string& key) {
    switch (j.type()) {
        case SettingsJson::value_t::number_integer: {
            auto v = j.get<std::int64_t>();
            // Leaving the switch by break reaches the shared out-of-range message below. The
            // parser gives negative numbers this type and the others the unsigned one, so
            // -2147483649 fails here and 2147483648 in the next case.
            if (v < INT_MIN || v > INT_MAX) break;
            return Value(static_cast<int>(v));
        }
        case SettingsJson::value_t::number_unsigned: {
            auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(INT_MAX)) break;
            return Value(static_cast<int>(v));
        }
        case SettingsJson::value_t::number_float: {
            float v = j.get<float>();
            if (!std::isfinite(v)) break;
            return Value(v);
        }
        case SettingsJson::value_t::string:
            return Value(j.get<std::string>());
        // true, null, arrays and nested objects end here. It returns at once so that the range
        // message below does not replace this reason.
        default:
            reason = Str("the value of \"{}\" is not an int, a float or a string", key);
            return std::nullopt;
    }
    reason = Str("the value of \"{}\" is out of range", key);
    return std::nullopt;
}
}  // namespace

// The transparent comparator lets the getters search with a string_view without building a
// std::string for each lookup.
struct SettingsStore::Values {
    std::map<std::string, Value, std::less<>> map;
};

SettingsStore::SettingsStore() : SettingsStore(DataDirectory::Path() / kFileName) {}

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)), values_(std::make_unique<Values>()) {
    // Runs without the mutex: no other thread can hold this object while it is still being
    // constructed.
    Load();
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::Load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;  // first run: no settings yet

    std::string reason;
    std::string text;
    // Filled aside and moved into the store only at the end, so a failure halfway leaves no
    // partial settings behind.
    Values loaded;
    // ReadAll explains its own failures in `reason`.
    if (FileSystem::ReadAll(file_, kMaxFileBytes, text, &reason)) {
        // With exceptions off, a syntax error comes back as a discarded value, which is tested
        // next.
        SettingsJson root = SettingsJson::parse(text, nullptr, /*allow_exceptions=*/false);
        if (root.is_discarded()) {
            reason = "not valid JSON";
        } else if (!root.is_object()) {
            reason = "not a JSON object";
        } else {
            for (const auto& [key, j] : root.items()) {
                auto value = ToValue(j, reason, key);
                // The first unusable entry ends the loop; ToValue has set the reason, which is
                // what marks the load as failed below.
                if (!value) break;
                loaded.map.emplace(key, std::move(*value));
            }
        }
    }

    if (!reason.empty()) {
        damaged_ = true;
        Log::Warning("SettingsStore",
                     Str("'{}' is damaged ({}); using the defaults. The file is left as it is "
                         "until the next save, which first copies it to '{}.bad'",
                         file_.string(), reason, file_.string()));
        return;
    }
    values_->map = std::move(loaded.map);
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_->map.find(key);
    if (it == values_->map.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_->map.find(key);
    if (it == values_->map.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

// Returns a copy, because another thread may change or erase the entry once the lock is gone.
std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_->map.find(key);
    if (it == values_->map.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

namespace {
// Stores the value and tells whether the map changed; the caller must hold the mutex and adds the
// answer to dirty_.
template <typename T>
bool Assign(std::map<std::string, Value, std::less<>>& map, std::string_view key, T value) {
    auto it = map.find(key);
    if (it == map.end()) {
        map.emplace(std::string(key), Value(std::move(value)));
        return true;
    }
    // Only the same type with the same value counts as no change. Setting 1.0f over a stored int 1
    // finds no float here, so it replaces the entry and its type.
    if (const T* old = std::get_if<T>(&it->second); old && *old == value) return false;
    it->second = std::move(value);
    return true;
}
}  // namespace

void SettingsStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(mutex_);
    // Or-ed in, so that setting an equal value does not cancel an earlier change still waiting to
    // be written.
    dirty_ |= Assign(values_->map, key, value);
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    // JSON has no NaN or infinity: they would be written as null, and ToValue would then reject
    // the whole file at the next load.
    if (!std::isfinite(value)) {
        Log::Warning("SettingsStore", Str("ignored a non-finite value for \"{}\"", key));
        return;
    }
    std::lock_guard lock(mutex_);
    dirty_ |= Assign(values_->map, key, value);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    dirty_ |= Assign(values_->map, key, std::string(value));
}

bool SettingsStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_->map.find(key) != values_->map.end();
}

void SettingsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_->map.find(key);
    // Deleting an absent key leaves the store clean, so it causes no write.
    if (it == values_->map.end()) return;
    values_->map.erase(it);
    dirty_ = true;
}

void SettingsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (values_->map.empty()) return;
    values_->map.clear();
    dirty_ = true;
}

bool SettingsStore::LoadedDamagedFile() const {
    std::lock_guard lock(mutex_);
    return damaged_;
}

bool SettingsStore::Flush() {
    std::vector<std::string> warnings;  // logged after the lock is released
    bool ok = [&] {
        std::lock_guard lock(mutex_);
        // A damaged file is reason enough to write here, even with no changes; FlushInstance is
        // stricter and asks for changes first.
        if (!dirty_ && !damaged_) return true;

        // Starts as an object so that an empty store is written as {} and not as null, which Load
        // would refuse.
        SettingsJson root = SettingsJson::object();
        // A named element, not a structured binding: older compilers cannot capture those.
        for (const auto& entry : values_->map) {
            SettingsJson& slot = root[entry.first];
            std::visit([&slot](const auto& v) { slot = v; }, entry.second);
        }
        // Bytes that are not UTF-8 cannot go into JSON; they are written as U+FFFD rather
        // than failing the whole save.
        std::string text = root.dump(2, ' ', false, SettingsJson::error_handler_t::replace);
        text += '\n';
        // The same limit is given to ReadAll in Load, so a file too large to be read back is
        // refused before the disk is touched, and dirty_ stays set.
        if (text.size() > kMaxFileBytes) {
            warnings.push_back(
                Str("not saved: {} bytes is more than the limit of {}", text.size(), kMaxFileBytes));
            return false;
        }

        if (damaged_) {
            std::error_code ec;
            fs::path bad = file_;
            bad += ".bad";
            // The damaged file may have gone since the load, and then there is nothing to keep. If
            // the copy fails the save stops, because writing would destroy the only original.
            if (fs::exists(file_, ec) &&
                !fs::copy_file(file_, bad, fs::copy_options::overwrite_existing, ec)) {
                warnings.push_back(Str("not saved: cannot keep a copy of the damaged '{}': {}",
                                       file_.string(), ec.message()));
                return false;
            }
        }

        std::string error;
        if (!FileSystem::WriteAtomic(file_, text, &error)) {
            warnings.push_back(Str("not saved: {}", error));
            return false;
        }
        // Cleared only after the write succeeded. The mutex is held from the snapshot to here, so
        // a setter on another thread waits and its change cannot be wiped out by this line.
        dirty_ = false;
        damaged_ = false;
        return true;
    }();
    LogWarnings(warnings);
    return ok;
}

namespace {
struct InstanceState {
    std::mutex mutex;
    std::unique_ptr<SettingsStore> store;
};
InstanceState& Global() {
    static InstanceState state;
    return state;
}
}  // namespace

SettingsStore& SettingsStore::Instance() {
    auto& g = Global();
    std::lock_guard lock(g.mutex);
    // Made under the lock, so two threads asking first get the same store and the file is loaded
    // once.
    if (!g.store) g.store = std::make_unique<SettingsStore>();
    return *g.store;
}

bool SettingsStore::FlushInstance() {
    auto& g = Global();
    std::lock_guard lock(g.mutex);
    if (!g.store) return true;
    {
        // This lock must end before Flush, which takes the same non-recursive mutex. The outer
        // lock stays, so the store cannot be swapped out during the write.
        std::lock_guard storeLock(g.store->mutex_);
        if (!g.store->dirty_) return true;
    }
    return g.store->Flush();
}

void SettingsStore::SetInstanceForTests(std::unique_ptr<SettingsStore> store) {
    auto& g = Global();
    std::lock_guard lock(g.mutex);
    // The previous store is destroyed here without a flush, so its unwritten changes are lost.
    g.store = std::move(store);
}

void SettingsStore::ResetInstanceForTests() {
    SetInstanceForTests(nullptr);
}

}  // namespace engine
