#pragma once
// What a short on-screen message is about; the notification profile styles each kind.
#include <cstdint>

namespace game {

enum class UserNotificationType : std::int32_t {
    Generic = 0,
    MoneyGain = 1,
    MoneySpend = 2,
    NotEnoughCash = 3,
    PurchaseSuccess = 4,
    EnemyKilled = 5,
    MissionComplete = 6,
    SaveSuccess = 7,
    SaveError = 8,
    DefaultError = 9,
};

}  // namespace game
