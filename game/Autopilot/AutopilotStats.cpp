/*
 * Writes the run's counters into the state dump, the plain ones under fixed keys and the maps as
 * one nested entry for each name.
 */
#include "game/Autopilot/AutopilotStats.h"

#include "engine/Core/StateDump.h"

namespace game {

void AutopilotStats::Dump(engine::DumpValue& d) const {
    d["actions"] = actions;
    // The nested key is made inside the loop, so a map with no entries adds nothing to the dump.
    for (const auto& [name, n] : byAction) d["byAction"][name] = n;
    for (const auto& [name, n] : activities) d["activities"][name] = n;
    d["crimes"] = crimeCount;
    for (const auto& [name, n] : crimes) d["crimesByType"][name] = n;
    d["deaths"] = deaths;
    d["arrests"] = arrests;
    d["recoveriesPaid"] = recoveriesPaid;
    d["recoveriesFree"] = recoveriesFree;
    d["carsStolen"] = carsStolen;
    d["shopAttempts"] = shopAttempts;
    d["factionJoins"] = factionJoins;
    d["factionLosses"] = factionLosses;
    d["settingsChanges"] = settingsChanges;
    d["languageSwitches"] = languageSwitches;
    d["pauses"] = pauses;
    d["mapOpens"] = mapOpens;
    d["stuck"] = stuck;
    d["saves"] = saves;
    d["loads"] = loads;
}

}  // namespace game
