/*
 * Turns the drawn city picture into two displays, a full-screen map panel and a small minimap in
 * the HUD. BuildWorldMapPanel converts the picture to a sprite, lays out the panel and hands the
 * world bounds to the view. BuildHudMinimap reads the texture and bounds back from that finished
 * view, so it has to run second and the two displays can't disagree on scale. Both functions keep
 * their object inactive while they fill it and activate it as the last step, so its components
 * wake with children and data in place.
 */
#include "content/UI/WorldMapPanel.h"

#include "content/UI/HudWidgets.h"
#include "content/World/CityMap.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/UI/Button.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasScaler.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiImage.h"
#include "content/World/CityLayout.h"
#include "game/UI/HudMinimap.h"
#include "game/UI/Map/MapTriangleGraphic.h"
#include "game/UI/Map/WorldMapView.h"

namespace content {
namespace {

using engine::Color;
using engine::RectTransform;
using engine::Vec2;
using namespace content::ui;

// The picture's rows run north to south; a texture's run bottom to top.
std::shared_ptr<engine::Sprite> PictureSprite(const CityMapPicture& picture) {
    // An empty picture gives a null sprite, not an error: the panel is still built, with a map
    // image that has no picture.
    if (picture.width <= 0 || picture.height <= 0) return nullptr;
    auto texture = engine::Texture2D::Create(picture.width, picture.height);
    texture->name = "CityMap";
    std::vector<std::uint8_t> flipped(picture.rgba.size());
    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) {
        const std::size_t from = static_cast<std::size_t>(y) * row;
        // Mirrors the row order without touching the pixels inside a row. With a height of 4, row
        // 0 (the northern edge) lands in row 3, the top of the texture, and row 3 lands in row 0.
        const std::size_t to = static_cast<std::size_t>(picture.height - 1 - y) * row;
        if (from + row > picture.rgba.size()) break;
        std::copy_n(picture.rgba.begin() + static_cast<std::ptrdiff_t>(from), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(to));
    }
    if (!texture->SetPixels32(flipped)) return nullptr;
    texture->Apply();
    return engine::Sprite::Create(texture);
}

}  // namespace

game::WorldMapView* BuildWorldMapPanel(engine::Scene& scene, const CityMapPicture& picture) {
    engine::Object* o = scene.CreateObject("WorldMapView");
    // Inactive until all children and the bounds exist. If the object were active here, the view
    // would wake as soon as it was added, before it had its world bounds.
    o->SetActive(false);
    engine::EnsureRectTransform(*o);
    o->AddComponent<engine::Canvas>()->SetSortingOrder(WorldMapSortingOrder);
    o->AddComponent<engine::CanvasScaler>();
    engine::Transform& root = o->GetTransform();

    RectTransform& panel = Stretch("DialogPanel", root);
    // The backdrop takes every touch, so nothing under the map can be pressed through it.
    AddImage(panel, Color{0.02f, 0.03f, 0.05f, 0.94f}, nullptr, true);
    const Vec2 centre{0.5f, 0.5f};
    // The anchor and pivot are both the centre, so the zero offset centres the square. At the
    // reference height of 1080 its 920 units leave 80 free above and below.
    RectTransform& area = Place("MapArea", panel.GetTransform(), centre, centre, {0.0f, 0.0f}, {920.0f, 920.0f});
    engine::UiImage& image = AddImage(area, Color::White, PictureSprite(picture));
    image.preserveAspect = true;

    // The icon and the player's arrow are children of the map area, not of the panel, so their
    // positions count from the middle of the map and follow it if the area is moved.
    RectTransform& objective = Place("ObjectiveIcon", area.GetTransform(), centre, centre, {0, 0}, {34.0f, 34.0f});
    AddImage(objective, Color{1.0f, 0.85f, 0.1f, 1.0f});
    RectTransform& arrow = Place("PlayerIcon", area.GetTransform(), centre, centre, {0, 0}, {44.0f, 54.0f});
    auto* shape = arrow.GetObject().AddComponent<game::MapTriangleGraphic>();
    shape->color = Color{0.2f, 0.9f, 1.0f, 1.0f};
    // The arrow is decoration and must not catch touches.
    shape->raycastTarget = false;

    // Anchored to the panel's top right corner, 40 units in from both edges, so it stays in the
    // corner on wider screens while the map stays centred.
    RectTransform& close = Place("CloseButton", panel.GetTransform(), {1.0f, 1.0f}, {1.0f, 1.0f}, {-40.0f, -40.0f},
                                 {220.0f, 90.0f});
    AddButton(close, Color{0.15f, 0.15f, 0.17f, 0.95f}, "Text", "CLOSE", 36.0f, Color::White);

    auto* view = o->AddComponent<game::WorldMapView>();
    // BuildHudMinimap copies these bounds later; set them here and both maps follow.
    view->SetWorldBounds(picture.worldMin, picture.worldMax);
    o->SetActive(true);  // wakes the view, which hides the panel
    return view;
}

