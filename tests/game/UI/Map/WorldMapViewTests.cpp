// The world map panel on a headless canvas: where world points land on the picture, the arrow's
// heading, the picture's rectangle and the close button.
#include <cmath>

#include "support/SceneFixture.h"

#include "engine/Core/Object.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/UI/Button.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiImage.h"
#include "engine/UI/UiScreen.h"
#include "game/UI/Map/MapTriangleGraphic.h"
#include "game/UI/Map/WorldMapView.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Builds the map panel by hand with round numbers. The world bounds span 400 x 200 and the map
// area 1000 x 500, so both have the shape 2:1 and one world unit is 2.5 units on the panel when
// the picture fills the area.
class WorldMap : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::UiScreen::SetSize(1920, 1080);
        root = Create("WorldMapView");
        root->SetActive(false);
        engine::EnsureRectTransform(*root);
        root->AddComponent<engine::Canvas>();
        engine::RectTransform& panel = engine::CreateUiObject("DialogPanel", &root->GetTransform());
        panel.StretchToParent();
        area = &engine::CreateUiObject("MapArea", &panel.GetTransform());
        // Anchored and pivoted at its middle, the area runs from -500 to 500 across and from -250
        // to 250 upwards.
        area->Set(Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {0, 0}, {1000, 500});
        image = area->GetObject().AddComponent<engine::UiImage>();
        player = &engine::CreateUiObject("PlayerIcon", &area->GetTransform());
        player->GetObject().AddComponent<game::MapTriangleGraphic>();
        objective = &engine::CreateUiObject("ObjectiveIcon", &area->GetTransform());
        engine::RectTransform& close = engine::CreateUiObject("CloseButton", &panel.GetTransform());
        close.GetObject().AddComponent<engine::UiImage>();
        closeButton = close.GetObject().AddComponent<engine::Button>();
        // Added while the root is inactive and after the parts it looks for, so they exist when
        // the view is switched on in the next line.
        view = root->AddComponent<game::WorldMapView>();
        root->SetActive(true);
        view->SetWorldBounds({-100, -50}, {300, 150});
        target = Create("Target");
    }
    // The screen size set in SetUp is global and has to be undone, or it would carry over into the
    // next test.
    void TearDown() override {
        engine::UiScreen::Reset();
        SceneFixture::TearDown();
    }
    Vec2 Normalised(Vec3 p) const {
        Vec2 n;
        view->GetNormalizedMapPosition(p, n.x, n.y);
        return n;
    }

    engine::Object* root = nullptr;
    engine::RectTransform* area = nullptr;
    engine::UiImage* image = nullptr;
    engine::RectTransform* player = nullptr;
    engine::RectTransform* objective = nullptr;
    engine::Button* closeButton = nullptr;
    game::WorldMapView* view = nullptr;
    engine::Object* target = nullptr;
};

// Compares the two axes separately, so a failure names the axis that is off.
void ExpectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
}

// The fixture assigns none of these fields, so the equalities hold only if the view has found the
// parts itself.
TEST_F(WorldMap, ThePanelFindsItsPartsAndStartsHidden) {
    EXPECT_EQ(view->mapArea.Get(), area);
    EXPECT_EQ(view->mapImage.Get(), image);
    EXPECT_EQ(view->playerIcon.Get(), player);
    EXPECT_EQ(view->objectiveIcon.Get(), objective);
    EXPECT_FALSE(view->IsVisible());
    view->Show();
    EXPECT_TRUE(view->IsVisible());
    view->Hide();
    EXPECT_FALSE(view->IsVisible());
}

TEST_F(WorldMap, BoundsAndThreePointCalibrationPlacePointsOnThePicture) {
    // Height plays no part, so the 7 changes nothing: x and z are mapped. The lower corner gives
    // (0, 0), and (100, 50) gives (100 + 100) / 400 = 0.5 and (50 + 50) / 200 = 0.5.
    ExpectNear(Normalised({-100, 7, -50}), {0, 0});
    ExpectNear(Normalised({100, 0, 50}), {0.5f, 0.5f});
    // Off the picture: clamped to its edge, or left alone when clamping is off.
    ExpectNear(Normalised({500, 0, -400}), {1, 0});
    view->clampMarkersToMap = false;
    // The unclamped values are (500 + 100) / 400 = 1.5 and (-400 + 50) / 200 = -1.75, which
    // clamping turned into 1 and 0 above.
    ExpectNear(Normalised({500, 0, -400}), {1.5f, -1.75f});
    view->clampMarkersToMap = true;

    // Three pairs of world and picture points fix an affine map, so each world point must come
    // back as exactly its own picture point, whatever the bounds say.
    view->useAffineCalibration = true;
    view->worldPointA = {10, 20};
    view->worldPointB = {50, 25};
    view->worldPointC = {5, 80};
    view->mapPointA = {0.2f, 0.1f};
    view->mapPointB = {0.9f, 0.2f};
    view->mapPointC = {0.15f, 0.8f};
    ExpectNear(Normalised({10, 0, 20}), {0.2f, 0.1f});
    ExpectNear(Normalised({50, 0, 25}), {0.9f, 0.2f});
    ExpectNear(Normalised({5, 0, 80}), {0.15f, 0.8f});
    // Collinear calibration points cannot span the map: the bounds take over.
    view->worldPointC = {90, 30};
    // The step from A to B and the step from B to C are both (40, 5), so the three points lie on
    // one line and the map would need a division by zero. The result is the one the bounds gave
    // earlier.
    ExpectNear(Normalised({100, 0, 50}), {0.5f, 0.5f});
}

