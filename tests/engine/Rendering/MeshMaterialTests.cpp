// Meshes (primitives, validity, merging) and materials (named properties, instances).
#include <gtest/gtest.h>

#include <functional>

#include "support/RenderFixture.h"
#include "engine/Core/Log.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/Mesh.h"
#include "engine/Rendering/MeshRenderer.h"

using namespace engine;

namespace {

// Checks meshes and materials as data, by reading back vertices, indices, bounds and properties
// rather than pixels. One parameterised test runs the same geometry checks over a table of
// built-in shapes, and the other mesh tests build, spoil or merge small meshes. Winding is judged
// throughout by the sign of a dot product between a triangle's cross product and a direction known
// to point outwards. The material tests go through property names, and the renderer tests join
// both halves: which material a renderer holds, and how its bounds follow mesh and transform.
struct PrimitiveCase {
    const char* name;
    // Returns a reference to a shared pointer, so two calls can be compared to show that they give
    // the same mesh.
    const std::shared_ptr<const Mesh>& (*get)();
    Vec3 size;  // expected bounds size
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PrimitiveCase. Without it a failing parameter is printed as raw bytes.
void PrintTo(const PrimitiveCase& c, std::ostream* os) {
    *os << c.name;
}

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

// Every triangle faces outwards (its clockwise normal agrees with the vertex normals and
// points away from the centre) and the mesh has the documented size.
TEST_P(PrimitiveTest, FacesOutwardAndHasItsSize) {
    const Mesh& m = *GetParam().get();
    std::string why;
    // Stops the test on failure, because the loop below uses the indices without a range check.
    ASSERT_TRUE(m.IsValid(&why)) << why;
    ASSERT_GT(m.TriangleCount(), 0u);
    EXPECT_EQ(m.Normals().size(), m.VertexCount());
    EXPECT_EQ(m.UVs().size(), m.VertexCount());
    Vec3 size = m.LocalBounds().Size();
    EXPECT_NEAR(size.x, GetParam().size.x, 1e-4f);
    EXPECT_NEAR(size.y, GetParam().size.y, 1e-4f);
    EXPECT_NEAR(size.z, GetParam().size.z, 1e-4f);
    EXPECT_NEAR(glm::length(m.LocalBounds().center), 0.0f, 1e-4f);
    const auto& v = m.Vertices();
    const auto& idx = m.Triangles();
    // Plane and Quad have no thickness and pass through the centre, so the dot product with a
    // triangle's midpoint is zero and the outward check cannot apply.
    bool flat = GetParam().size.y == 0.0f || GetParam().size.z == 0.0f;
    for (size_t i = 0; i < idx.size(); i += 3) {
        Vec3 a = v[idx[i]], b = v[idx[i + 1]], c = v[idx[i + 2]];
        Vec3 face = glm::cross(b - a, c - a);
        // Only the sign of the dot product matters, so the sum of the three normals is not
        // normalised.
        Vec3 n = m.Normals()[idx[i]] + m.Normals()[idx[i + 1]] + m.Normals()[idx[i + 2]];
        ASSERT_GT(glm::dot(face, n), 0.0f) << "triangle " << i / 3;
        if (!flat) {
            ASSERT_GT(glm::dot(face, (a + b + c) / 3.0f), 0.0f) << "triangle " << i / 3 << " faces inwards";
        }
    }
    // Built once and shared.
    EXPECT_EQ(GetParam().get().get(), &m);
}

// The last argument names each test after its shape. GoogleTest requires these names to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveTest,
                         ::testing::Values(PrimitiveCase{"Cube", &Mesh::Cube, Vec3(1.0f)},
                                           PrimitiveCase{"Sphere", &Mesh::Sphere, Vec3(1.0f)},
                                           PrimitiveCase{"Capsule", &Mesh::Capsule, Vec3(1.0f, 2.0f, 1.0f)},
                                           PrimitiveCase{"Cylinder", &Mesh::Cylinder, Vec3(1.0f, 2.0f, 1.0f)},
                                           PrimitiveCase{"Plane", &Mesh::Plane, Vec3(10.0f, 0.0f, 10.0f)},
                                           PrimitiveCase{"Quad", &Mesh::Quad, Vec3(1.0f, 1.0f, 0.0f)}),
                         [](const ::testing::TestParamInfo<PrimitiveCase>& i) { return i.param.name; });

TEST(MeshTest, PlaneFacesUpAndQuadFacesBack) {
    EXPECT_EQ(Mesh::Plane()->Normals()[0], Vec3Up());
    EXPECT_EQ(Mesh::Quad()->Normals()[0], Vec3(0.0f, 0.0f, -1.0f));
}

TEST(MeshTest, ValidityCatchesWhatWouldReadOutOfBounds) {
    struct Case {
        const char* what;
        // Breaks one thing in a mesh that is otherwise valid.
        std::function<void(Mesh&)> spoil;
    };
    const Case cases[] = {
        {"index out of range",
         [](Mesh& m) {
             // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
             m.SetTriangles({0, 1, 3});
         }},
        {"not a multiple of 3",
         [](Mesh& m) {
             m.SetTriangles({0, 1});
         }},
        {"non-finite vertex",
         [](Mesh& m) {
             m.SetVertices({Vec3(0.0f), Vec3(1.0f, 0.0f, 0.0f), Vec3(NAN, 0.0f, 0.0f)});
         }},
        {"short normals", [](Mesh& m) { m.SetNormals({Vec3Up()}); }},
        {"short colours",
         [](Mesh& m) {
             m.SetColors({Color::White, Color::White});
         }},
        {"long uvs", [](Mesh& m) { m.SetUVs(std::vector<Vec2>(4)); }},
    };
    // Each case starts from a fresh valid triangle, so one fault cannot hide another. Attribute
    // lists must match the three vertices exactly: two colours are too few and four UVs too many.
    for (const Case& c : cases) {
        Mesh m;
        m.SetVertices({Vec3(0.0f), Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f)});
        m.SetTriangles({0, 1, 2});
        ASSERT_TRUE(m.IsValid()) << c.what;
        std::uint64_t version = m.Version();
        c.spoil(m);
        std::string why;
        EXPECT_FALSE(m.IsValid(&why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        // The version rises even when the new data is bad, so a change is never hidden by its
        // being invalid.
        EXPECT_GT(m.Version(), version) << c.what;
    }
}

TEST(MeshTest, RecalculateNormalsGivesTheFaceNormalOfAFlatPatch) {
    Mesh m;
    // Two triangles of a floor, clockwise from above.
    m.SetVertices({Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 1), Vec3(1, 0, 0)});
    // For the first triangle the edges are (0, 0, 1) and (1, 0, 1), whose cross product is (0, 1,
    // 0): clockwise from above gives up.
    m.SetTriangles({0, 1, 2, 0, 2, 3});
    m.RecalculateNormals();
    for (const Vec3& n : m.Normals()) EXPECT_NEAR(glm::distance(n, Vec3Up()), 0.0f, 1e-5f);
}

TEST(MeshTest, AppendMovesGeometryPaintsItAndKeepsMirroredFacesFacingOut) {
    Mesh merged;
    merged.Append(*Mesh::Cube(), TRS(Vec3(10.0f, 0.0f, 0.0f), QuatIdentity()), Color::Red);
    // Mirrored in x: without flipping, every triangle would face inwards.
    merged.Append(*Mesh::Cube(), TRS(Vec3(-10.0f, 0.0f, 0.0f), QuatIdentity(), Vec3(-1.0f, 1.0f, 1.0f)));
    ASSERT_TRUE(merged.IsValid());
    // A cube has 24 vertices, four for each face so that every face keeps its own normals, and 12
    // triangles. Two cubes double both.
    EXPECT_EQ(merged.VertexCount(), 48u);
    EXPECT_EQ(merged.TriangleCount(), 24u);
    EXPECT_EQ(merged.Colors()[0], Color::Red);
    // Vertices 24 to 47 belong to the second cube, which was appended without a colour and so
    // became white.
    EXPECT_EQ(merged.Colors()[30], Color::White);
    // The cubes reach from -10.5 to 10.5.
    EXPECT_NEAR(merged.LocalBounds().Size().x, 21.0f, 1e-4f);
    const auto& v = merged.Vertices();
    const auto& idx = merged.Triangles();
    for (size_t i = 0; i < idx.size(); i += 3) {
        Vec3 a = v[idx[i]], b = v[idx[i + 1]], c = v[idx[i + 2]];
        // The cubes lie far to either side of x = 0, so the sign of one corner tells which centre
        // to measure from.
        Vec3 centre = a.x > 0 ? Vec3(10.0f, 0.0f, 0.0f) : Vec3(-10.0f, 0.0f, 0.0f);
        ASSERT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre), 0.0f) << i / 3;
    }
}

