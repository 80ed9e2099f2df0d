#include <algorithm>
#include <cmath>

#include "EconomyTestSupport.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/IPlayerVehicle.h"

using namespace game;
using engine::Vec3;

namespace {

class MoneyTest : public testing_support::EconomyFixture {};

std::shared_ptr<NpcMoneyDropProfile> DropProfile(const engine::Template& coin, int minD, int maxD, int minS, int maxS) {
    auto p = std::make_shared<NpcMoneyDropProfile>();
    p->coinPickupPrefab = &coin;
    p->minDollars = minD;
    p->maxDollars = maxD;
    p->minCoinStacks = minS;
    p->maxCoinStacks = maxS;
    return p;
}

int SumDollars(const std::vector<MoneyPickup*>& coins) {
    int sum = 0;
    for (MoneyPickup* c : coins) sum += c->Dollars();
    return sum;
}

// A car the player can sit in: the driver is parented below it while he drives.
class TestCar : public engine::Component, public IPlayerVehicle {
public:
    void ExitVehicle() override {}
};

// A second collector in the same step: the car's sweep and a direct call, from the trigger's
// own delivery (after the pickup's).
struct SecondTry {
    int calls = 0;
    int swept = -1;
    bool collectedAgain = true;
};
class SecondCollector : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider&) override {
        ++out->calls;
        out->swept = MoneyPickup::CollectInBox(*player, {0, 0.5f, 0.5f}, {1, 1, 1}, engine::QuatIdentity(), ~0);
        out->collectedAgain = pickup->TryCollect(*player) || pickup->TryCollect(nullptr);
    }
    MoneyPickup* pickup = nullptr;
    PlayerState* player = nullptr;
    SecondTry* out = nullptr;
};

}  // namespace

// ---- splitting and rolling ----

TEST(MoneyDropSplit, StacksShareTheAmountWithTheRemainderOnTheFirst) {
    struct Case {
        int amount, rolledStacks, cap, live;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {20, 3, 0, 0, {7, 7, 6}},
        {2, 3, 0, 0, {1, 1}},        // never a stack of 0 dollars
        {5, 1, 32, 0, {5}},
        {20, 3, 32, 30, {10, 10}},   // only the room left under the cap
        {20, 3, 32, 32, {}},         // no room: the money is lost
        {9, 4, -1, 500, {3, 2, 2, 2}},  // no cap
    };
    for (const Case& c : cases) {
        const int stacks = NpcMoneyDropUtility::StacksToPlace(c.rolledStacks, c.amount, c.cap, c.live);
        EXPECT_EQ(NpcMoneyDropUtility::SplitAmount(c.amount, stacks), c.expected)
            << c.amount << " in " << c.rolledStacks << " (cap " << c.cap << ", live " << c.live << ")";
    }
}

TEST(MoneyDropRoll, ChanceAndRangesFollowTheProfile) {
    NpcMoneyDropProfile p;
    engine::Random rng(11);
    int amount = -1;

    p.dropChance = 0.0f;
    EXPECT_FALSE(p.TryRollAmount(amount, rng));
    EXPECT_EQ(amount, 0);

    // A certain drop takes no chance draw: the generator moves on by the amount draw only.
    p.dropChance = 1.0f;
    p.minDollars = p.maxDollars = 7;
    engine::Random before = rng;
    EXPECT_TRUE(p.TryRollAmount(amount, rng));
    EXPECT_EQ(amount, 7);
    EXPECT_EQ(before.NextU32(), rng.NextU32());

    p.dropChance = 0.5f;
    p.minDollars = 5;
    p.maxDollars = 20;
    int drops = 0;
    for (int i = 0; i < 2000; ++i) {
        if (p.TryRollAmount(amount, rng)) {
            ++drops;
            EXPECT_GE(amount, 5);
            EXPECT_LE(amount, 20);
        }
    }
    EXPECT_NEAR(drops, 1000, 100);

    // Reversed and negative bounds: the minimum wins, a total of 0 is no drop.
    p.dropChance = 1.0f;
    p.minDollars = 9;
    p.maxDollars = 3;
    EXPECT_TRUE(p.TryRollAmount(amount, rng));
    EXPECT_EQ(amount, 9);
    p.minDollars = -5;
    p.maxDollars = 0;
    EXPECT_FALSE(p.TryRollAmount(amount, rng));
    p.minCoinStacks = 0;
    p.maxCoinStacks = -2;
    EXPECT_EQ(p.RollStackCount(rng), 1);
    p.dropChance = std::nanf("");
    p.maxDollars = 10;
    EXPECT_FALSE(p.TryRollAmount(amount, rng));
}

