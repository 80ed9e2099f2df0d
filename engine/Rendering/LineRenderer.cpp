/*
 * Stores a line's points and derives its widths, world positions and bounds on request. The point
 * setters keep non-finite values out, while the public width fields may hold anything and are
 * cleaned on reading.
 */
#include "engine/Rendering/LineRenderer.h"

#include <algorithm>

#include "engine/Core/Log.h"
#include "engine/Core/Transform.h"
#include "engine/Rendering/Detail/RenderRegistry.h"

namespace engine {
namespace {
// A non-finite width becomes 0, so it can't spread into the geometry or bounds.
float SafeWidth(float w) {
    return IsFinite(w) ? Clamp(w, 0.0f, 100.0f) : 0.0f;
}
}  // namespace

void LineRenderer::OnEnable() {
    detail::RenderRegistry::Get().lines.Add(this);
}
void LineRenderer::OnDisable() {
    detail::RenderRegistry::Get().lines.Remove(this);
}

void LineRenderer::SetPositions(std::vector<Vec3> points) {
    // Every point is checked before the move, so a refused call leaves the old line whole.
    for (const Vec3& p : points) {
        if (!IsFinite(p)) {
            Log::Warning("LineRenderer", Str("Refused points with a non-finite value on '{}'.", Name()));
            return;
        }
    }
    points_ = std::move(points);
}

void LineRenderer::SetPosition(int index, const Vec3& p) {
    if (index < 0 || index >= PositionCount()) return;
    if (!IsFinite(p)) {
        Log::Warning("LineRenderer", Str("Refused a non-finite point on '{}'.", Name()));
        return;
    }
    points_[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return Vec3(0.0f);
    return points_[static_cast<size_t>(index)];
}

void LineRenderer::SetPositionCount(int count) {
    // Negative counts become 0, and the cap of 1,048,576 points bounds the allocation.
    count = std::clamp(count, 0, 1 << 20);
    Vec3 fill = points_.empty() ? Vec3(0.0f) : points_.back();
    points_.resize(static_cast<size_t>(count), fill);
}

float LineRenderer::WidthAt(float t) const {
    float m = IsFinite(widthMultiplier) ? std::max(widthMultiplier, 0.0f) : 1.0f;
    // Clamped per end and again after multiplying: 0.2 to 0.6 at t = 0.5 with multiplier 2 gives
    // 0.8, while 80 with multiplier 2 stops at 100.
    return SafeWidth((SafeWidth(startWidth) + (SafeWidth(endWidth) - SafeWidth(startWidth)) * Clamp01(t)) *
                     m);
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return points_;
    std::vector<Vec3> out;
    out.reserve(points_.size());
    const Transform& t = GetTransform();
    for (const Vec3& p : points_) out.push_back(t.TransformPoint(p));
    return out;
}

Bounds LineRenderer::GetBounds() const {
    std::vector<Vec3> pts = WorldPositions();
    // Without points the bounds are a zero-size box at the object's position.
    if (pts.empty()) return Bounds(GetTransform().Position(), Vec3(0.0f));
    // Starting at the first point keeps the world origin out of the box.
    Bounds b(pts[0], Vec3(0.0f));
    for (const Vec3& p : pts) b.Encapsulate(p);
    // Width changes linearly, so its maximum is at one of the two ends.
    b.Expand(std::max(WidthAt(0.0f), WidthAt(1.0f)));
    return b;
}

}  // namespace engine
