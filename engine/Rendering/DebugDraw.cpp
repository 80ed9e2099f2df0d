/*
 * Collects coloured line segments in one process-wide list for the renderer to read. The shape
 * helpers break their shapes into segments and pass them to Line, so its checks for the enabled
 * flag, finite input and the line limit cover them too. Each segment stores an absolute expiry
 * time, and Expire removes those that are due.
 */
#include "engine/Rendering/DebugDraw.h"

#include <algorithm>

#include "engine/Core/Log.h"
#include "engine/Core/Time.h"

namespace engine {
namespace {
struct State {
    std::vector<DebugDraw::Segment> lines;
    bool enabled = true;
    bool warned = false;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void DebugDraw::Line(const Vec3& a, const Vec3& b, const Color& color, float duration) {
    State& s = S();
    if (!s.enabled || !IsFinite(a) || !IsFinite(b)) return;
    if (s.lines.size() >= MaxLines) {
        // The flag stays set until Clear, so lines dropped frame after frame do not flood the log,
        // even if Expire has made room in between.
        if (!s.warned)
            Log::Warning("DebugDraw", Str("More than {} debug lines: further lines are dropped.", MaxLines));
        s.warned = true;
        return;
    }
    // Negative or non-finite durations become 0 and long ones stop at an hour, so no line stays
    // forever by accident.
    double d = IsFinite(duration) ? std::clamp(static_cast<double>(duration), 0.0, 3600.0) : 0.0;
    s.lines.push_back({a, b, color, Time::RealtimeSinceStartupD() + d});
}

void DebugDraw::Ray(const Vec3& origin, const Vec3& direction, const Color& color, float duration) {
    Line(origin, origin + direction, color, duration);
}

void DebugDraw::WireBox(const Bounds& box, const Color& color, float duration) {
    Vec3 lo = box.Min(), hi = box.Max();
    // Bits 0, 1 and 2 of the index choose the high x, y and z side: corner 5 is (hi.x, lo.y,
    // hi.z).
    auto corner = [&](int i) { return Vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z); };
    for (int i = 0; i < 8; ++i) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            // Joining only from the corner whose bit is clear draws each of the 12 edges once
            // instead of twice.
            if (!(i & bit)) Line(corner(i), corner(i | bit), color, duration);
        }
    }
}

void DebugDraw::WireSphere(const Vec3& center, float radius, const Color& color, float duration) {
    constexpr int n = 24;
    // One circle around each axis, 24 chords each, so a sphere takes 72 lines of the limit.
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < n; ++i) {
            float a0 = static_cast<float>(i) / n * 2.0f * Pi, a1 = static_cast<float>(i + 1) / n * 2.0f * Pi;
            auto point = [&](float a) {
                Vec3 p(0.0f);
                p[(axis + 1) % 3] = std::cos(a) * radius;
                p[(axis + 2) % 3] = std::sin(a) * radius;
                return center + p;
            };
            Line(point(a0), point(a1), color, duration);
        }
    }
}

void DebugDraw::SetEnabled(bool enabled) {
    S().enabled = enabled;
    // Disabling also drops the stored lines, so none reappear when drawing is enabled again.
    if (!enabled) Clear();
}
bool DebugDraw::Enabled() {
    return S().enabled;
}
const std::vector<DebugDraw::Segment>& DebugDraw::Lines() {
    return S().lines;
}

void DebugDraw::Clear() {
    S().lines.clear();
    S().warned = false;
}

void DebugDraw::Expire(double now) {
    // Because the test includes equality, a line of duration 0 goes at the first call whose time
    // has reached its creation time.
    std::erase_if(S().lines, [now](const DebugDraw::Segment& l) { return l.expiresAt <= now; });
}

}  // namespace engine