// ---- drops from the death chain ----

TEST_F(MoneyTest, AKilledNpcDropsItsMoneyAroundTheKillingHit) {
    NpcMoneyDropUtility::Listen();
    NpcMoneyDropUtility::Listen();  // listening twice still drops once
    const engine::Template& coin = CoinTemplate("DropCoin_A");
    Npc npc = MakeNpc({10, 0, 10}, DropProfile(coin, 20, 20, 3, 3));
    Npc atOrigin = MakeNpc({-10, 0, -10}, DropProfile(coin, 9, 9, 1, 1));
    Step();

    Kill(*npc.health, {12, 1.3f, 10});
    std::vector<MoneyPickup*> coins = LiveDrops();
    ASSERT_EQ(coins.size(), 3u);
    EXPECT_EQ(SumDollars(coins), 20);
    for (MoneyPickup* c : coins) {
        const Vec3 p = c->GetTransform().Position();
        EXPECT_LE(std::hypot(p.x - 12.0f, p.z - 10.0f), 0.35f + 1e-4f);
        EXPECT_FLOAT_EQ(p.y, 0.1f);  // the feet + spawnHeight, not the hit's height
        EXPECT_EQ(c->GetTransform().Parent(), nullptr);
        EXPECT_EQ(c->pickupRoot.Get(), &c->GetObject());
        EXPECT_TRUE(c->IsExpiryRunning());
    }
    EXPECT_EQ(NpcMoneyDropUtility::LiveCount(coin.Id()), 3);

    // A record whose hit point is the origin drops around the NPC.
    Kill(*atOrigin.health, Vec3(0.0f));
    coins = LiveDrops();
    ASSERT_EQ(coins.size(), 4u);
    const auto far = std::find_if(coins.begin(), coins.end(), [](MoneyPickup* c) { return c->Dollars() == 9; });
    ASSERT_NE(far, coins.end());
    const Vec3 p = (*far)->GetTransform().Position();
    EXPECT_LE(std::hypot(p.x + 10.0f, p.z + 10.0f), 0.35f + 1e-4f);

    // Dead is dead: another hit drops nothing more.
    Kill(*npc.health, {12, 1.3f, 10});
    EXPECT_EQ(LiveDrops().size(), 4u);
    EXPECT_EQ(NpcMoneyDropUtility::DropsMade(), 2);
}

TEST_F(MoneyTest, DropsWithoutATemplateOrPickupOrRoomPlaceNothing) {
    NpcMoneyDropUtility::Listen();
    const engine::Template& bare = CoinTemplate("DropCoin_Bare", 1, false, false);
    auto noTemplate = DropProfile(bare, 10, 10, 2, 2);
    noTemplate->coinPickupPrefab = nullptr;
    Npc a = MakeNpc({0, 0, 0}, noTemplate);
    Npc b = MakeNpc({2, 0, 0}, DropProfile(bare, 10, 10, 2, 2));
    Npc c = MakeNpc({4, 0, 0}, nullptr);
    Step();
    Kill(*a.health, {0, 1, 0});
    Kill(*b.health, {2, 1, 0});
    Kill(*c.health, {4, 1, 0});
    Step();
    EXPECT_TRUE(LiveDrops().empty());
    EXPECT_EQ(NpcMoneyDropUtility::TotalLive(), 0);
    EXPECT_EQ(GetScene().FindObject("DropCoin_Bare"), nullptr);  // the instances went again
}

