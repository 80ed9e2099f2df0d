// Culling and batching through the null renderer: headless runs get the same figures a GPU
// run would, so these need no GL.
#include <vector>

#include "support/RenderFixture.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Rendering/Decal.h"
#include "engine/Rendering/Light.h"
#include "engine/Rendering/LineRenderer.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/Rendering/RenderSettings.h"

using namespace engine;

namespace {

// Tests place boxes with Box, add a camera with Forward, run frames with Step and then read
// renderer->Stats(), which describes the latest frame and does not add up over several.
class CullingBatchingTest : public testing_support::NullRenderFixture {
protected:
    // Boxes given the same material and mesh can share a batch, so callers choose through these
    // two arguments what should be drawn together.
    MeshRenderer* Box(const Vec3& pos, std::shared_ptr<Material> mat,
                      const std::shared_ptr<const Mesh>& mesh = Mesh::Cube()) {
        Object* o = Create("Box");
        o->GetTransform().SetPosition(pos);
        return o->AddComponent<MeshRenderer>(mesh, std::move(mat));
    }
    // The camera at the origin looking along +z.
    Camera* Forward() {
        Camera* c = AddCamera(Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f));
        // A solid clear needs no sky draw, so drawCalls counts just what the test itself put in
        // the scene.
        c->clearFlags = CameraClear::SolidColor;
        return c;
    }
};

TEST_F(CullingBatchingTest, BoxesBehindOrBesideTheCameraAreCulled) {
    Forward();
    auto mat = Material::Create();
    MeshRenderer* front = Box(Vec3(0.0f, 0.0f, 10.0f), mat);
    MeshRenderer* behind = Box(Vec3(0.0f, 0.0f, -10.0f), mat);
    MeshRenderer* farSide = Box(Vec3(50.0f, 0.0f, 10.0f), mat);   // outside the 60 degree view
    MeshRenderer* pastFar = Box(Vec3(0.0f, 0.0f, 1500.0f), mat);  // beyond the far plane
    // At 10 m a 60 degree view reaches tan(30) * 10 = 5.77 up. The centre at 5.9 is outside, so a
    // test of centre points alone would wrongly drop this box.
    MeshRenderer* edge = Box(Vec3(0.0f, 5.9f, 10.0f), mat);       // its box pokes into the view
    Step();
    const RenderStats& s = renderer->Stats();
    EXPECT_EQ(s.visibleRenderers, 2);
    EXPECT_EQ(s.culledRenderers, 3);
    EXPECT_EQ(s.instances, 2);
    EXPECT_TRUE(front->WasVisible());
    EXPECT_TRUE(edge->WasVisible());
    EXPECT_FALSE(behind->WasVisible());
    EXPECT_FALSE(farSide->WasVisible());
    EXPECT_FALSE(pastFar->WasVisible());
}

TEST_F(CullingBatchingTest, FiveThousandIdenticalBoxesTakeOneBatch) {
    Forward();
    auto mat = Material::Create(ShaderKind::Lit, Color::Gray);
    // Fills a grid of 50 by 10 by 10 positions, all within the view. For i = 1234, x is 34 - 25 =
    // 9, y is 24 % 10 - 5 = -1 and z is 40 + 2 * 3 = 46.
    for (int i = 0; i < 5000; ++i) {
        Box(Vec3(static_cast<float>(i % 50) - 25.0f, static_cast<float>(i / 50 % 10) - 5.0f,
                 40.0f + static_cast<float>(i / 500) * 3.0f),
            mat);
    }
    Step();
    const RenderStats& s = renderer->Stats();
    EXPECT_EQ(s.visibleRenderers, 5000);
    EXPECT_EQ(s.batches, 1);
    EXPECT_EQ(s.instances, 5000);
    // A cube has 6 faces of 2 triangles each, which makes 60000 in all.
    EXPECT_EQ(s.triangles, 5000LL * 12);
    EXPECT_EQ(s.drawCalls, 1);  // solid-colour clear, no sun: nothing else to draw
}

