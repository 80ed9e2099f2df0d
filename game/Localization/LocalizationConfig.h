#pragma once
// The English-to-Russian table: each entry pairs an English text (its own key) with its Russian
// text. Entries with an empty key or an empty Russian text are ignored; a later entry with the
// same key replaces an earlier one. Keys compare exactly (case-sensitive, no culture rules).
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace game {

class LocalizationConfig {
public:
    struct Entry {
        std::string key;  // the English text
        std::string russian;
    };

    std::vector<Entry> entries;

    // False for an empty key and for a key without a (non-empty) Russian text.
    bool TryGetRussian(std::string_view key, std::string& russian) const;
    // Null past the end.
    const Entry* GetEntry(int index) const;
    int Count() const { return static_cast<int>(entries.size()); }
    // Drops the lookup built on first use; call after changing the entries.
    void Invalidate() { built_ = false; }

private:
    void Build() const;

    mutable std::unordered_map<std::string, std::string> russianByKey_;
    mutable bool built_ = false;
};

}  // namespace game
