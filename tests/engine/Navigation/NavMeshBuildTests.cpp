// Building: tiles, areas from triangles and volumes, refused input, the scene path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NavTestLayouts.h"
#include "engine/Core/Log.h"
#include "engine/Navigation/NavMeshAreaModifier.h"
#include "engine/Navigation/NavMeshSource.h"
#include "engine/Navigation/NavMeshSurface.h"

using namespace engine;
using namespace navtest;

namespace {

// Summed surface of the triangulation, per area.
std::array<float, NavAreaCount> AreaSurface(const NavMeshTriangulation& t) {
    std::array<float, NavAreaCount> out{};
    for (size_t i = 0; i < t.areas.size(); ++i) {
        const Vec3& a = t.vertices[static_cast<size_t>(t.indices[i * 3])];
        const Vec3& b = t.vertices[static_cast<size_t>(t.indices[i * 3 + 1])];
        const Vec3& c = t.vertices[static_cast<size_t>(t.indices[i * 3 + 2])];
        out[static_cast<size_t>(t.areas[i])] += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    return out;
}

class NavMeshBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        NavMesh::ResetAreas();
    }
    void TearDown() override {
        NavMesh::ResetAreas();
        Log::SetEcho(true);
    }
};

}  // namespace

TEST_F(NavMeshBuildTest, GroundBecomesTiledMeshShrunkByTheAgentRadius) {
    NavMeshBuildInput in;
    AddGround(in, 30.0f, NavMesh::WalkableArea);
    NavMeshBuildReport report;
    auto mesh = NavMeshBuilder::Build(in, TestSettings(), &report);
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(report.success);
    EXPECT_GE(report.tiles, 16);  // 30 m in tiles of about 8 m
    EXPECT_EQ(mesh->Stats().tiles, report.tiles);

    const NavMeshTriangulation& t = mesh->Triangulation();
    ASSERT_EQ(t.indices.size(), t.areas.size() * 3);
    for (int a : t.areas) EXPECT_EQ(a, NavMesh::WalkableArea);
    // The walkable square stops one agent radius (rounded up to cells) short of each edge.
    const float side = 30.0f - 2.0f * 0.4f;
    EXPECT_NEAR(AreaSurface(t)[0], side * side, side * 4 * 0.25f);

    NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition({3, 0.5f, -7}, hit, 1.0f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.11f);
    EXPECT_EQ(hit.area, NavMesh::WalkableArea);
    EXPECT_EQ(hit.mask, 1);
}

TEST_F(NavMeshBuildTest, TrianglesAndVolumesGiveTheirAreas) {
    NavMeshBuildInput in;
    AddGround(in, 40.0f, Sidewalk);
    // A road laid as its own triangles a little above the sidewalk, a volume for a crossing,
    // a prism for a park, a rotated box for a money block and a hole.
    in.AddTriangle({-3, 0.05f, -20}, {3, 0.05f, -20}, {3, 0.05f, 0}, Road);
    in.AddTriangle({-3, 0.05f, -20}, {3, 0.05f, 0}, {-3, 0.05f, 0}, Road);
    in.AddVolume(NavMeshAreaVolume::Box({0, 0, -10}, {6, 1, 3}, Crosswalk));
    in.AddVolume(NavMeshAreaVolume::Prism({{10, 10}, {18, 10}, {14, 18}, {12, 14}}, -1, 1, Park));
    in.AddVolume(NavMeshAreaVolume::Box({-12, 0, 12}, {4, 1, 4}, User4Block, Euler(0, 45, 0)));
    in.AddVolume(NavMeshAreaVolume::Box({-12, 0, -12}, {3, 1, 3}, NavMesh::NotWalkableArea));
    auto mesh = NavMeshBuilder::Build(in, TestSettings());
    ASSERT_TRUE(mesh);

    struct Case {
        Vec3 at;
        int area;
    };
    const Case cases[] = {
        {{8, 0, -5}, Sidewalk},   {{0, 0.05f, -4}, Road},  {{0, 0.05f, -10}, Crosswalk},
        {{14, 0, 13}, Park},      {{-12, 0, 13.2f}, User4Block},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        ASSERT_TRUE(mesh->SamplePosition(c.at, hit, 0.5f, NavMesh::AllAreas)) << c.at.x << "," << c.at.z;
        EXPECT_EQ(hit.area, c.area) << c.at.x << "," << c.at.z;
        // The mask of just that area finds the same spot.
        NavMeshHit only;
        ASSERT_TRUE(mesh->SamplePosition(c.at, only, 0.5f, Bit(c.area)));
        EXPECT_LT(glm::length(only.position - hit.position), 0.01f);
    }
    // The rotated box is a diamond: its corner along x is farther out than the box's half size.
    NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition({-12 + 2.6f, 0, 12}, hit, 0.1f, NavMesh::AllAreas));
    EXPECT_EQ(hit.area, User4Block);
    ASSERT_TRUE(mesh->SamplePosition({-12 + 1.6f, 0, 13.6f}, hit, 0.1f, NavMesh::AllAreas));
    EXPECT_EQ(hit.area, Sidewalk);
    // The hole has no surface at its centre.
    EXPECT_FALSE(mesh->SamplePosition({-12, 0, -12}, hit, 1.0f, NavMesh::AllAreas));

    const auto surface = AreaSurface(mesh->Triangulation());
    EXPECT_NEAR(surface[Crosswalk], 18.0f, 3.0f);
    EXPECT_NEAR(surface[User4Block], 16.0f, 3.0f);
}

