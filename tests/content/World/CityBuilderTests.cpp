// The city built into a scene: named points on the navmesh, pedestrians' reach over sidewalks
// and crosswalks, colliders clear of the lanes, the traffic objects and the layer table. The
// city is built once for the whole suite (the navmesh is the slow part).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "content/World/CityBuilder.h"
#include "content/World/CityLayout.h"
#include "content/World/GameLayers.h"
#include "content/World/CityGeneration.h"
#include "content/World/CityMeshes.h"
#include "content/World/NavAreas.h"
#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/LayerMask.h"
#include "engine/Physics/Physics.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "game/Vehicles/Traffic/TrafficPath.h"
#include "game/World/Surface.h"

namespace {

using content::CityLayout;
using content::GameLayers;
using content::NavAreas;
using engine::Vec3;

// The test framework makes a new fixture object for each test, so the engine, layout and build
// report are static to be shared. The tests only query the city: a change made by one would be
// seen by those that run after it.
class CityWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Building the city logs a lot of lines that would bury the test output; the echo is
        // turned back on at the end of the suite.
        engine::Log::SetEcho(false);
        engine::SceneManager::Reset();
        engine_ = std::make_unique<engine::Engine>();
        // The same layout feeds the builder and the tests, so what is found in the scene is
        // compared with the very data it was built from.
        layout_ = std::make_shared<CityLayout>(CityLayout::Generate());
        content::CityBuilder builder(engine::SceneManager::Active(), layout_);
        builder.BuildAll();
        // The builder is a local and ends with this function, so its report is copied out.
        report_ = builder.NavReport();
        // One frame so colliders and the navmesh are live for queries.
        engine_->Frame(1.0f / 60.0f);
    }
    static void TearDownTestSuite() {
        // The scene goes first, while the engine is still alive, and the layout is released last.
        engine::SceneManager::Reset();
        engine_.reset();
        layout_.reset();
        engine::Log::SetEcho(true);
    }
    // Valid only between suite set-up and tear-down, since it dereferences the shared layout.
    static const CityLayout& City() { return *layout_; }
    static engine::Scene& GetScene() { return engine::SceneManager::Active(); }

    static inline std::unique_ptr<engine::Engine> engine_;
    static inline std::shared_ptr<const CityLayout> layout_;
    static inline engine::NavMeshBuildReport report_;
};

TEST_F(CityWorld, NavMeshIsBuiltWithTheCityAreas) {
    ASSERT_TRUE(report_.success);
    EXPECT_GT(report_.polygons, 1000);
    EXPECT_EQ(engine::NavMesh::GetAreaFromName("User 4 Block"), NavAreas::Block);
    // Blocks can be walked but at a high price, so a path crosses one only when the way round
    // costs more.
    EXPECT_FLOAT_EQ(engine::NavMesh::GetAreaCost(NavAreas::Block), 45.0f);
    EXPECT_GT(engine::NavMesh::GetAreaCost(NavAreas::Road), engine::NavMesh::GetAreaCost(NavAreas::Crosswalk));
    for (const char* name : {"Sidewalk", "Crosswalk", "Road", "Park", "Plaza", "Interior"}) {
        // A minimum of 3 keeps the city's areas off indices 0 to 2 and also rules out a negative
        // result.
        EXPECT_GE(engine::NavMesh::GetAreaFromName(name), 3) << name;
    }
    engine::NavMeshTriangulation tri = engine::NavMesh::CalculateTriangulation();
    // A registered name does not prove that anything was built with it, so the areas are collected
    // from the triangles themselves.
    std::set<int> areas(tri.areas.begin(), tri.areas.end());
    for (int a : {NavAreas::Sidewalk, NavAreas::Block, NavAreas::Crosswalk, NavAreas::Road, NavAreas::Park,
                  NavAreas::Plaza, NavAreas::Interior, NavAreas::Yard}) {
        EXPECT_TRUE(areas.count(a)) << "no triangles of area " << a;
    }
    // Nothing walkable on the roofs: no mesh vertex higher than a curb.
    for (const Vec3& v : tri.vertices) ASSERT_LT(v.y, 1.0f);
}

