#include "engine/Core/Random.h"

#include <cmath>

// The float results must not depend on whether the compiler fuses a * b + c into one
// instruction (it would on ARM with contraction on). GCC in ISO mode never contracts.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace engine {

namespace {

uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Uniform in [-1, 1), exact: a multiple of 2^-23.
float Signed(Random& r) { return r.NextFloat01() * 2.0f - 1.0f; }

// Draws in a fixed order: the order of evaluating function arguments differs between compilers,
// so Vec3(Signed(r), Signed(r), Signed(r)) would not give the same point everywhere.
Vec2 Signed2(Random& r) {
    float x = Signed(r);
    float y = Signed(r);
    return {x, y};
}
Vec3 Signed3(Random& r) {
    float x = Signed(r);
    float y = Signed(r);
    float z = Signed(r);
    return {x, y, z};
}

}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t sm = seed;
    uint64_t a = SplitMix64(sm);
    uint64_t b = SplitMix64(sm);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would only ever produce zeros.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextU32() {  // xoshiro128**
    uint32_t result = Rotl(s_[1] * 5u, 7) * 9u;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

uint32_t Random::NextBelow(uint32_t n) {
    if (n == 0) return 0;
    // Values below 2^32 mod n would make the low results slightly likelier: draw again.
    uint32_t threshold = (0u - n) % n;
    for (;;) {
        uint32_t r = NextU32();
        if (r >= threshold) return r % n;
    }
}

float Random::NextFloat01() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }

float Random::Range(float a, float b) {
    // 24 random bits over 2^24 - 1 steps, so both ends can come up.
    float t = static_cast<float>(NextU32() >> 8) / 16777215.0f;
    float r = a + (b - a) * t;
    float lo = a < b ? a : b;
    float hi = a < b ? b : a;
    // Rounding of a + (b - a) * t can step one ulp past an end.
    if (r < lo) r = lo;
    if (r > hi) r = hi;
    return r;
}

int Random::Range(int a, int b) {
    if (a == b) return a;
    int64_t span = int64_t(b) - int64_t(a);
    uint32_t r = NextBelow(static_cast<uint32_t>(span < 0 ? -span : span));
    return static_cast<int>(span > 0 ? int64_t(a) + r : int64_t(a) - r);
}

bool Random::Chance(float p) { return NextFloat01() < p; }

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        Vec3 p = Signed3(*this);
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        Vec3 p = Signed3(*this);
        float l2 = p.x * p.x + p.y * p.y + p.z * p.z;
        // Points too near the centre lose direction precision when scaled up; draw again.
        if (l2 <= 1.0f && l2 > 1e-4f) return p / std::sqrt(l2);
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        Vec2 p = Signed2(*this);
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

Vec2 Random::OnUnitCircle() {
    for (;;) {
        Vec2 p = Signed2(*this);
        float l2 = p.x * p.x + p.y * p.y;
        if (l2 <= 1.0f && l2 > 1e-4f) return p / std::sqrt(l2);
    }
}

Quat Random::Rotation() {
    // A uniform point of the 4D ball scaled onto the sphere is a uniform rotation.
    for (;;) {
        float w = Signed(*this);
        float x = Signed(*this);
        float y = Signed(*this);
        float z = Signed(*this);
        float l2 = w * w + x * x + y * y + z * z;
        if (l2 <= 1.0f && l2 > 1e-4f) {
            float len = std::sqrt(l2);
            return Quat(w / len, x / len, y / len, z / len);
        }
    }
}

Random& Random::Global() {
    static Random instance;
    return instance;
}

}  // namespace engine