TEST_F(NavMeshBuildTest, TheSurfaceOnTopDecidesTheArea) {
    // A road slab with a kerbed block standing on it (touching, as content builds them), a
    // building on the block, and a low wall that must not be walked on even though an agent
    // could step onto it.
    NavMeshBuildInput in;
    in.AddBox({0, -0.1f, 0}, {30, 0.2f, 30}, Road);
    in.AddBox({-5, 0.075f, -5}, {10, 0.15f, 20}, Sidewalk);
    in.AddBox({-5, 5.15f, -10}, {6, 10, 6}, NavMesh::NotWalkableArea);
    in.AddBox({8, 0.15f, 0}, {2, 0.3f, 10}, NavMesh::NotWalkableArea);
    auto mesh = NavMeshBuilder::Build(in, TestSettings());
    ASSERT_TRUE(mesh);
    NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition({-5, 0.15f, 0}, hit, 0.2f, NavMesh::AllAreas));
    EXPECT_EQ(hit.area, Sidewalk);
    ASSERT_TRUE(mesh->SamplePosition({5, 0, 10}, hit, 0.2f, NavMesh::AllAreas));
    EXPECT_EQ(hit.area, Road);
    EXPECT_FALSE(mesh->SamplePosition({8, 0.3f, 0}, hit, 0.25f, NavMesh::AllAreas));
    // Boxes are solid: no floor inside the building, none on its roof.
    EXPECT_FALSE(mesh->SamplePosition({-5, 0.15f, -10}, hit, 2.0f, NavMesh::AllAreas));
    EXPECT_FALSE(mesh->SamplePosition({-5, 10.15f, -10}, hit, 2.0f, NavMesh::AllAreas));
    // The kerb is low enough to step over.
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0.15f, 0}, {5, 0, 10}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
}

TEST_F(NavMeshBuildTest, LaterVolumesWinWhereTheyOverlap) {
    NavMeshBuildInput in;
    AddGround(in, 20.0f, NavMesh::WalkableArea);
    in.AddVolume(NavMeshAreaVolume::Box({0, 0, 0}, {8, 1, 8}, Road));
    in.AddVolume(NavMeshAreaVolume::Box({0, 0, 0}, {3, 1, 3}, Crosswalk));
    auto mesh = NavMeshBuilder::Build(in, TestSettings());
    ASSERT_TRUE(mesh);
    NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition({0, 0, 0}, hit, 0.2f, NavMesh::AllAreas));
    EXPECT_EQ(hit.area, Crosswalk);
    ASSERT_TRUE(mesh->SamplePosition({3, 0, 3}, hit, 0.2f, NavMesh::AllAreas));
    EXPECT_EQ(hit.area, Road);
}

