// Queries on a built mesh: paths, sampling, masks, costs, raycasts and the area table.
#include <gtest/gtest.h>

#include <limits>

#include "NavTestLayouts.h"
#include "engine/Core/Log.h"

using namespace engine;
using namespace navtest;

namespace {

class NavMeshQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        NavMesh::ResetAreas();
        NameAreas();
    }
    void TearDown() override {
        NavMesh::ResetAreas();
        Log::SetEcho(true);
    }
    static std::unique_ptr<NavMeshData> Build(const NavMeshBuildInput& in) {
        auto mesh = NavMeshBuilder::Build(in, TestSettings());
        EXPECT_TRUE(mesh);
        return mesh;
    }
};

// Calls visit for points every 10 cm along the path.
template <typename F> void AlongPath(const NavMeshPath& path, F&& visit) {
    for (size_t i = 1; i < path.corners.size(); ++i) {
        Vec3 a = path.corners[i - 1], b = path.corners[i];
        int steps = std::max(1, static_cast<int>(glm::length(b - a) / 0.1f));
        for (int s = 0; s <= steps; ++s) visit(a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps)));
    }
}

}  // namespace

TEST_F(NavMeshQueryTest, PathGoesAroundAnObstacle) {
    auto mesh = Build(WallLayout());
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, -6.0f, 0.01f);
    EXPECT_NEAR(path.corners.back().x, 6.0f, 0.01f);
    // Round an end of the wall: at least the two legs to z = +-8, never through it.
    EXPECT_GT(path.Length(), 2.0f * std::sqrt(6.0f * 6.0f + 8.0f * 8.0f) - 0.5f);
    AlongPath(path, [](const Vec3& p) {
        bool insideWall = std::abs(p.x) < WallHalfX + 0.1f && std::abs(p.z) < WallHalfZ + 0.1f;
        EXPECT_FALSE(insideWall) << p.x << "," << p.z;
    });
}

TEST_F(NavMeshQueryTest, UnreachablePointGivesAPartialPathToTheNearestReachablePoint) {
    auto mesh = Build(IslandLayout());
    NavMeshHit top;
    ASSERT_TRUE(mesh->SamplePosition(IslandTop, top, 0.5f, NavMesh::AllAreas));  // the top is mesh
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-10, 0, -10}, IslandTop, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    const Vec3 end = path.corners.back();
    EXPECT_NEAR(end.y, 0.0f, 0.15f);  // stays on the ground
    EXPECT_LT(glm::length(Horizontal(end - IslandTop)), 5.0f);  // at the platform's foot

    // Off the mesh entirely: no path at all.
    EXPECT_FALSE(mesh->CalculatePath({-10, 0, -10}, {100, 0, 100}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
    EXPECT_TRUE(path.corners.empty());
}

// A bounded search: the same path as an unbounded one when it fits the bound, nothing when it
// does not, and an island end given up on after the bound instead of searched for everywhere.
TEST_F(NavMeshQueryTest, ABoundedSearchAnswersOnlyWithinItsBound) {
    auto wall = Build(WallLayout());
    NavMeshPath free, bounded;
    ASSERT_TRUE(wall->CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, free));
    ASSERT_TRUE(wall->CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, bounded, 4096));
    EXPECT_EQ(bounded.status, NavMeshPathStatus::Complete);
    EXPECT_EQ(bounded.corners, free.corners);
    EXPECT_FALSE(wall->CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, bounded, 2)) << "round the wall takes more";
    EXPECT_TRUE(bounded.corners.empty());
    EXPECT_EQ(bounded.status, NavMeshPathStatus::Invalid);
    ASSERT_TRUE(wall->CalculatePath({-6, 0, 0}, {-5, 0, 0}, NavMesh::AllAreas, bounded, 2)) << "a step is within it";
    EXPECT_EQ(bounded.status, NavMeshPathStatus::Complete);

    auto island = Build(IslandLayout());
    EXPECT_FALSE(island->CalculatePath({-10, 0, -10}, IslandTop, NavMesh::AllAreas, bounded, 3));
    ASSERT_TRUE(island->CalculatePath({-10, 0, -10}, IslandTop, NavMesh::AllAreas, bounded, 100000));
    EXPECT_EQ(bounded.status, NavMeshPathStatus::Partial) << "a bound past the whole mesh changes nothing";
    // Through the static form, as brains call it.
    EXPECT_FALSE(NavMesh::CalculatePath({-10, 0, -10}, IslandTop, NavMesh::AllAreas, bounded, 3)) << "no mesh installed";
}

