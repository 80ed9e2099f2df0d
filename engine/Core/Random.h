#pragma once
// The game's random numbers: a small seedable generator (xoshiro128** seeded through
// splitmix64) with its own distributions, so a seed gives the same sequence on every compiler,
// standard library and platform. Nothing here goes through std:: engines or distributions.
//
// Integer results are bit-identical everywhere. Float results are built from integers with exact
// operations plus sqrt (correctly rounded by IEEE 754), so they match as well.
// A Random is not thread-safe; Random::Global() is the process-wide instance for the main thread,
// seeded by the app from --seed.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/Core/Math.h"

namespace engine {

class Random {
public:
    static constexpr uint64_t DefaultSeed = 0x5EEDu;

    Random() { Seed(DefaultSeed); }
    explicit Random(uint64_t seed) { Seed(seed); }

    // Restarts the sequence; the same seed always gives the same sequence.
    void Seed(uint64_t seed);

    // Uniform 32-bit value.
    uint32_t NextU32();
    // Uniform in [0, n); 0 when n == 0. Unbiased (rejection), not a plain modulo.
    uint32_t NextBelow(uint32_t n);
    // Uniform in [0, 1), a multiple of 2^-24.
    float NextFloat01();

    // Uniform between a and b, both ends included; a > b is fine (the roles swap).
    float Range(float a, float b);
    // Uniform integer from a up to but excluding b. Reversed bounds give a value in (b, a]: b
    // itself is never returned unless a == b, in which case a is.
    int Range(int a, int b);
    // True with probability p (p <= 0 never, p >= 1 always).
    bool Chance(float p);

    // Uniform point in the ball, on the sphere, in the disc and on the circle of radius 1.
    Vec3 InsideUnitSphere();
    Vec3 OnUnitSphere();
    Vec2 InsideUnitCircle();
    Vec2 OnUnitCircle();
    // Uniformly distributed rotation.
    Quat Rotation();

    // A uniformly chosen element, or nullptr when the span is empty.
    template <typename T>
    T* Pick(std::span<T> items) {
        if (items.empty()) return nullptr;
        return &items[NextBelow(static_cast<uint32_t>(items.size()))];
    }
    template <typename T, typename A>
    const T* Pick(const std::vector<T, A>& items) {
        return Pick(std::span<const T>(items));
    }
    template <typename T, typename A>
    T* Pick(std::vector<T, A>& items) {
        return Pick(std::span<T>(items));
    }

    // Uniform permutation in place (Fisher-Yates).
    template <typename T>
    void Shuffle(std::span<T> items) {
        for (size_t i = items.size(); i > 1; --i) {
            size_t j = NextBelow(static_cast<uint32_t>(i));
            using std::swap;
            swap(items[i - 1], items[j]);
        }
    }
    template <typename T, typename A>
    void Shuffle(std::vector<T, A>& items) {
        Shuffle(std::span<T>(items));
    }

    // The process-wide generator (main thread only).
    static Random& Global();

private:
    uint32_t s_[4] = {};
};

}  // namespace engine
