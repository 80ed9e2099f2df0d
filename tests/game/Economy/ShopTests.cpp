/*
 * These tests drive shop counters, free pickups, respawning loot and spinning ammo boxes through a
 * real scene, with one shopper who starts with no money. Most follow one path: set money, rounds
 * or damage, call Interact on an item, then compare the balance, the inventory and the exact list
 * of notices. Notices pile up over a test, so they are cleared before a step whose messages are
 * compared as a whole list. Purchase totals are static and outlive a scene, which is why the
 * fixture resets them on both sides of a test.
 */
#include <cmath>

#include "EconomyTestSupport.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/Economy/Shop/PlayerVitalShopOfferDefinition.h"
#include "game/Economy/Shop/WeaponShopOfferDefinition.h"
#include "game/Interaction/LootPickup.h"
#include "game/Interaction/WeaponPickup.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Weapons/AmmoBoxRotate.h"

using namespace game;
using engine::Vec3;

namespace {

// The magazine of 8 and the reserve cap of 120 are the limits that the clamping and refill checks
// below count on. The starting reserve of 24 differs from the cap, so a refill to the cap can be
// told from a fresh weapon's rounds.
std::shared_ptr<WeaponData> MakeWeapon(WeaponType type, const char* name, bool ranged) {
    auto w = std::make_shared<WeaponData>();
    w->weaponType = type;
    w->displayName = name;
    w->isRanged = ranged;
    w->magazineSize = 8;
    w->startingReserve = 24;
    w->maxReserve = 120;
    return w;
}

class ShopTest : public testing_support::EconomyFixture {
protected:
    void SetUp() override {
        // The base fixture comes first because MakePlayer creates objects in its scene. The
        // weapons must exist before MakePlayer too, since it copies them into the inventory and
        // the catalog.
        EconomyFixture::SetUp();
        WeaponPickup::ResetRuntimeState();
        fists = MakeWeapon(WeaponType::Fist, "Fists", false);
        pistol = MakeWeapon(WeaponType::Pistol, "Pistol", true);
        bat = MakeWeapon(WeaponType::Bat, "Bat", false);
        shopper = MakePlayer({0, 0, 0}, true);
    }
    void TearDown() override {
        WeaponPickup::ResetRuntimeState();
        EconomyFixture::TearDown();
    }

    // Builds the player while inactive, so that the fists and the catalog are in place when the
    // components wake. It also points player and inventory at the newest player: after a second
    // call the checks read that one, while shopper still names the first.
    engine::Object* MakePlayer(const Vec3& at, bool withController) {
        engine::Object* p = Create("Shopper");
        p->SetActive(false);
        p->GetTransform().SetPosition(at);
        player = p->AddComponent<PlayerState>();
        inventory = p->AddComponent<PlayerWeaponInventory>();
        inventory->fistData = fists;
        if (withController) p->AddComponent<PlayerWeaponController>()->catalog = {fists, pistol, bat};
        p->SetActive(true);
        // Set after activation, so the balance is zero whatever the player state starts with.
        player->SetMoney(0);
        return p;
    }
    // Builds a counter that sells one offer. The offer is moved in, but a caller that keeps its
    // own shared pointer can still change it.
    WeaponPickup* Item(ShopOfferPtr offer) {
        engine::Object* o = Create("ShopItem");
        auto* item = o->AddComponent<WeaponPickup>();
        item->isShopItem = true;
        item->shopOffer = std::move(offer);
        return item;
    }
    static std::shared_ptr<WeaponShopOfferDefinition> WeaponOffer(WeaponDataPtr w, int price) {
        auto o = std::make_shared<WeaponShopOfferDefinition>();
        o->weaponData = std::move(w);
        o->price = price;
        return o;
    }
    static std::shared_ptr<PlayerVitalShopOfferDefinition> VitalOffer(PlayerVitalType type, int price) {
        auto v = std::make_shared<PlayerVitalData>();
        v->vitalType = type;
        v->displayName = type == PlayerVitalType::Health ? "Health" : "Armor";
        auto o = std::make_shared<PlayerVitalShopOfferDefinition>();
        o->vitalData = v;
        o->price = price;
        return o;
    }
    // Returns a copy, so writing to the result leaves the inventory untouched; tests that spend
    // rounds go through GetRuntimeState instead. The weapon must already be carried, because the
    // pointer is followed without a check.
    WeaponRuntimeState Rounds(const WeaponDataPtr& w) const { return *inventory->GetRuntimeState(w.get()); }
    // Keeps the order in which the notices were raised, so a comparison also proves that the money
    // message comes before the purchase message.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& n : notices) out.push_back(n.Message);
        return out;
    }

