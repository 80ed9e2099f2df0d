#pragma once
#include <cstdint>

namespace game {

// Which way back the player is on: none in play, after a death, after an arrest.
enum class RecoveryFlowType : std::int32_t { None = 0, Death = 1, Arrest = 2 };

}  // namespace game
