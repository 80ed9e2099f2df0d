#pragma once
// A ribbon left behind a moving object: skid marks, smoke streaks, tracers' tails. While
// `emitting`, a point is added whenever the object has moved minVertexDistance since the
// last one; each point keeps the start width and start colour it was laid with and moves to
// endWidth and endColor as it ages, disappearing after `time` seconds of game time. The live
// end follows the object. The ribbon faces the camera (View) or lies flat across the object's
// up axis at the time each point was laid (Flat, for marks on the ground). Disabling the
// component clears the trail. Times are clamped to 0.01..600 s, widths to 0..100.
#include <deque>
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Rendering/Bounds.h"
#include "engine/Rendering/Material.h"

namespace engine {

namespace detail {
template <typename T>
class SlotList;
}

enum class TrailAlignment { View, Flat };

class TrailRenderer : public Component {
public:
    struct Point {
        Vec3 position;
        Vec3 normal;  // the object's up axis when laid (Flat alignment)
        float time;   // game time when laid
        float width;  // start width when laid
        Color color;  // start colour when laid
    };

    float time = 2.0f;
    float minVertexDistance = 0.1f;
    float startWidth = 0.3f;
    float endWidth = 0.0f;
    float widthMultiplier = 1.0f;
    Color startColor = Color::White;
    Color endColor = Color::White.WithAlpha(0.0f);
    bool emitting = true;
    TrailAlignment alignment = TrailAlignment::View;
    // Null: an alpha-blended unlit material.
    std::shared_ptr<Material> material;

    void OnEnable() override;
    void OnDisable() override;

    void Clear() { points_.clear(); }
    // Laid points, oldest first (the live end is not among them).
    const std::deque<Point>& Points() const { return points_; }
    size_t PositionCount() const { return points_.size(); }
    float Lifetime() const;
    Bounds GetBounds() const;

    // Called once per frame after LateUpdate: lays new points and drops old ones.
    void Step(float now);

private:
    friend class detail::SlotList<TrailRenderer>;
    std::deque<Point> points_;
    int renderSlot_ = -1;
};

}  // namespace engine
