/*
 * Keeps the ids of consumed guides in one process-wide set, which is copied out to save data and
 * refilled from it.
 */
#include "game/Interaction/GuidanceProgressSystem.h"

#include "game/Interaction/GuidanceSequenceConfig.h"

namespace game {
namespace {
std::set<std::string>& Ids() {
    static std::set<std::string> ids;
    return ids;
}
}  // namespace

bool GuidanceProgressSystem::IsConsumed(const std::string& id) { return !IsBlank(id) && Ids().contains(id); }

// Consuming the same id twice leaves one entry, and a blank id is dropped.
void GuidanceProgressSystem::Consume(const std::string& id) {
    if (!IsBlank(id)) Ids().insert(id);
}

void GuidanceProgressSystem::FillSaveData(GuidanceMissionsData& missions) {
    missions.guidanceConsumedIds.clear();
    for (const std::string& id : Ids()) {
        if (!IsBlank(id)) missions.guidanceConsumedIds.push_back(id);
    }
}

// Replaces the set rather than adding to it, so ids from the game played before do not carry over;
// null data leaves it empty.
void GuidanceProgressSystem::RestoreFromSave(const GuidanceMissionsData* missions) {
    Ids().clear();
    if (!missions) return;
    for (const std::string& id : missions->guidanceConsumedIds) Consume(id);
}

const std::set<std::string>& GuidanceProgressSystem::ConsumedIds() { return Ids(); }

void GuidanceProgressSystem::ResetRuntimeState() { Ids().clear(); }

}  // namespace game
