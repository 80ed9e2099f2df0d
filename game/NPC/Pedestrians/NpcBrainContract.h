#pragma once
// What the pool, the zones and the pedestrians need from the NPC brain layer, in one include:
// the brain and zone-resident interfaces and the NPC kind, plus the optional calm-state query
// the zones use to retire residents that wandered away.
#include "game/NPC/INpcBrain.h"
#include "game/NPC/INpcZoneResident.h"
#include "game/NPC/NpcBehaviorProfile.h"
#include "game/NPC/NpcProfile.h"

namespace game {

// A brain that can tell whether it is busy (fighting, chasing). A zone retires a resident that
// wandered beyond its despawn radius only while it is calm; brains without this interface
// count as calm.
class INpcCalmState {
public:
    virtual ~INpcCalmState() = default;
    virtual bool IsCalm() const = 0;
};

}  // namespace game
