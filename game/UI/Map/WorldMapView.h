#pragma once
// The full-screen world map: the city picture with an arrow for the player (turned with his
// heading) and a marker on the current objective. The pause manager opens and closes it (and
// pauses the game meanwhile); the panel itself only draws and raises CloseRequested when its
// close button is pressed.
//
// Positions: world (x, z) map to normalised picture coordinates (0..1, origin lower-left) either
// through the bounds worldMin..worldMax or, with useAffineCalibration, through three world points
// whose places on the picture are known (collinear points fall back to the bounds). With
// clampMarkersToMap a target off the picture is drawn on its edge. Markers are placed in the
// picture's rectangle inside mapArea (shrunk to the picture's aspect when the image keeps it);
// they are anchored at mapArea's pivot.
#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/UI/UiRect.h"

namespace engine {
class Button;
class RectTransform;
class UiImage;
}  // namespace engine

namespace game {

class WorldMapView : public engine::Component {
public:
    engine::Ref<engine::Object> root;                   // own object when unset
    engine::Ref<engine::RectTransform> mapArea;         // "DialogPanel/MapArea"
    engine::Ref<engine::UiImage> mapImage;              // the image on mapArea
    engine::Ref<engine::RectTransform> playerIcon;      // "DialogPanel/MapArea/PlayerIcon"
    engine::Ref<engine::RectTransform> objectiveIcon;   // "DialogPanel/MapArea/ObjectiveIcon"
    engine::Ref<engine::Button> closeButton;            // "DialogPanel/CloseButton"
    engine::Vec2 worldMin{-512.0f, -512.0f};
    engine::Vec2 worldMax{512.0f, 512.0f};
    bool useAffineCalibration = false;
    engine::Vec2 worldPointA{-160.0f, -100.0f};
    engine::Vec2 worldPointB{160.0f, -100.0f};
    engine::Vec2 worldPointC{-160.0f, 100.0f};
    engine::Vec2 mapPointA{0.0f, 0.0f};
    engine::Vec2 mapPointB{1.0f, 0.0f};
    engine::Vec2 mapPointC{0.0f, 1.0f};
    bool clampMarkersToMap = true;
    float playerIconRotationOffset = 0.0f;
    bool autoHideOnAwake = true;
    engine::Ref<engine::Object> playerTarget;
    engine::Ref<engine::Object> objectiveTarget;

    engine::Event<> CloseRequested;

    void Show();
    void Hide();
    bool IsVisible() const;
    void SetPlayerTarget(engine::Object* target) { playerTarget = target; }
    void SetObjectiveTarget(engine::Object* target) { objectiveTarget = target; }
    void SetWorldBounds(engine::Vec2 min, engine::Vec2 max);

    // Normalised picture position of a world position (clamped to 0..1 with clampMarkersToMap).
    void GetNormalizedMapPosition(const engine::Vec3& worldPosition, float& nx, float& ny) const;
    engine::Vec2 WorldToMapBounds(engine::Vec2 xz) const;
    engine::Vec2 WorldToMapAffine(engine::Vec2 xz) const;
    // The picture's rectangle in mapArea's local space (empty without mapArea).
    engine::UiRect MapContentRect() const;
    // The arrow's rotation about the screen axis for a heading (degrees, yaw 90 = east = right).
    float PlayerIconAngle(float yawDegrees) const { return playerIconRotationOffset - yawDegrees; }

    void Awake() override;
    void Update() override;
    // Places the markers now (the panel does it every frame while shown).
    void Refresh();

private:
    void ResolveReferences();
    void BindClose();
    bool PlaceMarker(engine::RectTransform& marker, const engine::Vec3& worldPosition) const;

    bool hasAwakened_ = false;
    bool suppressAutoHideOnFirstAwake_ = false;
};

}  // namespace game
