// Rays, casts and overlaps against a small static scene: masks, the trigger rule, sorting,
// one hit per collider, casts that start inside a shape, and fixed-size result buffers.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/Core/Random.h"

using namespace engine;
using physics_test::NameOf;

namespace {

// A layer index, not a mask: queries need it shifted, as in 1 << WallLayer.
constexpr int WallLayer = 8;

// Triangles of a closed box (both faces a ray crosses are in it).
void BoxMesh(const Vec3& half, std::vector<Vec3>& v, std::vector<int>& idx) {
    // The three low bits of i choose the sign on x, y and z, so corner 5 (binary 101) is (+x, -y,
    // +z). The face table below relies on this numbering.
    for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z});
    // Faces in the order -x, +x, -y, +y, -z, +z, four corners each, walked round the edge. For
    // each face the cross product of its first two edges points into the box; keep that sense the
    // same on all six when editing.
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    // Splits each quad along its first-to-third diagonal, which gives 12 triangles and 36 indices.
    // The indices count from 0, so v must be empty on entry.
    for (auto& f : faces) idx.insert(idx.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
}

class QueryTest : public physics_test::PhysicsFixture {
protected:
    // Each near face lies half a thickness in front of its centre, which gives the distances the
    // tests expect: Trigger 2.5, WallA 4.5, Slab 6.5 and WallB 9.5. Moving or resizing anything
    // here changes those numbers throughout.
    void SetUp() override {
        PhysicsFixture::SetUp();
        // Along +z from (0, 1, 0): a trigger, a wall on layer 8, a triangle-mesh slab, a wall.
        Object* trigger = StaticBox("Trigger", {0, 1, 3}, {1, 1, 1});
        trigger->GetComponent<Collider>()->SetTrigger(true);
        StaticBox("WallA", {0, 1, 5}, {4, 4, 1})->SetLayer(WallLayer);
        Object* slab = Create("Slab");
        slab->GetTransform().SetPosition({0, 1, 7});
        std::vector<Vec3> v;
        std::vector<int> idx;
        BoxMesh({0.5f, 0.5f, 0.5f}, v, idx);
        slab->AddComponent<MeshCollider>(v, idx, false);
        StaticBox("WallB", {0, 1, 10}, {4, 4, 1});
    }
    const Vec3 origin{0, 1, 0};
    const Vec3 forward{0, 0, 1};
};

// One ray setup with its expected result. Rays start at z 0 and run along +z, so distance is also
// the expected z of the hit point; it is not read when no hit is expected.
struct RayCase {
    const char* what;
    int mask;
    QueryTriggerInteraction triggers;
    bool globalTriggers;
    float maxDistance;
    const char* expected;  // "" for no hit
    float distance;
};

TEST_F(QueryTest, RaycastFollowsMaskTriggerRuleAndDistance) {
    const RayCase cases[] = {
        {"triggers hit by the global default", LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, true,
         Infinity, "Trigger", 2.5f},
        {"global default off", LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, false, Infinity,
         "WallA", 4.5f},
        {"ignore triggers", LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, true, Infinity, "WallA", 4.5f},
        {"collide beats the global default", LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::Collide, false,
         Infinity, "Trigger", 2.5f},
        {"mask leaves out the wall layer", ~(1 << WallLayer), QueryTriggerInteraction::Ignore, true, Infinity, "Slab", 6.5f},
        {"mask of the wall layer only", 1 << WallLayer, QueryTriggerInteraction::Collide, true, Infinity, "WallA", 4.5f},
        {"ray too short", LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, true, 4.0f, "", 0.0f},
        {"zero mask", 0, QueryTriggerInteraction::Collide, true, Infinity, "", 0.0f},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each row because the setting is global and the rows differ. It matters
        // only to the UseGlobal rows; the Ignore and Collide rows carry the opposite value or a
        // neutral one to show that it is overruled.
        Physics::SetQueriesHitTriggers(c.globalTriggers);
        RaycastHit hit;
        bool got = Physics::Raycast(origin, forward, hit, c.maxDistance, c.mask, c.triggers);
        EXPECT_EQ(got, c.expected[0] != '\0');
        // On a miss this also demands that the hit holds no object, since NameOf gives "" only for
        // a null object or an empty name.
        EXPECT_EQ(NameOf(hit), c.expected);
        if (got) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
            EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
            EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
            // The scene has no bodies, so a hit on a static collider must leave this reference
            // empty.
            EXPECT_FALSE(hit.rigidbody);
        }
    }
}