    // Shared definitions are compared by pointer: Has takes the raw address, so a copy with equal
    // fields counts as another weapon.
    std::shared_ptr<WeaponData> fists, pistol, bat;
    engine::Object* shopper = nullptr;
    PlayerWeaponInventory* inventory = nullptr;
};

using Msgs = std::vector<std::string>;

}  // namespace

// The balance runs 3000, 1750, 500 over two sales at 1250. Everything after that is refused and
// must leave it at 500.
TEST_F(ShopTest, BuyingAWeaponChargesGivesAndRefillsButNeverSellsNothing) {
    WeaponPickup* counter = Item(WeaponOffer(pistol, 1250));
    EXPECT_EQ(counter->GetPrompt(), "Buy Pistol ($1,250)");

    // 1000 against a price of 1250 is 250 short, and the notice names the shortfall, not the
    // price.
    player->SetMoney(1000);
    counter->Interact(*shopper);
    EXPECT_EQ(Messages(), Msgs{"Not enough cash (-$250)"});
    EXPECT_EQ(notices[0].Type, UserNotificationType::NotEnoughCash);
    EXPECT_EQ(player->Dollars(), 1000);
    EXPECT_FALSE(inventory->Has(pistol.get()));

    player->SetMoney(3000);
    notices.clear();
    counter->Interact(*shopper);
    EXPECT_EQ(player->Dollars(), 1750);
    EXPECT_TRUE(inventory->Has(pistol.get()));
    EXPECT_EQ(Messages(), (Msgs{"-$1,250", "Pistol purchased"}));
    EXPECT_EQ(notices[1].Type, UserNotificationType::PurchaseSuccess);
    // The switch to the new weapon takes time, so the current weapon is read half a second later.
    StepSeconds(0.5f);
    EXPECT_EQ(inventory->Current(), pistol);  // equipped with the switch
    EXPECT_TRUE(counter->GetObject().ActiveSelf());  // the counter keeps its item

    // A repeat refills a spent pistol to a full magazine and the reserve cap.
    inventory->GetRuntimeState(pistol.get())->ammoInMag = 2;
    inventory->GetRuntimeState(pistol.get())->ammoReserve = 5;
    // A repeat sale sets the rounds to their limits at full price: 2 becomes 8 in the magazine and
    // 5 becomes 120 in reserve.
    counter->Interact(*shopper);
    EXPECT_EQ(Rounds(pistol).ammoInMag, 8);
    EXPECT_EQ(Rounds(pistol).ammoReserve, 120);
    EXPECT_EQ(player->Dollars(), 500);

    // Full already: nothing to sell, nothing charged.
    notices.clear();
    counter->Interact(*shopper);
    EXPECT_EQ(Messages(), Msgs{"Already owned"});
    EXPECT_EQ(player->Dollars(), 500);

    // An owned melee weapon or a one-off offer is not sold twice either.
    inventory->AddWithoutEquip(bat);
    auto once = WeaponOffer(pistol, 10);
    once->allowRepeatPurchase = false;
    // With an empty magazine a normal offer would sell a refill, as above. The refusal can
    // therefore come only from allowRepeatPurchase being off.
    inventory->GetRuntimeState(pistol.get())->ammoInMag = 0;
    for (WeaponPickup* item : {Item(WeaponOffer(bat, 10)), Item(once)}) {
        notices.clear();
        item->Interact(*shopper);
        EXPECT_EQ(Messages(), Msgs{"Already owned"});
    }
    EXPECT_EQ(player->Dollars(), 500);
    // Two sales at 1250 make 2500; the refused attempts add to neither figure.
    EXPECT_EQ(WeaponPickup::TotalSpent(), 2500);
    EXPECT_EQ(WeaponPickup::PurchaseCount(), 2);
}

