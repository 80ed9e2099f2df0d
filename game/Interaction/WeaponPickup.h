#pragma once
// An item the player takes or buys by looking at it and pressing interact: a free weapon (also
// the gun an NPC drops), a free health or armor item, or a shop item that sells a weapon, rounds
// or a vital refill for the price of its offer. Prompts and messages are translated as shown.
//
// Invariants: a purchase never leaves money spent without the goods (a failed give refunds the
// price), and never charges for nothing: a repeat purchase that would change nothing (rounds
// for a gun that is already full, a melee weapon owned) is answered "Already owned" for free.
// Shop items stay after a purchase by default and never destroy themselves; a free pickup with
// autoDestroyAfter > 0 removes itself that many seconds after it was enabled or configured.
#include <cstdint>
#include <string>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Component.h"
#include "game/Core/IInteractable.h"
#include "game/Economy/Shop/PlayerVitalData.h"
#include "game/Economy/Shop/ShopOfferDefinition.h"
#include "game/Weapons/WeaponData.h"

namespace game {

class PlayerState;
struct PlayerVitalShopOfferDefinition;
struct WeaponShopOfferDefinition;

enum class PickupItemType : std::int32_t { Weapon = 0, PlayerVital = 1 };

class WeaponPickup : public engine::Component, public IInteractable {
public:
    PickupItemType itemType = PickupItemType::Weapon;
    WeaponDataPtr weaponData;
    PlayerVitalDataPtr vitalData;
    bool destroyOnPick = true;
    engine::AudioClipPtr pickupSfx;
    float pickupVolume = 1.0f;
    bool playAtPlayer = true;
    float autoDestroyAfter = -1.0f;  // seconds; 0 or less: never
    bool useRuntimeOverride = false;
    int overrideMag = 0;
    int overrideReserve = 0;
    bool isShopItem = false;
    ShopOfferPtr shopOffer;
    std::string buyVerb = "Buy";
    bool keepVisibleAfterPurchase = true;

    std::string GetPrompt() override;
    void Interact(engine::Object& interactor) override;
    // A free weapon with these rounds that removes itself after lifetimeSeconds (a dead NPC's gun).
    void ConfigureDrop(WeaponDataPtr data, int mag, int reserve, float lifetimeSeconds);
    bool IsAutoDestroyPending() const { return autoDestroyRoutine_ != 0; }

    // Gives a weapon (his own definition of its type) to the interactor (or an ancestor)
    // carrying a weapon controller and an inventory; false without them. autoEquip switches to it; with an override the rounds are
    // clamped to the magazine and the reserve cap and added to an owned weapon's; without one an
    // owned weapon is refilled when refillIfOwned.
    static bool GiveWeapon(engine::Object& interactor, const WeaponDataPtr& data, bool autoEquip, bool useOverride,
                           int mag, int reserve, bool refillIfOwned);
    // The interactor's own definition of the weapon's type (from his weapon controller's
    // catalogue), else the weapon itself: one entry per type in his inventory.
    static WeaponDataPtr OwnDefinition(engine::Object& interactor, const WeaponDataPtr& data);
    // Whether that give would change nothing for an owned weapon (its rounds would stay as they are).
    static bool GiveChangesNothing(engine::Object& interactor, const WeaponDataPtr& data, bool useOverride, int mag,
                                   int reserve, bool refillIfOwned);
    // "+13 Health": the applied amount rounded half to even, at least 1.
    static std::string GainText(float applied, const std::string& translatedName);

    // Dollars taken by purchases (refunds deducted) and purchases made since the start.
    static std::int64_t TotalSpent();
    static int PurchaseCount();
    static void ResetRuntimeState();

    void OnEnable() override;
    void OnDisable() override;

private:
    void PickFree(engine::Object& interactor);
    void BuyWeapon(engine::Object& interactor, const WeaponShopOfferDefinition& offer);
    void BuyVital(engine::Object& interactor, const PlayerVitalShopOfferDefinition& offer);
    void PlaySound(engine::Object& interactor);
    void Remove();
    void ScheduleAutoDestroy();
    void CancelAutoDestroy();
    engine::Routine AutoDestroyRoutine(float seconds);
    std::string OfferName() const;

    engine::RoutineId autoDestroyRoutine_ = 0;
};

}  // namespace game
