#pragma once
// Vector and rotation maths for the whole game: glm types under engine names plus the helpers
// gameplay code leans on (critically damped smoothing, move-towards, angle arithmetic, look
// rotations, rotations from angles, poses).
//
// Units and axes: distances in metres, angles in degrees unless a name says radians. World axes
// are y up, z forward, x right (left-handed). A rotation built from angles (pitch about x, yaw
// about y, roll about z) applies roll first, then pitch, then yaw: q = qYaw * qPitch * qRoll.
// Positive pitch turns the forward axis down, positive yaw turns it towards +x (right).
//
// Invariants: every helper that returns a rotation returns a unit quaternion; helpers that would
// divide by a zero length (normalising a zero vector, looking along nothing) return a documented
// fallback instead of NaN. Quaternions are glm's, so Quat(w, x, y, z) takes w first.
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
// Tolerance for comparing unit-scale floats; also the "is this length zero" threshold.
inline constexpr float Epsilon = 1e-6f;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// World axes.
inline Vec3 Vec3Up() { return {0.0f, 1.0f, 0.0f}; }
inline Vec3 Vec3Down() { return {0.0f, -1.0f, 0.0f}; }
inline Vec3 Vec3Forward() { return {0.0f, 0.0f, 1.0f}; }
inline Vec3 Vec3Back() { return {0.0f, 0.0f, -1.0f}; }
inline Vec3 Vec3Right() { return {1.0f, 0.0f, 0.0f}; }
inline Vec3 Vec3Left() { return {-1.0f, 0.0f, 0.0f}; }
inline Quat QuatIdentity() { return {1.0f, 0.0f, 0.0f, 0.0f}; }

// Linear colour with straight alpha, components nominally in [0,1].
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    static const Color White;
    static const Color Black;
    static const Color Clear;
    static const Color Gray;
    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color Yellow;
    static const Color Cyan;
    static const Color Magenta;

    // Component-wise interpolation, t clamped to [0,1].
    static Color Lerp(const Color& from, const Color& to, float t);
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    Vec4 ToVec4() const { return {r, g, b, a}; }
    static Color FromVec4(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

    friend bool operator==(const Color&, const Color&) = default;
    friend Color operator*(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
    friend Color operator*(const Color& x, const Color& y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
};

inline constexpr Color Color::White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::Gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::Yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::Cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Magenta{1.0f, 0.0f, 1.0f, 1.0f};

// ---- Finite checks (content, files and input are rejected when these fail) ----
inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFinite(const Vec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
inline bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// ---- Scalars ----
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Interpolation with t clamped to [0,1].
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec2 Lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
// Where v lies between a and b, clamped to [0,1]; 0 when a == b.
float InverseLerp(float a, float b, float v);
// Equal within a relative 1e-6 or an absolute 8 * Epsilon, whichever is larger.
bool Approximately(float a, float b);
// Smooth (Hermite) interpolation from `from` to `to`: t clamped, eased in and out.
float SmoothStep(float from, float to, float t);
// Wraps t into [0, length); 0 when length <= 0.
float Repeat(float t, float length);
// Bounces t between 0 and length; 0 when length <= 0.
float PingPong(float t, float length);
// Moves current towards target by at most maxDelta (a negative maxDelta moves away).
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);

// ---- Angles (degrees) ----
// Shortest signed difference from a to b, in (-180, 180].
float DeltaAngle(float a, float b);
// Interpolates along the shortest way round; t clamped to [0,1]. The result is not wrapped.
float LerpAngle(float a, float b, float t);
// Like MoveTowards, but takes the shortest way round; returns target once within maxDelta.
float MoveTowardsAngle(float current, float target, float maxDelta);
// Unsigned angle between two directions in [0, 180]; 0 when either is zero.
float Angle(const Vec3& from, const Vec3& to);
// Angle from `from` to `to` in [-180, 180], positive when AngleAxis(angle, axis) turns `from`
// towards `to`: SignedAngle(Forward, Right, Up) == 90, like a positive yaw.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

// ---- Vectors ----
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
inline Vec3 Horizontal(const Vec3& v) { return {v.x, 0.0f, v.z}; }
Vec2 ClampMagnitude(const Vec2& v, float maxLength);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
// Unit vector along v, or fallback when v is zero-length or not finite.
Vec2 SafeNormalize(const Vec2& v, const Vec2& fallback = Vec2(0.0f));
Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback = Vec3(0.0f));

// ---- Critically damped smoothing ----
// Moves current towards target like a critically damped spring that settles in about
// smoothTime seconds. `velocity` is kept by the caller between frames. The change is limited so
// the speed does not exceed maxSpeed, and the result never overshoots the target. smoothTime is
// clamped to >= 0.0001, maxSpeed to >= 0; a deltaTime that is not positive and finite returns
// current and leaves velocity alone.
float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                 float maxSpeed, float deltaTime);
Vec2 SmoothDamp(const Vec2& current, const Vec2& target, Vec2& velocity, float smoothTime,
                float maxSpeed, float deltaTime);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float maxSpeed, float deltaTime);