TEST_F(CullingBatchingTest, OwnMaterialColoursStillBatchButShaderStateSplits) {
    Forward();
    auto shared = Material::Create(ShaderKind::Lit, Color::Gray);
    for (int i = 0; i < 20; ++i) {
        // Per-renderer colour copies (like burnt cars) stay in the same instanced draw...
        Box(Vec3(static_cast<float>(i) - 10.0f, 0.0f, 20.0f), shared)
            ->GetMaterial()
            .SetColor("_BaseColor", Color{0.05f * i, 0, 0, 1});
    }
    // ...while another shader kind, another texture or another mesh needs a draw of its own.
    Box(Vec3(0.0f, 2.0f, 20.0f), Material::Create(ShaderKind::Unlit));
    auto textured = Material::Create();
    textured->SetMainTexture(Texture2D::Create(4, 4, Color::White));
    Box(Vec3(1.0f, 2.0f, 20.0f), textured);
    // This sphere keeps the shared material as it is, so the mesh alone sets it apart from the
    // tinted boxes.
    Box(Vec3(2.0f, 2.0f, 20.0f), shared, Mesh::Sphere());
    Step();
    // The 20 tinted boxes make one batch, and the unlit box, the textured box and the sphere add
    // one each: 4 batches with 20 + 3 = 23 instances.
    EXPECT_EQ(renderer->Stats().batches, 4);
    EXPECT_EQ(renderer->Stats().instances, 23);
}

// The batch order is kept between frames; renderers that change their mesh, material or shader
// after they were first drawn still land in the right batches, and one given its mesh late is
// drawn.
TEST_F(CullingBatchingTest, BatchesFollowRenderersChangedAfterTheirFirstFrame) {
    Forward();
    auto lit = Material::Create(ShaderKind::Lit, Color::Gray);
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 6; ++i) boxes.push_back(Box(Vec3(static_cast<float>(i) - 3.0f, 0.0f, 20.0f), lit));
    MeshRenderer* late = Box(Vec3(0.0f, 3.0f, 20.0f), lit, nullptr);
    Step();
    EXPECT_EQ(renderer->Stats().batches, 1);
    EXPECT_EQ(renderer->Stats().instances, 6);

    boxes[0]->SetMesh(Mesh::Sphere());
    boxes[2]->SetSharedMaterial(Material::Create(ShaderKind::Unlit));
    late->SetMesh(Mesh::Cube());
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Step();
        EXPECT_EQ(renderer->Stats().batches, 3) << "cubes, the sphere, the unlit cube";
        EXPECT_EQ(renderer->Stats().instances, 7);
    }
    lit->SetKind(ShaderKind::Unlit);  // every lit cube joins the unlit one
    Step();
    EXPECT_EQ(renderer->Stats().batches, 2);
    boxes[0]->SetMesh(Mesh::Cube());
    Step();
    EXPECT_EQ(renderer->Stats().batches, 1);
    EXPECT_EQ(renderer->Stats().instances, 7);
}

TEST_F(CullingBatchingTest, LayerMaskDisabledRenderersAndInactiveObjectsAreNotDrawn) {
    Camera* cam = Forward();
    auto mat = Material::Create();
    MeshRenderer* onLayer5 = Box(Vec3(0.0f, 0.0f, 10.0f), mat);
    onLayer5->GetObject().SetLayer(5);
    MeshRenderer* disabled = Box(Vec3(1.0f, 0.0f, 10.0f), mat);
    disabled->SetEnabled(false);
    MeshRenderer* inactive = Box(Vec3(-1.0f, 0.0f, 10.0f), mat);
    inactive->GetObject().SetActive(false);
    Box(Vec3(0.0f, 1.0f, 10.0f), mat);
    // Clears bit 5 and leaves the other 31 layers on, so the camera skips just the first box.
    cam->cullingMask = ~(1u << 5);
    Step();
    // Three boxes are left out, each for a different reason: layer, disabled renderer, inactive
    // object. The frame after these are undone must show all four, so none of the exclusions may
    // stick.
    EXPECT_EQ(renderer->Stats().visibleRenderers, 1);
    cam->cullingMask = 0xFFFFFFFFu;
    disabled->SetEnabled(true);
    inactive->GetObject().SetActive(true);
    Step();
    EXPECT_EQ(renderer->Stats().visibleRenderers, 4);
}

TEST_F(CullingBatchingTest, BrokenMeshIsSkippedWithOneWarning) {
    Forward();
    auto mesh = Mesh::Create("Broken");
    mesh->SetVertices({Vec3(0.0f), Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f)});
    mesh->SetTriangles({0, 1, 7});  // index past the end: never handed to the GPU
    Box(Vec3(0.0f, 0.0f, 10.0f), Material::Create(), mesh);
    Box(Vec3(1.0f, 0.0f, 10.0f), Material::Create());
    LogCapture log;
    // The broken mesh is met in three frames but reported once, so the renderer has to remember
    // that it has already warned. The good box beside it is still drawn.
    Step(3);
    EXPECT_EQ(log.CountContaining("Broken"), 1);
    EXPECT_EQ(renderer->Stats().visibleRenderers, 1);
    // New triangles must cause the mesh to be checked again. If the first verdict were kept for
    // good, the repaired mesh would stay invisible.
    mesh->SetTriangles({0, 1, 2});
    Step();
    EXPECT_EQ(renderer->Stats().visibleRenderers, 2);
}

