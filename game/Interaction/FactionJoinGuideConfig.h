#pragma once
// The briefing a faction's join point shows once the player has joined: its title, message (one
// for computers, one for phones), confirm button and whether a tap beside the dialog closes it.
// Texts are localization keys; blank ones fall back to the faction's default texts.
#include <string>

#include "game/Core/NpcFaction.h"

namespace game {

struct FactionJoinGuideConfig {
    NpcFaction faction = NpcFaction::Police;  // chooses the default texts
    std::string titleKey;
    std::string desktopMessageKey;
    std::string mobileMessageKey;
    std::string confirmKey = "Understood";
    bool closeOnBackdrop = false;

    // Blank: "Gang Briefing" for the Gang, else "Police Briefing".
    std::string ResolveTitleKey() const;
    // The phone's message on a phone, else the computer's; the other one when that is blank;
    // the faction's default message when both are.
    std::string ResolveMessageKey(bool isPhone) const;
    // Blank: "Understood".
    std::string ResolveConfirmKey() const;
};

}  // namespace game
