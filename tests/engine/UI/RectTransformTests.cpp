/*
 * Checks how anchors, pivots, offsets and canvas scaling turn into screen rectangles, local points
 * and transform positions. Tests build objects under the fixture's root canvas, set the global
 * UiScreen size, then compare corners in screen pixels with values worked out by hand. Corners,
 * sizes and scale factors are read straight after a change, while the test that reads positions
 * from the Transform first calls Step. Sizes and offsets are in UI units, and multiplying by the
 * canvas scale factor gives pixels, with y growing upwards from the bottom of the screen.
 */
#include <cmath>

#include "UiFixture.h"

#include "engine/Core/Log.h"

using namespace engine;

namespace {

class RectTransformTest : public testing_support::UiFixture {};

// The default tolerance is a hundredth of a pixel or unit, enough for float error in the scaled
// cases, whose expected values are written to four decimals.
void ExpectNear(Vec2 actual, Vec2 expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Inputs are in UI units and the expected corners in pixels. For the right edge column the anchors
// span the full height, so size y of -100 means 1080 - 100 = 980 high. Its pivot, the middle of
// the right side, sits at (1920 - 10, 540), which gives x 1710 to 1910 and y 50 to 1030.
struct AnchorCase {
    const char* name;
    int screenWidth, screenHeight;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    bool useOffsets;            // position/size give offsetMin/offsetMax instead
    Vec2 bottomLeft, topRight;  // screen pixels
};

// Anchors, pivot and offsets to screen rectangles, on the 1920 x 1080 reference screen and on a
// wide phone where the canvas scaler enlarges everything by sqrt(2400 / 1920).
const AnchorCase anchorCases[] = {
    {"centred box",
     1920,
     1080,
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {100, 50},
     false,
     {910, 515},
     {1010, 565}},
    {"top-left label",
     1920,
     1080,
     {0, 1},
     {0, 1},
     {0, 1},
     {20, -20},
     {420, 30},
     false,
     {20, 1030},
     {440, 1060}},
    {"stretched over the screen",
     1920,
     1080,
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     false,
     {0, 0},
     {1920, 1080}},
    {"stretched with margins",
     1920,
     1080,
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {10, 20},
     {-30, -40},
     true,
     {10, 20},
     {1890, 1040}},
    {"top-centre bar",
     1920,
     1080,
     {0.5f, 1},
     {0.5f, 1},
     {0.5f, 1},
     {0, -70},
     {520, 50},
     false,
     {700, 960},
     {1220, 1010}},
    {"right edge column",
     1920,
     1080,
     {1, 0},
     {1, 1},
     {1, 0.5f},
     {-10, 0},
     {200, -100},
     false,
     {1710, 50},
     {1910, 1030}},
    {"top-left label on a wide phone",
     2400,
     1080,
     {0, 1},
     {0, 1},
     {0, 1},
     {20, -20},
     {420, 30},
     false,
     {22.3607f, 1024.0983f},
     {491.9350f, 1057.6393f}},
    {"top-centre bar on a wide phone",
     2400,
     1080,
     {0.5f, 1},
     {0.5f, 1},
     {0.5f, 1},
     {0, -70},
     {520, 50},
     false,
     {909.3112f, 945.8359f},
     {1490.6888f, 1001.7376f}},
    {"stretched on a wide phone",
     2400,
     1080,
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     false,
     {0, 0},
     {2400, 1080}},
};

// All rectangles go under the same root canvas and stay there, so a case must not depend on its
// siblings. The screen size is set first because it decides the canvas size and the scale.
TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    for (const AnchorCase& c : anchorCases) {
        SCOPED_TRACE(c.name);
        UiScreen::SetSize(c.screenWidth, c.screenHeight);
        RectTransform& rt = CreateUiObject(c.name, &canvasObject->GetTransform());
        rt.SetAnchors(c.anchorMin, c.anchorMax);
        rt.SetPivot(c.pivot);
        if (c.useOffsets) {
            // In this branch the two vectors are distances from the anchors: (10, 20) from the
            // lower left and (-30, -40) from the upper right leave 10 to 1890 by 20 to 1040 on the
            // reference screen.
            rt.SetSizeDelta(Vec2(0.0f));
            rt.SetOffsetMin(c.position);
            rt.SetOffsetMax(c.size);
        } else {
            rt.SetAnchoredPosition(c.position);
            rt.SetSizeDelta(c.size);
        }
        // Corner 0 is the bottom left and corner 2 the top right. Together they fix an unrotated
        // rectangle, so the other two are not compared.
        auto corners = rt.WorldCorners();
        ExpectNear(Vec2(corners[0]), c.bottomLeft);
        ExpectNear(Vec2(corners[2]), c.topRight);
        // The local rectangle is relative to the pivot and has the on-screen size in UI units.
        float scale = canvas->ScaleFactor();
        UiRect r = rt.Rect();
        ExpectNear(r.Size() * scale, c.topRight - c.bottomLeft);
        // The pivot is the local origin, so the minimum corner lies at minus pivot times size. The
        // top-centre bar, 520 x 50 with pivot (0.5, 1), starts at (-260, -50).
        ExpectNear(r.Min(), -c.pivot * r.Size());
    }
}

TEST_F(RectTransformTest, OffsetsAndAnchoredPositionDescribeTheSameRectangle) {
    // The pivot is deliberately off centre and the anchors lie apart, so a mix-up between offsets
    // and pivot-relative position would show in the numbers below.
    RectTransform& rt = Rect("Panel", nullptr, {0.2f, 0.1f}, {0.8f, 0.9f}, {0.25f, 0.75f}, {0, 0}, {0, 0});
    rt.SetOffsetMin({15, -5});
    rt.SetOffsetMax({-25, 35});
    // Reading both back shows that setting the maximum offset leaves the minimum one as it was.
    ExpectNear(rt.OffsetMin(), {15, -5});
    ExpectNear(rt.OffsetMax(), {-25, 35});
    // Parent 1920 x 1080: anchors span 1152 x 864; offsets add -40 and +40.
    ExpectNear(rt.Rect().Size(), {1112, 904});
    // In numbers, the corners are (399, 103) and (1511, 1007), which again gives 1112 x 904.
    auto corners = rt.WorldCorners();
    ExpectNear(Vec2(corners[0]), {0.2f * 1920 + 15, 0.1f * 1080 - 5});
    ExpectNear(Vec2(corners[2]), {0.8f * 1920 - 25, 0.9f * 1080 + 35});

    // The anchors stay where they are and span 1152 units, so a width of 300 means the rectangle
    // is 852 narrower than that span.
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    EXPECT_NEAR(rt.Rect().width, 300, 1e-3);
}

TEST_F(RectTransformTest, NestedRectanglesFollowTheirParent) {
    // The panel fills 100 to 500 by 200 to 500. The child hangs from its top-right corner, 10
    // units in on both axes, so its own corners are (490, 490) and (440, 450).
    RectTransform& panel = Rect("Panel", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 200}, {400, 300});
    RectTransform& child = Rect("Child", &panel.GetTransform(), {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 40});
    auto corners = child.WorldCorners();
    ExpectNear(Vec2(corners[2]), {100 + 400 - 10, 200 + 300 - 10});
    ExpectNear(Vec2(corners[0]), {100 + 400 - 60, 200 + 300 - 50});