TEST_F(CullingBatchingTest, SunShadowPassTakesCastersAroundTheCamera) {
    Forward();
    Object* sun = Create("Sun");
    sun->GetTransform().SetRotation(Euler(60.0f, 20.0f, 0.0f));
    // A Light with its default settings acts as the sun, and its presence is what brings in the
    // shadow pass.
    sun->AddComponent<Light>();
    auto mat = Material::Create();
    Box(Vec3(0.0f, 0.0f, 10.0f), mat);
    Box(Vec3(3.0f, 0.0f, 12.0f), mat)->castShadows = false;
    Box(Vec3(0.0f, 0.0f, 900.0f), mat);  // far beyond the shadow distance
    auto glass = Material::Create(ShaderKind::Transparent, Color::White.WithAlpha(0.5f));
    Box(Vec3(-3.0f, 0.0f, 12.0f), glass);  // see-through surfaces cast no shadow
    Step();
    const RenderStats& s = renderer->Stats();
    EXPECT_EQ(s.shadowCasters, 1);
    EXPECT_EQ(s.shadowDrawCalls, 1);
    // Sky, shadow map, opaque batch, transparent batch.
    GetScene().FindObject("Main Camera")->GetComponent<Camera>()->clearFlags = CameraClear::Sky;
    // The opaque boxes share one material and mesh, so they take a single draw however many of
    // them are in view.
    Step();
    EXPECT_EQ(renderer->Stats().drawCalls, 4);
}

// Meshes with a low-detail version draw it beyond the detail distance and cast no shadow there;
// nearer they draw in full and cast with the low-detail mesh. Other meshes are never changed.
TEST_F(CullingBatchingTest, FarMeshesDrawTheirLowDetailVersionAndCastNoShadow) {
    Forward();
    Object* sun = Create("Sun");
    sun->GetTransform().SetRotation(Euler(60.0f, 20.0f, 0.0f));
    sun->AddComponent<Light>();
    const long long full = static_cast<long long>(Mesh::Sphere()->TriangleCount());
    ASSERT_NE(Mesh::Sphere()->LowDetail(), nullptr);
    const long long low = static_cast<long long>(Mesh::Sphere()->LowDetail()->TriangleCount());
    ASSERT_LT(low * 4, full);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(Mesh::Sphere()->LowDetail()->LocalBounds().extents[axis], 0.5f, 0.03f) << "the same size";
    }
    const long long cube = static_cast<long long>(Mesh::Cube()->TriangleCount());
    struct Case {
        const char* what;
        float sphereZ, cubeZ;
        long long triangles;  // drawn and cast
        int casters;
    } cases[] = {
        {"both near: the sphere drawn in full, cast low", 10.0f, 12.0f, full + low + 2 * cube, 2},
        {"the sphere far: low, no shadow; the cube unchanged", 40.0f, 40.0f, low + 2 * cube, 1},
    };
    auto mat = Material::Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshRenderer* sphere = Box(Vec3(0.0f, 0.0f, c.sphereZ), mat, Mesh::Sphere());
        MeshRenderer* box = Box(Vec3(2.0f, 0.0f, c.cubeZ), mat);
        Step();
        const RenderStats& s = renderer->Stats();
        EXPECT_EQ(s.visibleRenderers, 2);
        EXPECT_EQ(s.triangles, c.triangles);
        EXPECT_EQ(s.shadowCasters, c.casters);
        engine::Destroy(&sphere->GetObject());
        engine::Destroy(&box->GetObject());
        Step();
    }
    RenderSettings::Active().detailDistance = 100.0f;
    Box(Vec3(0.0f, 0.0f, 40.0f), mat, Mesh::Sphere());
    Step();
    EXPECT_EQ(renderer->Stats().triangles, full + low) << "within a longer detail distance";
}