TEST_F(QueryTest, RaycastAllSortsAndReportsEachColliderOnce) {
    std::vector<RaycastHit> hits = Physics::RaycastAll(origin, forward, 50.0f, LayerMask::AllLayers,
                                                       QueryTriggerInteraction::Collide);
    // Stops the test on a wrong count, since the loop below indexes four-entry arrays by
    // hits.size().
    ASSERT_EQ(hits.size(), 4u);  // the slab's mesh is crossed twice but reported once
    const char* names[] = {"Trigger", "WallA", "Slab", "WallB"};
    const float dist[] = {2.5f, 4.5f, 6.5f, 9.5f};
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(NameOf(hits[i]), names[i]);
        EXPECT_NEAR(hits[i].distance, dist[i], 1e-3f);
    }
    // Index 2 is the slab, the one mesh in the row, so its hit must name a triangle.
    EXPECT_GE(hits[2].triangleIndex, 0);
}

// Asks one collider directly, so the trigger, WallA and the slab in front of WallB do not block
// the ray. The range still counts: WallB's face is at 9.5, so a limit of 9 misses.
TEST_F(QueryTest, ColliderRaycastTestsThatColliderAlone) {
    Collider* wallB = GetScene().FindObject("WallB")->GetComponent<Collider>();
    RaycastHit hit;
    ASSERT_TRUE(wallB->Raycast(origin, forward, hit, 50.0f));  // through everything in front of it
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_EQ(hit.collider.Get(), wallB);
    EXPECT_FALSE(wallB->Raycast(origin, -forward, hit, 50.0f));
    EXPECT_FALSE(wallB->Raycast(origin, forward, hit, 9.0f));
}

// The spans are made shorter than the arrays behind them, so a write past the end lands in a slot
// the test can inspect.
TEST_F(QueryTest, FixedSizeBuffersKeepTheNearestAndNeverOverflow) {
    std::array<RaycastHit, 3> buffer;
    Object* sentinel = Create("Sentinel");
    // Marks the slot just outside the two-element span; it must still hold this object after the
    // query.
    buffer[2].object = Ref<Object>(sentinel);
    int n = Physics::RaycastNonAlloc(origin, forward, std::span<RaycastHit>(buffer.data(), 2), 50.0f,
                                     LayerMask::AllLayers, QueryTriggerInteraction::Collide);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(NameOf(buffer[0]), "Trigger");
    EXPECT_EQ(NameOf(buffer[1]), "WallA");
    EXPECT_EQ(NameOf(buffer[2]), "Sentinel");

    std::array<Collider*, 3> found{nullptr, nullptr, nullptr};
    // The sphere reaches from z -1 to 11 and touches all four colliders, but there is room for
    // one. WallA must win because the centre lies within it, at distance 0.
    n = Physics::OverlapSphereNonAlloc({0, 1, 5}, 6.0f, std::span<Collider*>(found.data(), 1), LayerMask::AllLayers,
                                       QueryTriggerInteraction::Collide);
    EXPECT_EQ(n, 1);
    ASSERT_NE(found[0], nullptr);
    EXPECT_EQ(found[0]->GetObject().Name(), "WallA");  // the centre is inside it
    EXPECT_EQ(found[1], nullptr);
    // An empty span is a valid argument: nothing can be stored, so the count is 0 even though the
    // ray crosses colliders.
    EXPECT_EQ(Physics::RaycastNonAlloc(origin, forward, std::span<RaycastHit>(), 50.0f), 0);
}