    panel.SetSizeDelta({500, 300});  // the child's anchor corner moves with the parent
    // The panel's pivot is its lower left corner, so the extra 100 units of width go to the right
    // and the child moves from x 490 to 590 without being touched.
    ExpectNear(Vec2(child.WorldCorners()[2]), {100 + 500 - 10, 490});
}

TEST_F(RectTransformTest, ScreenPointsConvertThroughRotationAndScale) {
    RectTransform& box = Box("Box", {0, 0}, {200, 100});
    Vec2 local;
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(box, Screen({30, -20}), local));
    ExpectNear(local, {30, -20});

    // Turned a quarter to the left: local +x points up on the screen.
    box.GetTransform().SetLocalEulerAngles({0, 0, 90});
    // The box reaches 100 units from its centre along local x but only 50 along local y. Once
    // turned, the point 80 above the centre is therefore inside, while the one 80 to the right
    // becomes local (0, -80) and falls outside.
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(box, Screen({0, 80}), local));
    ExpectNear(local, {80, 0});
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(box, Screen({0, 80})));
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(box, Screen({80, 0})));

    box.GetTransform().SetLocalEulerAngles({0, 0, 0});
    box.GetTransform().SetLocalScale({2, 2, 1});
    // Doubling the scale halves the local result: 150 pixels become 75 units, and (199, 99)
    // becomes (99.5, 49.5), just within the half size of 100 x 50.
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(box, Screen({150, 0}), local));
    ExpectNear(local, {75, 0});
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(box, Screen({199, 99})));

    // Collapsed to nothing or given a point that is not a number: no answer.
    box.GetTransform().SetLocalScale({0, 1, 1});
    EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(box, Screen({0, 0}), local));
    // The scale is restored first, so that the refusal below can come only from the point and not
    // from the collapsed box.
    box.GetTransform().SetLocalScale({1, 1, 1});
    EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(box, Vec2(NAN, 0), local));
}

