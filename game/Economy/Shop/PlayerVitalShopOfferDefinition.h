#pragma once
// A health or armor refill sold at a counter. It is refused while the vital is full unless
// allowPurchaseWhenNoEffect; raiseGainNotification adds the "+25 Armor" message.
#include "game/Economy/Shop/PlayerVitalData.h"
#include "game/Economy/Shop/ShopOfferDefinition.h"

namespace game {

struct PlayerVitalShopOfferDefinition : ShopOfferDefinition {
    PlayerVitalDataPtr vitalData;
    bool allowPurchaseWhenNoEffect = false;
    bool raiseGainNotification = false;
};

}  // namespace game