// With the ammo override the offer adds its own rounds to those carried, where a plain weapon
// offer fills to the limits.
TEST_F(ShopTest, AmmunitionOffersAddToTheRoundsAndClamp) {
    auto ammo = WeaponOffer(pistol, 0);
    ammo->displayNameOverride = "Pistol Ammo";
    ammo->useAmmoOverride = true;
    ammo->autoEquip = false;
    ammo->overrideMag = 5;
    ammo->overrideReserve = 24;
    // This makes the offer refuse a player without the pistol, and the notice names the weapon,
    // not the overridden offer name.
    ammo->requireOwnedWeapon = true;
    WeaponPickup* box = Item(ammo);
    EXPECT_EQ(box->GetPrompt(), "Buy Pistol Ammo ($0)");

    // Rounds alone never hand out the gun.
    box->Interact(*shopper);
    EXPECT_EQ(Messages(), Msgs{"Requires Pistol"});
    EXPECT_FALSE(inventory->Has(pistol.get()));
    notices.clear();

    inventory->AddWithoutEquip(pistol);
    // Both values are picked so that the sum passes its limit: 11 against 8 in the magazine, 124
    // against 120 in reserve.
    inventory->GetRuntimeState(pistol.get())->ammoInMag = 6;
    inventory->GetRuntimeState(pistol.get())->ammoReserve = 100;
    box->Interact(*shopper);
    EXPECT_EQ(Rounds(pistol).ammoInMag, 8);       // 6 + 5, held to the magazine
    EXPECT_EQ(Rounds(pistol).ammoReserve, 120);   // 100 + 24, held to the cap
    EXPECT_EQ(Messages(), Msgs{"Pistol Ammo purchased"});  // free: no money message
    EXPECT_EQ(inventory->Current(), fists);       // not equipped

    // Once full, the box sells nothing.
    notices.clear();
    // Both counts now stand at their limits, so the offer is refused even though it costs nothing.
    box->Interact(*shopper);
    EXPECT_EQ(Messages(), Msgs{"Already owned"});
}

// The player can pay 200 out of 300, but without a controller the weapon cannot be given. The
// balance must end at 300 again, with no notice and nothing added to the total spent.
TEST_F(ShopTest, AFailedGiveRefundsThePrice) {
    // From here on player and inventory belong to this second player, so the checks below look at
    // the buyer.
    engine::Object* bare = MakePlayer({5, 0, 0}, false);  // an inventory but no weapon controller
    player->SetMoney(300);
    Item(WeaponOffer(pistol, 200))->Interact(*bare);
    EXPECT_EQ(player->Dollars(), 300);
    EXPECT_FALSE(inventory->Has(pistol.get()));
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(WeaponPickup::TotalSpent(), 0);

    // Without a player state nothing happens at all.
    engine::Object* stranger = Create("Stranger");
    Item(WeaponOffer(pistol, 200))->Interact(*stranger);
    EXPECT_TRUE(notices.empty());
}

// A vital already at its maximum is refused before any money moves, unless the offer allows a
// purchase without effect.
TEST_F(ShopTest, VitalOffersRefuseAFullVitalUnlessAllowed) {
    player->SetMoney(1000);
    // An assert, because the refusal below means nothing unless the armor starts full.
    ASSERT_FLOAT_EQ(player->Armor(), player->MaxArmor());
    auto armor = VitalOffer(PlayerVitalType::Armor, 150);
    WeaponPickup* vest = Item(armor);
    EXPECT_EQ(vest->GetPrompt(), "Buy Armor ($150)");
    vest->Interact(*shopper);
    EXPECT_EQ(Messages(), Msgs{"Armor is full"});
    EXPECT_EQ(player->Dollars(), 1000);

    auto anyway = VitalOffer(PlayerVitalType::Armor, 150);
    // Armor is still full here, so this flag alone turns the refusal into a sale: 1000 less 150
    // leaves 850.
    anyway->allowPurchaseWhenNoEffect = true;
    notices.clear();
    Item(anyway)->Interact(*shopper);
    EXPECT_EQ(Messages(), (Msgs{"-$150", "Armor purchased"}));
    EXPECT_EQ(player->Dollars(), 850);

    auto health = VitalOffer(PlayerVitalType::Health, 100);
    health->displayNameOverride = "Health Kit";
    health->raiseGainNotification = true;
    DamageInfo hurt;
    hurt.amount = 80.0f;  // armor takes part of it
    player->ApplyDamage(hurt);
    // Armor absorbs a share of the 80, so the health lost is not known beforehand. The expected
    // gain is worked out from this reading.
    const float before = player->Health();
    ASSERT_LT(before, player->MaxHealth());
    notices.clear();
    Item(health)->Interact(*shopper);
    EXPECT_FLOAT_EQ(player->Health(), player->MaxHealth());
    EXPECT_EQ(Messages(), (Msgs{"-$100", "Health Kit purchased", WeaponPickup::GainText(player->MaxHealth() - before, "Health")}));

    player->SetMoney(40);
    // Hurt again so that the kit would have an effect; otherwise full health could be the reason
    // for the refusal. 40 against 100 is 60 short.
    player->ApplyDamage(hurt);
    notices.clear();
    Item(health)->Interact(*shopper);
    EXPECT_EQ(Messages(), Msgs{"Not enough cash (-$60)"});
}

