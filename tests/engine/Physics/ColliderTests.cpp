// Collider geometry: closest points, bounds, exported triangles, mesh validation, shape changes,
// and layer names.
#include <vector>

#include "PhysicsFixture.h"
#include "engine/Core/Log.h"

using namespace engine;

namespace {

// Checks collider geometry through the colliders' own methods and through Physics queries, against
// positions worked out by hand. Most tests create objects, set the transform, add a collider and
// then compare closest points, bounds, exported triangles or ray distances. CubeMesh supplies the
// mesh tests with a cube whose winding is known, and ExpectOutward judges the winding of exported
// triangles. Setter changes are queried straight away, while a changed transform scale gets one
// fixed step before the rays are cast again.
class ColliderTest : public physics_test::PhysicsFixture {};

// Appends a unit cube centred on the origin. Bits 0, 1 and 2 of the vertex number choose the sign
// of x, y and z, so vertex 6 is (-0.5, 0.5, 0.5). The indices count from 0, so `v` must be empty
// on entry.
void CubeMesh(std::vector<Vec3>& v, std::vector<int>& idx) {
    for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    // Splits each quad along its f[0]-f[2] diagonal and reverses the listed order, which runs
    // inward. The first face gives 0, 6, 2, whose cross product is (-1, 0, 0), pointing out of the
    // x = -0.5 side.
    for (auto& f : faces) idx.insert(idx.end(), {f[0], f[2], f[1], f[0], f[3], f[2]});  // outward
}

// Expected points come from the world-space shape: the box's local z half length of 1.5 lies along
// world x, so its far face is at 10 + 1.5 = 11.5. A query point inside a solid shape comes back
// unchanged.
TEST_F(ColliderTest, ClosestPointPerShape) {
    Object* box = Create("Box");
    box->GetTransform().SetPositionAndRotation({10, 0, 0}, AngleAxis(90.0f, Vec3Up()));
    box->GetTransform().SetLocalScale({2, 1, 1});
    auto* bc = box->AddComponent<BoxCollider>(Vec3(1, 2, 3));  // scaled: 2 x 2 x 3, x and z swapped by the turn
    Object* ball = Create("Ball");
    ball->GetTransform().SetLocalScale(Vec3(3.0f));
    auto* sc = ball->AddComponent<SphereCollider>(0.5f, Vec3(0, 1, 0));  // radius 1.5 at (0, 3, 0)
    Object* pill = Create("Pill");
    pill->GetTransform().SetPosition({0, 0, 20});
    auto* cc = pill->AddComponent<CapsuleCollider>(0.5f, 3.0f, CapsuleCollider::X);  // segment x in [-1, 1]
    std::vector<Vec3> v;
    std::vector<int> idx;
    CubeMesh(v, idx);
    Object* hull = Create("Hull");
    hull->GetTransform().SetPosition({-10, 0, 0});
    auto* hc = hull->AddComponent<MeshCollider>(v, idx, true);
    Object* tri = Create("Tri");
    tri->GetTransform().SetPosition({-20, 0, 0});
    auto* tc = tri->AddComponent<MeshCollider>(v, idx, false);

    struct Case {
        const char* what;
        Collider* c;
        Vec3 query;
        Vec3 expected;
    } cases[] = {
        {"box face (turned: local z is world x)", bc, {20, 0, 0}, {11.5f, 0, 0}},
        {"box corner", bc, {20, 5, 5}, {11.5f, 1, 1}},
        {"inside the box", bc, {10.5f, 0.2f, 0}, {10.5f, 0.2f, 0}},
        {"scaled sphere", sc, {0, 3, 10}, {0, 3, 1.5f}},
        {"inside the sphere", sc, {0, 3.5f, 0}, {0, 3.5f, 0}},
        {"capsule side", cc, {0.5f, 5, 20}, {0.5f, 0.5f, 20}},
        {"capsule cap", cc, {9, 0, 20}, {1.5f, 0, 20}},
        {"convex hull by GJK", hc, {-10, 0, 7}, {-10, 0, 0.5f}},
        {"convex hull corner", hc, {-5, 5, 5}, {-9.5f, 0.5f, 0.5f}},
        {"triangle mesh: its bounds", tc, {-20, 9, 0}, {-20, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 p = Physics::ClosestPoint(c.query, *c.c);
        EXPECT_NEAR(p.x, c.expected.x, 2e-3f);
        EXPECT_NEAR(p.y, c.expected.y, 2e-3f);
        EXPECT_NEAR(p.z, c.expected.z, 2e-3f);
    }
}

TEST_F(ColliderTest, BoundsFollowRotationAndScale) {
    Object* o = Create("Box");
    o->GetTransform().SetPositionAndRotation({1, 2, 3}, AngleAxis(45.0f, Vec3Up()));
    auto* bc = o->AddComponent<BoxCollider>(Vec3(2, 2, 2));
    Aabb b = bc->WorldBounds();
    EXPECT_NEAR(b.Center().x, 1.0f, 1e-4f);
    // At 45 degrees both half sizes of 1 contribute cos 45 to the x extent, which makes 2 * 0.707
    // = sqrt(2). The turn is about y, so the y extent stays 1.
    EXPECT_NEAR(b.Extents().x, std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(b.Extents().y, 1.0f, 1e-4f);
    o->GetTransform().SetLocalScale({1, 3, 1});
    EXPECT_NEAR(bc->WorldBounds().Extents().y, 3.0f, 1e-4f);
    // Clamps the query to the bounds: the centre y of 2 plus the scaled half height of 3 gives 5,
    // while x and z are already inside.
    EXPECT_EQ(bc->ClosestPointOnBounds({1, 100, 3}), Vec3(1, 5, 3));
}

// Every triangle's normal points away from the shape's centre, indices are in range.
void ExpectOutward(const std::vector<Vec3>& v, const std::vector<int>& idx, const Vec3& center) {
    ASSERT_EQ(idx.size() % 3, 0u);
    for (size_t i = 0; i < idx.size(); i += 3) {
        ASSERT_LT(static_cast<size_t>(idx[i + 2]), v.size());
        const Vec3& a = v[static_cast<size_t>(idx[i])];
        const Vec3& b = v[static_cast<size_t>(idx[i + 1])];
        const Vec3& c = v[static_cast<size_t>(idx[i + 2])];
        // Left unnormalised because only the sign of the dot product matters. A zero-area triangle
        // gives 0 and fails too. Comparing with the direction from the centre to the triangle's
        // centroid suits convex shapes such as these.
        Vec3 n = glm::cross(b - a, c - a);
        EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f - center), 0.0f) << "triangle " << i / 3;
    }
}

TEST_F(ColliderTest, AppendTrianglesExportsOutwardWorldTriangles) {
    Object* box = Create("Box");
    box->GetTransform().SetPosition({5, 1, 0});
    Object* ball = Create("Ball");
    ball->GetTransform().SetPosition({0, 2, 0});
    Object* pill = Create("Pill");
    pill->GetTransform().SetPosition({0, 0, 9});
    std::vector<Vec3> v;
    std::vector<int> idx;

    box->AddComponent<BoxCollider>(Vec3(2, 1, 4))->AppendTriangles(v, idx);
    // The faces share the 8 corners, and 6 faces of 2 triangles each need 36 indices.
    EXPECT_EQ(v.size(), 8u);
    EXPECT_EQ(idx.size(), 36u);
    ExpectOutward(v, idx, {5, 1, 0});
    for (const Vec3& p : v) EXPECT_NEAR(std::fabs(p.y - 1.0f), 0.5f, 1e-5f);

    // AppendTriangles adds to the vectors, so without clearing them the box's corners would be
    // measured against the sphere.
    v.clear();
    idx.clear();
    ball->AddComponent<SphereCollider>(1.0f)->AppendTriangles(v, idx);
    EXPECT_GT(idx.size() / 3, 20u);
    ExpectOutward(v, idx, {0, 2, 0});
    for (const Vec3& p : v) EXPECT_NEAR(glm::length(p - Vec3(0, 2, 0)), 1.0f, 1e-4f);

    v.assign(3, Vec3(0.0f));  // appends after what is there
    idx.clear();
    pill->AddComponent<CapsuleCollider>(0.5f, 2.0f)->AppendTriangles(v, idx);
    // The three placeholder vertices take indices 0 to 2, so the capsule's indices must be offset
    // by 3.
    for (int i : idx) EXPECT_GE(i, 3);
    float top = -Infinity;
    for (size_t i = 3; i < v.size(); ++i) top = std::max(top, v[i].y);
    // The height of 2 includes the round caps, so the top is at 1. Adding the 0.5 radius on top of
    // that would give 1.5.
    EXPECT_NEAR(top, 1.0f, 1e-4f);

    // A mirrored mesh keeps its triangles facing out.
    std::vector<Vec3> mv;
    std::vector<int> mi;
    CubeMesh(mv, mi);
    Object* mirrored = Create("Mirrored");
    // Mirroring one axis flips the winding. Triangle 0, 6, 2 moves to x = +0.5 but its cross
    // product is still (-1, 0, 0), now pointing inward, so the export has to reverse the order.
    mirrored->GetTransform().SetLocalScale({-1, 1, 1});
    auto* mc = mirrored->AddComponent<MeshCollider>(mv, mi, false);
    std::vector<Vec3> cv;
    std::vector<int> ci;
    // Check the source cube faces out, then the mirrored export.
    ExpectOutward(mv, mi, Vec3(0.0f));
    mc->AppendTriangles(cv, ci);
    ExpectOutward(cv, ci, Vec3(0.0f));
}

TEST_F(ColliderTest, MeshesAreValidated) {
    // Must exist before the first MakeValidated call so that the warning is captured.
    LogCapture log;
    std::vector<Vec3> v{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    auto kept = CollisionMesh::MakeValidated(v, {0, 1, 2, 0, 1, 7, 2, 2, 1, 0});
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->TriangleCount(), 1);  // out of range, degenerate and the leftover index dropped
    EXPECT_TRUE(log.Contains("bad triangles dropped"));
    // The only triangle uses the NaN vertex, so nothing usable is left and the result is null
    // instead of an empty mesh.
    EXPECT_EQ(CollisionMesh::MakeValidated({{0, 0, 0}, {NAN, 0, 0}, {0, 0, 1}}, {0, 1, 2}), nullptr);
    EXPECT_EQ(CollisionMesh::MakeValidated(v, {}), nullptr);
    // A mesh collider without a mesh is harmless: in the world, hit by nothing.
    Object* o = Create("Empty");
    auto* mc = o->AddComponent<MeshCollider>();
    EXPECT_TRUE(mc->IsInWorld());
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 10.0f));
    // The collider is already in the world, and the new mesh is found by the next query without a
    // step.
    mc->SetMesh(v, {0, 1, 2});
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 10.0f));
}

