/*
 * Turns the speed at which someone leaves a car into damage and a push, replacing unusable tuning
 * before it can reach the result.
 */
#include "game/Vehicles/VehicleExitDamageConfig.h"

#include <algorithm>
#include <cmath>

namespace game {

float VehicleExitDamageConfig::EvaluateDamage(float speedKmh) const {
    if (!enabled || !std::isfinite(speedKmh)) return 0.0f;
    // Tested before the ramp, so it holds even when the ramp's speeds are not finite.
    if (std::isfinite(lethalSpeedKmh) && lethalSpeedKmh > 0.0f && speedKmh >= lethalSpeedKmh) return 9999.0f;
    if (!std::isfinite(minSpeedKmh) || !std::isfinite(maxSpeedKmh) || speedKmh < minSpeedKmh) return 0.0f;
    const float lo = std::isfinite(minDamage) ? minDamage : 0.0f;
    const float hi = std::isfinite(maxDamage) ? maxDamage : lo;
    const float span = maxSpeedKmh - minSpeedKmh;
    // With the defaults, 65 km/h gives 25 / 50 = 0.5, so 55 damage. Equal speeds would divide by
    // zero and give minDamage instead.
    const float t = span != 0.0f ? std::clamp((speedKmh - minSpeedKmh) / span, 0.0f, 1.0f) : 0.0f;
    return std::max(lo + t * (hi - lo), 0.0f);
}

float VehicleExitDamageConfig::EvaluateImpulse(float speedKmh, float mass) const {
    if (!std::isfinite(speedKmh) || !std::isfinite(mass) || !std::isfinite(impulseScale)) return 0.0f;
    const float lo = std::isfinite(minImpulse) ? std::max(minImpulse, 0.0f) : 0.0f;
    const float hi = std::isfinite(maxImpulse) ? std::max(maxImpulse, lo) : lo;
    // 36 km/h is 10 m/s; with a mass of 1500 and scale 0.08 that is 1200.
    return std::clamp(speedKmh / 3.6f * std::max(mass, 1.0f) * impulseScale, lo, hi);
}

}  // namespace game
