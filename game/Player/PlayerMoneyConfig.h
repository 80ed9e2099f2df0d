#pragma once
#include <cstdint>

namespace game {

// Money tuning: what a new player starts with.
struct PlayerMoneyConfig {
    std::int32_t startingDollars = 0;
};

}  // namespace game