TEST_F(WorldMap, MarkersFollowTheirTargetsAndTheArrowPointsRightAtYaw90) {
    image->sprite = engine::Sprite::Create(engine::Texture2D::Create(64, 64));
    image->preserveAspect = true;
    // A square picture in a 1000 x 500 area: 500 wide, centred, margins of 250 on both sides.
    const engine::UiRect r = view->MapContentRect();
    // The rectangle is measured from the area's centre, so its left edge is at -250 while the area
    // itself begins at -500.
    EXPECT_FLOAT_EQ(r.x, -250);
    EXPECT_FLOAT_EQ(r.width, 500);
    EXPECT_FLOAT_EQ(r.y, -250);
    EXPECT_FLOAT_EQ(r.height, 500);

    // This is the upper corner of the bounds, normalised (1, 1), so the marker belongs at -250 + 1
    // * 500 = 250 on both axes of the picture.
    target->GetTransform().SetPositionAndRotation({300, 0, 150}, engine::Euler(0, 90, 0));
    view->SetPlayerTarget(target);
    view->Show();
    // No frame is stepped before this check, so the marker has to be in place as soon as Show
    // returns.
    ExpectNear(player->AnchoredPosition(), {250, 250});
    // The arrow's tip (up in its rectangle) turned by the marker's rotation points east, right.
    const Vec3 tip = player->GetTransform().LocalRotation() * Vec3(0, 1, 0);
    EXPECT_NEAR(tip.x, 1.0f, 1e-4);
    EXPECT_NEAR(tip.y, 0.0f, 1e-4);

    // Without an objective its marker hides; with one it is placed and shown again.
    EXPECT_FALSE(objective->GetObject().ActiveSelf());
    engine::Object* goal = Create("Goal");
    goal->GetTransform().SetPosition({-100, 0, -50});
    view->SetObjectiveTarget(goal);
    // The panel is already open and Show does not run again, so one frame is let pass before the
    // new marker is checked.
    Step();
    EXPECT_TRUE(objective->GetObject().ActiveSelf());
    ExpectNear(objective->AnchoredPosition(), {-250, -250});
}

// If the view hooked the button on each Show without letting go on Hide, the single press after
// two Shows would be counted twice.
TEST_F(WorldMap, TheCloseButtonAsksOnceHoweverOftenThePanelIsShown) {
    int asked = 0;
    view->CloseRequested.Subscribe([&] { ++asked; });
    view->Show();
    view->Hide();
    view->Show();
    closeButton->Press();
    EXPECT_EQ(asked, 1);
}

// In a rectangle of 100 x 200 the tip lies at y 96, the rear corners at (38, -88) and (-38, -88),
// and the notch at -88 + 184 * 0.35 = -23.6. The order of the vertices is part of what is checked.
TEST_F(WorldMap, TheArrowIsANotchedTriangleInItsRectangle) {
    player->SetSizeDelta({100, 200});
    auto* arrow = player->GetObject().GetComponent<game::MapTriangleGraphic>();
    engine::UiMesh mesh;
    arrow->PopulateMesh(mesh, {});
    // Four corners and six indices make two triangles, which is what a shape with one notch needs.
    ASSERT_EQ(mesh.Vertices().size(), 4u);
    ASSERT_EQ(mesh.Indices().size(), 6u);
    const auto at = [&](int i) { return mesh.Vertices()[static_cast<size_t>(i)].position; };
    ExpectNear(at(0), {0, 100 - 200 * 0.02f});             // tip
    ExpectNear(at(1), {50 - 100 * 0.12f, -100 + 200 * 0.06f});  // rear right
    const float rearY = -100 + 200 * 0.06f, tipY = 100 - 200 * 0.02f;
    ExpectNear(at(2), {0, rearY + (tipY - rearY) * 0.35f});  // notch
    ExpectNear(at(3), {-50 + 100 * 0.12f, rearY});            // rear left
}

}  // namespace