TEST_F(MoneyTest, TheLiveCapStopsDropsUntilCoinsGoAway) {
    const engine::Template& coin = CoinTemplate("DropCoin_Cap");
    auto profile = DropProfile(coin, 20, 20, 3, 3);
    engine::Random rng(3);
    int placed = 0;
    for (int i = 0; i < 11; ++i) placed += NpcMoneyDropUtility::SpawnDrop(*profile, Vec3(0.0f), {1, 1, 1}, rng);
    EXPECT_EQ(placed, 32);  // ten drops of three, then the two stacks of room left
    EXPECT_EQ(NpcMoneyDropUtility::LiveCount(coin.Id()), 32);
    EXPECT_EQ(NpcMoneyDropUtility::SpawnDrop(*profile, Vec3(0.0f), {1, 1, 1}, rng), 0);

    MakePlayer({50, 0, 50});
    ASSERT_TRUE(LiveDrops().front()->TryCollect(*player));
    EXPECT_EQ(NpcMoneyDropUtility::LiveCount(coin.Id()), 31);
    EXPECT_EQ(NpcMoneyDropUtility::SpawnDrop(*profile, Vec3(0.0f), {1, 1, 1}, rng), 1);
}

TEST_F(MoneyTest, CollectedAndExpiredDropsGoBackToThePoolAndAreReused) {
    const engine::Template& coin = CoinTemplate("DropCoin_Pool", 1, true);  // the pickup on a child
    auto profile = DropProfile(coin, 4, 4, 2, 2);
    profile->pickupLifetime = 1.0f;
    profile->maxPoolSizePerPrefab = 1;
    engine::Random rng(5);
    MakePlayer({50, 0, 50});
    Step();

    ASSERT_EQ(NpcMoneyDropUtility::SpawnDrop(*profile, Vec3(0.0f), {3, 0, 0}, rng), 2);
    std::vector<MoneyPickup*> coins = LiveDrops();
    ASSERT_EQ(coins.size(), 2u);
    engine::Object* first = coins[0]->pickupRoot.Get();
    ASSERT_NE(first, &coins[0]->GetObject());  // the whole instance goes, not just the child
    EXPECT_TRUE(coins[0]->TryCollect(*player));
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(NpcMoneyDropUtility::PooledCount(coin.Id()), 1);
    EXPECT_EQ(player->Dollars(), 2);

    // The second expires after its lifetime; the pool is full, so it is destroyed.
    StepSeconds(0.9f);
    EXPECT_TRUE(coins[1]->IsActiveAndEnabled());
    StepSeconds(0.2f);
    EXPECT_EQ(NpcMoneyDropUtility::LiveCount(coin.Id()), 0);
    EXPECT_EQ(NpcMoneyDropUtility::PooledCount(coin.Id()), 1);
    EXPECT_EQ(player->Dollars(), 2);  // an expired coin pays nothing

    // The next drop takes the pooled coin again, its latches cleared.
    ASSERT_EQ(NpcMoneyDropUtility::SpawnDrop(*profile, Vec3(0.0f), {-3, 0, 0}, rng), 2);
    EXPECT_TRUE(first->ActiveSelf());
    MoneyPickup* reused = first->GetComponentInChildren<MoneyPickup>();
    EXPECT_FALSE(reused->IsCollected());
    EXPECT_EQ(NpcMoneyDropUtility::PooledCount(coin.Id()), 0);
    EXPECT_TRUE(reused->TryCollect(*player));
    EXPECT_EQ(player->Dollars(), 4);
}

// ---- collecting ----

TEST_F(MoneyTest, WalkingIntoACoinPaysOnceWithTheGainNotice) {
    MakePlayer({0, 0, 0});
    auto* capsule = player->GetComponent<engine::CharacterController>();
    PlaceCoin({0, 0.4f, 2.0f}, 1234);
    Step();
    for (int i = 0; i < 30; ++i) {
        capsule->Move({0, 0, 0.1f});
        Step();
    }
    EXPECT_EQ(player->Dollars(), 1234);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].Type, UserNotificationType::MoneyGain);
    EXPECT_EQ(notices[0].Message, "+$1,234");
    Step();
    EXPECT_EQ(GetScene().FindObject("Coin"), nullptr);  // a placed coin is destroyed
    EXPECT_EQ(MoneyPickup::TotalCollected(), 1234);
}

