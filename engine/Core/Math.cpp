/*
 * Implements the scalar, angle, vector, smoothing, rotation and pose helpers as functions that
 * keep no state; SmoothDamp's velocity belongs to the caller. The angle helpers rest on Repeat and
 * DeltaAngle, and the rotation helpers on SafeNormalize, whose fallbacks keep zero-length input
 * from causing a division by zero. Many guards are written as a negated comparison, such as !(x >
 * 0), so that NaN takes the early exit too.
 */
#include "engine/Core/Math.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Color Color::Lerp(const Color& from, const Color& to, float t) {
    t = Clamp01(t);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

// ---- Scalars ----

float InverseLerp(float a, float b, float v) {
    // Avoids 0/0. A reversed range works as well: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75.
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

bool Approximately(float a, float b) {
    // The absolute part, 8e-6, rules until a magnitude exceeds 8; around 1000 the tolerance is
    // about 0.001.
    float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8.0f * Epsilon);
    return std::fabs(b - a) < tolerance;
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The cubic 3t^2 - 2t^3 has zero slope at both ends. For t = 0.25 it gives 0.15625, so going
    // from 0 to 10 yields 1.5625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    // floor rounds towards minus infinity, so negative input wraps upwards: Repeat(-30, 360) is
    // -30 + 360 = 330.
    float r = t - std::floor(t / length) * length;
    // Rounding can land exactly on length (t a hair below a multiple); that is 0 modulo length.
    if (r >= length || r < 0.0f) r = 0.0f;
    return r;
}

float PingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    // One bounce has period 2 * length. For t = 7 and length 5, the wrapped value stays 7 and the
    // result is 5 - |7 - 5| = 3.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float MoveTowards(float current, float target, float maxDelta) {
    float diff = target - current;
    // A negative maxDelta can never pass this test, so the step below runs and leads away from the
    // target: from 0 towards 10 with -3 gives -3.
    if (std::fabs(diff) <= maxDelta) return target;
    return current + (diff < 0.0f ? -maxDelta : maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
    Vec3 diff = target - current;
    float distSq = glm::dot(diff, diff);
    // Squaring would lose the sign of a negative maxDistanceDelta, so it is checked separately;
    // such a step must move away, not snap to the target. The zero distance test prevents a
    // division by zero below.
    if (distSq == 0.0f || (maxDistanceDelta >= 0.0f && distSq <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + diff * (maxDistanceDelta / std::sqrt(distSq));
}

// ---- Angles ----

float DeltaAngle(float a, float b) {
    // From 350 to 10, -340 wraps to 20. From 10 to 350, 340 is above 180 and becomes -20.
    float d = Repeat(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// Halfway from 350 to 10 this returns 360, not 0; callers that need a wrapped angle must apply
// Repeat.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Aims at current + d rather than target, so the step goes the short way round: from 350
    // towards 10 by 5 gives 355.
    return MoveTowards(current, current + d, maxDelta);
}

float Angle(const Vec3& from, const Vec3& to) {
    Vec3 a = SafeNormalize(from);
    Vec3 b = SafeNormalize(to);
    if (a == Vec3(0.0f) || b == Vec3(0.0f)) return 0.0f;
    // atan2 of sine and cosine keeps precision near 0 and 180 where acos(dot) does not.
    return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)) * Rad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float angle = Angle(from, to);
    // The axis decides only the sign, so its length does not matter. Opposite directions have a
    // zero cross product and come out as positive 180.
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

// ---- Vectors ----

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    // Dividing by the squared length lets the normal have any usable length without a square root.
    // A normal shorter than about Epsilon defines no plane, so v comes back unchanged.
    float n2 = glm::dot(planeNormal, planeNormal);
    if (!(n2 > Epsilon * Epsilon)) return v;
    return v - planeNormal * (glm::dot(v, planeNormal) / n2);
}

namespace {
template <typename V>
V ClampMagnitudeImpl(const V& v, float maxLength) {
    // A negative limit acts as 0 and yields the zero vector. With limit 2.5, (3, 4) has length 5
    // and is scaled by 0.5 to (1.5, 2).
    maxLength = std::max(0.0f, maxLength);
    float l2 = glm::dot(v, v);
    if (!(l2 > maxLength * maxLength)) return v;
    return v * (maxLength / std::sqrt(l2));
}

double LengthD(const Vec2& v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y); }
double LengthD(const Vec3& v) {
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

template <typename V>
V SafeNormalizeImpl(const V& v, const V& fallback) {
    // Length in double so very large finite vectors do not overflow to infinity.
    double len = LengthD(v);
    if (!std::isfinite(len) || len < Epsilon) return fallback;
    V r;
    for (int i = 0; i < V::length(); ++i) r[i] = float(double(v[i]) / len);
    return r;
}
}  // namespace

Vec2 ClampMagnitude(const Vec2& v, float maxLength) { return ClampMagnitudeImpl(v, maxLength); }
Vec3 ClampMagnitude(const Vec3& v, float maxLength) { return ClampMagnitudeImpl(v, maxLength); }
Vec2 SafeNormalize(const Vec2& v, const Vec2& fallback) { return SafeNormalizeImpl(v, fallback); }
Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback) { return SafeNormalizeImpl(v, fallback); }

