/*
 * Exercises the player's weapon list and the ammunition record kept for a weapon. The fixture
 * builds one inventory that holds nothing but the fists, and the tests then add weapons, feed them
 * pickups or saved counts and read the records back. Records are looked up by the raw address of
 * the weapon data, while pickups go by weapon type, so a weapon left over from one case could take
 * the rounds of the next. The table tests therefore reset to the fists at the end of a pass.
 */
#include <climits>

#include "support/SceneFixture.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Weapons/WeaponData.h"

using namespace game;

namespace {

// Two calls with the same type give two distinct weapons, because ownership and records go by the
// object and not by its type. The caller has to hold the returned pointer for as long as it looks
// the weapon up by address.
std::shared_ptr<WeaponData> Weapon(WeaponType type, int mag = 8, int start = 24, int max = 120, bool ranged = true) {
    auto d = std::make_shared<WeaponData>();
    d->displayName = WeaponTypeName(type);
    d->weaponType = type;
    d->isRanged = ranged;
    d->magazineSize = mag;
    d->startingReserve = start;
    d->maxReserve = max;
    return d;
}

class PlayerWeaponInventoryTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        fists = Weapon(WeaponType::Fist, 0, 0, 0, false);
        engine::Object* o = Create("Player");
        // The component is added while the object is inactive, so that fistData is in place when
        // activation runs. The tests count on the fists being listed and current straight after
        // this.
        o->SetActive(false);
        inv = o->AddComponent<PlayerWeaponInventory>();
        inv->fistData = fists;
        o->SetActive(true);
    }
    std::shared_ptr<WeaponData> fists;
    PlayerWeaponInventory* inv = nullptr;
};

TEST_F(PlayerWeaponInventoryTest, ANewWeaponComesWithAFullMagazineAndItsStartingReserve) {
    struct Case {
        int mag, start, max;
        bool ranged;
        int inMag, reserve;
    };
    // A starting reserve of zero or less stands for three magazines: size 6 with -5 gives 18. An
    // oversized magazine is cut to 1000, and the reserve follows the cut size, 3 x 1000 = 3000.
    for (const Case& c : {Case{8, 24, 120, true, 8, 24},
                          Case{8, 0, 0, true, 8, 24},       // three magazines, capped by the same
                          Case{8, 50, 30, true, 8, 30},     // the starting reserve is capped
                          Case{6, -5, 0, true, 6, 18},
                          Case{0, 0, 0, true, 1, 3},        // a magazine holds at least one round
                          Case{1000000, 0, 0, true, 1000, 3000},
                          Case{8, 24, 120, false, 0, 0}}) { // melee
        auto w = Weapon(WeaponType::Pistol, c.mag, c.start, c.max, c.ranged);
        inv->Add(w);
        auto s = inv->GetRuntimeState(w.get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->ammoInMag, c.inMag) << c.mag << "/" << c.start << "/" << c.max;
        EXPECT_EQ(s->ammoReserve, c.reserve) << c.mag << "/" << c.start << "/" << c.max;
        // Adding it again keeps the record it has.
        s->ammoInMag = 0;
        // The magazine was emptied through the record itself, so a second Add that rebuilt or
        // refilled a ranged weapon's record would bring the count back above 0.
        inv->Add(w);
        EXPECT_EQ(inv->GetRuntimeState(w.get()), s);
        EXPECT_EQ(s->ammoInMag, 0);
        inv->ResetToFist();
    }
}

TEST_F(PlayerWeaponInventoryTest, PickupsAddSpareRoundsUpToOneCapAndNeverTakeAny) {
    struct Case {
        int mag, start, max;
        int before, amount;
        int after;
        bool grew;
    };
    // With no cap set, the results fit a limit equal to the larger of three magazines and the
    // amount picked up. For 24 + 30 that is max(24, 30) = 30, so the reserve ends at 30 and not at
    // 54. The INT_MAX rows would overflow a plain int sum.
    for (const Case& c : {
             Case{8, 0, 0, 24, 30, 30, true},      // no cap set: a pickup may bring more than three magazines
             Case{8, 24, 120, 24, 30, 54, true},
             Case{8, 24, 120, 110, 30, 120, true},
             Case{8, 24, 120, 120, 5, 120, false},  // a full reserve does not take the pickup
             Case{8, 24, 120, 24, 0, 24, false},
             Case{8, 24, 120, 24, -3, 24, false},
             Case{8, 50, 0, 50, 10, 50, false},     // above the pickup's cap: kept, not cut to 24
             Case{8, 24, 120, 100, INT_MAX, 120, true},
             Case{8, 0, 0, 9000, INT_MAX, WeaponData::ReserveLimit, true},
         }) {
        auto w = Weapon(WeaponType::Shotgun, c.mag, c.start, c.max);
        inv->AddWithoutEquip(w);
        // One round in a magazine of eight makes an unwanted refill visible, and so does an
        // unwanted removal.
        inv->SetRuntimeState(w, 1, c.before);
        ASSERT_EQ(inv->GetRuntimeState(w.get())->ammoReserve, c.before);
        EXPECT_EQ(inv->AddAmmo(WeaponType::Shotgun, c.amount), c.grew) << c.before << " + " << c.amount;
        EXPECT_EQ(inv->GetRuntimeState(w.get())->ammoReserve, c.after) << c.before << " + " << c.amount;
        EXPECT_EQ(inv->GetRuntimeState(w.get())->ammoInMag, 1) << "the magazine is not touched";
        // Pickups find their weapon by type, so the shotgun of this pass must be gone before the
        // next one is added.
        inv->ResetToFist();
    }
}

