/*
 * Chooses the briefing's texts, each taken from the configured key unless that is blank.
 */
#include "game/Interaction/FactionJoinGuideConfig.h"

#include "game/UI/Notifications/UserNotificationBus.h"

namespace game {

std::string FactionJoinGuideConfig::ResolveTitleKey() const {
    if (!UserNotificationBus::IsBlank(titleKey)) return titleKey;
    return faction == NpcFaction::Gang ? "Gang Briefing" : "Police Briefing";
}

// Falls through its choices in order. On a phone with a blank mobileMessageKey the desktop key is
// used; on a computer with only the mobile key filled, the first two checks test the same blank
// desktop key and the third returns the mobile one.
std::string FactionJoinGuideConfig::ResolveMessageKey(bool isPhone) const {
    const std::string& preferred = isPhone ? mobileMessageKey : desktopMessageKey;
    if (!UserNotificationBus::IsBlank(preferred)) return preferred;
    if (!UserNotificationBus::IsBlank(desktopMessageKey)) return desktopMessageKey;
    if (!UserNotificationBus::IsBlank(mobileMessageKey)) return mobileMessageKey;
    return faction == NpcFaction::Gang ? "You joined the Gang. Defend your territory and stay ahead of the police."
                                       : "You joined the Police. Patrol the city and stop armed criminals.";
}

std::string FactionJoinGuideConfig::ResolveConfirmKey() const {
    return UserNotificationBus::IsBlank(confirmKey) ? std::string("Understood") : confirmKey;
}

}  // namespace game
