#pragma once
// The round minimap in a HUD corner: the city picture around the player, turned so that his
// heading points up, with dots for the places that matter (hospital, police station, shops, the
// save point, the faction join points) and his arrow fixed in the middle. It redraws its own
// texture from the picture every refreshInterval seconds of real time.
//
// Units: viewRadius is world metres from the centre to the rim; marker and picture positions are
// world (x, z). The picture's texture has its row 0 at worldMin.y (south), like the map panel's.
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {
class Texture2D;
class UiImage;
}  // namespace engine

namespace game {

class HudMinimap : public engine::Component {
public:
    struct Marker {
        engine::Vec2 worldXZ{0.0f};
        engine::Color color = engine::Color::White;
    };

    std::shared_ptr<const engine::Texture2D> picture;
    engine::Vec2 worldMin{-512.0f, -512.0f};
    engine::Vec2 worldMax{512.0f, 512.0f};
    float viewRadius = 90.0f;       // 10..1000 m
    int size = 200;                 // texture pixels a side, 32..512
    float refreshInterval = 0.1f;   // 0..1 s
    engine::Ref<engine::Object> playerTarget;
    engine::Ref<engine::UiImage> image;  // the image on this object when unset
    std::vector<Marker> markers;

    // Where a world point lies on the minimap for a centre and heading: -1..1 on both axes
    // (x right, y up = the heading), 1 at the rim.
    static engine::Vec2 ToMinimap(engine::Vec2 worldXZ, engine::Vec2 centreXZ, float yawDegrees, float radius);

    int VisibleMarkers() const { return visibleMarkers_; }
    float Heading() const { return heading_; }
    engine::Vec2 Centre() const { return centre_; }

    void Awake() override;
    void Update() override;
    // Draws the minimap for the player's current place now.
    void Redraw();

private:
    std::shared_ptr<engine::Texture2D> texture_;
    float nextRedrawAt_ = 0.0f;
    int visibleMarkers_ = 0;
    float heading_ = 0.0f;
    engine::Vec2 centre_{0.0f};
};

}  // namespace game
