#pragma once
// A car's damage and explosion tuning: its hit points, the damage fractions at which it smokes
// and its engine dies, the burning time before it blows up, the blast, the thrown wheels and the
// time until the wreck is removed. Fractions 0..1, seconds, metres, kilograms. A car without a
// config uses VehicleDestruction's own constants instead.
namespace game {

struct VehicleDamageConfig {
    float maxHealth = 500.0f;
    float smokeDamageThreshold = 0.7f;
    float stopDriveThreshold = 0.9f;
    float explodeDelayMin = 3.0f;
    float explodeDelayMax = 8.0f;
    float explosionForce = 350.0f;
    float explosionRadius = 8.0f;
    float explosionUpwardModifier = 0.6f;
    float explosionDamage = 120.0f;
    float explosionDamageRadius = 8.0f;
    float wheelMass = 12.0f;
    float wheelExplosionForce = 25.0f;
    float wheelDestroyDelay = 20.0f;
    float destroyDelayMin = 10.0f;
    float destroyDelayMax = 15.0f;
};

}  // namespace game
