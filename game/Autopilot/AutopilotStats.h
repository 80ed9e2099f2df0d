#pragma once
// What the autopilot did in a run, for the state dump ("autopilot.*"): counts only, each the
// number of times since the start.
#include <map>
#include <string>

namespace engine {
class DumpValue;
}

namespace game {

struct AutopilotStats {
    long long actions = 0;                       // presses and clicks, all kinds
    std::map<std::string, long long> byAction;    // the same by kind ("shoot", "toggle", ...)
    std::map<std::string, long long> activities;  // activities begun, by name
    std::map<std::string, long long> crimes;      // crimes charged to the player, by kind
    long long crimeCount = 0;
    int deaths = 0;
    int arrests = 0;
    int recoveriesPaid = 0;
    int recoveriesFree = 0;
    int carsStolen = 0;
    int shopAttempts = 0;
    int factionJoins = 0;   // the player came into the Police or the Gang
    int factionLosses = 0;  // and out again (expelled, or by a death or an arrest)
    int settingsChanges = 0;
    int languageSwitches = 0;
    int pauses = 0;
    int mapOpens = 0;
    int stuck = 0;  // times it found itself not moving where it wanted to go
    int saves = 0;
    int loads = 0;

    void Act(const char* what) {
        ++actions;
        ++byAction[what];
    }
    void Dump(engine::DumpValue& d) const;
};

}  // namespace game
