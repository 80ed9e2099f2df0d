/*
 * Picks the name shown for an offer, passing over blank candidates so that the result is never
 * blank.
 */
#include "game/Economy/Shop/ShopOfferDefinition.h"

#include "game/UI/Notifications/UserNotificationBus.h"

namespace game {

std::string ShopOfferDefinition::ResolveDisplayName(std::string_view fallback) const {
    if (!UserNotificationBus::IsBlank(displayNameOverride)) return displayNameOverride;
    if (!UserNotificationBus::IsBlank(fallback)) return std::string(fallback);
    return "Item";
}

}  // namespace game