TEST_F(PlayerWeaponInventoryTest, PickupsReachOnlyWeaponsOwnedSinceTheLastClear) {
    auto pistol = Weapon(WeaponType::Pistol);
    EXPECT_FALSE(inv->AddAmmo(WeaponType::Pistol, 10));
    inv->AddWithoutEquip(pistol);
    EXPECT_TRUE(inv->AddAmmo(WeaponType::Pistol, 10));
    // The starting reserve of 24 plus 10, well below the cap of 120.
    EXPECT_EQ(inv->GetRuntimeState(pistol.get())->ammoReserve, 34);
    EXPECT_FALSE(inv->AddAmmo(WeaponType::TommyGun, 10));
    inv->ClearInventory();
    EXPECT_FALSE(inv->AddAmmo(WeaponType::Pistol, 10));
    // Clearing drops the record as well as the ownership, although the test still holds the weapon
    // data.
    EXPECT_EQ(inv->GetRuntimeState(pistol.get()), nullptr);
}

TEST_F(PlayerWeaponInventoryTest, CountsFromASaveAreBroughtIntoRange) {
    struct Case {
        int max;
        long long mag, reserve;
        int inMag, inReserve;
    };
    // Saved counts arrive as long long and have to be clamped before they are narrowed to int. A
    // magazine of 12 becomes 8, and a reserve of 500 becomes 120. With a maximum of 0, a reserve
    // of 50 is kept, so three magazines are no limit here and ReserveLimit is the bound.
    for (const Case& c : {Case{120, 12, 30, 8, 30}, Case{120, -3, -7, 0, 0}, Case{120, 5, 500, 5, 120},
                          Case{0, 5, 50, 5, 50}, Case{0, 5, 2000000000, 5, WeaponData::ReserveLimit},
                          Case{0, LLONG_MAX, LLONG_MAX, 8, WeaponData::ReserveLimit},
                          Case{0, LLONG_MIN, LLONG_MIN, 0, 0}}) {
        auto w = Weapon(WeaponType::TommyGun, 8, 24, c.max);
        inv->SetRuntimeState(w, c.mag, c.reserve);
        EXPECT_TRUE(inv->Has(w.get())) << "a saved weapon is owned";
        EXPECT_EQ(inv->GetRuntimeState(w.get())->ammoInMag, c.inMag) << c.mag;
        EXPECT_EQ(inv->GetRuntimeState(w.get())->ammoReserve, c.inReserve) << c.reserve;
        inv->ResetToFist();
    }
    // Melee records stay empty, and the fists never join the list twice.
    inv->SetRuntimeState(fists, 4, 4);
    EXPECT_EQ(inv->Count(), 1);
    EXPECT_EQ(inv->GetRuntimeState(fists.get())->ammoInMag, 0);
    EXPECT_EQ(inv->GetRuntimeState(fists.get())->ammoReserve, 0);
}

TEST_F(PlayerWeaponInventoryTest, TheFistsStayFirstAndNothingIsListedTwice) {
    EXPECT_EQ(inv->Current(), fists);
    ASSERT_EQ(inv->Count(), 1);
    EXPECT_EQ(inv->Get(0), fists);

    auto pistol = Weapon(WeaponType::Pistol), shotgun = Weapon(WeaponType::Shotgun);
    inv->Add(nullptr);
    inv->Add(fists);
    inv->AddWithoutEquip(pistol);
    EXPECT_EQ(inv->Current(), fists) << "added without equipping";
    inv->Add(shotgun);
    // The pistol is owned already, so this equips it without moving it: it keeps index 1, ahead of
    // the shotgun that was equipped before it.
    inv->Add(pistol);
    EXPECT_EQ(inv->Current(), pistol);
    ASSERT_EQ(inv->Count(), 3);
    EXPECT_EQ(inv->IndexOf(fists.get()), 0);
    EXPECT_EQ(inv->IndexOf(pistol.get()), 1);
    EXPECT_EQ(inv->IndexOf(shotgun.get()), 2);
    EXPECT_EQ(inv->IndexOf(nullptr), -1);
    EXPECT_EQ(inv->Get(3), nullptr);
    EXPECT_EQ(inv->Get(-1), nullptr);
    EXPECT_EQ(inv->FindByType(WeaponType::Shotgun), shotgun);

    // Not owned: SetCurrent does nothing.
    inv->SetCurrent(Weapon(WeaponType::TommyGun));
    EXPECT_EQ(inv->Current(), pistol);

    // Clearing keeps Current; EnsureFist brings the fists back to the front.
    inv->ClearInventory();
    EXPECT_EQ(inv->Count(), 0);
    EXPECT_EQ(inv->Current(), pistol);
    inv->AddWithoutEquip(shotgun);
    // The shotgun sits at index 0 until this call puts the fists in front of it. Current is left
    // alone and still names the pistol, which is no longer in the list.
    inv->EnsureFist();
    ASSERT_EQ(inv->Count(), 2);
    EXPECT_EQ(inv->Get(0), fists);
    EXPECT_EQ(inv->Current(), pistol);
    inv->EquipFist();
    EXPECT_EQ(inv->Current(), fists);

    inv->ResetToFist();
    EXPECT_EQ(inv->Count(), 1);
    EXPECT_EQ(inv->Current(), fists);
    // Without fist data a reset leaves an empty list and a null Current, so code that reads
    // Current has to cope with null.
    inv->fistData = nullptr;
    inv->ResetToFist();
    EXPECT_EQ(inv->Count(), 0);
    EXPECT_EQ(inv->Current(), nullptr);
}

}  // namespace