TEST_F(ColliderTest, ShapeChangesTakeEffectAtOnce) {
    Object* o = StaticBox("Box", {0, 0, 5}, Vec3(1.0f));
    auto* bc = o->GetComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vec3Forward(), hit));
    // The near face is at 5 - 0.5 = 4.5. Growing the z size to 3 brings it to 5 - 1.5 = 3.5, and
    // moving the centre by -1 brings it to 2.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    bc->SetSize({1, 1, 3});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vec3Forward(), hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    bc->SetSize({1, NAN, 1});  // refused
    // One NaN component rejects the whole size, so the earlier value survives in full.
    EXPECT_EQ(bc->Size(), Vec3(1, 1, 3));
    bc->SetCenter({0, 0, -1});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vec3Forward(), hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    // A scaled object gets a scaled shape at the next step: centre 5 - 1.5, half length 2.25.
    o->GetTransform().SetLocalScale({1, 1, 1.5f});
    // The local centre offset of -1 is scaled to -1.5 along with the size, and the step brings
    // both into the shape that the ray tests.
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vec3Forward(), hit));
    EXPECT_NEAR(hit.distance, 3.5f - 2.25f, 1e-3f);
}

TEST_F(ColliderTest, LayerNamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_TRUE(LayerMask::SetLayerName(8, "Vehicle"));
    EXPECT_TRUE(LayerMask::SetLayerName(31, "Last"));
    EXPECT_FALSE(LayerMask::SetLayerName(32, "TooFar"));
    EXPECT_FALSE(LayerMask::SetLayerName(-1, "TooFar"));
    EXPECT_EQ(LayerMask::LayerToName(8), "Vehicle");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // A name with no layer adds no bit, so the result is just bits 8 and 0, which is 257.
    EXPECT_EQ(LayerMask::GetMask({"Vehicle", "Default", "Missing"}), (1 << 8) | 1);
    // Compared as unsigned because bit 31 is the sign bit of a 32-bit int.
    EXPECT_EQ(static_cast<unsigned>(LayerMask::GetMask({"Last"})), 1u << 31);
    EXPECT_TRUE(LayerMask::Contains(LayerMask::GetMask({"Last"}), 31));
    EXPECT_FALSE(LayerMask::Contains(LayerMask::DefaultRaycastLayers, LayerMask::IgnoreRaycastLayer));
    // Objects on the ignore-raycast layer are left out of default queries.
    Object* o = StaticBox("Hidden", {0, 0, 5}, Vec3(1.0f));
    o->SetLayer(LayerMask::IgnoreRaycastLayer);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3Forward()));
    // The same ray with every layer enabled hits the box, which shows that the miss above came
    // from the mask and not from the geometry.
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, Vec3Forward(), Infinity, LayerMask::AllLayers));
    // Layer names are set through static calls and belong to no scene object, so this reset is
    // what removes "Vehicle".
    Physics::ResetSettings();
    EXPECT_EQ(LayerMask::NameToLayer("Vehicle"), -1);
}

}  // namespace
