/*
 * Asks UI graphics for their triangles and checks the shape, texture coordinates and colours that
 * come out, then checks the order, opacity and placement of the items in the collected draw list.
 * Meshes are built by calling the graphic directly and the draw list is collected on request, so
 * no frame has to run between a change and its check. Positions in a mesh are local to the
 * graphic's rectangle, with the pivot at zero, while draw items carry a matrix that takes them to
 * the screen.
 */
#include <vector>

#include "UiFixture.h"

#include "engine/Core/Log.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/CustomMeshGraphic.h"

using namespace engine;

namespace {

class GraphicTest : public testing_support::UiFixture {
protected:
    // Each call starts from an empty mesh, so results from an earlier build can't mix in.
    static UiMesh Mesh(const Graphic& g) {
        UiMesh mesh;
        g.PopulateMesh(mesh, UiMeshContext{});
        return mesh;
    }
    static Vec4 Bounds(const UiMesh& mesh) {
        // Returns left, bottom, right and top. The box starts inside out so that the first vertex
        // replaces all four values. An empty mesh keeps these start values, so test for that
        // first.
        Vec4 b(1e9f, 1e9f, -1e9f, -1e9f);
        for (const UiVertex& v : mesh.Vertices()) {
            b = Vec4(std::min(b.x, v.position.x), std::min(b.y, v.position.y), std::max(b.z, v.position.x),
                     std::max(b.w, v.position.y));
        }
        return b;
    }
};

TEST_F(GraphicTest, FilledImagesShowTheFillAmountFromTheirOrigin) {
    UiImage& bar = ImageBox("HealthBarFill", {0, 0}, {200, 20});
    bar.type = UiImage::Type::Filled;
    struct Case {
        float amount;
        int origin;
        float xMin, xMax;
    };
    // The bar spans -100..100, so a quarter is 50 units: -100..-50 from origin 0 and 50..100 from
    // origin 1. Amounts outside 0..1 are clamped, so 1.5 draws the full bar and -1 draws nothing.
    const Case cases[] = {
        {1.0f, 0, -100, 100}, {0.25f, 0, -100, -50}, {0.25f, 1, 50, 100},
        {1.5f, 0, -100, 100}, {-1.0f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " from " << c.origin);
        bar.fillAmount = c.amount;
        bar.fillOrigin = c.origin;
        UiMesh mesh = Mesh(bar);
        // Equal edges mark a case that must give no triangles at all, rather than a strip of zero
        // width.
        if (c.xMin == c.xMax) {
            EXPECT_TRUE(mesh.Empty());
            continue;
        }
        Vec4 b = Bounds(mesh);
        EXPECT_FLOAT_EQ(b.x, c.xMin);
        EXPECT_FLOAT_EQ(b.z, c.xMax);
        EXPECT_FLOAT_EQ(b.w - b.y, 20.0f);
    }
    bar.fillAmount = NAN;
    // NaN counts as nothing to show; it must not reach the vertex positions.
    EXPECT_TRUE(Mesh(bar).Empty());
}

TEST_F(GraphicTest, FilledSpritesCutTheirTextureLikeTheirRectangle) {
    auto texture = Texture2D::Create(64, 16, Color::White);
    UiImage& bar = ImageBox("Bar", {0, 0}, {200, 20});
    bar.sprite = Sprite::Create(texture);
    bar.type = UiImage::Type::Filled;
    bar.fillAmount = 0.5f;
    UiMesh mesh = Mesh(bar);
    ASSERT_EQ(mesh.Runs().size(), 1u);
    EXPECT_EQ(mesh.Runs()[0].texture, texture);
    float uMax = 0;
    for (const UiVertex& v : mesh.Vertices()) uMax = std::max(uMax, v.uv.x);
    // Half the fill ends halfway through the sprite's own range of u. If only the rectangle were
    // cut, the whole picture would be squeezed into the visible half.
    EXPECT_FLOAT_EQ(uMax, bar.sprite->UvMin().x + (bar.sprite->UvMax().x - bar.sprite->UvMin().x) * 0.5f);
}

TEST_F(GraphicTest, PreserveAspectFitsTheSpriteInsideTheRectangle) {
    UiImage& map = ImageBox("Map", {0, 0}, {400, 200});
    map.sprite = Sprite::Create(Texture2D::Create(100, 100));
    map.preserveAspect = true;
    UiRect r = map.DrawRect();
    // The square sprite grows by the smaller of 400 / 100 and 200 / 100, so it becomes 200 x 200
    // and leaves 100 units free on each side.
    EXPECT_FLOAT_EQ(r.width, 200);
    EXPECT_FLOAT_EQ(r.height, 200);
    EXPECT_FLOAT_EQ(r.x, -100);  // centred by the pivot: equal margins left and right
    map.GetRectTransform().SetSizeDelta({100, 300});
    r = map.DrawRect();
    // Now the width is the limit: min(100 / 100, 300 / 100) = 1 gives 100 x 100, centred from -50
    // to 50.
    EXPECT_FLOAT_EQ(r.width, 100);
    EXPECT_FLOAT_EQ(r.height, 100);
    EXPECT_FLOAT_EQ(r.y, -50);
    EXPECT_FLOAT_EQ(map.PreferredSize(0), 100);
}

// The shape of a map arrow, built from its rectangle.
class ArrowGraphic : public CustomMeshGraphic {
protected:
    void BuildMesh(std::vector<Vec2>& v, std::vector<Color>& c,
                   std::vector<std::uint32_t>& t) const override {
        UiRect r = GetRectTransform().Rect();
        Vec2 tip(r.x + r.width / 2, r.YMax());
        Vec2 right(r.XMax(), r.y);
        // For the 40 x 60 box this is (0, -9), 21 units above the bottom edge, which makes the
        // outline concave.
        Vec2 notch(r.x + r.width / 2, r.y + r.height * 0.35f);
        Vec2 left(r.x, r.y);
        v = {tip, right, notch, left};
        // With no colours given, the vertices take the graphic's own colour.
        c.clear();
        // Both triangles share the edge from tip to notch. Splitting from right to left instead
        // would fill in the notch.
        t = {0, 1, 2, 0, 2, 3};
    }
};

TEST_F(GraphicTest, CustomMeshesDrawTheirTrianglesAndSkipBrokenOnes) {
    RectTransform& rt = Box("Arrow", {0, 0}, {40, 60});
    ArrowGraphic* arrow = rt.GetObject().AddComponent<ArrowGraphic>();
    arrow->color = Color::Yellow;
    UiMesh mesh = Mesh(*arrow);
    EXPECT_EQ(mesh.Vertices().size(), 4u);
    EXPECT_EQ(mesh.Indices().size(), 6u);
    EXPECT_EQ(mesh.Vertices()[0].color, Color::Yellow);
    EXPECT_FLOAT_EQ(mesh.Vertices()[0].position.y, 30.0f);

    CustomMeshGraphic* custom = Box("Custom", {0, 0}, {10, 10}).GetObject().AddComponent<CustomMeshGraphic>();
    // After the good first triangle, the second uses index 9 of four vertices, the third uses the
    // NaN vertex, and the last 2 is left without partners. One colour is given for four vertices.
    custom->SetMesh({{0, 0}, {10, 0}, {0, 10}, {NAN, 0}}, {Color::Red}, {0, 1, 2, 0, 1, 9, 0, 3, 1, 2});
    // Must exist before the first build, because the warning is logged then.
    LogCapture capture;
    UiMesh broken = Mesh(*custom);
    EXPECT_EQ(broken.Indices().size(), 3u);  // only the first triangle is sound
    EXPECT_EQ(broken.Vertices()[0].color, Color::Red);
    EXPECT_EQ(broken.Vertices()[1].color, Color::White);  // no colour given: the graphic's
    EXPECT_EQ(capture.CountContaining("skipped"), 1);
    Mesh(*custom);
    // Meshes can be built again and again, so a warning on each build would flood the log.
    EXPECT_EQ(capture.CountContaining("skipped"), 1);  // warned once
}

TEST_F(GraphicTest, DrawOrderFollowsCanvasesSiblingsAndGroups) {
    ImageBox("First", {0, 0}, {10, 10});
    UiImage& second = ImageBox("Second", {0, 0}, {10, 10});
    UiImage& child = ImageBox("Child", {0, 0}, {5, 5}, &second.GetTransform());
    Object* hud = Create("Hud");
    hud->AddComponent<Canvas>()->SetSortingOrder(-5);
    ImageBox("Behind", {0, 0}, {10, 10}, &hud->GetTransform());
    CanvasGroup* group = second.GetObject().AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    CanvasGroup* inner = child.GetObject().AddComponent<CanvasGroup>();
    inner->alpha = 0.5f;

    std::vector<UiDrawItem> items = UiSystem::CollectDrawList();
    std::vector<std::string> names;
    for (const UiDrawItem& i : items) names.push_back(i.graphic->GetObject().Name());
    // Behind was created last but comes first, as its canvas sorts at -5. Within the main canvas,
    // siblings keep their order and a child follows its parent.
    EXPECT_EQ(names, (std::vector<std::string>{"Behind", "First", "Second", "Child"}));
    EXPECT_FLOAT_EQ(items[2].alpha, 0.5f);
    // Nested groups multiply: 0.5 * 0.5 = 0.25. Ignoring the parent groups leaves just the child's
    // own 0.5.
    EXPECT_FLOAT_EQ(items[3].alpha, 0.25f);
    inner->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(UiSystem::CollectDrawList()[3].alpha, 0.5f);

    // Matrices place the child relative to its parent on the screen.
    Vec4 p = items[3].localToScreen * Vec4(0, 0, 0, 1);
    // Both boxes sit at the canvas centre, which is (960, 540) on the screen.
    EXPECT_FLOAT_EQ(p.x, 960);
    EXPECT_FLOAT_EQ(p.y, 540);

    second.GetObject().SetActive(false);
    // Child goes away together with its parent, which leaves Behind and First.
    EXPECT_EQ(UiSystem::CollectDrawList().size(), 2u);
    canvas->SetEnabled(false);
    // Behind belongs to the other canvas, so it is still drawn.
    EXPECT_EQ(UiSystem::CollectDrawList().size(), 1u);
}

}  // namespace