TEST_F(CityWorld, EveryNamedPointIsAnObjectOnTheNavMesh) {
    for (const content::NamedPoint& p : City().points) {
        engine::Object* o = GetScene().FindObject(p.name);
        ASSERT_NE(o, nullptr) << p.name;
        EXPECT_LT(glm::distance(o->GetTransform().Position(), p.position), 0.01f) << p.name;
        engine::NavMeshHit hit;
        // The search reaches 0.6 m, which leaves room for a difference in height. The check below
        // then allows only 5 cm sideways, so a point just beside the mesh fails although the
        // search finds something.
        ASSERT_TRUE(engine::NavMesh::SamplePosition(p.position, hit, 0.6f, engine::NavMesh::AllAreas)) << p.name;
        EXPECT_LT(glm::length(engine::Horizontal(hit.position - p.position)), 0.05f) << p.name << " is off the mesh";
    }
    engine::Object* hospitals = GetScene().FindObject("HospitalRespawnPoint");
    ASSERT_NE(hospitals, nullptr);
    // This one is a parent: the respawn places are its children, and there must be at least two.
    EXPECT_GE(hospitals->GetTransform().Children().size(), 2u);
    EXPECT_NE(GetScene().FindObject("ArrestPoint"), nullptr);
    EXPECT_NE(GetScene().FindObject("PoliceArrestPoint"), nullptr);
}

TEST_F(CityWorld, PedestriansReachEveryBlockOnSidewalksAndCrosswalks) {
    // Roads are left out of the mask, so a block cut off from the crosswalks cannot be reached by
    // walking across the lanes.
    const int walkways = NavAreas::Bit(NavAreas::Sidewalk) | NavAreas::Bit(NavAreas::Crosswalk);
    // A point 2 m in from the block's outer edge on both axes, at curb height, which puts it on
    // the sidewalk.
    auto corner = [](const content::CityBlock& b) { return Vec3(b.outer.minX + 2, CityLayout::CurbHeight, b.outer.minZ + 2); };
    // Every path starts at the first block, so reaching all the others from here shows that the
    // walkways form one connected network.
    Vec3 from = corner(City().blocks.front());
    for (const content::CityBlock& b : City().blocks) {
        engine::NavMeshPath path;
        Vec3 to = corner(b);
        ASSERT_TRUE(engine::NavMesh::CalculatePath(from, to, walkways, path)) << b.name;
        // A path can be returned although it stops short of its goal, so the status is checked as
        // well, and then the distance from its last corner to the target.
        EXPECT_EQ(path.status, engine::NavMeshPathStatus::Complete) << b.name;
        ASSERT_FALSE(path.corners.empty());
        EXPECT_LT(glm::distance(path.corners.back(), to), 0.5f) << b.name;
    }
    // Each open room and courtyard is reachable on foot from its block's sidewalk.
    for (const content::Building& b : City().buildings) {
        if (!b.hasRoom) continue;
        engine::Vec2 c = b.room.floor.Center();
        engine::NavMeshPath path;
        // The layout is two-dimensional: y of a Vec2 is z in the world.
        Vec3 inside{c.x, CityLayout::CurbHeight, c.y};
        const content::CityBlock& blk = City().blocks[static_cast<size_t>(b.block)];
        // The room's floor is not sidewalk or crosswalk, so this path may use any area. It starts
        // at the building's own block, which tests the doorway and not the streets.
        ASSERT_TRUE(engine::NavMesh::CalculatePath(corner(blk), inside, engine::NavMesh::AllAreas, path)) << b.name;
        EXPECT_EQ(path.status, engine::NavMeshPathStatus::Complete) << b.name;
    }
}

TEST_F(CityWorld, NoColliderStandsOnTheCarriageway) {
    // Ground is not in the mask, or the road surface and curbs could count as obstacles.
    const int solid = GameLayers::Mask({GameLayers::World, GameLayers::Props});
    int checked = 0;
    for (const content::Surface& s : City().surfaces) {
        if (!content::IsCarriageway(s.kind)) continue;
        engine::Vec2 c = s.rect.Center();
        // The box reaches from 0.2 m to 3.2 m above zero, roughly the space a car takes up. It is
        // 5 cm smaller on each side, so things that merely touch the edge do not count: an 8 m
        // wide lane gives a half width of 3.95 m.
        Vec3 half{s.rect.Width() * 0.5f - 0.05f, 1.5f, s.rect.Depth() * 0.5f - 0.05f};
        auto hits = engine::Physics::OverlapBox({c.x, 1.7f, c.y}, half, engine::QuatIdentity(), solid);
        EXPECT_TRUE(hits.empty()) << content::SurfaceKindName(s.kind) << " at " << c.x << "," << c.y << " holds "
                                  << (hits.empty() ? std::string() : hits.front()->GetObject().Name());
        ++checked;
    }
    // Without this the test would pass on a city where the loop found no carriageway.
    EXPECT_GT(checked, 100);
    // What stands on the blocks is solid: a ray down onto a building stops on its roof, one onto
    // a sidewalk on the curb.
    const content::Building& b = City().buildings.front();
    engine::Vec2 c = b.footprint.Center();
    engine::RaycastHit hit;
    // Starts at 200 m, above the roof, so the first thing struck from there should be the
    // building's top.
    ASSERT_TRUE(engine::Physics::Raycast({c.x, 200, c.y}, {0, -1, 0}, hit, 400));
    EXPECT_NEAR(hit.point.y, CityLayout::CurbHeight + b.height, 0.3f);
    EXPECT_EQ(hit.object->Layer(), GameLayers::World);
    const content::CityBlock& blk = City().blocks.front();
    // Only Ground is in the mask, so a prop standing on that corner cannot stop the ray.
    ASSERT_TRUE(engine::Physics::Raycast({blk.outer.minX + 2, 10, blk.outer.minZ + 2}, {0, -1, 0}, hit, 20,
                                         GameLayers::Mask({GameLayers::Ground})));
    EXPECT_NEAR(hit.point.y, CityLayout::CurbHeight, 0.01f);
}

