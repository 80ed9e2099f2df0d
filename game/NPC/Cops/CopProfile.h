#pragma once
// The profile of a police officer kind: an NpcProfile of its own type (no fields of its own), so
// spawners and the wanted system can tell an officer kind from other NPC kinds.
#include <memory>

#include "game/NPC/NpcProfile.h"

namespace game {

class CopProfile : public NpcProfile {
public:
    CopProfile() {
        name = "CopProfile";
        faction = NpcFaction::Police;
    }
};

using CopProfilePtr = std::shared_ptr<const CopProfile>;

}  // namespace game