TEST_F(NavMeshBuildTest, RefusesBadInputAndBuildsTheRest) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    NavMeshBuildInput in;
    AddGround(in, 20.0f, NavMesh::WalkableArea);
    in.AddTriangle({0, nan, 0}, {1, 0, 0}, {0, 0, 1}, NavMesh::WalkableArea);
    in.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 40);
    in.vertices.push_back({0, 0, 0});
    in.indices.insert(in.indices.end(), {0, 1, 999});
    in.triangleAreas.push_back(0);
    in.AddVolume(NavMeshAreaVolume::Box({0, 0, 0}, {1, nan, 1}, Road));
    in.AddVolume(NavMeshAreaVolume::Prism({{0, 0}, {1, 1}}, 0, 1, Road));  // no outline
    in.AddBox({0, 0, 0}, {1, 0, 1}, NavMesh::WalkableArea);                // flat: no volume
    in.AddBox({0, 0, 0}, {1, 1, 1}, -2);
    LogCapture log;
    NavMeshBuildReport report;
    auto mesh = NavMeshBuilder::Build(in, TestSettings(), &report);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(report.droppedTriangles, 3);
    EXPECT_EQ(report.droppedBoxes, 2);
    EXPECT_EQ(report.droppedVolumes, 2);
    EXPECT_TRUE(log.Contains("Refused 3 triangles, 2 boxes and 2 volumes"));
    for (int a : mesh->Triangulation().areas) EXPECT_EQ(a, NavMesh::WalkableArea);

    NavMeshBuildInput bad;
    bad.AddTriangle({0, 0, 0}, {nan, 0, 0}, {0, 0, 1}, 0);
    EXPECT_FALSE(NavMeshBuilder::Build(bad, TestSettings(), &report));
    EXPECT_FALSE(report.success);
    EXPECT_FALSE(NavMeshBuilder::Build(NavMeshBuildInput{}, TestSettings()));
}

TEST_F(NavMeshBuildTest, SettingsOutOfRangeAreClamped) {
    // Extreme and non-finite tuning still builds a usable mesh (a zero detail spacing used to
    // crash inside Recast).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        NavMeshBuildSettings s;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 5; ++i) cases.push_back({"", TestSettings()});
    cases[0].what = "no detail spacing";
    cases[0].s.detailSampleDistance = 0.0f;
    cases[1].what = "nan everywhere";
    cases[1].s.agentRadius = cases[1].s.cellSize = cases[1].s.tileSize = cases[1].s.agentSlope = nan;
    cases[2].what = "tiny tiles and cells";
    cases[2].s.tileSize = 0.0f;
    cases[2].s.cellSize = 0.0f;
    cases[3].what = "negative areas";
    cases[3].s.minRegionArea = -5.0f;
    cases[3].s.mergeRegionArea = -5.0f;
    cases[4].what = "climb above height";
    cases[4].s.agentClimb = 50.0f;
    for (const Case& c : cases) {
        NavMeshBuildInput in;
        AddGround(in, 12.0f, NavMesh::WalkableArea);
        auto mesh = NavMeshBuilder::Build(in, c.s);
        ASSERT_TRUE(mesh) << c.what;
        NavMeshHit hit;
        EXPECT_TRUE(mesh->SamplePosition({0, 0, 0}, hit, 0.3f, NavMesh::AllAreas)) << c.what;
    }
}

TEST_F(NavMeshBuildTest, SteepAndNotWalkableSurfacesAreLeftOut) {
    NavMeshBuildInput in;
    // A 60 degree ramp and a flat roof marked not walkable, each alone.
    in.AddTriangle({0, 0, 0}, {10, 0, 0}, {10, 17.3f, 10}, NavMesh::WalkableArea);
    in.AddTriangle({0, 0, 0}, {10, 17.3f, 10}, {0, 17.3f, 10}, NavMesh::WalkableArea);
    in.AddBox({30, 1, 0}, {10, 2, 10}, NavMesh::NotWalkableArea);
    EXPECT_FALSE(NavMeshBuilder::Build(in, TestSettings()));
}

TEST_F(NavMeshBuildTest, ThreadCountDoesNotChangeTheResult) {
    NavMeshBuildInput in = StreetLayout();
    in.Append(WallLayout());
    NavMeshBuildSettings one = TestSettings();
    one.threads = 1;
    NavMeshBuildSettings four = TestSettings();
    four.threads = 4;
    auto a = NavMeshBuilder::Build(in, one);
    auto b = NavMeshBuilder::Build(in, four);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Stats().polygons, b->Stats().polygons);
    const auto& ta = a->Triangulation();
    const auto& tb = b->Triangulation();
    ASSERT_EQ(ta.vertices.size(), tb.vertices.size());
    EXPECT_EQ(ta.indices, tb.indices);
    EXPECT_EQ(ta.areas, tb.areas);
    for (size_t i = 0; i < ta.vertices.size(); ++i) EXPECT_EQ(ta.vertices[i], tb.vertices[i]);
}

