// Weighted spawn tables, point-of-interest draws and spawn visibility.
#include <gtest/gtest.h>

#include <map>

#include "engine/Core/Random.h"
#include "game/NPC/NpcProfile.h"
#include "game/NPC/Pedestrians/PedestrianPoiGroup.h"
#include "game/NPC/Pedestrians/SpawnVisibilityUtility.h"
#include "game/NPC/Pedestrians/ZoneDefinition.h"
#include "support/SceneFixture.h"

namespace {

using engine::Vec3;

TEST(ZoneDefinitionTest, WeightedTableDrawsByWeightWithASeededGenerator) {
    auto a = std::make_shared<game::NpcProfile>(), b = std::make_shared<game::NpcProfile>(),
         c = std::make_shared<game::NpcProfile>();
    game::ZoneDefinition def;
    // The null profile's weight must not count. The usable weights are 1 + 3 = 4, giving shares of
    // 0.25 and 0.75; with the 5 included, the first would fall to 1/9.
    def.spawnTable = {{a, 1}, {b, 0}, {nullptr, 5}, {c, 3}};
    engine::Random rng(42);
    std::map<const game::NpcProfile*, int> counts;
    const int n = 8000;
    for (int i = 0; i < n; ++i) ++counts[def.PickProfile(rng).get()];
    // count is used because operator[] would insert the missing key.
    EXPECT_EQ(counts.count(b.get()), 0u);
    EXPECT_EQ(counts.count(nullptr), 0u);
    // Over 8000 draws the share's standard deviation is about 0.005, so 0.02 leaves room for
    // roughly four of them.
    EXPECT_NEAR(counts[a.get()] / double(n), 0.25, 0.02);
    EXPECT_NEAR(counts[c.get()] / double(n), 0.75, 0.02);

    // The same seed gives the same sequence.
    engine::Random r1(9), r2(9);
    // Both sides use the same table, so each draw may depend only on the generator's state.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(def.PickProfile(r1), def.PickProfile(r2));
}

TEST(ZoneDefinitionTest, EmptyOrZeroTablesSpawnNothing) {
    engine::Random rng(1);
    game::ZoneDefinition empty;
    EXPECT_EQ(empty.PickProfile(rng), nullptr);
    game::ZoneDefinition zeros;
    // A negative weight is treated like zero and does not reduce the total or get picked.
    zeros.spawnTable = {{std::make_shared<game::NpcProfile>(), 0}, {std::make_shared<game::NpcProfile>(), -3}};
    EXPECT_EQ(zeros.PickProfile(rng), nullptr);
}

class PoiGroupTest : public testing_support::SceneFixture {
protected:
    game::PedestrianPoiGroup* MakeGroup(int points) {
        engine::Object* g = Create("Poi");
        // Points are child objects at x = 0, 1, 2 and so on, so a drawn point's x tells which
        // child it was. They are made before the group component is added.
        for (int i = 0; i < points; ++i) Create("P", &g->GetTransform())->GetTransform().SetPosition({float(i), 0, 0});
        return g->AddComponent<game::PedestrianPoiGroup>();
    }
};

// The rule is that no point comes twice in a row; it may return later. With one point the rule has
// to give way, or there would be nothing to return.
TEST_F(PoiGroupTest, RandomDrawsNeverRepeatAndASinglePointAlwaysComesBack) {
    game::PedestrianPoiGroup* three = MakeGroup(3);
    ASSERT_EQ(three->Count(), 3);
    engine::Random rng(3);
    Vec3 prev, p;
    // The first draw has no predecessor, so it only supplies the value to compare with.
    ASSERT_TRUE(three->TryGetPoint(prev, rng));
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(three->TryGetPoint(p, rng));
        EXPECT_NE(p.x, prev.x);
        prev = p;
    }
    game::PedestrianPoiGroup* one = MakeGroup(1);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(one->TryGetPoint(p, rng));
        EXPECT_EQ(p.x, 0.0f);
    }
    game::PedestrianPoiGroup* none = MakeGroup(0);
    EXPECT_FALSE(none->TryGetPoint(p, rng));
}

TEST_F(PoiGroupTest, RoundRobinStartsAtTheFirstPointAndWraps) {
    game::PedestrianPoiGroup* g = MakeGroup(3);
    // The caller owns the index and the group moves it on, so several users can walk one group
    // independently. Starting at -1 makes the first step land on 0.
    int index = -1;
    Vec3 p;
    float seen[4];
    for (float& s : seen) {
        ASSERT_TRUE(g->TryGetPointRoundRobin(index, p));
        s = p.x;
    }
    EXPECT_EQ(seen[0], 0.0f);
    EXPECT_EQ(seen[1], 1.0f);
    EXPECT_EQ(seen[2], 2.0f);
    EXPECT_EQ(seen[3], 0.0f);
    index = 99;  // out of range restarts
    ASSERT_TRUE(g->TryGetPointRoundRobin(index, p));
    EXPECT_EQ(index, 0);
}

TEST_F(PoiGroupTest, SpawnVisibilityFollowsDistanceAndViewCone) {
    engine::Object* viewer = Create("Player");  // at the origin, facing +z; no camera in the scene
    struct Case {
        Vec3 point;
        bool visible;
    } cases[] = {
        {{0, 0, 15}, true},    // in front and close
        {{0, 0, -15}, false},  // behind
        {{0, 0, 25}, false},   // beyond the visible distance
        {{14, 0, 14}, true},   // on the cone's edge (45 degrees)
        {{15, 0, 5}, false},   // outside the cone
        {{0, 0, 0.001f}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::SpawnVisibilityUtility::IsVisibleToPlayer(c.point, &viewer->GetTransform(), 20, 90), c.visible)
            << c.point.x << "," << c.point.z;
    // Without a viewer, or with a visible distance of 0, nothing is visible, even straight ahead.
    EXPECT_FALSE(game::SpawnVisibilityUtility::IsVisibleToPlayer({0, 0, 5}, nullptr, 20, 90));
    EXPECT_FALSE(game::SpawnVisibilityUtility::IsVisibleToPlayer({0, 0, 5}, &viewer->GetTransform(), 0, 90));
}

}  // namespace