TEST_F(CullingBatchingTest, EveryCameraDrawsAndDepthOrdersThem) {
    Camera* a = Forward();
    a->clearFlags = CameraClear::DepthOnly;  // drawn over b, which still shows through
    Camera* b = AddCamera(Vec3(0.0f, 0.0f, 20.0f), Vec3(0.0f));
    b->depth = -1;
    b->rect = {0.0f, 0.0f, 0.25f, 0.25f};
    Box(Vec3(0.0f, 0.0f, 10.0f), Material::Create());
    Step();
    EXPECT_EQ(renderer->Stats().cameras, 2);
    EXPECT_EQ(renderer->Stats().visibleRenderers, 2);
    auto all = Camera::AllCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], b);
    EXPECT_EQ(all[1], a);
    EXPECT_FLOAT_EQ(b->ViewportPixelSize().x, 160.0f);
}

// A camera whose whole viewport a later camera clears is not drawn at all; one that shows
// through (a later camera keeping the colour, or covering only part of it) still is.
TEST_F(CullingBatchingTest, ACameraCoveredByALaterOneIsNotDrawn) {
    struct Case {
        const char* name;
        CameraClear overClear;
        ViewportRect overRect;
        int drawn;
    };
    const Case cases[] = {
        {"covered by a sky", CameraClear::Sky, {0, 0, 1, 1}, 1},
        {"covered by a colour", CameraClear::SolidColor, {-0.5f, -0.5f, 2, 2}, 1},
        {"seen through a depth-only camera", CameraClear::DepthOnly, {0, 0, 1, 1}, 2},
        {"partly covered", CameraClear::Sky, {0, 0, 0.5f, 1}, 2},
    };
    Camera* under = Forward();
    Camera* over = AddCamera(Vec3(0.0f, 0.0f, -5.0f), Vec3(0.0f, 0.0f, 1.0f));
    over->depth = 10;
    Box(Vec3(0.0f, 0.0f, 10.0f), Material::Create());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        over->clearFlags = c.overClear;
        over->rect = c.overRect;
        Step();
        EXPECT_EQ(renderer->Stats().cameras, c.drawn);
        EXPECT_EQ(renderer->Stats().hiddenCameras, 2 - c.drawn);
        EXPECT_EQ(renderer->Stats().visibleRenderers, c.drawn);
    }
    over->GetObject().SetActive(false);
    Step();
    EXPECT_EQ(renderer->Stats().cameras, 1) << "the covered camera draws again once the cover is gone";
    EXPECT_EQ(renderer->Stats().hiddenCameras, 0);
    (void)under;
}

TEST_F(CullingBatchingTest, PersistentObjectsAreDrawnAfterASceneLoad) {
    SceneManager::Register("CullingNext", [](Scene& s) { s.CreateObject("Empty"); });
    // The next scene creates no camera, so this one has to persist as well; without it nothing
    // would be drawn after the load.
    Forward()->GetObject().DontDestroyOnLoad();
    Object* car = Create("Car");
    car->GetTransform().SetPosition(Vec3(0.0f, 0.0f, 10.0f));
    car->AddComponent<MeshRenderer>(Mesh::Cube(), Material::Create());
    car->DontDestroyOnLoad();
    Box(Vec3(1.0f, 0.0f, 10.0f), Material::Create());  // stays behind with the old scene
    Step();
    EXPECT_EQ(renderer->Stats().visibleRenderers, 2);
    ASSERT_TRUE(SceneManager::LoadScene("CullingNext"));
    Step(2);
    EXPECT_EQ(renderer->Stats().cameras, 1);
    // The car is what remains of the two boxes seen before the load.
    EXPECT_EQ(renderer->Stats().visibleRenderers, 1);
}

