#pragma once
// The damage model. Every way of hurting something (bullets, blows, explosions, collisions,
// falls) travels as one DamageInfo value handed to the first IDamageable found on the struck
// collider's object or its parents. Units: amount in hit points, impulse in newton-seconds,
// positions in world metres. Receivers apply their own multipliers and armor; a source never
// filters by faction.
#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "game/Core/DamageType.h"

namespace game {

struct DamageInfo {
    float amount = 0;
    DamageType type = DamageType::Bullet;
    engine::Vec3 hitPoint{0, 0, 0};
    // The direction tied to the hit (the shot direction for bullets); ragdolls are pushed along it.
    engine::Vec3 hitNormal{0, 0, 0};
    engine::Ref<engine::Object> source;
    float impulse = 0;
};

}  // namespace game
