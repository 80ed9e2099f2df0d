/*
 * These tests scatter coins over one named area of a navigation mesh built in the scene, then
 * check where they land, how many fit and when the spawner refuses. A spawner gets its config
 * while inactive and does nothing until SpawnCoins is called. That call checks the config, gathers
 * the area's triangles and draws points from them with a seeded generator, so equal seeds must
 * give equal layouts. Area names and costs are global and are reset after each test.
 */
#include <algorithm>
#include <cmath>

#include "EconomyTestSupport.h"
#include "engine/Core/Log.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAreaModifier.h"
#include "engine/Navigation/NavMeshSource.h"
#include "engine/Navigation/NavMeshSurface.h"
#include "game/Economy/WorldMoneySpawner.h"

using namespace game;
using engine::Vec3;

namespace {

// The name, the cost and the lot must share this index, or the spawner would look for coins on an
// area with no ground.
constexpr int BlockArea = 4;

// 40 m of walkable ground with a 10 m x 10 m lot of "User 4 Block" (cost 45) at x, z in 5..15,
// and a tiny lot at x, z in -15..-14.
class WorldMoneyTest : public testing_support::EconomyFixture {
protected:
    void SetUp() override {
        EconomyFixture::SetUp();
        engine::NavMesh::SetAreaName(BlockArea, "User 4 Block");
        engine::NavMesh::SetAreaCost(BlockArea, 45.0f);
        Create("Ground")->AddComponent<engine::NavMeshSource>()->SetBox({0, -0.1f, 0}, {40, 0.2f, 40}, 0);
        Create("Lot")->AddComponent<engine::NavMeshAreaModifier>()->SetBox({10, 0, 10}, {10, 2, 10}, BlockArea);
        // Area 9 has no name yet; the tiny area test gives it one.
        Create("TinyLot")->AddComponent<engine::NavMeshAreaModifier>()->SetBox({-14.5f, 0, -14.5f}, {1, 2, 1}, 9);
        auto* surface = Create("Nav")->AddComponent<engine::NavMeshSurface>();
        surface->settings.tileSize = 16.0f;
        // Runs the scene once with the ground and both lots in place, so the mesh is ready before
        // a test spawns.
        Step();
    }
    void TearDown() override {
        EconomyFixture::TearDown();
        engine::NavMesh::ResetAreas();
    }

    // The area name and expected cost keep their defaults, which match the lot set up above. The
    // config only points at the coin template and does not own it.
    WorldMoneySpawnConfig Config() {
        WorldMoneySpawnConfig c;
        c.coinPrefab = &CoinTemplate("WorldCoin", 2);
        c.deterministicSeed = true;
        c.randomSeed = 77;
        c.coinsToSpawn = 8;
        return c;
    }
    // An empty optional stands for a spawner without a config. Automatic spawning is off, so a
    // test can start its log capture before the one call it studies.
    WorldMoneySpawner* Spawner(std::optional<WorldMoneySpawnConfig> config) {
        engine::Object* o = Create("Spawner");
        o->SetActive(false);
        auto* s = o->AddComponent<WorldMoneySpawner>();
        s->config = std::move(config);
        s->spawnOnStart = false;
        o->SetActive(true);
        return s;
    }
};

}  // namespace

TEST_F(WorldMoneyTest, AFixedSeedPlacesTheSameSpacedCoinsOnTheAreaOnly) {
    WorldMoneySpawnConfig cfg = Config();
    cfg.overrideCoinValue = true;
    cfg.minDollars = 3;
    cfg.maxDollars = 6;
    WorldMoneySpawner* a = Spawner(cfg);
    a->SpawnCoins();
    ASSERT_EQ(a->PlacedCoins(), 8);
    // A copy, so it can still be compared after the spawner is called again or cleared.
    const std::vector<Vec3> layout = a->UsedPositions();
    for (size_t i = 0; i < layout.size(); ++i) {
        const Vec3& p = layout[i];
        EXPECT_GE(p.x, 4.99f);
        EXPECT_LE(p.x, 15.01f);
        EXPECT_GE(p.z, 4.99f);
        EXPECT_LE(p.z, 15.01f);
        // Each coin is compared with those before it, which covers every pair once. The distance
        // is horizontal, so height cannot make up for crowding.
        for (size_t j = 0; j < i; ++j) EXPECT_GE(std::hypot(p.x - layout[j].x, p.z - layout[j].z), 3.0f);
    }
    std::vector<MoneyPickup*> coins = a->SpawnedRoot()->GetComponentsInChildren<MoneyPickup>();
    ASSERT_EQ(coins.size(), 8u);
    EXPECT_EQ(a->SpawnedRoot()->Name(), "WorldMoneySpawnedCoins");
    for (MoneyPickup* c : coins) {
        EXPECT_GE(c->Dollars(), 3);
        EXPECT_LE(c->Dollars(), 6);
        EXPECT_FALSE(c->IsRuntimeDrop());
    }
    // Coins are lifted 0.05 above the sampled point, while the used positions keep the point
    // itself.
    EXPECT_NEAR(coins[0]->GetTransform().Position().y, layout[0].y + 0.05f, 1e-4f);

    // Once per session: a second call changes nothing.
    a->SpawnCoins();
    EXPECT_EQ(a->PlacedCoins(), 8);
    EXPECT_EQ(a->UsedPositions(), layout);

    // Another spawner with the same seed lays the same coins.
    WorldMoneySpawner* b = Spawner(cfg);
    b->SpawnCoins();
    // The first spawner's coins still lie there, so spacing is kept within one spawner and not
    // between two.
    EXPECT_EQ(b->UsedPositions(), layout);

    // Collecting one leaves the others; clearing takes them all.
    MakePlayer({-10, 0, 0});
    // The player stands outside the lot and the coin is collected by a direct call, so exactly one
    // goes: 8 become 7 after the next step.
    EXPECT_TRUE(coins[0]->TryCollect(*player));
    Step();
    EXPECT_EQ(a->LiveCoins(), 7);
    a->ClearSpawnedCoins();
    Step();
    EXPECT_EQ(a->LiveCoins(), 0);
    EXPECT_TRUE(a->UsedPositions().empty());
}