void BuildHudMinimap(engine::Object& hud, const game::WorldMapView& map, const CityLayout& city,
                     engine::Object* player) {
    engine::Object* column = hud.FindChild("HUDRoot");
    // A HUD without "HUDRoot" still gets its minimap, placed directly under the HUD object, but it
    // then no longer hides together with the gameplay elements.
    engine::Transform& parent = column ? column->GetTransform() : hud.GetTransform();
    const Vec2 topLeft{0.0f, 1.0f};
    RectTransform& rt = Place("Minimap", parent, topLeft, topLeft, {36.0f, -262.0f}, {200.0f, 200.0f});
    rt.GetObject().SetActive(false);
    AddImage(rt, Color{1.0f, 1.0f, 1.0f, 0.92f});
    auto* minimap = rt.GetObject().AddComponent<game::HudMinimap>();
    const engine::UiImage* picture = map.mapImage.Get();
    // A view without an image or sprite leaves the minimap's picture unset; the bounds, player and
    // markers are filled in all the same.
    if (picture && picture->sprite) minimap->picture = picture->sprite->Texture();
    minimap->worldMin = map.worldMin;
    minimap->worldMax = map.worldMax;
    minimap->playerTarget = player;
    // Names of city points with their marker colours. The two police points share one blue, so
    // they look alike on the map.
    const struct {
        const char* point;
        Color color;
    } places[] = {
        {"HospitalRespawnPoint", Color{1.0f, 0.25f, 0.25f, 1.0f}}, {"PoliceArrestPoint", Color{0.3f, 0.55f, 1.0f, 1.0f}},
        {"PoliceJoinPoint", Color{0.3f, 0.55f, 1.0f, 1.0f}},       {"GangJoinPoint", Color{0.75f, 0.35f, 0.95f, 1.0f}},
        {"SavePoint", Color{1.0f, 1.0f, 1.0f, 1.0f}},              {"Shop_Weapons", Color{1.0f, 0.8f, 0.15f, 1.0f}},
        {"Shop_Health", Color{0.35f, 0.95f, 0.45f, 1.0f}},         {"Shop_Armor", Color{0.2f, 0.85f, 0.95f, 1.0f}},
    };
    for (const auto& place : places) {
        // A name the city doesn't know is skipped silently, so renaming a point in the layout
        // drops its marker without an error. Markers are flat: a point at (12, 3, -40) becomes
        // (12, -40), its height left out.
        if (const NamedPoint* p = city.FindPoint(place.point)) minimap->markers.push_back({{p->position.x, p->position.z}, place.color});
    }
    RectTransform& arrow = Place("PlayerArrow", rt.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {22.0f, 28.0f});
    auto* shape = arrow.GetObject().AddComponent<game::MapTriangleGraphic>();
    shape->color = Color{0.2f, 0.9f, 1.0f, 1.0f};
    shape->raycastTarget = false;
    // Comes after the picture, markers and arrow are set, so the minimap wakes complete.
    rt.GetObject().SetActive(true);
}

}  // namespace content
