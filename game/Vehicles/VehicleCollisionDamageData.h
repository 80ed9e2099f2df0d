#pragma once
// Collision damage tiers by closing speed (metres per second): the car's crashes and its hitbox
// both read them. Below lightSpeed a knock does no damage.
#include <cmath>

namespace game {

struct VehicleCollisionDamageData {
    float lightSpeed = 3.0f;
    float mediumSpeed = 8.0f;
    float heavySpeed = 14.0f;
    float lightDamage = 5.0f;
    float mediumDamage = 15.0f;
    float heavyDamage = 35.0f;

    // The damage of the highest tier the speed reaches (0 below every tier or when not finite).
    float DamageFor(float speed) const {
        if (!std::isfinite(speed)) return 0.0f;
        auto amount = [](float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; };
        if (speed >= heavySpeed) return amount(heavyDamage);
        if (speed >= mediumSpeed) return amount(mediumDamage);
        if (speed >= lightSpeed) return amount(lightDamage);
        return 0.0f;
    }
};

}  // namespace game