TEST_F(NavMeshQueryTest, SamplingUsesTheTrueDistance) {
    auto mesh = Build(IslandLayout());
    // The walkable ground ends a little inside its 15 m half size; find its corner.
    NavMeshHit corner;
    ASSERT_TRUE(mesh->SamplePosition({20, 0, -20}, corner, 10.0f, NavMesh::AllAreas));
    const Vec3 c = corner.position;
    ASSERT_GT(c.x, 14.0f);
    ASSERT_LT(c.z, -14.0f);
    const Vec3 offCorner = c + Vec3(0.6f, 0.0f, -0.6f);  // 0.85 m away diagonally
    struct Case {
        Vec3 at;
        float radius;
        bool found;
        float distance;
    };
    const Case cases[] = {
        {{0, 1.0f, 0}, 1.5f, true, 1.0f},  // straight above, inside the radius
        {{0, 1.0f, 0}, 0.8f, false, 0},    // straight above, outside it
        {{0, 0, 0}, 0.2f, true, 0.0f},     // on the surface
        {offCorner, 1.0f, true, 0.85f},
        // Inside a search box of half size 0.7 on every axis, but farther than 0.7 away.
        {offCorner, 0.7f, false, 0},
    };
    for (const Case& k : cases) {
        NavMeshHit hit;
        bool found = mesh->SamplePosition(k.at, hit, k.radius, NavMesh::AllAreas);
        ASSERT_EQ(found, k.found) << k.at.x << "," << k.at.y << " r=" << k.radius;
        EXPECT_EQ(hit.hit, k.found);
        if (found) {
            EXPECT_NEAR(hit.distance, k.distance, 0.12f);
            EXPECT_NEAR(glm::length(hit.position - k.at), hit.distance, 1e-3f);
            EXPECT_LE(hit.distance, k.radius + 1e-4f);
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    NavMeshHit hit;
    EXPECT_FALSE(mesh->SamplePosition({nan, 0, 0}, hit, 1.0f, NavMesh::AllAreas));
    EXPECT_FALSE(mesh->SamplePosition({0, 0, 0}, hit, nan, NavMesh::AllAreas));
    EXPECT_FALSE(mesh->SamplePosition({0, 0, 0}, hit, -1.0f, NavMesh::AllAreas));
    EXPECT_FALSE(mesh->SamplePosition({0, 0, 0}, hit, 1.0f, 0));  // an empty mask lets nothing through
}

TEST_F(NavMeshQueryTest, AreaMaskKeepsPathsOffTheRoad) {
    auto mesh = Build(StreetLayout());
    const Vec3 from(-10, 0, 0), to(10, 0, 0);
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath(from, to, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    EXPECT_NEAR(path.Length(), 20.0f, 0.2f);  // straight over the road

    const int noRoad = ~Bit(Road);
    ASSERT_TRUE(mesh->CalculatePath(from, to, noRoad, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);  // over the crosswalk
    EXPECT_GT(path.Length(), 30.0f);
    AlongPath(path, [](const Vec3& p) { EXPECT_FALSE(OnRoad(p)) << p.x << "," << p.z; });

    ASSERT_TRUE(mesh->CalculatePath(from, to, noRoad & ~Bit(Crosswalk), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    EXPECT_LT(path.corners.back().x, -2.9f);  // stops at the kerb

    // Sampling a point on the road with roads masked out lands beside it.
    NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition({-1, 0, 0}, hit, 3.0f, noRoad));
    EXPECT_EQ(hit.area, Sidewalk);
    EXPECT_NEAR(hit.distance, 2.0f, 0.15f);
}

TEST_F(NavMeshQueryTest, RoadCostSendsPathsOverTheCrosswalk) {
    auto mesh = Build(StreetLayout());
    const Vec3 from(-10, 0, 0), to(10, 0, 0);
    NavMeshPath path;
    NavMesh::SetAreaCost(Road, 10.0f);
    ASSERT_TRUE(mesh->CalculatePath(from, to, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    EXPECT_GT(path.Length(), 30.0f);
    AlongPath(path, [](const Vec3& p) { EXPECT_FALSE(OnRoad(p)) << p.x << "," << p.z; });

    // A small premium is not worth the walk round.
    NavMesh::SetAreaCost(Road, 1.5f);
    ASSERT_TRUE(mesh->CalculatePath(from, to, NavMesh::AllAreas, path));
    EXPECT_NEAR(path.Length(), 20.0f, 0.2f);
}

TEST_F(NavMeshQueryTest, RaycastAndClosestEdge) {
    auto mesh = Build(WallLayout());
    NavMeshHit hit;
    EXPECT_TRUE(mesh->Raycast({-6, 0, 0}, {6, 0, 0}, hit, NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, -0.9f, 0.25f);  // the wall's face less the agent radius
    EXPECT_NEAR(hit.distance, 5.1f, 0.25f);
    EXPECT_LT(hit.normal.x, -0.9f);

    EXPECT_FALSE(mesh->Raycast({-6, 0, 10}, {6, 0, 10}, hit, NavMesh::AllAreas));  // past the wall's end
    EXPECT_FALSE(hit.hit);

    ASSERT_TRUE(mesh->FindClosestEdge({-2, 0, 0}, hit, NavMesh::AllAreas));
    EXPECT_NEAR(hit.distance, 1.1f, 0.25f);
    EXPECT_NEAR(hit.position.x, -0.9f, 0.25f);
}

TEST_F(NavMeshQueryTest, StaticQueriesWithoutAMeshFindNothing) {
    SceneManager::Reset();
    NavMeshHit hit;
    NavMeshPath path;
    EXPECT_EQ(NavMesh::Current(), nullptr);
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10.0f, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_FALSE(NavMesh::Raycast({0, 0, 0}, {1, 0, 0}, hit, NavMesh::AllAreas));
    EXPECT_TRUE(NavMesh::CalculateTriangulation().vertices.empty());
}

TEST_F(NavMeshQueryTest, AreaTableNamesAndCosts) {
    EXPECT_EQ(NavMesh::GetAreaFromName("Walkable"), 0);
    EXPECT_EQ(NavMesh::GetAreaFromName("Not Walkable"), 1);
    EXPECT_EQ(NavMesh::GetAreaFromName("Jump"), 2);
    EXPECT_EQ(NavMesh::GetAreaFromName("User 4 Block"), User4Block);
    EXPECT_EQ(NavMesh::GetAreaFromName("Nowhere"), -1);
    EXPECT_EQ(NavMesh::GetAreaFromName(""), -1);  // unnamed areas are not found by an empty name
    EXPECT_EQ(NavMesh::GetAreaCost(0), 1.0f);
    EXPECT_EQ(NavMesh::GetAreaCost(2), 2.0f);

    LogCapture log;
    const auto v = NavMesh::AreaCostVersion();
    NavMesh::SetAreaCost(User4Block, 45.0f);
    EXPECT_EQ(NavMesh::GetAreaCost(User4Block), 45.0f);
    EXPECT_GT(NavMesh::AreaCostVersion(), v);
    NavMesh::SetAreaCost(User4Block, 0.2f);  // below 1: clamped
    EXPECT_EQ(NavMesh::GetAreaCost(User4Block), 1.0f);
    NavMesh::SetAreaCost(User4Block, std::numeric_limits<float>::infinity());
    NavMesh::SetAreaCost(32, 3.0f);
    NavMesh::SetAreaName(-1, "x");
    EXPECT_EQ(NavMesh::GetAreaCost(User4Block), 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);

    NavMesh::ResetAreas();
    EXPECT_EQ(NavMesh::GetAreaFromName("User 4 Block"), -1);
    EXPECT_EQ(NavMesh::GetAreaName(0), "Walkable");
}
