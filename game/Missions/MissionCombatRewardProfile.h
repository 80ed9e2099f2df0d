#pragma once
// The table of combat rewards: which kills and destroyed vehicles pay a player of which faction,
// how much, and what notification they raise. The first rule that matches an event decides it.
// Shared, never changed while the game runs. Units: dollars.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/Core/NpcFaction.h"
#include "game/UI/Notifications/UserNotificationType.h"

namespace game {

enum class MissionCombatRewardTrigger : std::int32_t { NpcKilled = 0, VehicleDestroyed = 1 };

struct MissionCombatRewardRule {
    MissionCombatRewardTrigger trigger = MissionCombatRewardTrigger::NpcKilled;
    NpcFaction playerFaction = NpcFaction::Civilian;
    NpcFaction targetFaction = NpcFaction::Civilian;
    int dollars = 0;  // 0 or less pays nothing
    bool raiseNotification = false;
    UserNotificationType notificationType = UserNotificationType::EnemyKilled;
    std::string notificationMessageOverride;  // blank: the default text for the victim and trigger
};

struct MissionCombatRewardProfile {
    bool notifyMoneyGain = true;
    std::vector<MissionCombatRewardRule> rules;

    bool NotifyMoneyGain() const { return notifyMoneyGain; }
    // The first rule with this trigger, player faction and target faction; null when none.
    const MissionCombatRewardRule* TryResolveRule(MissionCombatRewardTrigger trigger, NpcFaction playerFaction,
                                                  NpcFaction targetFaction) const;
};

using MissionCombatRewardProfilePtr = std::shared_ptr<const MissionCombatRewardProfile>;

}  // namespace game