TEST_F(QueryTest, CastsThatStartInsideReportDistanceZeroWithOutwardNormal) {
    // Centre 0.3 behind the trigger's near face: pushed out through that face.
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 1, 2.8f}, 0.1f, forward, hit, 20.0f, LayerMask::AllLayers,
                                    QueryTriggerInteraction::Collide));
    EXPECT_EQ(NameOf(hit), "Trigger");
    // Compared exactly, not within a tolerance: an overlap at the start must report 0 itself, not
    // a small sweep distance.
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_GT(glm::dot(hit.normal, Vec3(0, 0, -1)), 0.9f);

    // Deep inside a wall: still distance 0, and a unit normal.
    ASSERT_TRUE(Physics::SphereCast({0, 1, 5}, 0.2f, forward, hit, 20.0f, LayerMask::AllLayers,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(NameOf(hit), "WallA");
    EXPECT_EQ(hit.distance, 0.0f);
    // The centre is 0.5 from both z faces of the wall, so either direction is a fair way out. Only
    // the length is checked.
    EXPECT_NEAR(glm::length(hit.normal), 1.0f, 1e-3f);

    // All hits: the one we start in at 0, then the rest at their sweep distances.
    std::vector<RaycastHit> all = Physics::SphereCastAll({0, 1, 2.8f}, 0.1f, forward, 20.0f, LayerMask::AllLayers,
                                                         QueryTriggerInteraction::Collide);
    // WallB is the fourth hit; its place is counted but its distance is not checked.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(NameOf(all[0]), "Trigger");
    EXPECT_EQ(all[0].distance, 0.0f);
    EXPECT_EQ(NameOf(all[1]), "WallA");
    // The distance is how far the sphere's centre travels until its front touches: face 4.5, less
    // radius 0.1, less start 2.8, is 1.6. The slab works out the same way to 3.6.
    EXPECT_NEAR(all[1].distance, 4.5f - 0.1f - 2.8f, 2e-3f);
    EXPECT_EQ(NameOf(all[2]), "Slab");
    EXPECT_NEAR(all[2].distance, 6.5f - 0.1f - 2.8f, 2e-3f);
}

TEST_F(QueryTest, SphereAndCapsuleCastsStopAtTheSurface) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(origin, 0.5f, forward, hit, 20.0f, LayerMask::AllLayers,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(NameOf(hit), "WallA");
    // The sphere's centre stops one radius short of the face, 4.5 - 0.5, while the contact point
    // below lies on the face itself at 4.5.
    EXPECT_NEAR(hit.distance, 4.0f, 2e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 2e-3f);
    EXPECT_GT(glm::dot(hit.normal, Vec3(0, 0, -1)), 0.99f);

    // The two points are the centres of the capsule's end spheres, one above the other. With WallA
    // masked out and the trigger ignored, the slab is the first thing in the way.
    ASSERT_TRUE(Physics::CapsuleCast({0, 0.5f, 0}, {0, 1.5f, 0}, 0.4f, forward, hit, 20.0f, ~(1 << WallLayer),
                                     QueryTriggerInteraction::Ignore));
    EXPECT_EQ(NameOf(hit), "Slab");
    EXPECT_NEAR(hit.distance, 6.5f - 0.4f, 2e-3f);
    // Behind the origin there is nothing to hit, so this shows that the sweep goes one way only.
    EXPECT_FALSE(Physics::SphereCast(origin, 0.5f, -forward, hit, 20.0f));
    EXPECT_FALSE(Physics::SphereCast(origin, 0.5f, Vec3(0.0f), hit, 20.0f));  // no direction
}

TEST_F(QueryTest, OverlapsReportEachColliderOnceNearestFirst) {
    // A body of two child colliders, far box created before near box, and a big triangle mesh.
    Object* crate = Create("Crate");
    // Placed 30 units along x so that the colliders from SetUp lie out of the query's reach and
    // cannot join the result.
    crate->GetTransform().SetPosition({30, 1, 0});
    for (float x : {-0.5f, 0.5f}) {
        Object* part = Create(x < 0 ? "CrateLeft" : "CrateRight", &crate->GetTransform());
        part->GetTransform().SetLocalPosition({x, 0, 0});
        // At 0.9 wide and 0.5 off centre, the parts span x 29.05 to 29.95 and 30.05 to 30.95. Seen
        // from x 32, their nearest faces are therefore 2.05 and 1.05 away.
        part->AddComponent<BoxCollider>(Vec3(0.9f));
    }
    // The body goes on the parent after the children have their colliders; both must still report
    // it as theirs.
    crate->AddComponent<Rigidbody>()->SetKinematic(true);
    StaticBox("Far", {34, 1, 0}, {1, 1, 1});
    StaticBox("Near", {31.8f, 1, 0}, {0.2f, 0.2f, 0.2f});
    Object* floor = Create("Floor");
    std::vector<Vec3> v;
    std::vector<int> idx;
    // An 11 by 11 grid of points at y 0, one unit apart, covering x 25 to 35 and z -5 to 5.
    for (int z = 0; z <= 10; ++z) {
        for (int x = 0; x <= 10; ++x) v.push_back({25.0f + x, 0.0f, -5.0f + z});
    }
    for (int z = 0; z < 10; ++z) {
        for (int x = 0; x < 10; ++x) {
            // Row z starts at index z * 11, so a + 1 is the next point along x and a + 11 the next
            // along z. Each cell gives two triangles, 200 in all, yet the floor must appear once
            // in the result.
            int a = z * 11 + x;
            idx.insert(idx.end(), {a, a + 11, a + 1, a + 1, a + 11, a + 12});
        }
    }
    floor->AddComponent<MeshCollider>(v, idx, false);

    std::vector<Collider*> found = Physics::OverlapSphere({32, 1, 0}, 2.6f);
    std::vector<std::string> names;
    for (Collider* c : found) names.push_back(c->GetObject().Name());
    // Nearest points: Near 0.1, Floor 1 (its bounds), CrateRight 1.05, Far 1.5, CrateLeft 2.05.
    EXPECT_EQ(names, (std::vector<std::string>{"Near", "Floor", "CrateRight", "Far", "CrateLeft"}));
    for (Collider* c : found) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test that picks both crate parts.
        if (c->GetObject().Name().rfind("Crate", 0) == 0) {
            EXPECT_EQ(c->AttachedRigidbody(), crate->GetComponent<Rigidbody>());
        }
    }
}

