#pragma once
// A weapon (or rounds for one) sold at a counter. With useAmmoOverride the purchase brings
// overrideMag and overrideReserve rounds, added to what an owned weapon holds; without it an
// owned weapon is refilled (refillAmmoIfAlreadyOwned) to a full magazine and reserve. An offer of
// rounds only (requireOwnedWeapon) is refused, for free, to a player without the weapon: a box of
// rounds must not hand out the gun at the price of its ammunition.
#include "game/Economy/Shop/ShopOfferDefinition.h"
#include "game/Weapons/WeaponData.h"

namespace game {

struct WeaponShopOfferDefinition : ShopOfferDefinition {
    WeaponDataPtr weaponData;
    bool autoEquip = true;
    bool refillAmmoIfAlreadyOwned = true;
    bool useAmmoOverride = false;
    int overrideMag = 0;
    int overrideReserve = 0;
    bool requireOwnedWeapon = false;
};

}  // namespace game