// ---- Smoothing ----
// Critically damped spring integrated with the closed-form approximation
// exp(-x) ~ 1 / (1 + x + 0.48 x^2 + 0.235 x^3), x = omega * dt, omega = 2 / smoothTime.

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    if (!(deltaTime > 0.0f) || !std::isfinite(deltaTime)) return current;
    // The lower bound keeps omega finite, and keeps maxChange from becoming infinity times zero in
    // the overloads without a speed limit.
    smoothTime = std::max(0.0001f, smoothTime);
    maxSpeed = std::max(0.0f, maxSpeed);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    // Speed is limited by pulling the target closer. From 0 to 100 with maxSpeed 10 and smoothTime
    // 0.5, change is held to -5, so the spring aims at 5 for this step. The original target is
    // kept for the overshoot test.
    float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    // Continuing that example from rest with deltaTime 0.1: omega is 4, decay about 0.670, temp
    // -2, the new velocity about 5.36 and the output about 0.31. The velocity is updated before
    // output, but both use the same temp.
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never pass the real target: if we would, land on it and stop.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

namespace {
// Same spring as the scalar version, with one decay factor shared by the components. target is
// taken by value because it is replaced by the speed-limited one.
template <typename V>
V SmoothDampVec(const V& current, V target, V& velocity, float smoothTime, float maxSpeed,
                float deltaTime) {
    if (!(deltaTime > 0.0f) || !std::isfinite(deltaTime)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    maxSpeed = std::max(0.0f, maxSpeed);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    V originalTarget = target;
    // The limit applies to the length of the change, so diagonal moves are not faster.
    V change = ClampMagnitudeImpl(V(current - target), maxSpeed * smoothTime);
    target = current - change;
    V temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    V output = target + (change + temp) * decay;
    // A positive dot product means the output lies beyond the target along the direction of
    // travel. Sideways motion alone does not trigger the stop.
    if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        velocity = V(0.0f);
    }
    return output;
}
}  // namespace

