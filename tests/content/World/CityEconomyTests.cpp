// Money and shops in the real city: the world coins lie on the courtyards, alleys and lots, the
// counters sell every weapon, rounds, health and armor at their prices, and a killed gang member
// drops money that pays the player who walks over it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/Core/Console.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Navigation/NavMesh.h"
#include "game/Economy/MoneyPickup.h"
#include "game/Economy/NpcMoneyDropUtility.h"
#include "game/Economy/Shop/PlayerVitalShopOfferDefinition.h"
#include "game/Economy/Shop/WeaponShopOfferDefinition.h"
#include "game/Economy/WorldMoneySpawner.h"
#include "game/Interaction/WeaponPickup.h"
#include "game/NPC/NpcHealth.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "support/WorldFixture.h"

namespace {

using engine::Vec3;

// Follows money through the built city: coins placed on the navigation mesh, offers on the
// counters, one purchase, and the stacks a killed gang member leaves. Set-up clears the class-wide
// state of drops and pickups, hooks the drops up again and finds the player; that order matters,
// because a reset after the hook-up would undo it. The tests act through console commands and
// direct calls, step the world where it has to react, and then compare the player's dollars with
// the game's own counters.
class CityEconomy : public testing_support::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // These calls go to classes, not objects, so their state outlives a single test; the drop
        // and collection totals checked below must come from this test alone.
        game::NpcMoneyDropUtility::ResetDomainState();
        game::MoneyPickup::ResetRuntimeState();
        game::WeaponPickup::ResetRuntimeState();
        // The city wires the drops when it is built; the reset above dropped that, so wire again.
        game::NpcMoneyDropUtility::Listen();
        player = engine::SceneManager::Active().FindObjectOfType<game::PlayerState>();
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        // The world goes down before the resets, so nothing that happens during its tear-down is
        // left over for the next test.
        WorldFixture::TearDown();
        game::NpcMoneyDropUtility::ResetDomainState();
        game::MoneyPickup::ResetRuntimeState();
        game::WeaponPickup::ResetRuntimeState();
    }
    std::vector<game::WeaponPickup*> CounterItems(const std::string& shop) {
        engine::Object* counter = engine::SceneManager::Active().FindObject("Counter_" + shop);
        // A missing counter gives an empty list, not a failure, and a loop over it would check
        // nothing. Callers therefore need a check of their own that items were found.
        if (!counter) return {};
        return counter->GetComponentsInChildren<game::WeaponPickup>();
    }

    game::PlayerState* player = nullptr;
};

}  // namespace

TEST_F(CityEconomy, WorldCoinsLieOnTheBlockAreaAndEveryCounterSellsItsKind) {
    auto* spawner = engine::SceneManager::Active().FindObjectOfType<game::WorldMoneySpawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->PlacedCoins(), 60);
    const int blockArea = engine::NavMesh::GetAreaFromName("User 4 Block");
    for (const Vec3& p : spawner->UsedPositions()) {
        engine::NavMeshHit hit;
        // Searching all areas within 0.2 keeps two failures apart: a coin off the mesh stops here,
        // while a coin on the wrong kind of ground reaches the area check.
        ASSERT_TRUE(engine::NavMesh::SamplePosition(p, hit, 0.2f, engine::NavMesh::AllAreas));
        EXPECT_EQ(hit.area, blockArea) << p.x << " " << p.z;
    }

    std::set<std::string> weapons, rounds;
    for (game::WeaponPickup* item : CounterItems("Shop_Weapons")) {
        // The cast gives null both for an item without an offer and for one with another kind of
        // offer, so the assert below covers both.
        auto* offer = dynamic_cast<const game::WeaponShopOfferDefinition*>(item->shopOffer.get());
        ASSERT_NE(offer, nullptr);
        // An offer that overrides the ammo is filed under rounds, any other under weapons, both by
        // the weapon's name. "Pistol" can thus stand in both sets, while "Bat" is expected only
        // among the weapons.
        EXPECT_GT(offer->Price(), 0);
        (offer->useAmmoOverride ? rounds : weapons).insert(offer->weaponData->displayName);
    }
    EXPECT_EQ(weapons, (std::set<std::string>{"Bat", "Pistol", "Shotgun", "Tommy Gun"}));
    EXPECT_EQ(rounds, (std::set<std::string>{"Pistol", "Shotgun", "Tommy Gun"}));
    for (const auto& [shop, type] : {std::pair{"Shop_Health", game::PlayerVitalType::Health},
                                     std::pair{"Shop_Armor", game::PlayerVitalType::Armor}}) {
        const auto items = CounterItems(shop);
        // Without this, a counter with no items would pass the loop below unchecked.
        ASSERT_FALSE(items.empty()) << shop;
        for (game::WeaponPickup* item : items) {
            auto* offer = dynamic_cast<const game::PlayerVitalShopOfferDefinition*>(item->shopOffer.get());
            ASSERT_NE(offer, nullptr);
            EXPECT_EQ(offer->vitalData->vitalType, type);
        }
    }

    // The pistol over the counter, bought by the player of the city.
    engine::Console::Execute("teleport Shop_Weapons");
    // The price of 500 taken from 600 leaves the 100 expected below.
    engine::Console::Execute("money 600");
    Step();
    for (game::WeaponPickup* item : CounterItems("Shop_Weapons")) {
        // Matching the whole prompt pins name and price together. If either changes, nothing is
        // bought and the balance check fails. The direct call does not depend on where the player
        // is looking.
        if (item->GetPrompt() == "Buy Pistol ($500)") item->Interact(player->GetObject());
    }
    EXPECT_EQ(player->Dollars(), 100);
    auto* inventory = player->GetComponent<game::PlayerWeaponInventory>();
    ASSERT_NE(inventory->FindByType(game::WeaponType::Pistol), nullptr);

    // The state dump tells the same.
    const engine::DumpValue root = engine::StateDump::Collect();
    // This and the notices are references reached through root, so root has to stay alive as long
    // as they are read.
    const engine::DumpValue::Object& economy = *root.AsObject()->at("economy").AsObject();
    EXPECT_EQ(economy.at("moneySpent").AsInteger(), 500);
    EXPECT_EQ(economy.at("purchases").AsInteger(), 1);
    EXPECT_EQ(economy.at("worldCoinsPlaced").AsInteger(), 60);
    EXPECT_EQ(economy.at("worldCoins").AsInteger(), 60);
    EXPECT_EQ(economy.at("coinsLying").AsInteger(), 65);  // and the five on the sidewalk
    EXPECT_EQ(economy.at("shopItems").AsInteger(), 11);
    const engine::DumpValue::Array& notices = *economy.at("notices").AsArray();
    // back() on an empty array is undefined, so this has to stop the test first.
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(*notices.back().AsString(), "Pistol purchased");
}

