#pragma once
// The guides the player has completed, by persistent id (compared exactly, letter case
// included). The set lives for the whole run, is written into the save's missions record and
// replaced from it on every load. Blank ids are never stored.
#include <set>
#include <string>
#include <vector>

namespace game {

// The part of the save's missions record that guidance fills.
struct GuidanceMissionsData {
    std::vector<std::string> guidanceConsumedIds;
};

class GuidanceProgressSystem {
public:
    static bool IsConsumed(const std::string& id);
    static void Consume(const std::string& id);
    // Replaces the record's list with the consumed ids.
    static void FillSaveData(GuidanceMissionsData& missions);
    // Replaces the set with the record's ids (an absent record empties it).
    static void RestoreFromSave(const GuidanceMissionsData* missions);
    static const std::set<std::string>& ConsumedIds();
    static void ResetRuntimeState();
};

}  // namespace game
