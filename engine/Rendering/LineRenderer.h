#pragma once
// A polyline drawn as a ribbon of quads: tracers, aim lines, wires. Width goes linearly from
// startWidth to endWidth along the line (times widthMultiplier); the colour follows
// `colorGradient` from the first point (0) to the last (1), alpha included; the texture is
// stretched once over the whole length. The ribbon faces the camera (View) or lies in the
// object's x-y plane (TransformZ). Points are world positions, or local to the object when
// useWorldSpace is off. Lines cast no shadows. Widths are clamped to 0..100 when read.
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Rendering/Bounds.h"
#include "engine/Rendering/Gradient.h"
#include "engine/Rendering/Material.h"

namespace engine {

namespace detail {
template <typename T>
class SlotList;
}

enum class LineAlignment { View, TransformZ };

class LineRenderer : public Component {
public:
    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    float widthMultiplier = 1.0f;
    Gradient colorGradient;
    LineAlignment alignment = LineAlignment::View;
    // Null: an alpha-blended unlit material.
    std::shared_ptr<Material> material;

    void OnEnable() override;
    void OnDisable() override;

    // Non-finite points are refused (the call does nothing and warns).
    void SetPositions(std::vector<Vec3> points);
    void SetPosition(int index, const Vec3& p);
    Vec3 GetPosition(int index) const;
    int PositionCount() const { return static_cast<int>(points_.size()); }
    // Grows with copies of the last point (or the origin), or drops points from the end.
    void SetPositionCount(int count);
    const std::vector<Vec3>& Positions() const { return points_; }

    void SetColors(const Color& start, const Color& end) { colorGradient = Gradient::TwoColor(start, end); }
    void SetWidth(float start, float end) {
        startWidth = start;
        endWidth = end;
    }
    // Width at normalised position t along the line, clamped.
    float WidthAt(float t) const;
    // The points in world space.
    std::vector<Vec3> WorldPositions() const;
    Bounds GetBounds() const;

private:
    friend class detail::SlotList<LineRenderer>;
    std::vector<Vec3> points_;
    int renderSlot_ = -1;
};

}  // namespace engine