Vec2 SmoothDamp(const Vec2& current, const Vec2& target, Vec2& velocity, float smoothTime,
                float maxSpeed, float deltaTime) {
    return SmoothDampVec(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float maxSpeed, float deltaTime) {
    return SmoothDampVec(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

// ---- Rotations ----

Quat SafeNormalize(const Quat& q) {
    double len = std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y +
                           double(q.z) * q.z);
    if (!std::isfinite(len) || len < 1e-12) return QuatIdentity();
    return Quat(float(q.w / len), float(q.x / len), float(q.y / len), float(q.z / len));
}

// The conjugate equals the inverse only for unit quaternions, hence the normalisation first.
Quat Inverse(const Quat& q) { return glm::conjugate(SafeNormalize(q)); }

Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = SafeNormalize(axis);
    if (n == Vec3(0.0f)) return QuatIdentity();
    return glm::angleAxis(degrees * Deg2Rad, n);
}

Quat EulerToQuat(const Vec3& degrees) {
    Quat pitch = glm::angleAxis(degrees.x * Deg2Rad, Vec3Right());
    Quat yaw = glm::angleAxis(degrees.y * Deg2Rad, Vec3Up());
    Quat roll = glm::angleAxis(degrees.z * Deg2Rad, Vec3Forward());
    // Quaternion products apply from right to left, so this order rolls first and yaws last;
    // QuatToEuler relies on the same order.
    return SafeNormalize(yaw * pitch * roll);
}

namespace {
float Wrap360(double degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 and needs the added turn to become 330.
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0) r += 360.0;
    float f = float(r);
    // A tiny negative angle plus 360 can round up to exactly 360 as a float, which would break the
    // [0, 360) range.
    if (f >= 360.0f) f = 0.0f;
    return f + 0.0f;  // turns -0 into +0
}
}  // namespace

