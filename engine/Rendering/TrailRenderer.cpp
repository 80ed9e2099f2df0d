/*
 * Keeps a trail as a queue of laid points, oldest in front. Each Step drops expired points from
 * the front and may lay one at the back, and GetBounds encloses what is left.
 */
#include "engine/Rendering/TrailRenderer.h"

#include <algorithm>

#include "engine/Core/Time.h"
#include "engine/Core/Transform.h"
#include "engine/Rendering/Detail/RenderRegistry.h"

namespace engine {
namespace {
constexpr size_t MaxTrailPoints = 4096;
float TrailWidth(float w) {
    return IsFinite(w) ? Clamp(w, 0.0f, 100.0f) : 0.0f;
}
}  // namespace

void TrailRenderer::OnEnable() {
    detail::RenderRegistry::Get().trails.Add(this);
    detail::RenderRegistry::EnsureEffectsStepper();
}

void TrailRenderer::OnDisable() {
    detail::RenderRegistry::Get().trails.Remove(this);
    points_.clear();
}

float TrailRenderer::Lifetime() const {
    return IsFinite(time) ? Clamp(time, 0.01f, 600.0f) : 2.0f;
}

void TrailRenderer::Step(float now) {
    float life = Lifetime();
    while (!points_.empty() && now - points_.front().time >= life) points_.pop_front();
    if (!emitting) return;
    const Transform& t = GetTransform();
    Vec3 p = t.Position();
    if (!IsFinite(p)) return;
    float minDist = IsFinite(minVertexDistance) ? std::max(minVertexDistance, 0.0f) : 0.1f;
    // The floor of 1e-4 stops a resting object from piling up coincident points when
    // minVertexDistance is 0. An empty trail lays its first point without this test.
    if (!points_.empty() && glm::distance(points_.back().position, p) < std::max(minDist, 1e-4f)) return;
    float m = IsFinite(widthMultiplier) ? std::max(widthMultiplier, 0.0f) : 1.0f;
    // Clamped before and after scaling: width 150 with multiplier 0.5 gives 50, not 75.
    points_.push_back(
        {p, SafeNormalize(t.Up(), Vec3Up()), now, TrailWidth(TrailWidth(startWidth) * m), startColor});
    // At the cap the oldest point goes before its lifetime is over.
    if (points_.size() > MaxTrailPoints) points_.pop_front();
}

Bounds TrailRenderer::GetBounds() const {
    Bounds b(GetTransform().Position(), Vec3(0.0f));
    float w = 0.0f;
    for (const Point& p : points_) {
        b.Encapsulate(p.position);
        w = std::max(w, p.width);
    }
    // Padded by the widest width involved, since points mark only the ribbon's centre line.
    b.Expand(std::max({w, TrailWidth(startWidth), TrailWidth(endWidth)}));
    return b;
}

}  // namespace engine
