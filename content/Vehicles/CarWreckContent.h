#pragma once
// The damage, hitbox, effects and sound parts of a drivable car: health and its damage receiver,
// the crash reporter and crash damage, the burning and exploding wreck with its smoke, flames
// and burnt paint, the people-hitting hitbox, tyre marks and smoke, crash sparks, suspension
// thumps, the horn (a siren on police cars) and every synthesised sound they play.
#include "content/Vehicles/CarBuilder.h"

namespace engine {
class Object;
class Template;
class WheelCollider;
}  // namespace engine

namespace content {

// Car tuning the content sets (the components' own defaults elsewhere).
inline constexpr float CarMaxHealth = 300.0f;
inline constexpr float CarSelfDamageShare = 1.0f;

// Adds the parts to a car being built (inactive, its colliders and wheels in place).
void AddCarDamageAndEffects(engine::Object& car, CarModel model, engine::WheelCollider* const (&wheels)[4]);

const engine::Template& CarSmokeTemplate();
const engine::Template& CarFlameTemplate();

}  // namespace content
