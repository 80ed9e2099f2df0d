#pragma once
#include "game/Core/DamageType.h"

namespace game {

// Per-type damage multipliers (a tuning asset shared by many receivers).
struct DamageProfile {
    float bullet = 1, melee = 1, collision = 1, explosion = 1, fall = 1;

    // Non-finite multipliers count as 1.
    float GetMultiplier(DamageType type) const;
};

}  // namespace game
