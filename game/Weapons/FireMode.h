#pragma once
#include <cstdint>

namespace game {

// Semi fires once per press of the trigger; Auto keeps firing while it is held.
enum class FireMode : std::int32_t { Semi = 0, Auto = 1 };

}  // namespace game
