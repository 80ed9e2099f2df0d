/*
 * Maps a faction to fixed text; an unknown value reads as Civilian.
 */
#include "game/Core/NpcFaction.h"

namespace game {

const char* NpcFactionName(NpcFaction f) {
    switch (f) {
        case NpcFaction::Gang: return "Gang";
        case NpcFaction::Police: return "Police";
        default: return "Civilian";
    }
}

}  // namespace game
