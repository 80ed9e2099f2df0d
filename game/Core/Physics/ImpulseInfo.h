#pragma once
// One push on a character: a direction (receivers normalise it), a strength, the point where it
// applies, who caused it and the kind of cause. Copied by value.
#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "game/Core/DamageType.h"

namespace game {

struct ImpulseInfo {
    engine::Vec3 direction{0.0f};
    float force = 0.0f;
    engine::Vec3 point{0.0f};
    engine::Ref<engine::Object> source;
    DamageType type = DamageType::Bullet;
};

}  // namespace game
