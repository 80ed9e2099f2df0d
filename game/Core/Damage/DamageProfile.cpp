/*
 * Picks the factor for a damage type; a type outside the listed cases keeps 1.
 */
#include "game/Core/Damage/DamageProfile.h"

#include <cmath>

namespace game {

float DamageProfile::GetMultiplier(DamageType type) const {
    float m = 1;
    switch (type) {
        case DamageType::Bullet: m = bullet; break;
        case DamageType::Melee: m = melee; break;
        case DamageType::Collision: m = collision; break;
        case DamageType::Explosion: m = explosion; break;
        case DamageType::Fall: m = fall; break;
    }
    // A NaN or infinite factor counts as 1.
    return std::isfinite(m) ? m : 1.0f;
}

}  // namespace game