// The renderer reads each component's scene from a copy kept in the component: it must follow
// the object into the persistent scene (children included), a scene still being built must not
// be drawn until it becomes the active one, and destroyed renderers must drop out.
TEST_F(CullingBatchingTest, DrawnScenesFollowMovesLoadsAndDestroys) {
    SceneManager::Register("CullingStaged", [](Scene& s) {
        Object* o = s.CreateObject("Loaded");
        o->GetTransform().SetPosition(Vec3(-1.0f, 0.0f, 10.0f));
        o->AddComponent<MeshRenderer>(Mesh::Cube(), Material::Create());
    });
    Forward()->GetObject().DontDestroyOnLoad();
    Object* car = Create("Car");
    Object* wheel = Create("Wheel", &car->GetTransform());
    wheel->GetTransform().SetPosition(Vec3(0.0f, 0.0f, 10.0f));
    MeshRenderer* wheelMesh = wheel->AddComponent<MeshRenderer>(Mesh::Cube(), Material::Create());
    car->DontDestroyOnLoad();
    EXPECT_EQ(&wheelMesh->GetScene(), &SceneManager::Persistent());
    Box(Vec3(1.0f, 0.0f, 10.0f), Material::Create());

    auto op = SceneManager::LoadSceneAsync("CullingStaged");
    ASSERT_TRUE(op);
    op->allowSceneActivation = false;
    Step(3);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(renderer->Stats().visibleRenderers, 2) << "the scene being built is not drawn yet";

    op->allowSceneActivation = true;
    Step(2);
    ASSERT_TRUE(op->IsDone());
    EXPECT_EQ(renderer->Stats().visibleRenderers, 2) << "the loaded box and the kept wheel";
    EXPECT_TRUE(wheelMesh->WasVisible());

    Destroy(wheel);  // goes at the end of the frame
    Step(2);
    EXPECT_EQ(renderer->Stats().visibleRenderers, 1);
}

TEST_F(CullingBatchingTest, DecalsAndLinesAreCountedAndDumped) {
    Forward();
    auto blood = Material::Create(ShaderKind::Lit, Color{0.5f, 0.0f, 0.0f, 0.8f});
    for (int i = 0; i < 3; ++i) {
        Object* d = Create("Decal");
        d->GetTransform().SetPosition(Vec3(static_cast<float>(i), 0.0f, 8.0f));
        d->AddComponent<Decal>(blood, Vec2(0.3f));
    }
    auto* line = Create("Tracer")->AddComponent<LineRenderer>();
    line->SetPositions({Vec3(0.0f, 0.0f, 5.0f), Vec3(0.0f, 0.0f, 50.0f)});
    Step();
    const RenderStats& s = renderer->Stats();
    EXPECT_EQ(s.instances, 3);  // one instanced decal draw
    // The line is counted as an effect and not as an instance. One decal draw plus one line draw
    // gives the 2 draw calls.
    EXPECT_EQ(s.effectDraws, 1);
    EXPECT_EQ(s.drawCalls, 2);
    DumpValue dump = StateDump::Collect();
    const DumpValue::Object* r = dump["render"].AsObject();
    // AsObject returns a pointer, so the test must stop here on null before the lines below
    // dereference it.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(*r->at("backend").AsString(), "null");
    EXPECT_EQ(*r->at("drawCalls").AsNumber(), 2.0);
    EXPECT_EQ(*r->at("width").AsNumber(), 640.0);
}

TEST_F(CullingBatchingTest, NullRendererRefusesScreenshotsAndPixels) {
    LogCapture log;
    EXPECT_FALSE(renderer->HasGpu());
    EXPECT_FALSE(renderer->RequestScreenshot("never.png"));
    // A refused request must not be queued, or it would wait for a picture that never comes.
    EXPECT_FALSE(renderer->HasPendingScreenshot());
    EXPECT_TRUE(log.Contains("skipped"));
    Step();
    Image img;
    // Reading back fails even though a frame has just been run, while the drawable size below is
    // known without a GPU.
    EXPECT_FALSE(renderer->ReadPixels(img));
    EXPECT_EQ(renderer->DrawableSize(), (PixelSize{640, 360}));
}

TEST_F(CullingBatchingTest, OverlayBuildersRunInOrderAndCanRemoveThemselves) {
    std::vector<int> calls;
    // The lambda captures this by reference, since the id exists only once AddOverlay has
    // returned. It is read later, when Step runs the builder.
    int selfId = 0;
    // Added first but with order 5, so it must run after the builder added below with order -5.
    renderer->AddOverlay(
        [&](UiDrawList& l, PixelSize) {
            calls.push_back(2);
            l.AddQuad({0, 0, 10, 10}, Color::White);
        },
        5);
    selfId = renderer->AddOverlay(
        [&](UiDrawList& l, PixelSize) {
            calls.push_back(1);
            l.AddQuad({0, 0, 10, 10}, Color::White);
            // The overlay removes itself while the renderer is running the builders. The one after
            // it must still be called in the same frame, which the order 1, 2 below confirms.
            renderer->RemoveOverlay(selfId);
        },
        -5);
    Step();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    // A quad is 2 triangles. The removed overlay's quad still counts in the frame that built it,
    // so this frame has 4 and the next has 2.
    EXPECT_EQ(renderer->Stats().overlayTriangles, 4);
    Step();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(renderer->Stats().overlayTriangles, 2);
}

}  // namespace
