/*
 * Draws a round, heading-up minimap on the CPU and shows it through a UI image. Awake creates the
 * texture, Update limits how often it is redrawn, and Redraw paints the map picture, stamps the
 * markers over it and hands the pixels to the texture. Centre and heading outlive a redraw, so the
 * last view stays when the target is missing.
 */
#include "game/UI/HudMinimap.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/UI/UiImage.h"

namespace game {

namespace {

struct Axes {
    engine::Vec2 right, forward;
};

// Yaw turns from +Z towards +X, matching the atan2 in Redraw. At 0 right is (1, 0) and forward (0,
// 1); at 90 right is (0, -1) and forward (1, 0).
Axes AxesFor(float yawDegrees) {
    const float y = (std::isfinite(yawDegrees) ? yawDegrees : 0.0f) * engine::Deg2Rad;
    return {{std::cos(y), -std::sin(y)}, {std::sin(y), std::cos(y)}};
}

// Infinity also gives the fallback, not the nearer bound.
float Clamped(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }

}  // namespace

// A length of 1 is the map's edge. With the centre at (0, 0), yaw 90 and radius 100, the point
// (50, 0) gives (0, 0.5): straight ahead, halfway out.
engine::Vec2 HudMinimap::ToMinimap(engine::Vec2 worldXZ, engine::Vec2 centreXZ, float yawDegrees, float radius) {
    const Axes a = AxesFor(yawDegrees);
    const engine::Vec2 d = (worldXZ - centreXZ) / std::max(radius, 0.001f);
    return {glm::dot(d, a.right), glm::dot(d, a.forward)};
}

void HudMinimap::Awake() {
    if (!image.IsSet()) image = GetObject().GetComponent<engine::UiImage>();
    // Read once here, so later changes to size do not resize the texture.
    const int s = std::clamp(size, 32, 512);
    texture_ = engine::Texture2D::Create(s, s);
    texture_->name = "Minimap";
    if (engine::UiImage* img = image.Get()) img->sprite = engine::Sprite::Create(texture_);
}

void HudMinimap::Update() {
    const float now = engine::Time::RealtimeSinceStartup();
    if (now < nextRedrawAt_) return;
    // An interval of 0 redraws on each update, and 5 is cut to 1 second.
    nextRedrawAt_ = now + Clamped(refreshInterval, 0.0f, 1.0f, 0.1f);
    Redraw();
}

void HudMinimap::Redraw() {
    if (!texture_) return;
    if (const engine::Object* target = playerTarget.Get()) {
        const engine::Transform& t = target->GetTransform();
        const engine::Vec3 p = t.Position();
        const engine::Vec3 f = engine::Forward(t.Rotation());
        if (engine::IsFinite(p)) centre_ = {p.x, p.z};
        // A target facing straight up or down has no flat direction; the old heading is kept
        // instead of snapping to 0.
        if (std::abs(f.x) > 1e-6f || std::abs(f.z) > 1e-6f) heading_ = std::atan2(f.x, f.z) * engine::Rad2Deg;
    }
    const int s = texture_->Width();
    const float radius = Clamped(viewRadius, 10.0f, 1000.0f, 90.0f);
    const Axes axes = AxesFor(heading_);
    // Keeps the division below away from zero when the world bounds coincide.
    const engine::Vec2 span = glm::max(worldMax - worldMin, engine::Vec2(0.001f));
    const engine::Texture2D* source = picture.get();
    const engine::Color outside{0.06f, 0.07f, 0.09f, 1.0f};
    const engine::Color rim{0.02f, 0.02f, 0.03f, 0.9f};
    // Starts fully transparent, which is what the corners outside the circle keep.
    std::vector<std::uint8_t> rgba(static_cast<size_t>(s) * static_cast<size_t>(s) * 4, 0);
    auto put = [&](int x, int y, const engine::Color& c) {
        // Needed for small maps: at size 32 a marker centre can reach pixel 29, and its outline
        // would run to 34.
        if (x < 0 || y < 0 || x >= s || y >= s) return;
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(s) + static_cast<size_t>(x)) * 4;
        rgba[i] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
        rgba[i + 1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
        rgba[i + 2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
        rgba[i + 3] = static_cast<std::uint8_t>(std::clamp(c.a, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    const float half = (static_cast<float>(s) - 1.0f) * 0.5f;
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            const engine::Vec2 uv{(static_cast<float>(x) - half) / half, (static_cast<float>(y) - half) / half};
            const float r = glm::length(uv);
            if (r > 1.0f) continue;
            if (r > 0.95f) {
                put(x, y, rim);
                continue;
            }
            const engine::Vec2 world = centre_ + (axes.right * uv.x + axes.forward * uv.y) * radius;
            const engine::Vec2 n = (world - worldMin) / span;
            const bool inside = source && n.x >= 0.0f && n.y >= 0.0f && n.x <= 1.0f && n.y <= 1.0f;
            put(x, y, inside ? source->GetPixelBilinear(n.x, n.y) : outside);
        }
    }
    visibleMarkers_ = 0;
    for (const Marker& m : markers) {
        const engine::Vec2 at = ToMinimap(m.worldXZ, centre_, heading_, radius);
        // Drops markers beyond 0.9 of the radius, 81 units at a radius of 90. The finite test
        // matters because NaN would pass the comparison.
        if (!engine::IsFinite(at) || glm::length(at) > 0.9f) continue;
        ++visibleMarkers_;
        const int cx = static_cast<int>(std::lround(half + at.x * half));
        const int cy = static_cast<int>(std::lround(half + at.y * half));
        for (int dy = -5; dy <= 5; ++dy) {
            for (int dx = -5; dx <= 5; ++dx) {
                // Squared distances give a coloured disc of radius 4 with a black ring: (4, 0) is
                // 16 and coloured, (5, 1) is 26 and black, (5, 2) is 29 and untouched.
                const int d2 = dx * dx + dy * dy;
                if (d2 <= 16) put(cx + dx, cy + dy, m.color);
                else if (d2 <= 28) put(cx + dx, cy + dy, engine::Color::Black);
            }
        }
    }
    texture_->SetPixels32(rgba);
    texture_->Apply();
}

}  // namespace game
