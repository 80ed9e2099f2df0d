#pragma once
// What every NPC brain (pedestrians, officers, gang members) offers the pool, the spawners and
// the companion hiring: they drive NPCs only through this. Initialize comes first, then
// OnSpawned each time the NPC is taken into use and OnDespawned when it is handed back.
#include "game/NPC/NpcBehaviorProfile.h"
#include "game/NPC/NpcProfile.h"

namespace game {

class INpcBrain {
public:
    virtual ~INpcBrain() = default;
    // The profile given at initialisation (null before).
    virtual const NpcProfile* Profile() const = 0;
    virtual void Initialize(NpcProfilePtr profile, NpcBehaviorProfilePtr behaviorProfile) = 0;
    virtual void OnSpawned() = 0;
    virtual void OnDespawned() = 0;
};

}  // namespace game
