#pragma once
// Debug lines for development views: drawn over the scene by every camera (depth tested),
// one pixel wide, for `duration` seconds of real time (0: the next rendered frame only).
// At most MaxLines lines are kept; further ones are dropped with a single warning.
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Rendering/Bounds.h"

namespace engine {

class DebugDraw {
public:
    static constexpr size_t MaxLines = 100000;

    struct Segment {
        Vec3 a, b;
        Color color;
        double expiresAt;  // real time
    };

    static void Line(const Vec3& a, const Vec3& b, const Color& color = Color::White, float duration = 0.0f);
    static void Ray(const Vec3& origin, const Vec3& direction, const Color& color = Color::White,
                    float duration = 0.0f);
    static void WireBox(const Bounds& box, const Color& color = Color::White, float duration = 0.0f);
    static void WireSphere(const Vec3& center, float radius, const Color& color = Color::White,
                           float duration = 0.0f);

    static void SetEnabled(bool enabled);
    static bool Enabled();
    static const std::vector<DebugDraw::Segment>& Lines();
    static void Clear();
    // Drops the lines whose time is up (the renderer calls this after drawing a frame).
    static void Expire(double now);
};

}  // namespace engine
