/*
 * Checks how an NPC's weapon inventory arms itself, fills its ammunition records and moves between
 * weapons. Each test puts a fresh inventory on a new object, hands it a loadout through
 * Initialize, and then reads the current weapon, the weapon list and the per-weapon runtime state.
 * That runtime state is shared with the inventory, so the switching test drains guns by writing to
 * it and then watches which weapon comes next.
 */
#include "NpcTestSupport.h"

using namespace game;

namespace {

class NpcWeaponInventoryTest : public testing_support::NpcFixture {
protected:
    NpcWeaponInventory* MakeInventory() { return Create("Inventory")->AddComponent<NpcWeaponInventory>(); }
};

TEST_F(NpcWeaponInventoryTest, ArmingPicksTheDefaultElseTheFirstLoadedGunElseTheFirstWeapon) {
    auto fists = Fists();
    auto pistol = Gun("Pistol");
    auto rifle = Gun("Rifle");
    auto bat = Fists();
    bat->displayName = "Bat";
    auto stranger = Gun("NotListed");
    struct Case {
        const char* what;
        std::vector<WeaponDataPtr> weapons;
        WeaponDataPtr defaultWeapon;
        WeaponDataPtr expected;
    };
    const Case cases[] = {
        {"the default when listed", {pistol, rifle}, rifle, rifle},
        {"a default outside the list: the first ranged weapon", {bat, pistol, rifle}, stranger, pistol},
        {"no ranged weapon: the fists", {bat}, stranger, fists},
    };
    for (const Case& c : cases) {
        NpcWeaponInventory* inv = MakeInventory();
        auto loadout = std::make_shared<NpcLoadoutProfile>();
        loadout->fistData = fists;
        loadout->weapons = c.weapons;
        loadout->defaultWeapon = c.defaultWeapon;
        inv->Initialize(loadout);
        EXPECT_EQ(inv->Current(), c.expected) << c.what;
        EXPECT_EQ(inv->Weapons().front(), fists) << c.what;
    }

    // A null loadout is accepted and leaves the inventory empty, with both permissions off.
    NpcWeaponInventory* none = MakeInventory();
    none->Initialize(nullptr);
    EXPECT_EQ(none->Current(), nullptr);
    EXPECT_TRUE(none->Weapons().empty());
    EXPECT_FALSE(none->AllowAutoSwitch());
    EXPECT_FALSE(none->AllowMeleeFallback());
}

TEST_F(NpcWeaponInventoryTest, NewRecordsStartFullAndListingTwiceAddsNothing) {
    struct Case {
        int magazineSize, startingReserve, maxReserve;
        int mag, reserve;
    };
    // A magazine of 0 still holds one round; no starting reserve means three magazines, within
    // the cap when one is set.
    for (const Case& c :
         {Case{0, 5, 120, 1, 5}, Case{8, 0, 0, 8, 24}, Case{8, 0, 20, 8, 20}, Case{8, 40, 30, 8, 30}}) {
        auto gun = Gun();
        gun->magazineSize = c.magazineSize;
        gun->startingReserve = c.startingReserve;
        gun->maxReserve = c.maxReserve;
        auto fists = Fists();
        NpcWeaponInventory* inv = MakeInventory();
        inv->Initialize(Loadout(fists, {gun, fists, gun, nullptr}));
        // Five inputs, the fist weapon plus four list entries, come down to two: repeats and the
        // null are dropped.
        ASSERT_EQ(inv->Weapons().size(), 2u);
        const WeaponRuntimeStatePtr s = inv->GetRuntimeState(gun.get());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->ammoInMag, c.mag) << "magazineSize " << c.magazineSize;
        EXPECT_EQ(s->ammoReserve, c.reserve)
            << "startingReserve " << c.startingReserve << " max " << c.maxReserve;
        const WeaponRuntimeStatePtr f = inv->GetRuntimeState(fists.get());
        ASSERT_TRUE(f);
        EXPECT_EQ(f->ammoInMag + f->ammoReserve, 0);
    }
}

TEST_F(NpcWeaponInventoryTest, SwitchingFindsTheNextLoadedGunWrappingRoundThenMelee) {
    auto fists = Fists();
    auto a = Gun("A");
    auto b = Gun("B");
    auto c = Gun("C");
    NpcWeaponInventory* inv = MakeInventory();
    inv->Initialize(Loadout(fists, {a, b, c}, b));
    auto empty = [&](const WeaponDataPtr& w) {
        inv->GetRuntimeState(w.get())->ammoInMag = 0;
        inv->GetRuntimeState(w.get())->ammoReserve = 0;
    };

    empty(c);
    ASSERT_TRUE(inv->SwitchToNextRangedWithAmmo());  // after B: C is empty, wraps to A
    EXPECT_EQ(inv->Current(), a);

    empty(b);
    ASSERT_TRUE(inv->SwitchToNextRangedWithAmmo());  // A is the only one left: it stays
    EXPECT_EQ(inv->Current(), a);
    inv->GetRuntimeState(a.get())->ammoInMag = 0;  // a reserve alone still counts
    EXPECT_TRUE(inv->HasAmmoFor(a.get()));

    empty(a);
    // A failed switch leaves the current weapon alone, even though it is empty.
    EXPECT_FALSE(inv->SwitchToNextRangedWithAmmo());
    EXPECT_EQ(inv->Current(), a);
    ASSERT_TRUE(inv->SwitchToMelee());
    EXPECT_EQ(inv->Current(), fists);
    EXPECT_FALSE(inv->HasAmmoFor(fists.get()));

    NpcWeaponInventory* gunsOnly = MakeInventory();
    gunsOnly->Initialize(Loadout(nullptr, {Gun()}));
    EXPECT_FALSE(gunsOnly->SwitchToMelee());
}

}  // namespace
