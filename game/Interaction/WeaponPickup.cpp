/*
 * Hands the player a weapon or a vital item, free or for money. Interact sends free items to
 * PickFree and shop items to BuyWeapon or BuyVital, by the type of the offer. Free and bought
 * weapons both go through GiveWeapon, which works out the rounds with RoundsAfterGive;
 * GiveChangesNothing uses the same calculation to refuse a useless purchase before money moves.
 * Completed purchases add to one ledger shared by all pickups. A free item may also run a timer
 * that destroys it, started on enable or by ConfigureDrop and cancelled on disable or removal.
 */
#include "game/Interaction/WeaponPickup.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Object.h"
#include "game/Economy/Shop/PlayerVitalShopOfferDefinition.h"
#include "game/Economy/Shop/WeaponShopOfferDefinition.h"
#include "game/Localization/LocalizationService.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/UI/Notifications/UserNotificationBus.h"

namespace game {

namespace {

struct Ledger {
    std::int64_t spent = 0;
    int purchases = 0;
};

Ledger& Sales() {
    // One ledger for the whole process; it outlives the pickups and is cleared only by
    // ResetRuntimeState.
    static Ledger l;
    return l;
}

using LS = LocalizationService;

// The rounds a give leaves in a ranged weapon's record, from what it holds now.
WeaponRuntimeState RoundsAfterGive(const WeaponData& data, const WeaponRuntimeState& now, bool owned,
                                   bool useOverride, int mag, int reserve, bool refillIfOwned) {
    const int size = data.MagazineSize();
    const int cap = data.ReserveCap();
    // Starts from the current rounds, so with neither an override nor a refill that applies the
    // record comes back unchanged.
    WeaponRuntimeState out = now;
    if (useOverride) {
        std::int64_t m = std::clamp(mag, 0, size);
        std::int64_t r = std::clamp(reserve, 0, cap);
        if (owned) {
            // Example: magazine 12, cap 60, holding 5 and 20, given 10 and 50: 15 is cut to 12 and
            // 70 to 60. The 3 rounds over the magazine are lost, not moved to the reserve. The
            // 64-bit sums cannot overflow.
            m = std::clamp<std::int64_t>(m + now.ammoInMag, 0, size);
            r = std::clamp<std::int64_t>(r + now.ammoReserve, 0, cap);
        }
        out.ammoInMag = static_cast<int>(m);
        out.ammoReserve = static_cast<int>(r);
    } else if (refillIfOwned && owned) {
        out.ammoInMag = size;
        out.ammoReserve = cap;
    }
    return out;
}

}  // namespace

WeaponDataPtr WeaponPickup::OwnDefinition(engine::Object& interactor, const WeaponDataPtr& data) {
    auto* controller = interactor.GetComponentInParent<PlayerWeaponController>();
    if (!controller || !data) return data;
    // Matches by weapon type, not by pointer, and the first entry of that type wins.
    for (const WeaponDataPtr& w : controller->catalog) {
        if (w && w->weaponType == data->weaponType) return w;
    }
    return data;
}

bool WeaponPickup::GiveWeapon(engine::Object& interactor, const WeaponDataPtr& given, bool autoEquip, bool useOverride,
                              int mag, int reserve, bool refillIfOwned) {
    auto* controller = interactor.GetComponentInParent<PlayerWeaponController>();
    auto* inventory = interactor.GetComponentInParent<PlayerWeaponInventory>();
    if (!controller || !inventory || !given) return false;
    // A gun dropped by an NPC is the NPC's definition: the player takes his own of that type.
    const WeaponDataPtr data = OwnDefinition(interactor, given);
    // Must be read before the weapon is added. Afterwards a new weapon would look owned, and its
    // override would be added to its starting rounds instead of replacing them.
    const bool owned = inventory->Has(data.get());
    // With autoEquip the controller is called for an owned weapon too, since it must still switch
    // to it. Without it, an owned weapon only has its rounds changed.
    if (autoEquip) {
        controller->AddAndEquipAnimated(data);
    } else if (!owned) {
        inventory->AddWithoutEquip(data);
    }
    if (data->isRanged) {
        // Looked up after the add, so that a newly added weapon's record can be found.
        if (WeaponRuntimeStatePtr state = inventory->GetRuntimeState(data.get())) {
            *state = RoundsAfterGive(*data, *state, owned, useOverride, mag, reserve, refillIfOwned);
        }
    }
    // The HUD needs new numbers only when the weapon in hand is the one that was given.
    if (inventory->Current() == data) controller->RefreshHUD();
    return true;
}

bool WeaponPickup::GiveChangesNothing(engine::Object& interactor, const WeaponDataPtr& given, bool useOverride, int mag,
                                      int reserve, bool refillIfOwned) {
    auto* inventory = interactor.GetComponentInParent<PlayerWeaponInventory>();
    const WeaponDataPtr data = OwnDefinition(interactor, given);
    // False for a weapon not owned, because giving it would add it.
    if (!inventory || !data || !inventory->Has(data.get())) return false;
    // A melee weapon has no rounds to change, so owning it is enough.
    if (!data->isRanged) return true;
    WeaponRuntimeStatePtr state = inventory->GetRuntimeState(data.get());
    if (!state) return true;
    // Works on a copy and leaves the record alone. With a refill, 12 of 12 and 60 of 60 stay the
    // same and give true; 11 of 12 gives false.
    const WeaponRuntimeState after = RoundsAfterGive(*data, *state, true, useOverride, mag, reserve, refillIfOwned);
    return after.ammoInMag == state->ammoInMag && after.ammoReserve == state->ammoReserve;
}

std::string WeaponPickup::GainText(float applied, const std::string& translatedName) {
    const double rounded = std::nearbyint(static_cast<double>(applied));  // halves to even
    // A small gain that still counted must not read as "+0": 0.4 rounds to 0 and is shown as 1,
    // while 12.5 is shown as 12.
    const long long shown = std::max<long long>(1, static_cast<long long>(rounded));
    return LS::Format("+{0} {1}", shown, translatedName);
}

std::int64_t WeaponPickup::TotalSpent() { return Sales().spent; }
int WeaponPickup::PurchaseCount() { return Sales().purchases; }
void WeaponPickup::ResetRuntimeState() { Sales() = {}; }

// Needs shopOffer to be set, as the last line dereferences it; the callers have checked it or cast
// it successfully. The weapon's or vital's own name serves as the fallback passed to the offer.
std::string WeaponPickup::OfferName() const {
    std::string fallback = "Item";
    if (auto* w = dynamic_cast<const WeaponShopOfferDefinition*>(shopOffer.get())) {
        fallback = LS::Translate(w->weaponData ? w->weaponData->displayName : "Weapon");
    } else if (auto* v = dynamic_cast<const PlayerVitalShopOfferDefinition*>(shopOffer.get())) {
        fallback = LS::Translate(v->vitalData ? v->vitalData->ResolveDisplayName() : "Vital");
    } else {
        fallback = LS::Translate(fallback);
    }
    return LS::Translate(shopOffer->ResolveDisplayName(fallback));
}

std::string WeaponPickup::GetPrompt() {
    if (isShopItem && shopOffer) {
        return LS::Format("{0} {1} (${2:N0})", LS::Translate(buyVerb), OfferName(), shopOffer->Price());
    }
    // A shop item without an offer has no prompt, and Interact does nothing for it because both
    // casts give null.
    if (isShopItem) return "";
    if (itemType == PickupItemType::PlayerVital) {
        return LS::Format("Pick up {0}", LS::Translate(vitalData ? vitalData->ResolveDisplayName() : "Vital"));
    }
    if (weaponData) return LS::Format("Pick up {0}", LS::Translate(weaponData->displayName));
    return LS::Translate("Pick up");
}

void WeaponPickup::Interact(engine::Object& interactor) {
    if (!IsActiveAndEnabled()) return;
    if (!isShopItem) {
        PickFree(interactor);
        return;
    }
    if (auto* w = dynamic_cast<const WeaponShopOfferDefinition*>(shopOffer.get())) {
        BuyWeapon(interactor, *w);
    } else if (auto* v = dynamic_cast<const PlayerVitalShopOfferDefinition*>(shopOffer.get())) {
        BuyVital(interactor, *v);
    }
}

// The item is removed only after something was really handed over; each early return leaves it in
// the world.
void WeaponPickup::PickFree(engine::Object& interactor) {
    if (itemType == PickupItemType::PlayerVital) {
        auto* player = interactor.GetComponentInParent<PlayerState>();
        if (!player || !vitalData) return;
        const float applied = vitalData->Apply(*player);
        if (!PlayerVitalData::Counts(applied)) return;  // full: the item stays
        UserNotificationBus::Raise(UserNotificationType::Generic,
                                   GainText(applied, LS::Translate(vitalData->ResolveDisplayName())));
    } else if (!GiveWeapon(interactor, weaponData, true, useRuntimeOverride, overrideMag, overrideReserve, true)) {
        return;
    }
    PlaySound(interactor);
    Remove();
}

// All refusals come before the payment, and the payment before the goods. The ledger and the
// success notices come last, so a refunded purchase is not counted.
void WeaponPickup::BuyWeapon(engine::Object& interactor, const WeaponShopOfferDefinition& offer) {
    auto* player = interactor.GetComponentInParent<PlayerState>();
    auto* inventory = interactor.GetComponentInParent<PlayerWeaponInventory>();
    if (!player || !inventory || !offer.weaponData) return;
    // Tested with the buyer's own definition, because the offer may hold a different one of the
    // same type, which the inventory would not recognize.
    const bool owned = inventory->Has(OwnDefinition(interactor, offer.weaponData).get());
    if (!owned && offer.requireOwnedWeapon) {
        UserNotificationBus::Raise(UserNotificationType::Generic,
                                   LS::Format("Requires {0}", LS::Translate(offer.weaponData->displayName)));
        return;
    }
    // Money is never taken for nothing: a repeat that would leave the weapon as it is is refused.
    if (owned && (!offer.allowRepeatPurchase ||
                  GiveChangesNothing(interactor, offer.weaponData, offer.useAmmoOverride, offer.overrideMag,
                                     offer.overrideReserve, offer.refillAmmoIfAlreadyOwned))) {
        UserNotificationBus::Raise(UserNotificationType::Generic, LS::Translate("Already owned"));
        return;
    }
    const int price = offer.Price();
    if (price > 0 && !player->TrySpendMoney(price)) {
        UserNotificationBus::RaiseNotEnoughCash(price, player->Dollars());
        return;
    }
    if (!GiveWeapon(interactor, offer.weaponData, offer.autoEquip, offer.useAmmoOverride, offer.overrideMag,
                    offer.overrideReserve, offer.refillAmmoIfAlreadyOwned)) {
        player->AddMoney(price);
        return;
    }
    Sales().spent += price;
    ++Sales().purchases;
    UserNotificationBus::RaiseMoneySpend(price);
    UserNotificationBus::Raise(UserNotificationType::PurchaseSuccess, LS::Format("{0} purchased", OfferName()));
    PlaySound(interactor);
    if (!keepVisibleAfterPurchase) Remove();
}

void WeaponPickup::BuyVital(engine::Object& interactor, const PlayerVitalShopOfferDefinition& offer) {
    auto* player = interactor.GetComponentInParent<PlayerState>();
    if (!player || !offer.vitalData) return;
    const std::string name = OfferName();
    // Refuses a full player before any money moves, unless the offer may be sold without effect.
    if (!PlayerVitalData::Counts(offer.vitalData->PossibleGain(*player)) && !offer.allowPurchaseWhenNoEffect) {
        UserNotificationBus::Raise(UserNotificationType::Generic, LS::Format("{0} is full", name));
        return;
    }
    const int price = offer.Price();
    if (price > 0 && !player->TrySpendMoney(price)) {
        UserNotificationBus::RaiseNotEnoughCash(price, player->Dollars());
        return;
    }
    const float applied = offer.vitalData->Apply(*player);
    const bool effect = PlayerVitalData::Counts(applied);
    // PossibleGain was only a forecast; what Apply really did decides here, so a purchase without
    // effect is paid back unless the offer allows it.
    if (!effect && !offer.allowPurchaseWhenNoEffect) {
        player->AddMoney(price);
        UserNotificationBus::Raise(UserNotificationType::Generic, LS::Format("{0} is full", name));
        return;
    }
    Sales().spent += price;
    ++Sales().purchases;
    UserNotificationBus::RaiseMoneySpend(price);
    UserNotificationBus::Raise(UserNotificationType::PurchaseSuccess, LS::Format("{0} purchased", name));
    // A purchase allowed without effect raises no gain message, since GainText would claim at
    // least 1.
    if (effect && offer.raiseGainNotification) {
        UserNotificationBus::Raise(UserNotificationType::Generic,
                                   GainText(applied, LS::Translate(offer.vitalData->ResolveDisplayName())));
    }
    PlaySound(interactor);
    if (!keepVisibleAfterPurchase) Remove();
}

void WeaponPickup::PlaySound(engine::Object& interactor) {
    if (!pickupSfx) return;
    const engine::Vec3 at = playAtPlayer ? interactor.GetTransform().Position() : GetTransform().Position();
    // A volume that is not finite plays at full; finite ones are kept within 0..1.
    const float volume = engine::IsFinite(pickupVolume) ? std::clamp(pickupVolume, 0.0f, 1.0f) : 1.0f;
    engine::AudioSource::PlayClipAtPoint(pickupSfx, at, volume);
}

void WeaponPickup::Remove() {
    // The timer goes first, so it cannot run on against an object that is already being removed.
    CancelAutoDestroy();
    if (destroyOnPick) {
        engine::Destroy(&GetObject());
    } else {
        GetObject().SetActive(false);
    }
}

void WeaponPickup::ConfigureDrop(WeaponDataPtr data, int mag, int reserve, float lifetimeSeconds) {
    itemType = PickupItemType::Weapon;
    weaponData = std::move(data);
    isShopItem = false;
    useRuntimeOverride = true;
    // Only negatives are cut here; the upper limits depend on the weapon and are applied when it
    // is given.
    overrideMag = std::max(mag, 0);
    overrideReserve = std::max(reserve, 0);
    // A lifetime that is not finite becomes -1, so the drop stays until taken.
    autoDestroyAfter = engine::IsFinite(lifetimeSeconds) ? lifetimeSeconds : -1.0f;
    // Must come last, since it reads isShopItem and autoDestroyAfter set above. On an inactive
    // object it starts nothing, and OnEnable does it later.
    ScheduleAutoDestroy();
}

void WeaponPickup::ScheduleAutoDestroy() {
    // Stops any earlier timer, so at most one runs and the full time counts again. With 30 s, a
    // pickup disabled after 20 s gets 30 s once enabled again.
    CancelAutoDestroy();
    if (isShopItem || !engine::IsFinite(autoDestroyAfter) || autoDestroyAfter <= 0.0f || !IsActiveAndEnabled()) return;
    autoDestroyRoutine_ = StartRoutine(AutoDestroyRoutine(autoDestroyAfter));
}

void WeaponPickup::CancelAutoDestroy() {
    if (autoDestroyRoutine_) StopRoutine(autoDestroyRoutine_);
    // Zero means no timer is pending, which is also what IsAutoDestroyPending reports.
    autoDestroyRoutine_ = 0;
}

engine::Routine WeaponPickup::AutoDestroyRoutine(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Cleared before Destroy, so a later CancelAutoDestroy finds nothing to stop and does not stop
    // this routine from within.
    autoDestroyRoutine_ = 0;
    engine::Destroy(&GetObject());
}

void WeaponPickup::OnEnable() { ScheduleAutoDestroy(); }

void WeaponPickup::OnDisable() { CancelAutoDestroy(); }

}  // namespace game
