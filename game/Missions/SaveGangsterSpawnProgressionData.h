#pragma once
// The gang spawn progression as the save game stores it (missions.gangsterSpawnProgression):
// the kills counted in the gang's territory, the tier reached, the goal of the next tier (-1
// when there is none) and the goals drawn so far, so a loaded progression keeps them.
#include <vector>

namespace game {

struct SaveGangsterSpawnProgressionData {
    int gangsterKillsInTrackedZone = 0;
    int currentTierIndex = 0;
    int nextTierGoal = -1;
    std::vector<int> rolledTierGoals;
};

}  // namespace game