TEST_F(MoneyTest, TheFirstCollectorWinsInTheSameStep) {
    MakePlayer({0, 0, 0});
    MoneyPickup* coin = PlaceCoin({0, 0.4f, 0.5f}, 5);  // inside the player's capsule
    // The player's car sweeping for coins in the same physics step, after the trigger paid.
    auto* sweep = coin->GetObject().AddComponent<SecondCollector>();
    sweep->pickup = coin;
    sweep->player = player;
    SecondTry second;
    sweep->out = &second;
    Step();
    player->GetComponent<engine::CharacterController>()->Move({0, 0, 0.05f});
    Step();
    ASSERT_EQ(second.calls, 1);
    EXPECT_EQ(second.swept, 0);
    EXPECT_FALSE(second.collectedAgain);
    EXPECT_EQ(player->Dollars(), 5);
    EXPECT_EQ(MoneyPickup::CollectedCount(), 1);
    ASSERT_EQ(notices.size(), 1u);
}

TEST_F(MoneyTest, ACoinUnderASharedContainerGoesAlone) {
    MakePlayer({40, 0, 40});
    engine::Object* street = Create("Street");
    MoneyPickup* a = PlaceCoin({0, 0.4f, 0}, 1, &street->GetTransform());
    PlaceCoin({3, 0.4f, 0}, 1, &street->GetTransform());
    auto* keep = PlaceCoin({6, 0.4f, 0}, 1, &street->GetTransform());
    keep->destroyOnPickup = false;
    Step();
    EXPECT_TRUE(a->TryCollect(*player));
    EXPECT_TRUE(keep->TryCollect(*player));
    Step();
    EXPECT_TRUE(street->ActiveSelf());
    ASSERT_EQ(street->GetTransform().Children().size(), 2u);  // the kept one, deactivated, and the untouched
    EXPECT_FALSE(keep->GetObject().ActiveSelf());
}

TEST_F(MoneyTest, TheCarSweepCollectsWhatItsOrientedBoxCovers) {
    MakePlayer({40, 0, 40});
    // A box 4 m long and 1 m wide turned 45°: along its diagonal, not across it.
    const engine::Quat turn = engine::Euler(0.0f, 45.0f, 0.0f);
    const Vec3 along = turn * Vec3(0, 0, 1);
    MoneyPickup* inside = PlaceCoin(along * 1.5f + Vec3(0, 0.5f, 0), 3);
    MoneyPickup* nearEnd = PlaceCoin(along * -1.7f + Vec3(0, 0.5f, 0), 4);
    MoneyPickup* besideAabb = PlaceCoin({1.5f, 0.5f, -1.5f}, 50);  // in the axis box, not the turned one
    Step();
    EXPECT_EQ(MoneyPickup::CollectInBox(*player, {0, 0.5f, 0}, {0.5f, 0.5f, 2.0f}, turn, ~0), 2);
    EXPECT_TRUE(inside->IsCollected());
    EXPECT_TRUE(nearEnd->IsCollected());
    EXPECT_FALSE(besideAabb->IsCollected());
    EXPECT_EQ(player->Dollars(), 7);
    EXPECT_EQ(MoneyPickup::CollectInBox(*player, {0, std::nanf(""), 0}, {9, 9, 9}, turn, ~0), 0);
}

TEST_F(MoneyTest, ACarDrivenThroughACoinPaysItsDriver) {
    engine::Object* car = Create("Car");
    car->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    car->AddComponent<engine::BoxCollider>(Vec3(2.0f, 1.5f, 4.0f));
    car->AddComponent<TestCar>();
    engine::Object* driver = MakePlayer({0, 0, 0});
    driver->GetTransform().SetParent(&car->GetTransform());
    engine::Object* stranger = Create("Stranger");
    stranger->GetTransform().SetPosition({30, 0, 30});
    auto* otherBox = stranger->AddComponent<engine::BoxCollider>(Vec3(1.0f));

    auto* body = car->GetComponent<engine::BoxCollider>();
    EXPECT_EQ(MoneyPickup::ResolveCollector(*body), nullptr);  // parked: nobody drives it
    player->SetMode(PlayerMode::Driving);
    EXPECT_EQ(MoneyPickup::ResolveCollector(*body), player);
    EXPECT_EQ(MoneyPickup::ResolveCollector(*otherBox), nullptr);

    MoneyPickup* coin = PlaceCoin({0, 0.5f, 1.5f}, 8);  // inside the car's body
    coin->destroyOnPickup = false;
    Step(3);
    EXPECT_TRUE(coin->IsCollected());
    EXPECT_EQ(player->Dollars(), 8);
}
