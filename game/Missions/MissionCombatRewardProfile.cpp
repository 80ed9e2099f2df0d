/*
 * Finds the reward rule for an event by scanning the table in order, so a later rule with the same
 * trigger and factions is never reached.
 */
#include "game/Missions/MissionCombatRewardProfile.h"

namespace game {

// The result points into the rule list and is valid only while the profile lives.
const MissionCombatRewardRule* MissionCombatRewardProfile::TryResolveRule(MissionCombatRewardTrigger trigger,
                                                                          NpcFaction playerFaction,
                                                                          NpcFaction targetFaction) const {
    for (const MissionCombatRewardRule& rule : rules) {
        if (rule.trigger == trigger && rule.playerFaction == playerFaction && rule.targetFaction == targetFaction)
            return &rule;
    }
    return nullptr;
}

}  // namespace game