// Ties go to the even neighbour, so 12.5 gives 12 but 13.5 gives 14. 0.4 would round to 0 and is
// lifted to 1, so a small gain never reads as none.
TEST(ShopGainText, RoundsHalvesToEvenAndShowsAtLeastOne) {
    const std::pair<float, const char*> cases[] = {
        {12.5f, "+12 Health"}, {13.5f, "+14 Health"}, {0.4f, "+1 Health"}, {49.6f, "+50 Health"}};
    for (const auto& [applied, text] : cases) EXPECT_EQ(WeaponPickup::GainText(applied, "Health"), text) << applied;
}

// Items not marked as shop items cost nothing and go through the same Interact call.
TEST_F(ShopTest, FreePickupsGiveTheirThingAndGo) {
    // A dropped pistol with 3 + 10 rounds to a player who holds 5 + 20.
    inventory->AddWithoutEquip(pistol);
    inventory->GetRuntimeState(pistol.get())->ammoInMag = 5;
    inventory->GetRuntimeState(pistol.get())->ammoReserve = 20;
    // The NPC's own pistol: the player takes his definition of the type, not a second pistol.
    auto npcPistol = std::make_shared<WeaponData>(*pistol);
    auto* drop = Create("Drop")->AddComponent<WeaponPickup>();
    // The 3 and 10 are added to what the player holds: 5 + 3 fills the magazine at 8, and 20 + 10
    // gives 30. The 60 second lifetime is far longer than the test runs, so the drop vanishes
    // because it was taken.
    drop->ConfigureDrop(npcPistol, 3, 10, 60.0f);
    EXPECT_EQ(drop->GetPrompt(), "Pick up Pistol");
    EXPECT_TRUE(drop->IsAutoDestroyPending());
    drop->Interact(*shopper);
    EXPECT_EQ(Rounds(pistol).ammoInMag, 8);
    EXPECT_EQ(Rounds(pistol).ammoReserve, 30);
    EXPECT_FALSE(inventory->Has(npcPistol.get()));
    // The object is looked up a step later, once its removal has gone through.
    Step();
    EXPECT_EQ(GetScene().FindObject("Drop"), nullptr);

    // A free armor vest at full armor stays where it is; hurt, it is taken.
    auto* vest = Create("Vest")->AddComponent<WeaponPickup>();
    vest->itemType = PickupItemType::PlayerVital;
    auto vital = std::make_shared<PlayerVitalData>();
    vital->applyMode = PlayerVitalApplyMode::AddAmount;
    vital->amount = 25.0f;
    vest->vitalData = vital;
    // The vest is switched off, not destroyed, when taken, so this pointer can still be read
    // afterwards.
    vest->destroyOnPick = false;
    EXPECT_EQ(vest->GetPrompt(), "Pick up Armor");
    vest->Interact(*shopper);
    EXPECT_TRUE(vest->GetObject().ActiveSelf());
    EXPECT_TRUE(notices.empty());
    DamageInfo hurt;
    hurt.amount = 20.0f;
    player->ApplyDamage(hurt);
    // The gain is measured and not assumed to be 25, since the hit may leave less than that to
    // fill.
    const float armorBefore = player->Armor();
    vest->Interact(*shopper);
    EXPECT_FALSE(vest->GetObject().ActiveSelf());
    EXPECT_EQ(Messages(), Msgs{WeaponPickup::GainText(player->Armor() - armorBefore, "Armor")});

    // Without a weapon the prompt is the bare verb; a weapon drop goes by itself after its lifetime.
    auto* old = Create("OldDrop")->AddComponent<WeaponPickup>();
    // Read before ConfigureDrop, while the pickup still has no weapon to name.
    EXPECT_EQ(old->GetPrompt(), "Pick up");
    old->ConfigureDrop(pistol, 1, 1, 1.0f);
    StepSeconds(1.2f);
    EXPECT_EQ(GetScene().FindObject("OldDrop"), nullptr);
}