TEST_F(CityEconomy, AKilledGangMemberDropsMoneyThatPaysTheWalker) {
    engine::Console::Execute("spawn gangster_fists 1");
    Step();
    game::NpcHealth* victim = nullptr;
    for (game::NpcHealth* h : engine::SceneManager::Active().FindObjectsOfType<game::NpcHealth>()) {
        // rfind with position 0 can only match at the start, which makes this a prefix test that
        // accepts any suffix on the spawned name. If several match, the last one is taken.
        if (h->GetObject().Name().rfind("gangster_fists", 0) == 0) victim = h;
    }
    ASSERT_NE(victim, nullptr);
    game::DamageInfo hit;
    hit.amount = 1000.0f;
    hit.hitPoint = victim->GetTransform().Position() + Vec3(0, 1.2f, 0);
    hit.source = &player->GetObject();
    // No step runs before the next check, so death and drop both have to happen inside this call.
    victim->ApplyDamage(hit);
    ASSERT_EQ(game::NpcMoneyDropUtility::DropsMade(), 1);
    // Counted before the pickup starts, because collecting moves stacks from live to pooled and
    // the number is needed at the end.
    const int stacks = game::NpcMoneyDropUtility::TotalLive();
    ASSERT_GE(stacks, 2);  // gang members always drop, in two to four stacks

    // Standing on each stack in turn collects it through its trigger.
    auto* controller = player->GetComponent<game::FirstPersonController>();
    for (game::MoneyPickup* coin : engine::SceneManager::Active().FindObjectsOfType<game::MoneyPickup>()) {
        // World coins would add money that did not come from the victim, and a stack already
        // collected while standing on its neighbour is no longer active; both are passed over.
        if (!coin->IsRuntimeDrop() || !coin->IsActiveAndEnabled()) continue;
        controller->Teleport(coin->GetTransform().Position() - Vec3(0, 0.1f, 0), 0.0f);
        // Gives the trigger several frames to notice the player before the next jump takes them
        // away.
        Step(6);
    }
    EXPECT_EQ(game::NpcMoneyDropUtility::TotalLive(), 0);
    // Collected stacks return to the pool, so its size must equal the number counted after the
    // kill.
    EXPECT_EQ(game::NpcMoneyDropUtility::TotalPooled(), stacks);
    EXPECT_GE(player->Dollars(), 10);
    // Holds when the player starts with no money and the collected total was reset at set-up:
    // every dollar then came through a pickup.
    EXPECT_EQ(player->Dollars(), game::MoneyPickup::TotalCollected());
}
