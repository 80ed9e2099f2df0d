#pragma once
#include <algorithm>
#include <cstdint>

namespace game {

// Money tuning: what a new player starts with. A negative amount in the content counts as 0.
struct PlayerMoneyConfig {
    std::int32_t startingDollars = 0;

    std::int32_t StartingDollars() const { return std::max<std::int32_t>(0, startingDollars); }
};

}  // namespace game
