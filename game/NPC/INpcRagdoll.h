#pragma once
// What NPC health and the combat controller need from an NPC's ragdoll: whether the body is
// limp or getting up, going limp (pushed by a hit, at death or on a heavy hit), stopping where
// it stands at death without going limp, and returning to the animated pose. The NPC ragdoll
// controller implements it; an NPC without one is never knocked over.
#include "engine/Core/Event.h"
#include "game/Core/DamageInfo.h"

namespace game {

class INpcRagdoll {
public:
    virtual ~INpcRagdoll() = default;
    virtual bool IsRagdoll() const = 0;
    virtual bool IsGettingUp() const = 0;
    virtual void EnableRagdoll(const DamageInfo& info, bool isDeath) = 0;
    virtual void StopOnDeathNoRagdoll() = 0;
    virtual void ResetRagdoll() = 0;
    // Raised when a knocked-down body is back on its feet; null for a body that never gets up.
    virtual engine::Event<>* RecoveredEvent() { return nullptr; }
};

}  // namespace game
