#pragma once
// The profile of a gang member kind: an NpcProfile of its own type (no fields of its own), so
// spawners and the gang's progression can tell a gang kind from other NPC kinds.
#include <memory>

#include "game/NPC/NpcProfile.h"

namespace game {

class GangsterProfile : public NpcProfile {
public:
    GangsterProfile() {
        name = "GangsterProfile";
        faction = NpcFaction::Gang;
    }
};

using GangsterProfilePtr = std::shared_ptr<const GangsterProfile>;

}  // namespace game