// Flat, the bar covers y 0.95 to 1.05 and misses the lamp, which spans 2.25 to 2.75. Turned 90
// degrees about z it covers y -1 to 3 and passes through it.
TEST_F(QueryTest, OrientedBoxOverlapUsesItsRotation) {
    StaticBox("Lamp", {40, 2.5f, 0}, {0.5f, 0.5f, 0.5f});
    const Vec3 half(2.0f, 0.05f, 0.05f);  // a long thin bar along its x axis, centred at y 1
    EXPECT_TRUE(Physics::OverlapBox({40, 1, 0}, half).empty());
    std::vector<Collider*> up = Physics::OverlapBox({40, 1, 0}, half, AngleAxis(90.0f, Vec3(0, 0, 1)));
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0]->GetObject().Name(), "Lamp");
    EXPECT_TRUE(Physics::CheckBox({40, 1, 0}, half, AngleAxis(90.0f, Vec3(0, 0, 1))));
}

TEST_F(QueryTest, OverlapsFollowMaskAndTriggerRule) {
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->GetObject().Name());
        return out;
    };
    // A sphere touching the trigger and WallA only.
    const Vec3 c(0, 1, 3.9f);
    // The sphere spans z 2.9 to 4.9. The trigger's far face at 3.5 is 0.4 away and WallA's near
    // face at 4.5 is 0.6 away, hence the order.
    EXPECT_EQ(names(Physics::OverlapSphere(c, 1.0f, LayerMask::AllLayers, QueryTriggerInteraction::Collide)),
              (std::vector<std::string>{"Trigger", "WallA"}));
    EXPECT_EQ(names(Physics::OverlapSphere(c, 1.0f, LayerMask::AllLayers, QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"WallA"}));
    // The mask removes WallA and the trigger rule removes the trigger, so both filters have to
    // apply together to leave nothing.
    EXPECT_EQ(names(Physics::OverlapSphere(c, 1.0f, ~(1 << WallLayer), QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{}));
    EXPECT_TRUE(Physics::CheckSphere(c, 1.0f, LayerMask::AllLayers, QueryTriggerInteraction::Ignore));
    // This sphere ends at z 1.5, short of the trigger's near face at 2.5, so it finds nothing even
    // with triggers included.
    EXPECT_FALSE(Physics::CheckSphere({0, 1, 1}, 0.5f, LayerMask::AllLayers, QueryTriggerInteraction::Collide));
    // Non-finite input finds nothing rather than failing.
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(NAN, 0, 0), 1.0f).empty());
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vec3(0, INFINITY, 0), forward, hit));
}

