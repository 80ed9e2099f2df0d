#pragma once
// What a shop counter sells, as a tuning asset: an id, an optional name, the price and whether
// it can be bought again. The kinds (a weapon, a health or armor refill) derive from it; the shop
// item (WeaponPickup) tells them apart. Whole dollars; a price is never read below 0.
#include <memory>
#include <string>
#include <string_view>

namespace game {

struct ShopOfferDefinition {
    virtual ~ShopOfferDefinition() = default;

    std::string offerId = "offer";
    std::string displayNameOverride;
    int price = 100;
    bool allowRepeatPurchase = true;

    int Price() const { return price < 0 ? 0 : price; }
    // The override when not blank, else the fallback when not blank, else "Item".
    std::string ResolveDisplayName(std::string_view fallback) const;
};

using ShopOfferPtr = std::shared_ptr<const ShopOfferDefinition>;

}  // namespace game