TEST(MaterialTest, MainColourAnswersToEveryAlias) {
    Material m(ShaderKind::Lit, Color::Red);
    EXPECT_EQ(m.GetColor("_Color"), Color::Red);
    // Both names and MainColor read one stored colour, so a write under either name shows under
    // the other.
    m.SetColor("_Color", Color::Blue);
    EXPECT_EQ(m.GetColor("_BaseColor"), Color::Blue);
    EXPECT_EQ(m.MainColor(), Color::Blue);
    m.SetFloat("_Glossiness", 0.25f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Smoothness"), 0.25f);
}

TEST(MaterialTest, HasPropertyFollowsTheShaderAndWhatWasSet) {
    struct Case {
        ShaderKind kind;
        const char* property;
        bool has;
    };
    const Case cases[] = {
        {ShaderKind::Lit, "_BaseColor", true},
        {ShaderKind::Lit, "_Color", true},
        {ShaderKind::Lit, "_Smoothness", true},
        {ShaderKind::Lit, "_Glossiness", true},
        {ShaderKind::Lit, "_Metallic", true},
        {ShaderKind::Lit, "_MainTex", true},
        {ShaderKind::Unlit, "_Color", true},
        {ShaderKind::Unlit, "_Metallic", false},
        {ShaderKind::Transparent, "_Glossiness", false},
        {ShaderKind::Additive, "_BaseMap", true},
        {ShaderKind::Lit, "_Wetness", false},
    };
    for (const Case& c : cases) {
        Material m(c.kind);
        EXPECT_EQ(m.HasProperty(c.property), c.has) << Material::ShaderName(c.kind) << " " << c.property;
    }
    Material unlit(ShaderKind::Unlit);
    // Setting a value is enough to make the property exist, even a zero on a shader that has no
    // such property in the table above.
    unlit.SetFloat("_Metallic", 0.0f);
    EXPECT_TRUE(unlit.HasProperty("_Metallic"));
}

TEST(MaterialTest, NonFiniteValuesAreRefused) {
    // Must exist before the refused calls, so that it catches their warnings.
    LogCapture log;
    Material m(ShaderKind::Lit, Color::Green);
    m.SetColor("_Color", Color{NAN, 0, 0, 1});
    m.SetFloat("_Smoothness", INFINITY);
    EXPECT_EQ(m.MainColor(), Color::Green);
    // Nothing was stored, so smoothness is still at its default of 0.
    EXPECT_FLOAT_EQ(m.Smoothness(), 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST(MaterialTest, ShaderNamesContentMayAskFor) {
    EXPECT_EQ(Material::FindShader("Sprites/Default"), ShaderKind::Transparent);
    EXPECT_EQ(Material::FindShader("Unlit/Color"), ShaderKind::Unlit);
    EXPECT_EQ(Material::FindShader("Standard"), ShaderKind::Lit);
    EXPECT_EQ(Material::FindShader("Particles/Additive"), ShaderKind::Additive);
    // An unknown name gives no value rather than a substitute shader, which leaves the choice to
    // the caller.
    EXPECT_EQ(Material::FindShader("Legacy/Bumped"), std::nullopt);
}

class RendererMaterialTest : public testing_support::SceneFixture {};

TEST_F(RendererMaterialTest, GetMaterialCopiesOnceAndLeavesTheSharedOneAlone) {
    auto shared = Material::Create(ShaderKind::Lit, Color::Gray, "Car");
    auto* a = Create("A")->AddComponent<MeshRenderer>(Mesh::Cube(), shared);
    auto* b = Create("B")->AddComponent<MeshRenderer>(Mesh::Cube(), shared);
    // The first call gives the renderer its own copy. Later calls return that same object, so the
    // reference stays good while the renderer keeps it.
    Material& own = a->GetMaterial();
    own.SetColor("_Color", Color::Black);
    EXPECT_EQ(&a->GetMaterial(), &own);
    // SharedMaterial returns whatever the renderer now uses, which after the copy is no longer the
    // material it was given.
    EXPECT_EQ(a->SharedMaterial().get(), &own);
    EXPECT_TRUE(a->HasOwnMaterial());
    EXPECT_EQ(shared->MainColor(), Color::Gray);
    EXPECT_EQ(b->SharedMaterial(), shared);
    // Assigning a material replaces the copy, so the reference taken above is not used past this
    // point.
    a->SetSharedMaterial(shared);
    EXPECT_FALSE(a->HasOwnMaterial());
    // Without any material, the copy starts from a plain lit one.
    auto* bare = Create("C")->AddComponent<MeshRenderer>();
    EXPECT_EQ(bare->GetMaterial().Kind(), ShaderKind::Lit);
}

TEST_F(RendererMaterialTest, BoundsFollowTheTransformAndTheMesh) {
    Object* parent = Create("Bone");
    auto* r = Create("Part", &parent->GetTransform())->AddComponent<MeshRenderer>(Mesh::Cube(), nullptr);
    r->GetTransform().SetLocalScale(Vec3(2.0f, 1.0f, 1.0f));
    // The parent moves after the child is set up, so the bounds must take in the whole chain of
    // transforms.
    parent->GetTransform().SetPosition(Vec3(5.0f, 0.0f, 0.0f));
    Bounds b = r->GetBounds();
    EXPECT_NEAR(glm::distance(b.center, Vec3(5.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(b.Size().x, 2.0f, 1e-5f);
    // Turning the parent a quarter turn swaps the box's x and z.
    parent->GetTransform().SetRotation(Euler(0.0f, 90.0f, 0.0f));
    // The earlier result is a copy and does not follow the transform, so the bounds are asked for
    // again.
    b = r->GetBounds();
    EXPECT_NEAR(b.Size().x, 1.0f, 1e-4f);
    EXPECT_NEAR(b.Size().z, 2.0f, 1e-4f);
    r->SetMesh(Mesh::Capsule());
    // The capsule is 2 high, and neither the x scale nor the turn about y changes its height.
    EXPECT_NEAR(r->GetBounds().Size().y, 2.0f, 1e-4f);
}

}  // namespace