// Overloads without a speed limit.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float deltaTime) {
    return SmoothDamp(current, target, velocity, smoothTime, Infinity, deltaTime);
}
inline Vec2 SmoothDamp(const Vec2& current, const Vec2& target, Vec2& velocity, float smoothTime,
                       float deltaTime) {
    return SmoothDamp(current, target, velocity, smoothTime, Infinity, deltaTime);
}
inline Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                       float deltaTime) {
    return SmoothDamp(current, target, velocity, smoothTime, Infinity, deltaTime);
}

// ---- Rotations (degrees) ----
// Rotation from angles (x = pitch, y = yaw, z = roll): roll, then pitch, then yaw.
Quat EulerToQuat(const Vec3& degrees);
inline Quat Euler(float pitch, float yaw, float roll) { return EulerToQuat({pitch, yaw, roll}); }
// Angles that EulerToQuat turns back into the same rotation, each in [0, 360). Pitch comes back
// in [0, 90] or [270, 360); looking straight up or down the roll is folded into the yaw.
Vec3 QuatToEuler(const Quat& q);
// Rotation of `degrees` about `axis`; identity for a zero or non-finite axis.
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose forward (z) axis points along `forward` and whose up axis is as close to `up`
// as possible. Identity for a zero or non-finite forward. When forward is parallel to up (or up
// is zero) world up is used instead, and when forward is vertical too the result is a pure
// pitch (looking straight down is Euler(90, 0, 0)).
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3Up());
// Shortest rotation turning direction `from` onto `to`; identity when either is zero.
Quat FromToRotation(const Vec3& from, const Vec3& to);
// Spherical interpolation along the shorter arc; t clamped to [0,1].
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
// Turns from towards to by at most maxDegreesDelta; returns `to` once within reach.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegreesDelta);
// Angle in degrees of the rotation taking a onto b, in [0, 180].
float QuatAngle(const Quat& a, const Quat& b);
inline Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }
inline Vec3 Forward(const Quat& q) { return q * Vec3Forward(); }
inline Vec3 Right(const Quat& q) { return q * Vec3Right(); }
inline Vec3 Up(const Quat& q) { return q * Vec3Up(); }
// Inverse rotation (normalises first, so a slightly drifted quaternion still inverts cleanly).
Quat Inverse(const Quat& q);
// Unit quaternion; identity for a zero or non-finite one.
Quat SafeNormalize(const Quat& q);

// Translation, rotation, scale as one matrix (scale applied first, translation last).
Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale = Vec3(1.0f));

// A rigid placement: rotation about the origin, then translation.
struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    static Pose Identity() { return {}; }

    Vec3 TransformPoint(const Vec3& local) const { return position + rotation * local; }
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const;
    Pose Inverse() const;
    Vec3 Forward() const { return rotation * Vec3Forward(); }
    Vec3 Right() const { return rotation * Vec3Right(); }
    Vec3 Up() const { return rotation * Vec3Up(); }
    Mat4 ToMatrix() const { return TRS(position, rotation); }
};

// parent * local: the world pose of something placed at `local` inside `parent`.
Pose operator*(const Pose& parent, const Pose& local);

}  // namespace engine