TEST_F(RectTransformTest, NonFiniteValuesAreRefused) {
    LogCapture capture;
    RectTransform& rt = Box("Box", {10, 20}, {30, 40});
    // One bad component refuses the whole call: the finite 5 beside INFINITY is not stored either.
    // Each refused call logs one message, hence the count of three.
    rt.SetAnchoredPosition({NAN, 0});
    rt.SetSizeDelta({INFINITY, 5});
    rt.SetAnchors({0, 0}, {NAN, 1});
    ExpectNear(rt.AnchoredPosition(), {10, 20});
    ExpectNear(rt.SizeDelta(), {30, 40});
    ExpectNear(rt.AnchorMax(), {0.5f, 0.5f});
    EXPECT_EQ(capture.CountContaining("not finite"), 3);
}

TEST_F(RectTransformTest, LayoutWritesTheTransformsLocalPosition) {
    RectTransform& rt = Rect("Corner", nullptr, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50});
    // This test reads the Transform and not the rectangle, so a frame runs first to let layout
    // write the position.
    Step();
    // Relative to the canvas pivot (the screen centre).
    EXPECT_NEAR(rt.GetTransform().LocalPosition().x, 960 - 20, 1e-3);
    EXPECT_NEAR(rt.GetTransform().LocalPosition().y, 540 - 30, 1e-3);
    // World positions are screen pixels, also when the canvas is scaled.
    UiScreen::SetSize(3840, 2160);
    Step();
    // At 3840 x 2160 the scale factor is 2, so the insets of 20 and 30 units become 40 and 60
    // pixels.
    EXPECT_NEAR(rt.GetTransform().Position().x, 3840 - 2 * 20, 1e-2);
    EXPECT_NEAR(rt.GetTransform().Position().y, 2160 - 2 * 30, 1e-2);
}

// A match of 0 follows the width, 1 follows the height, and values between blend the two on a
// logarithmic scale.
struct ScalerCase {
    int width, height;
    CanvasScaler::ScaleMode mode;
    float match;
    float expected;
};

// The factor is (width / 1920)^(1 - match) x (height / 1080)^match. For 1024 x 768 at 0.5 that is
// the square root of 0.5333 x 0.7111, about 0.6158. A plain average of the ratios would give
// 0.6222 and fail.
TEST_F(RectTransformTest, ScalerUsesTheLogAverageOfWidthAndHeight) {
    const ScalerCase cases[] = {
        {1920, 1080, CanvasScaler::ScaleMode::ScaleWithScreenSize, 0.5f, 1.0f},
        {3840, 2160, CanvasScaler::ScaleMode::ScaleWithScreenSize, 0.5f, 2.0f},
        {2400, 1080, CanvasScaler::ScaleMode::ScaleWithScreenSize, 0.5f, 1.118034f},
        {1024, 768, CanvasScaler::ScaleMode::ScaleWithScreenSize, 0.5f, 0.615840f},
        {2400, 1080, CanvasScaler::ScaleMode::ScaleWithScreenSize, 0.0f, 1.25f},
        {2400, 1080, CanvasScaler::ScaleMode::ScaleWithScreenSize, 1.0f, 1.0f},
        {2400, 1080, CanvasScaler::ScaleMode::ScaleWithScreenSize, 7.0f, 1.0f},  // match clamped to 1
        {2400, 1080, CanvasScaler::ScaleMode::ConstantPixelSize, 0.5f, 1.5f},
    };
    // Set once for all cases, but only the ConstantPixelSize case uses it, ignoring both screen
    // size and match.
    scaler->constantScaleFactor = 1.5f;
    for (const ScalerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
        UiScreen::SetSize(c.width, c.height);
        scaler->scaleMode = c.mode;
        scaler->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(), c.expected, 1e-4);
        // The canvas covers the screen whatever the factor.
        ExpectNear(CanvasRect().Rect().Size() * canvas->ScaleFactor(), Vec2(c.width, c.height), 0.05f);
    }
}

TEST_F(RectTransformTest, NestedCanvasesUseTheRootScaleAndSortOnTheirOwnOnlyWhenOverriding) {
    UiScreen::SetSize(3840, 2160);
    // The inner object gets a Canvas but no scaler of its own, so the factor of 2 it reports below
    // has to come from the root.
    RectTransform& inner = Box("Inner", {0, 0}, {200, 200});
    Canvas* nested = inner.GetObject().AddComponent<Canvas>();
    canvas->SetSortingOrder(3);
    nested->SetSortingOrder(50);
    EXPECT_FALSE(nested->IsRootCanvas());
    EXPECT_EQ(nested->RootCanvas(), canvas);
    EXPECT_FLOAT_EQ(nested->ScaleFactor(), 2.0f);
    // Its own order of 50 is stored but has no effect until overriding is switched on; until then
    // the root's 3 counts.
    EXPECT_EQ(nested->EffectiveSortingOrder(), 3);
    nested->SetOverrideSorting(true);
    EXPECT_EQ(nested->EffectiveSortingOrder(), 50);
    // A nested canvas does not resize its own rectangle.
    ExpectNear(inner.Rect().Size(), {200, 200});
}

}  // namespace