// Loot stays in the scene when taken: it loses its prompt, collider and renderer, then returns
// after its respawn time.
TEST_F(ShopTest, LootPickupsHideForTheirRespawnTimeAndComeBack) {
    auto make = [&](const char* name, PickupType type, int amount) {
        engine::Object* o = Create(name);
        // Inactive until the fields are set, so the component wakes with its final type, amount
        // and respawn time.
        o->SetActive(false);
        o->AddComponent<engine::BoxCollider>(Vec3(0.5f))->SetTrigger(true);
        o->AddComponent<engine::MeshRenderer>();
        auto* loot = o->AddComponent<LootPickup>();
        loot->type = type;
        loot->amount = amount;
        loot->respawnTime = 2.0f;
        o->SetActive(true);
        return loot;
    };
    LootPickup* ammo = make("Ammo", PickupType::Ammo, 12);
    LootPickup* armor = make("Armor", PickupType::Armor, 30);
    EXPECT_EQ(ammo->GetPrompt(), "Ammo (Pistol) +12");
    EXPECT_EQ(armor->GetPrompt(), "Armor +30");
    EXPECT_EQ(make("Heal", PickupType::Health, 20)->GetPrompt(), "Heal +20");

    ammo->Interact(*shopper);  // no pistol carried: the box stays
    EXPECT_TRUE(ammo->IsAvailable());
    inventory->AddWithoutEquip(pistol);
    // Taken after the pistol is added, so the check is on the 12 rounds gained, whatever reserve
    // the pistol came with.
    const int reserve = Rounds(pistol).ammoReserve;
    ammo->Interact(*shopper);
    EXPECT_FALSE(ammo->IsAvailable());
    EXPECT_EQ(Rounds(pistol).ammoReserve, reserve + 12);
    EXPECT_EQ(ammo->GetPrompt(), "");
    EXPECT_FALSE(ammo->GetComponent<engine::BoxCollider>()->Enabled());
    EXPECT_FALSE(ammo->GetComponent<engine::MeshRenderer>()->Enabled());
    ammo->Interact(*shopper);  // hidden: nothing more
    EXPECT_EQ(Rounds(pistol).ammoReserve, reserve + 12);

    // Unlike the free vest above, this pickup does not ask whether the armor has an effect.
    armor->Interact(*shopper);  // used up even at full armor
    EXPECT_FALSE(armor->IsAvailable());

    // Hidden on their own object, the timer still brings them back.
    StepSeconds(2.1f);
    EXPECT_TRUE(ammo->IsAvailable());
    EXPECT_TRUE(armor->IsAvailable());
    EXPECT_TRUE(ammo->GetComponent<engine::BoxCollider>()->Enabled());
    EXPECT_TRUE(ammo->GetComponent<engine::MeshRenderer>()->Enabled());
}

// Each box starts its bob at its own phase, so the test measures the span of the motion and not
// the height at a given moment.
TEST_F(ShopTest, AmmoBoxesSpinAndBobAroundWhereTheyStood) {
    engine::Object* box = Create("Box");
    box->GetTransform().SetLocalPosition({1, 2, 3});
    auto* spin = box->AddComponent<AmmoBoxRotate>();
    spin->rotationSpeedY = 90.0f;
    EXPECT_GE(spin->PhaseOffset(), 0.0f);
    EXPECT_LT(spin->PhaseOffset(), 10.0f);
    // Both start values lie far outside the heights near 2, so the first step replaces them.
    float lowest = 10, highest = -10;
    for (int i = 0; i < 90; ++i) {
        Step();
        const Vec3 p = box->GetTransform().LocalPosition();
        EXPECT_FLOAT_EQ(p.x, 1.0f);
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
    }
    EXPECT_NEAR(highest - lowest, 0.08f, 0.01f);  // a full bob of ±0.04 in 1.5 s
    const Vec3 forward = box->GetTransform().Rotation() * Vec3(0, 0, 1);
    // 90 degrees a second for 1.5 s is 135. The yaw is measured from the z axis, and the factor
    // turns radians into degrees.
    EXPECT_NEAR(std::atan2(forward.x, forward.z) * 57.29578f, 135.0f, 1.0f);
    // Disabling puts the box back at its starting place, and the comparison is exact, so no part
    // of the bob may remain.
    spin->SetEnabled(false);
    EXPECT_EQ(box->GetTransform().LocalPosition(), Vec3(1, 2, 3));
}