TEST_F(NavMeshBuildTest, ManyAreasStillKeepMasksFromLettingExcludedAreasThrough) {
    // Twenty areas side by side in strips 2 m wide: more areas than Detour has flag bits.
    NavMeshBuildInput in;
    AddGround(in, 44.0f, NavMesh::WalkableArea);
    for (int i = 0; i < 20; ++i) {
        in.AddVolume(NavMeshAreaVolume::Box({-20.0f + 2.0f * static_cast<float>(i) + 1.0f, 0, 0}, {2, 1, 40}, 3 + i));
    }
    LogCapture log;
    auto mesh = NavMeshBuilder::Build(in, TestSettings());
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(log.Contains("areas in one mesh"));
    for (int i = 0; i < 20; ++i) {
        const Vec3 at(-20.0f + 2.0f * static_cast<float>(i) + 1.0f, 0, 0);
        NavMeshHit hit;
        ASSERT_TRUE(mesh->SamplePosition(at, hit, 0.3f, NavMesh::AllAreas)) << i;
        EXPECT_EQ(hit.area, 3 + i);
        // A mask with every area but this one never lands on it.
        if (mesh->SamplePosition(at, hit, 0.3f, ~Bit(3 + i))) {
            EXPECT_NE(hit.area, 3 + i) << i;
        }
    }
}

class NavMeshSceneBuildTest : public NavFixture {};

TEST_F(NavMeshSceneBuildTest, SurfaceCollectsLiveSourcesAndModifiersInWorldSpace) {
    Object* ground = Create("Ground");
    ground->GetTransform().SetPosition({100, 0, 0});
    ground->AddComponent<NavMeshSource>()->SetBox({0, -0.1f, 0}, {20, 0.2f, 20}, Sidewalk);
    // A disabled source and one on an inactive object add nothing.
    Object* off = Create("Disabled");
    off->AddComponent<NavMeshSource>()->SetBox({-100, 0, 0}, {20, 0.2f, 20}, Sidewalk);
    off->GetComponent<NavMeshSource>()->SetEnabled(false);
    Object* hidden = Create("Hidden");
    hidden->AddComponent<NavMeshSource>()->SetBox({0, 0, 100}, {20, 0.2f, 20}, Sidewalk);
    hidden->SetActive(false);
    // A modifier on a rotated, scaled child of the ground.
    Object* block = Create("Block", &ground->GetTransform());
    block->GetTransform().SetLocalPosition({5, 0, 5});
    block->GetTransform().SetLocalScale({2, 1, 2});
    block->AddComponent<NavMeshAreaModifier>()->SetBox({0, 0, 0}, {2, 1, 2}, User4Block);
    // A mesh source: a square in local space.
    Object* pad = Create("Pad");
    pad->GetTransform().SetPosition({130, 1, 0});
    pad->AddComponent<NavMeshSource>()->SetMesh({{-4, 0, -4}, {4, 0, -4}, {4, 0, 4}, {-4, 0, 4}}, {0, 1, 2, 0, 2, 3},
                                                Park);

    auto* surface = Create("Nav")->AddComponent<NavMeshSurface>();
    surface->settings = TestSettings();
    EXPECT_EQ(World().Mesh(), nullptr);
    Step();  // builds at its first frame
    ASSERT_TRUE(surface->HasBuilt());
    NavMeshData* mesh = World().Mesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(NavMesh::Current(), mesh);

    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({100, 0, 0}, hit, 0.5f, Bit(Sidewalk)));
    EXPECT_TRUE(NavMesh::SamplePosition({105, 0, 5}, hit, 0.2f, Bit(User4Block)));
    EXPECT_TRUE(NavMesh::SamplePosition({107.5f, 0, 5}, hit, 0.2f, Bit(Sidewalk)));  // the box is 4 m wide
    EXPECT_TRUE(NavMesh::SamplePosition({130, 1, 0}, hit, 0.2f, Bit(Park)));
    EXPECT_FALSE(NavMesh::SamplePosition({-100, 0, 0}, hit, 2.0f, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 100}, hit, 2.0f, NavMesh::AllAreas));
}

TEST_F(NavMeshSceneBuildTest, CollectorsAddGeometryAndAFailedBuildKeepsTheMesh) {
    int id = NavMeshBuilder::AddCollector([](Scene&, NavMeshBuildInput& in) { AddGround(in, 10.0f, Park); });
    auto* surface = Create("Nav")->AddComponent<NavMeshSurface>();
    surface->buildOnStart = false;
    surface->settings = TestSettings();
    ASSERT_TRUE(surface->BuildNavMesh());
    NavMeshData* first = World().Mesh();
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, hit, 0.2f, Bit(Park)));
    NavMeshBuilder::RemoveCollector(id);

    LogCapture log;
    EXPECT_FALSE(surface->BuildNavMesh());  // nothing left to build from
    EXPECT_EQ(World().Mesh(), first);
    EXPECT_TRUE(log.Contains("could not be built"));

    surface->extraInput = StreetLayout();
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, hit, 0.2f, Bit(Road)));
}