Vec3 QuatToEuler(const Quat& rotation) {
    if (!IsFinite(rotation)) return Vec3(0.0f);
    Quat q = SafeNormalize(rotation);
    double w = q.w, x = q.x, y = q.y, z = q.z;
    // Rows of the rotation matrix M = Ry(yaw) * Rx(pitch) * Rz(roll), which has
    // M12 = -sin(pitch), M02 / M22 = tan(yaw), M10 / M11 = tan(roll).
    double m00 = 1.0 - 2.0 * (y * y + z * z);
    double m02 = 2.0 * (x * z + w * y);
    double m10 = 2.0 * (x * y + w * z);
    double m11 = 1.0 - 2.0 * (x * x + z * z);
    double m12 = 2.0 * (y * z - w * x);
    double m20 = 2.0 * (x * z - w * y);
    double m22 = 1.0 - 2.0 * (x * x + y * y);
    // This root is never negative, which keeps pitch within -90 to 90 before wrapping. atan2 also
    // tolerates rounding that would push asin out of its domain.
    double cosPitch = std::sqrt(m10 * m10 + m11 * m11);
    double pitch = std::atan2(-m12, cosPitch);
    double yaw, roll;
    if (cosPitch > 1e-5) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Looking straight up or down only yaw and roll together are defined: put it all in yaw.
        roll = 0.0;
        // At pitch 90 these terms reduce to the sine and cosine of yaw minus roll, so Euler(90,
        // 50, 20) comes back as about (90, 30, 0).
        yaw = std::atan2(-m20, m00);
    }
    constexpr double toDeg = 180.0 / 3.14159265358979323846;
    return {Wrap360(pitch * toDeg), Wrap360(yaw * toDeg), Wrap360(roll * toDeg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 z = SafeNormalize(forward);
    if (z == Vec3(0.0f)) return QuatIdentity();
    // Below this cross length forward and up are treated as parallel: the sideways axis would
    // be mostly rounding noise.
    constexpr float parallel = 1e-4f;
    Vec3 x(0.0f);
    Vec3 u = SafeNormalize(up);
    // up cross forward gives the right axis in this convention: y cross z is x. If up is zero, x
    // stays zero and the next test falls back to world up.
    if (u != Vec3(0.0f)) x = glm::cross(u, z);
    if (!(glm::length(x) > parallel)) x = glm::cross(Vec3Up(), z);
    if (!(glm::length(x) > parallel)) {
        // Vertical: keep world right as the sideways axis, so the result is a pure pitch.
        x = Vec3Right() - z * glm::dot(Vec3Right(), z);
    }
    x = glm::normalize(x);
    // The up axis is rebuilt from the other two, so the matrix columns are perpendicular even when
    // the given up was tilted towards forward.
    Vec3 y = glm::cross(z, x);
    return SafeNormalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 f = SafeNormalize(from);
    Vec3 t = SafeNormalize(to);
    if (f == Vec3(0.0f) || t == Vec3(0.0f)) return QuatIdentity();
    float d = glm::dot(f, t);
    if (d >= 1.0f - 1e-6f) return QuatIdentity();
    // Near 180 degrees both 1 + d and the cross product approach zero, so the half-way formula
    // below would have no usable axis.
    if (d <= -1.0f + 1e-6f) {
        // Opposite: any perpendicular axis works; prefer one that keeps the turn about world up.
        Vec3 axis = glm::cross(f, Vec3Right());
        // When f lies along world x the first cross product vanishes, so world up supplies the
        // axis instead.
        if (glm::length(axis) < 1e-3f) axis = glm::cross(f, Vec3Up());
        return glm::angleAxis(Pi, glm::normalize(axis));
    }
    // Half-way quaternion: (1 + cos, sin * axis) normalised is the rotation by the full angle.
    Vec3 c = glm::cross(f, t);
    return SafeNormalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat SlerpUnclamped(const Quat& a, const Quat& b, float t) {
    Quat qa = SafeNormalize(a);
    Quat qb = SafeNormalize(b);
    float cosTheta = glm::dot(qa, qb);
    if (cosTheta < 0.0f) {  // q and -q are the same rotation: take the shorter arc
        qb = -qb;
        cosTheta = -cosTheta;
    }
    // At this point the rotations differ by less than about 4 degrees and sin(theta) is small, so
    // a normalised linear blend replaces the division by it.
    if (cosTheta > 0.9995f) return SafeNormalize(qa + (qb - qa) * t);
    float theta = std::acos(cosTheta);
    float s = std::sin(theta);
    return SafeNormalize(qa * (std::sin((1.0f - t) * theta) / s) + qb * (std::sin(t * theta) / s));
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

float QuatAngle(const Quat& a, const Quat& b) {
    Quat rel = Inverse(a) * SafeNormalize(b);
    float s = std::sqrt(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
    // The absolute value of w treats q and -q as the same rotation and keeps the result at 180 or
    // less. atan2 stays accurate for small angles.
    return 2.0f * std::atan2(s, std::fabs(rel.w)) * Rad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegreesDelta) {
    float angle = QuatAngle(from, to);
    if (angle <= 0.0f) return SafeNormalize(to);
    // For rotations 90 degrees apart and a limit of 30, t is 1/3. Only the upper end is capped, so
    // a negative limit turns away from the target.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    // Each factor is multiplied on the right, so a point is scaled first, then rotated, then
    // moved.
    Mat4 m = glm::translate(Mat4(1.0f), position);
    m = m * glm::mat4_cast(SafeNormalize(rotation));
    return glm::scale(m, scale);
}

// ---- Pose ----

Vec3 Pose::InverseTransformPoint(const Vec3& world) const {
    // Undoes TransformPoint in reverse, translation before rotation. The engine:: prefix is needed
    // because Pose::Inverse hides the free function here.
    return engine::Inverse(rotation) * (world - position);
}

Vec3 Pose::InverseTransformDirection(const Vec3& world) const {
    return engine::Inverse(rotation) * world;
}

Pose Pose::Inverse() const {
    Quat inv = engine::Inverse(rotation);
    // Solving world = position + rotation * local for local gives inv * world - inv * position,
    // which is again a pose.
    return {-(inv * position), inv};
}

Pose operator*(const Pose& parent, const Pose& local) {
    // The local offset is turned into the parent's frame before being added. Renormalising the
    // rotation keeps rounding drift from building up along long parent chains.
    return {parent.position + parent.rotation * local.position,
            SafeNormalize(parent.rotation * local.rotation)};
}

}  // namespace engine
