/*
 * Answers Russian lookups from a hash map built out of the entry list on the first query, so edits
 * to entries stay unseen there until Invalidate is called.
 */
#include "game/Localization/LocalizationConfig.h"

namespace game {

void LocalizationConfig::Build() const {
    // Clearing first keeps a rebuild from serving keys since removed from entries.
    russianByKey_.clear();
    for (const Entry& e : entries) {
        if (!e.key.empty() && !e.russian.empty()) russianByKey_[e.key] = e.russian;
    }
    built_ = true;
}

bool LocalizationConfig::TryGetRussian(std::string_view key, std::string& russian) const {
    if (key.empty()) return false;
    if (!built_) Build();
    auto it = russianByKey_.find(std::string(key));
    if (it == russianByKey_.end()) return false;
    russian = it->second;
    return true;
}

const LocalizationConfig::Entry* LocalizationConfig::GetEntry(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &entries[static_cast<size_t>(index)];
}

}  // namespace game
