#pragma once
// What leaving a moving car costs: no damage below minSpeedKmh, rising linearly from minDamage
// to maxDamage at maxSpeedKmh, 9999 from lethalSpeedKmh (0 or less turns that off); the push
// is speed (m/s) x mass x impulseScale, kept within [minImpulse, maxImpulse]. Speeds in km/h.
#include "game/Core/Damage/DamageType.h"

namespace game {

struct VehicleExitDamageConfig {
    bool enabled = true;
    float minSpeedKmh = 40.0f;
    float maxSpeedKmh = 90.0f;
    float lethalSpeedKmh = 120.0f;
    float minDamage = 10.0f;
    float maxDamage = 100.0f;
    float impulseScale = 0.08f;
    float minImpulse = 800.0f;
    float maxImpulse = 1600.0f;
    DamageType damageType = DamageType::Collision;

    // Non-finite speeds and tuning give no damage.
    float EvaluateDamage(float speedKmh) const;
    float EvaluateImpulse(float speedKmh, float mass) const;
};

}  // namespace game