// What a shot strikes is made of the right stuff: roads of asphalt, curbs and buildings of
// concrete, shop windows of glass, benches of wood, lamps of metal.
TEST_F(CityWorld, ShotsStrikeTheMaterialOfWhatTheyHit) {
    // Gives the surface id of the first thing the ray meets. The collider may sit on a child
    // object, so the surface is looked for up through its parents. "miss" means nothing was hit
    // and "none" that the hit object has no surface data, which tells the two failures apart in
    // the output.
    auto idAlong = [](Vec3 from, Vec3 dir, int mask = engine::LayerMask::AllLayers) -> std::string {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(from, dir, hit, 400.0f, mask)) return "miss";
        const game::Surface* s = hit.collider->GetComponentInParent<game::Surface>(true);
        return s && s->data ? s->data->id : "none";
    };
    const Vec3 down{0, -1, 0};
    for (const content::Surface& s : City().surfaces) {
        if (!content::IsCarriageway(s.kind)) continue;
        const engine::Vec2 c = s.rect.Center();
        EXPECT_EQ(idAlong({c.x, 5, c.y}, down, GameLayers::Mask({GameLayers::Ground})), "Asphalt");
        // One stretch of road is enough here.
        break;
    }
    const content::CityBlock& blk = City().blocks.front();
    EXPECT_EQ(idAlong({blk.outer.minX + 2, 10, blk.outer.minZ + 2}, down, GameLayers::Mask({GameLayers::Ground})),
              "Concrete");
    const content::Building& b = City().buildings.front();
    EXPECT_EQ(idAlong({b.footprint.Center().x, 200, b.footprint.Center().y}, down), "Concrete");

    int windows = 0;
    for (const content::Building& shop : City().buildings) {
        const auto spans = content::ShopWindowSpans(shop);
        if (spans.empty()) continue;
        // Aims at the middle of the first window span, away from the frame and the wall beside it.
        const float u = (spans.front().x + spans.front().y) * 0.5f;
        // The two points lie 1 m on either side of the facade line, so the ray starts in the
        // street and crosses the glass within its first metre or so.
        const engine::Vec2 out = content::detail::FacadePoint(shop.footprint, shop.street, u, -1.0f);
        const engine::Vec2 in = content::detail::FacadePoint(shop.footprint, shop.street, u, 1.0f);
        const float y = CityLayout::CurbHeight + 1.5f;
        const Vec3 dir = glm::normalize(Vec3(in.x - out.x, 0, in.y - out.y));
        EXPECT_EQ(idAlong({out.x, y, out.y}, dir, GameLayers::Mask({GameLayers::World})), "Glass") << shop.name;
        // Five shops are a sufficient sample, and the check below also fails if the city has fewer
        // than five with windows.
        if (++windows == 5) break;
    }
    EXPECT_EQ(windows, 5);

    std::map<content::PropKind, std::string> seen;
    for (const content::Prop& p : City().props) {
        // Only the first prop of each kind is struck.
        if (seen.count(p.kind)) continue;
        const Vec3 size = content::PropSize(p.kind);
        // The ray starts 1 m above the prop's top: for one 0.9 m high that is 1.9 m above its
        // base. World stays in the mask, so something built over the prop would be struck first
        // and show up as the wrong material.
        seen[p.kind] = idAlong(p.position + Vec3(0, size.y + 1.0f, 0), down,
                               GameLayers::Mask({GameLayers::Props, GameLayers::World}));
    }
    EXPECT_EQ(seen[content::PropKind::Bench], "Wood");
    EXPECT_EQ(seen[content::PropKind::Lamp], "Metal");
    EXPECT_EQ(seen[content::PropKind::Hydrant], "Metal");
}

