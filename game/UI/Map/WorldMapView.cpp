/*
 * Projects world positions onto the map picture and moves the player and objective icons there.
 * While the map is visible, Update calls Refresh each frame, which turns a target's position into
 * a 0..1 picture position (by bounds or by three calibration points) and then into a point inside
 * MapContentRect. Unset references are looked up by child path both in Awake and in Show, since
 * Show may come first. The flags hasAwakened_ and suppressAutoHideOnFirstAwake_ carry that order,
 * so that a panel shown early is not hidden again by its own first Awake.
 */
#include "game/UI/Map/WorldMapView.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Transform.h"
#include "engine/UI/Button.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiImage.h"
#include "game/Localization/LocalizationService.h"

namespace game {

namespace {

float Cross(engine::Vec2 a, engine::Vec2 b) { return a.x * b.y - a.y * b.x; }

// Heading of a transform about the vertical axis, degrees (0 = north/+z, 90 = east/+x).
float YawOf(const engine::Transform& t) {
    // The arguments are x before z so that the angle grows from north towards east: a forward of
    // (1, 0, 0) gives atan2(1, 0), 90 degrees. A transform looking straight up or down has no
    // heading and reads as 0.
    const engine::Vec3 f = engine::Forward(t.Rotation());
    if (std::abs(f.x) < 1e-6f && std::abs(f.z) < 1e-6f) return 0.0f;
    return std::atan2(f.x, f.z) * engine::Rad2Deg;
}

}  // namespace

void WorldMapView::Awake() {
    ResolveReferences();
    BindClose();
    if (autoHideOnAwake && !suppressAutoHideOnFirstAwake_) {
        if (engine::Object* r = root.Get()) r->SetActive(false);
    }
    // From here on Show no longer asks for the auto-hide to be skipped; the request is used up by
    // this one Awake.
    hasAwakened_ = true;
    suppressAutoHideOnFirstAwake_ = false;
}

void WorldMapView::ResolveReferences() {
    engine::Object& self = GetObject();
    if (!root.IsSet()) root = &self;
    auto child = [&](const char* path) -> engine::Object* { return self.FindChild(path); };
    if (!mapArea.IsSet()) {
        if (engine::Object* o = child("DialogPanel/MapArea")) mapArea = o->GetComponent<engine::RectTransform>();
    }
    // Must follow the mapArea lookup, because the image is taken from the object mapArea sits on.
    if (!mapImage.IsSet() && mapArea.IsSet()) mapImage = mapArea->GetObject().GetComponent<engine::UiImage>();
    if (!playerIcon.IsSet()) {
        if (engine::Object* o = child("DialogPanel/MapArea/PlayerIcon")) playerIcon = o->GetComponent<engine::RectTransform>();
    }
    if (!objectiveIcon.IsSet()) {
        if (engine::Object* o = child("DialogPanel/MapArea/ObjectiveIcon")) {
            objectiveIcon = o->GetComponent<engine::RectTransform>();
        }
    }
    if (!closeButton.IsSet()) {
        if (engine::Object* o = child("DialogPanel/CloseButton")) closeButton = o->GetComponent<engine::Button>();
    }
}

void WorldMapView::BindClose() {
    engine::Button* button = closeButton.Get();
    if (!button) return;
    // Bound by name, so binding again replaces the earlier binding instead of adding a second.
    button->onClick.AddListener(this, "WorldMapView.Close", [this] { CloseRequested.Raise(); });
}

void WorldMapView::Show() {
    // Set before the activation below, which may run Awake.
    if (!hasAwakened_) suppressAutoHideOnFirstAwake_ = true;
    ResolveReferences();
    BindClose();
    if (engine::Object* r = root.Get()) r->SetActive(true);
    LocalizationService::ApplyLocalizationToSceneTexts();
    Refresh();
}

void WorldMapView::Hide() {
    if (engine::Object* r = root.Get()) r->SetActive(false);
}

bool WorldMapView::IsVisible() const {
    // Before ResolveReferences has run, root can still be unset, so the component's own object
    // stands in for it.
    const engine::Object* r = root.IsSet() ? root.Get() : &GetObject();
    return r && r->ActiveInHierarchy();
}

void WorldMapView::SetWorldBounds(engine::Vec2 min, engine::Vec2 max) {
    // One bad corner rejects the pair, so the old minimum and maximum stay together.
    if (!engine::IsFinite(min) || !engine::IsFinite(max)) return;
    worldMin = min;
    worldMax = max;
}

engine::Vec2 WorldMapView::WorldToMapBounds(engine::Vec2 xz) const {
    // The floor of 0.001 keeps the division defined when the bounds coincide on an axis. With the
    // default bounds, world x = 0 gives (0 + 512) / 1024 = 0.5.
    const engine::Vec2 size = glm::max(worldMax - worldMin, engine::Vec2(0.001f));
    return (xz - worldMin) / size;
}

engine::Vec2 WorldMapView::WorldToMapAffine(engine::Vec2 xz) const {
    const engine::Vec2 ab = worldPointB - worldPointA;
    const engine::Vec2 ac = worldPointC - worldPointA;
    // Solves ap = u * ab + v * ac by Cramer's rule; d is zero when the three points lie on a line.
    // With the default points, ab = (320, 0), ac = (0, 200) and d = 64000. World (0, 0) gives ap =
    // (160, 100), so u = 32000 / 64000 = 0.5 and v = 0.5, the middle of the picture.
    const float d = Cross(ab, ac);
    if (!std::isfinite(d) || std::abs(d) < 0.00001f) return WorldToMapBounds(xz);
    const engine::Vec2 ap = xz - worldPointA;
    const float u = Cross(ap, ac) / d;
    const float v = Cross(ab, ap) / d;
    return mapPointA + (mapPointB - mapPointA) * u + (mapPointC - mapPointA) * v;
}

void WorldMapView::GetNormalizedMapPosition(const engine::Vec3& worldPosition, float& nx, float& ny) const {
    const engine::Vec2 xz{worldPosition.x, worldPosition.z};
    engine::Vec2 n = useAffineCalibration ? WorldToMapAffine(xz) : WorldToMapBounds(xz);
    // Comes before the clamp, which cannot be relied on to repair a NaN; such a position lands in
    // the centre.
    if (!engine::IsFinite(n)) n = engine::Vec2(0.5f);
    if (clampMarkersToMap) n = glm::clamp(n, engine::Vec2(0.0f), engine::Vec2(1.0f));
    nx = n.x;
    ny = n.y;
}

engine::UiRect WorldMapView::MapContentRect() const {
    const engine::RectTransform* area = mapArea.Get();
    if (!area) return {};
    engine::UiRect r = area->Rect();
    const engine::UiImage* image = mapImage.Get();
    if (image && image->preserveAspect && image->sprite) {
        const engine::PixelRect& px = image->sprite->Rect();
        const float aspect = px.width / std::max(px.height, 0.001f);
        if (aspect > 0.0f && r.height > 0.0f) {
            // An area wider than the picture gets bars left and right, otherwise above and below.
            // A square sprite in an 800 x 600 area gives w = 600 and moves x by 100, so markers
            // follow the drawn picture and not the bars.
            if (r.width / r.height > aspect) {
                const float w = r.height * aspect;
                r.x += (r.width - w) * 0.5f;
                r.width = w;
            } else {
                const float h = r.width / aspect;
                r.y += (r.height - h) * 0.5f;
                r.height = h;
            }
        }
    }
    return r;
}

bool WorldMapView::PlaceMarker(engine::RectTransform& marker, const engine::Vec3& worldPosition) const {
    if (!marker.GetObject().ActiveSelf()) marker.GetObject().SetActive(true);
    float nx = 0.0f, ny = 0.0f;
    GetNormalizedMapPosition(worldPosition, nx, ny);
    const engine::UiRect r = MapContentRect();
    marker.SetAnchoredPosition({r.x + r.width * nx, r.y + r.height * ny});
    return true;
}

void WorldMapView::Refresh() {
    if (engine::RectTransform* icon = playerIcon.Get()) {
        if (engine::Object* target = playerTarget.Get()) {
            const engine::Transform& t = target->GetTransform();
            PlaceMarker(*icon, t.Position());
            // Yaw grows clockwise while a positive z rotation turns counter-clockwise, hence the
            // negated angle.
            icon->GetTransform().SetLocalRotation(engine::Euler(0.0f, 0.0f, PlayerIconAngle(YawOf(t))));
        }
    }
    if (engine::RectTransform* icon = objectiveIcon.Get()) {
        if (engine::Object* target = objectiveTarget.Get()) {
            PlaceMarker(*icon, target->GetTransform().Position());
        } else if (icon->GetObject().ActiveSelf()) {
            icon->GetObject().SetActive(false);
        }
    }
}

void WorldMapView::Update() {
    if (IsVisible()) Refresh();
}

}  // namespace game