TEST_F(QueryTest, QueriesSeeCollidersChangedThisFrame) {
    // A disabled collider leaves the queries at once; re-enabled it is back.
    Collider* wall = GetScene().FindObject("WallA")->GetComponent<Collider>();
    wall->SetEnabled(false);
    RaycastHit hit;
    // No step runs between the switch and this ray. Triggers are ignored so that the slab, next in
    // line behind WallA, becomes the first hit.
    ASSERT_TRUE(Physics::Raycast(origin, forward, hit, 50.0f, LayerMask::AllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(NameOf(hit), "Slab");
    wall->SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast(origin, forward, hit, 50.0f, LayerMask::AllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(NameOf(hit), "WallA");
    // A moved static collider is found at its new place after the next step.
    wall->GetTransform().SetPosition({0, 1, 1});
    // The wall's centre is now at z 1, which puts its near face at 0.5, ahead of everything else.
    Steps(1);
    ASSERT_TRUE(Physics::Raycast(origin, forward, hit, 50.0f, LayerMask::AllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(NameOf(hit), "WallA");
    EXPECT_NEAR(hit.distance, 0.5f, 1e-3f);
}

}  // namespace

// Nearest-hit casts filter as hits come in: a car-like caster (a body with a child collider)
// that the cast starts inside, a kerb edge whose normal faces up, then the shared scene.
class NearestCastTest : public QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        car = &DynamicBox("Car", origin, {2, 1, 2})->GetObject();
        Object* bumper = Create("Bumper", &car->GetTransform());
        bumper->GetTransform().SetLocalPosition({0, 0, 1.2f});
        bumper->AddComponent<BoxCollider>(Vec3(2, 0.5f, 0.4f));
        // Top at 0.6, near face at 1.5: a 0.5 sphere at height 1 meets its edge with a normal
        // of (0, 0.8, -0.6), 1.2 along.
        StaticBox("Kerb", {0, 0.3f, 2.0f}, {4, 0.6f, 1});
    }
    Object* car = nullptr;
};

struct NearestCase {
    const char* what;
    int mask;
    QueryTriggerInteraction triggers;
    bool excludeCar;
    float skipNormalY;
    float maxDistance;
    const char* expected;  // "" for no hit
    float distance;
    bool skipped;
};

TEST_F(NearestCastTest, SphereCastNearestFiltersInsideTheSweep) {
    constexpr int All = LayerMask::AllLayers;
    constexpr auto Ignore = QueryTriggerInteraction::Ignore;
    const NearestCase cases[] = {
        {"own car and the kerb's top left out", All, Ignore, true, 0.65f, 20, "WallA", 4.0f, true},
        {"without the exclusion the car is hit where the cast starts", All, Ignore, false, Infinity, 20, "Car", 0.0f, false},
        // Inside the car the way out is through its top: an up-facing start is passed over too.
        {"the car's own body pushes the sphere out upwards", All, Ignore, false, 0.65f, 20, "Bumper", 0.5f, true},
        {"without the normal rule the kerb edge is the nearest", All, Ignore, true, Infinity, 20, "Kerb", 1.2f, false},
        {"triggers by request", All, QueryTriggerInteraction::Collide, true, 0.65f, 20, "Trigger", 2.0f, true},
        {"the mask passes over the wall to the mesh", ~(1 << WallLayer), Ignore, true, 0.65f, 20, "Slab", 6.0f, true},
        {"nothing within the distance", All, Ignore, true, 0.65f, 3.5f, "", 0.0f, true},
        {"zero mask", 0, QueryTriggerInteraction::Collide, true, 0.65f, 20, "", 0.0f, false},
    };
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(c.what);
        CastFilter f;
        f.layerMask = c.mask;
        f.triggers = c.triggers;
        f.excludeHierarchy = c.excludeCar ? &car->GetTransform() : nullptr;
        f.skipNormalYAtLeast = c.skipNormalY;
        RaycastHit hit;
        bool skipped = !c.skipped;
        const bool got = Physics::SphereCastNearest(origin, 0.5f, forward, hit, c.maxDistance, f, &skipped);
        EXPECT_EQ(got, c.expected[0] != '\0');
        EXPECT_EQ(NameOf(hit), c.expected);
        EXPECT_EQ(skipped, c.skipped);
        if (got) {
            // The kerb's edge is found by an iterative cast: centimetres, not tenths of a millimetre.
            EXPECT_NEAR(hit.distance, c.distance, NameOf(hit) == "Kerb" ? 0.05f : 3e-3f);
            EXPECT_NEAR(glm::length(hit.normal), 1.0f, 1e-3f);
            EXPECT_LT(hit.normal.y, c.skipNormalY);
        }
    }
    // The same nearest hit as the collecting cast that the driver used before.
    RaycastHit a;
    ASSERT_TRUE(Physics::SphereCastNearest(origin, 0.5f, forward, a, 20, CastFilter{All, Ignore, &car->GetTransform(), Infinity}));
    std::vector<RaycastHit> all = Physics::SphereCastAll(origin, 0.5f, forward, 20, All, Ignore);
    auto other = std::find_if(all.begin(), all.end(), [&](const RaycastHit& h) { return !h.GetTransform()->IsChildOf(&car->GetTransform()); });
    ASSERT_NE(other, all.end());
    EXPECT_EQ(NameOf(*other), "Kerb");
    EXPECT_NEAR(a.distance, other->distance, 1e-4f);
    EXPECT_NEAR(glm::distance(a.normal, other->normal), 0.0f, 1e-4f);
}

TEST_F(NearestCastTest, BoxCastNearestUsesItsOrientationAndRefusesBadInput) {
    const CastFilter f{LayerMask::AllLayers, QueryTriggerInteraction::Ignore, &car->GetTransform(), 0.65f};
    RaycastHit hit;
    // Bottom at 0.7: clear of the kerb.
    ASSERT_TRUE(Physics::BoxCastNearest(origin, Vec3(0.3f), forward, hit, QuatIdentity(), 20, f));
    EXPECT_EQ(NameOf(hit), "WallA");
    EXPECT_NEAR(hit.distance, 4.2f, 3e-3f);
    // Turned 45 degrees about y an edge leads, rounded by the box's 4 cm margin.
    ASSERT_TRUE(Physics::BoxCastNearest(origin, Vec3(0.3f), forward, hit, glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0)), 20, f));
    EXPECT_NEAR(hit.distance, 4.5f - (0.26f * std::sqrt(2.0f) + 0.04f), 5e-3f);

    const float nan = std::nanf("");
    EXPECT_FALSE(Physics::BoxCastNearest(origin, Vec3(nan), forward, hit, QuatIdentity(), 20, f));
    EXPECT_FALSE(Physics::BoxCastNearest(origin, Vec3(0.3f), Vec3(0.0f), hit, QuatIdentity(), 20, f));
    EXPECT_FALSE(Physics::SphereCastNearest(Vec3(nan), 0.5f, forward, hit, 20, f));
    EXPECT_FALSE(Physics::SphereCastNearest(origin, nan, forward, hit, 20, f));
    EXPECT_FALSE(Physics::SphereCastNearest(origin, 0.5f, forward, hit, nan, f));
}

// Short rays straight down onto a city-sized box, as a wheel's suspension casts them: every one
// meets the top face, wherever on the box it lands.
using LargeBoxQueryTest = physics_test::PhysicsFixture;
TEST_F(LargeBoxQueryTest, ShortRaysDownNeverMissALargeBox) {
    StaticBox("Land", {0, -1, 0}, {1800, 2, 1800});
    Random rng(7);
    int misses = 0;
    for (int i = 0; i < 4000; ++i) {
        const Vec3 origin(rng.Range(-250.0f, 250.0f), rng.Range(0.3f, 0.6f), rng.Range(-250.0f, 250.0f));
        RaycastHit hit;
        if (!Physics::Raycast(origin, Vec3(0, -1, 0), hit, 0.75f)) {
            ++misses;
            continue;
        }
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
        EXPECT_NEAR(hit.distance, origin.y, 1e-3f);
    }
    EXPECT_EQ(misses, 0);
}