TEST_F(CityWorld, TrafficAndPedestrianObjectsCarryTheNetwork) {
    auto nodes = GetScene().FindObjectsOfType<game::TrafficNode>(true);
    ASSERT_EQ(nodes.size(), City().trafficNodes.size());
    for (game::TrafficNode* n : nodes) {
        // No dead ends: a car must have somewhere to go from every node.
        ASSERT_FALSE(n->Next().empty()) << n->GetObject().Name();
        for (const auto& l : n->Next()) {
            ASSERT_TRUE(l.node.IsSet());
            EXPECT_GT(l.weight, 0);
            // Links must be longer than the layout's own minimum, which also rules out a node
            // linked to itself.
            EXPECT_GT(glm::distance(l.node->GetTransform().Position(), n->GetTransform().Position()),
                      CityLayout::MinTrafficLinkLength);
        }
    }
    size_t inRoutes = 0;
    for (game::TrafficPath* p : GetScene().FindObjectsOfType<game::TrafficPath>(true)) inRoutes += p->Nodes().size();
    // The lengths of all routes must add up to the number of nodes, so a node left out of the
    // routes, or one listed twice, breaks the sum.
    EXPECT_EQ(inRoutes, nodes.size());
    auto zones = GetScene().FindObjectsOfType<game::ZoneAnchor>(true);
    ASSERT_EQ(zones.size(), City().zones.size());
    for (game::ZoneAnchor* z : zones) {
        ASSERT_TRUE(z->definition);
        // A zone needs both its settings and a group of points for its pedestrians to walk to.
        ASSERT_TRUE(z->poiGroup.IsSet());
        EXPECT_FALSE(z->poiGroup->points.empty());
    }
    // The development marker names are reserved for objects that a clean-up removes.
    for (const char* reserved : {"TrafficNodeCube", "PedTrafficNodeCube", "PedestrianCube"}) {
        EXPECT_EQ(GetScene().FindObject(reserved, true), nullptr) << reserved;
    }
}

TEST_F(CityWorld, CityDrawsWithFewMaterialsAndSharedPropMeshes) {
    std::set<const engine::Material*> materials;
    // Renderers with the same mesh and the same material count as one batch. Pointers are
    // compared, so two identical meshes built separately would count as two.
    std::set<std::pair<const engine::Mesh*, const engine::Material*>> batches;
    int renderers = 0;
    for (auto* r : GetScene().FindObjectsOfType<engine::MeshRenderer>()) {
        materials.insert(r->SharedMaterial().get());
        batches.insert({r->GetMesh().get(), r->SharedMaterial().get()});
        ++renderers;
    }
    // Makes sure there is enough in the scene for the low counts below to mean something.
    EXPECT_GT(renderers, 500);
    // The whole city shares a single material object, so an object given its own copy fails here.
    EXPECT_EQ(materials.size(), 1u);
    // Blocks, ground, markings, edge and one batch per kind of prop.
    EXPECT_LT(batches.size(), 60u);
}

// One pair of layers and whether they should collide; the reason is printed when the check fails.
struct LayerCase {
    int a, b;
    bool collide;
    const char* why;
};

TEST_F(CityWorld, LayerTableNamesWhatTheGameLooksUp) {
    for (const char* name : {"VehicleHitbox", "PropsAfterHit", "Ragdoll", "RagdollLight", "Shell", "Ground", "World",
                             "Player", "Character", "Vehicle", "Props", "MoneyPickup"}) {
        // A negative index means that the name is unknown.
        EXPECT_GE(engine::LayerMask::NameToLayer(name), 0) << name;
    }
    // The number itself is fixed here, not just the name, so moving the layer in the table fails.
    EXPECT_EQ(engine::LayerMask::NameToLayer("MoneyPickup"), 10);
    using L = GameLayers;
    const LayerCase cases[] = {
        {L::Player, L::Ground, true, "the player stands on the ground"},
        {L::Vehicle, L::World, true, "cars crash into buildings"},
        {L::VehicleHitbox, L::Character, true, "cars hit people"},
        {L::VehicleHitbox, L::Props, true, "cars knock props"},
        {L::VehicleHitbox, L::World, false, "the hitbox ignores buildings"},
        {L::VehicleHitbox, L::Vehicle, false, "the hitbox ignores cars"},
        {L::PropsAfterHit, L::Ground, true, "knocked props fall on the ground"},
        {L::PropsAfterHit, L::Player, false, "knocked props do not block the player"},
        {L::PropsAfterHit, L::VehicleHitbox, false, "a knocked prop is not hit again"},
        {L::Ragdoll, L::World, true, "bodies rest on the world"},
        {L::RagdollLight, L::Character, false, "limbs do not push people"},
        {L::Shell, L::Player, false, "shells do not hit the player"},
        {L::MoneyPickup, L::Player, true, "the player collects coins"},
        {L::MoneyPickup, L::Character, false, "NPCs do not collect coins"},
    };
    for (const LayerCase& c : cases) {
        EXPECT_EQ(engine::Physics::GetLayerCollision(c.a, c.b), c.collide) << c.why;
        // Asked in both orders, because a collision rule has to be the same whichever layer comes
        // first.
        EXPECT_EQ(engine::Physics::GetLayerCollision(c.b, c.a), c.collide) << c.why;
    }
}

}  // namespace
