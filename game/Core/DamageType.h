/*
 * Tags damage records and pushes with the kind of cause.
 */
#pragma once
#include <cstdint>

namespace game {

enum class DamageType : std::int32_t { Bullet = 0, Melee = 1, Collision = 2, Explosion = 3, Fall = 4 };

}  // namespace game