// The lot is 1 m square, so no two points on it are even 1.5 m apart and a spacing of 50 m leaves
// room for one coin. The remaining tries fail, and the spawner gives up at 400 instead of
// searching on.
TEST_F(WorldMoneyTest, ATinyAreaGetsFewerCoinsAndTheLogSaysHowMany) {
    engine::NavMesh::SetAreaName(9, "Tiny");
    WorldMoneySpawnConfig cfg = Config();
    cfg.navMeshAreaName = "Tiny";
    cfg.requireAreaCostMatch = false;
    cfg.minDistanceBetweenCoins = 50.0f;
    cfg.coinsToSpawn = 40;
    WorldMoneySpawner* s = Spawner(cfg);
    s->logDetails = true;
    engine::LogCapture log;
    s->SpawnCoins();
    EXPECT_EQ(s->PlacedCoins(), 1);
    EXPECT_EQ(s->AttemptsUsed(), 400);
    EXPECT_TRUE(log.Contains("[WorldMoneySpawner] Spawned 1/40 coins on area 'Tiny' (index=9, attempts=400)."))
        << log.Records().size();
}

// Each case spoils one setting of a good config and expects its own warning. A refusal must not
// count as the session's one spawn.
TEST_F(WorldMoneyTest, RefusalsWarnAndSpawnNothing) {
    struct Case {
        const char* what;
        std::function<void(std::optional<WorldMoneySpawnConfig>&)> change;
        const char* warning;
    };
    const Case cases[] = {
        {"no config", [](auto& c) { c.reset(); }, "Config is not assigned."},
        {"no coin", [](auto& c) { c->coinPrefab = nullptr; }, "Coin prefab is not assigned in config."},
        {"unknown area", [](auto& c) { c->navMeshAreaName = "Moon"; }, "NavMesh area 'Moon' was not found."},
        {"cost", [](auto& c) { c->expectedAreaCost = 10.0f; }, "Area 'User 4 Block' cost mismatch. Expected 10, actual 45."},
        {"empty area", [](auto& c) { c->navMeshAreaIndexOverride = 20; c->requireAreaCostMatch = false; },
         "No NavMesh triangles found for area 'User 4 Block'."},
    };
    for (const Case& c : cases) {
        std::optional<WorldMoneySpawnConfig> cfg = Config();
        c.change(cfg);
        WorldMoneySpawner* s = Spawner(cfg);
        engine::LogCapture log;
        s->SpawnCoins();
        EXPECT_EQ(s->PlacedCoins(), 0) << c.what;
        EXPECT_FALSE(s->HasSpawnedThisSession()) << c.what;
        EXPECT_TRUE(log.Contains(std::string("[WorldMoneySpawner] ") + c.warning)) << c.what;
    }
}

TEST(WorldMoneySampling, PointsFollowTheAreaOfEachTriangle) {
    // Two triangles: the second three times the area of the first.
    engine::NavMeshTriangulation mesh;
    // The areas are 0.5 and 3, so the first triangle holds one seventh of the total of 3.5. The
    // third is about a millimetre wide.
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {10, 0, 0}, {13, 0, 0}, {10, 0, 2}, {20, 0, 0}, {20.001f, 0, 0}, {20, 0, 0.001f}};
    mesh.indices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    mesh.areas = {4, 4, 4};
    std::vector<WorldMoneySpawner::TriangleData> tris;
    const float total = WorldMoneySpawner::CollectAreaTriangles(mesh, 4, tris);
    ASSERT_EQ(tris.size(), 2u);  // the sliver is left out
    EXPECT_FLOAT_EQ(total, 3.5f);
    // Each entry holds the running sum up to and including its own triangle, which lets one random
    // number pick a triangle by area.
    EXPECT_FLOAT_EQ(tris[0].accumulatedArea, 0.5f);
    EXPECT_EQ(WorldMoneySpawner::CollectAreaTriangles(mesh, 5, tris), 0.0f);

    // The call for area 5 was given the same list, so it is filled again before sampling.
    WorldMoneySpawner::CollectAreaTriangles(mesh, 4, tris);
    engine::Random rng(1930);
    int inFirst = 0;
    for (int i = 0; i < 7000; ++i) {
        const Vec3 p = WorldMoneySpawner::SamplePoint(tris, total, rng);
        // The triangles span x from 0 to 1 and from 10 to 13, so 5 tells them apart. The sums
        // below test the slanted edge of each.
        if (p.x < 5.0f) {
            ++inFirst;
            EXPECT_LE(p.x + p.z, 1.0f + 1e-5f);
        } else {
            EXPECT_LE((p.x - 10.0f) / 3.0f + p.z / 2.0f, 1.0f + 1e-5f);
        }
    }
    // A seventh of 7000 is 1000. The allowance of 120 is about four standard deviations, and the
    // fixed seed makes the count repeatable.
    EXPECT_NEAR(inFirst, 1000, 120);
}
