/*
 * Pins down the engine's random generator and its Perlin noise, with exact values where output
 * must never change and statistics elsewhere. The statistical tests of Random each seed their own
 * generator with a fixed number, so a pass repeats until the sequence, or the number of draws a
 * method takes, changes. Their limits are several standard deviations wide, so a different
 * sequence should normally still fit. In the sampling loops an ASSERT stops at the first value out
 * of bounds; the checks after the loop judge the totals. The noise tests need no generator, since
 * the field depends on its coordinates alone.
 */
#include "engine/Core/Noise.h"
#include "engine/Core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <vector>

namespace engine {
namespace {

// ---------------------------------------------------------------- the generator

TEST(Random, SequenceForSeed12345IsFixedOnEveryPlatform) {
    // xoshiro128** seeded with two splitmix64 outputs; values checked against an independent
    // implementation of both algorithms. Saved games and replays depend on these never changing.
    const uint32_t expected[] = {0x89f4befd, 0x94e95a78, 0x7a8293bc, 0xf0f3ccf8,
                                 0x4b9122d4, 0x1e0a0912, 0x56075c69, 0xcd7786e3};
    Random r(12345);
    // The order counts as much as the values: one extra or missing draw shifts each later number.
    for (uint32_t e : expected) EXPECT_EQ(r.NextU32(), e);

    // Floats are the top 24 bits over 2^24, so they are fixed too.
    Random f(12345);
    // First output 0x89f4befd shifted right by 8 is 0x89f4be = 9041086, and 9041086 / 16777216 =
    // 0.5388907. A float holds 24 significant bits, so the quotient is exact and plain equality
    // works.
    EXPECT_EQ(f.NextFloat01(), 0.5388907194137573f);
    EXPECT_EQ(f.NextFloat01(), 0.5816856622695923f);
    EXPECT_EQ(f.NextFloat01(), 0.478554904460907f);
}

TEST(Random, SeedRestartsTheSequenceAndSeedsDiffer) {
    Random a(7), b(7), c(8);
    std::vector<uint32_t> first;
    for (int i = 0; i < 16; ++i) first.push_back(a.NextU32());
    int sameAsOtherSeed = 0;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(b.NextU32(), first[i]);
        // Compares the seeds position by position. Even neighbouring seeds 7 and 8 must not agree
        // in any of the 16 places; by pure chance that would happen about 16 times in 2^32.
        sameAsOtherSeed += c.NextU32() == first[i];
    }
    EXPECT_EQ(sameAsOtherSeed, 0);
    a.Seed(7);
    EXPECT_EQ(a.NextU32(), first[0]);

    // Seed 0 is a valid seed, not a stuck generator.
    Random zero(0);
    // A xoshiro state of all zeros yields zero forever, which would leave one value in this set.
    // Running the seed through splitmix64 first is what keeps seed 0 away from that state.
    std::set<uint32_t> values;
    for (int i = 0; i < 8; ++i) values.insert(zero.NextU32());
    EXPECT_EQ(values.size(), 8u);
}

TEST(Random, GlobalIsOneSeedableInstance) {
    Random& g = Random::Global();
    EXPECT_EQ(&g, &Random::Global());
    g.Seed(99);
    uint32_t first = g.NextU32();
    // Seeds through a second call to Global() and expects the number drawn through g, which shows
    // that both names share one state. The last check shows that the global follows the same
    // sequence as a local Random with that seed.
    Random::Global().Seed(99);
    EXPECT_EQ(Random::Global().NextU32(), first);
    EXPECT_EQ(first, Random(99).NextU32());
}

// ---------------------------------------------------------------- ranges

TEST(Random, NextFloat01StaysInHalfOpenUnitInterval) {
    Random r(1);
    double sum = 0.0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        float f = r.NextFloat01();
        ASSERT_GE(f, 0.0f);
        // 1 must stay out of reach: the largest draw is (2^24 - 1) / 2^24, which a float can still
        // tell from 1.
        ASSERT_LT(f, 1.0f);
        sum += f;
    }
    // The mean of 20000 uniform draws has a standard deviation of about 0.002, so 0.01 leaves
    // nearly five of them.
    EXPECT_NEAR(sum / n, 0.5, 0.01);
}

TEST(Random, FloatRangeToleratesReversedAndEqualBounds) {
    struct Case { float a, b; };
    // The last pair lies only about a dozen representable floats apart, so rounding inside Range
    // could easily step over an end. For {3, 3} the bounds and both coverage checks collapse to
    // the single value 3.
    const Case cases[] = {{0, 1}, {-5, 5}, {5, -5}, {10, 2}, {3, 3}, {-1e6f, 1e6f}, {0.1f, 0.1000001f}};
    Random r(2);
    for (const Case& c : cases) {
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        // Starts each extreme at the opposite end so that the first draw replaces it.
        float seenMin = hi, seenMax = lo;
        for (int i = 0; i < 5000; ++i) {
            float v = r.Range(c.a, c.b);
            ASSERT_GE(v, lo) << c.a << ".." << c.b;
            ASSERT_LE(v, hi) << c.a << ".." << c.b;
            seenMin = std::min(seenMin, v);
            seenMax = std::max(seenMax, v);
        }
        // The whole interval is covered, not one end or one half.
        EXPECT_LE(seenMin, lo + (hi - lo) * 0.01f) << c.a << ".." << c.b;
        // For {-5, 5} the draws must reach 4.9 or more, and -4.9 or less at the other end. Missing
        // one such 1% strip in 5000 uniform draws has a chance of about 0.99^5000, or 1e-22.
        EXPECT_GE(seenMax, hi - (hi - lo) * 0.01f) << c.a << ".." << c.b;
    }
}

TEST(Random, IntRangeExcludesTheSecondBound) {
    struct Case { int a, b, lowest, highest; };
    // The bound given second is left out whichever way round the pair is: (0, 10) gives 0..9, (10,
    // 0) gives 1..10 and (-1, -4) gives -3..-1. Equal bounds would leave nothing to return, so
    // that case yields the bound itself.
    const Case cases[] = {
        {0, 10, 0, 9},   {-3, 3, -3, 2}, {10, 0, 1, 10},  // reversed: (b, a]
        {4, 4, 4, 4},    {5, 6, 5, 5},   {-1, -4, -3, -1},
    };
    Random r(3);
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.Range(c.a, c.b);
            ASSERT_GE(v, c.lowest) << c.a << ".." << c.b;
            ASSERT_LE(v, c.highest) << c.a << ".." << c.b;
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), size_t(c.highest - c.lowest + 1)) << "every value comes up";
    }
    // The widest range neither overflows nor leaves its bounds.
    for (int i = 0; i < 1000; ++i) {
        // The width INT_MAX - INT_MIN is 2^32 - 1, which does not fit an int but does fit 32
        // unsigned bits. The reversed call excludes INT_MIN instead of INT_MAX.
        int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        int w = r.Range(INT_MAX, INT_MIN);
        ASSERT_GT(w, INT_MIN);
    }
}

TEST(Random, IntRangeIsUniform) {
    // Six faces, 60000 throws: each face within 5% of 10000.
    Random r(4);
    std::array<int, 6> counts{};
    // Range(1, 7) yields faces 1 to 6; taking off 1 turns a face into an index from 0 to 5.
    for (int i = 0; i < 60000; ++i) ++counts[size_t(r.Range(1, 7) - 1)];
    // One face count has a standard deviation of about 91, so 500 is more than five of them.
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
    // There is no number below 0, so a zero limit has a defined answer of 0 rather than a division
    // by zero.
    EXPECT_EQ(r.NextBelow(0), 0u);
    EXPECT_EQ(r.NextBelow(1), 0u);
}

TEST(Random, ChanceHonoursItsEnds) {
    Random r(5);
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        // Probabilities outside 0..1 act like the nearer end, and NaN counts as never. The loop
        // repeats this because a wrong comparison at an end might show only for rare draws.
        ASSERT_FALSE(r.Chance(0.0f));
        ASSERT_FALSE(r.Chance(-1.0f));
        ASSERT_FALSE(r.Chance(std::nanf("")));
        ASSERT_TRUE(r.Chance(1.0f));
        ASSERT_TRUE(r.Chance(2.0f));
        hits += r.Chance(0.25f);
    }
    EXPECT_NEAR(hits / 20000.0, 0.25, 0.015);
}

// ---------------------------------------------------------------- geometric draws

TEST(Random, SphereAndCirclePointsStayInBoundsAndSpreadEvenly) {
    Random r(6);
    const int n = 8000;
    Vec3 inSum(0.0f), onSum(0.0f);
    Vec2 discSum(0.0f), ringSum(0.0f);
    std::set<int> octants;
    int innerHalf = 0;  // points of the ball within radius 0.5: 1/8 of the volume
    for (int i = 0; i < n; ++i) {
        Vec3 in = r.InsideUnitSphere();
        Vec3 on = r.OnUnitSphere();
        Vec2 disc = r.InsideUnitCircle();
        Vec2 ring = r.OnUnitCircle();
        // The small margin allows for rounding in the length of a point on or near the boundary.
        ASSERT_LE(glm::length(in), 1.0f + 1e-6f);
        ASSERT_NEAR(glm::length(on), 1.0f, 1e-5f);
        ASSERT_LE(glm::length(disc), 1.0f + 1e-6f);
        ASSERT_NEAR(glm::length(ring), 1.0f, 1e-5f);
        innerHalf += glm::length(in) < 0.5f;
        // Packs the three signs into an octant number from 0 to 7: x and z positive with y
        // negative gives 1 | 0 | 4 = 5. The shifts bind tighter than the bitwise or, so only the
        // comparisons need brackets.
        octants.insert((on.x > 0) | (on.y > 0) << 1 | (on.z > 0) << 2);
        inSum += in;
        onSum += on;
        discSum += disc;
        ringSum += ring;
    }
    EXPECT_EQ(octants.size(), 8u);
    // Volume grows with the cube of the radius, and 0.5^3 = 0.125. Drawing the radius itself
    // uniformly would crowd the centre and give 0.5 here, though the mean would still look right.
    EXPECT_NEAR(innerHalf / double(n), 0.125, 0.02);
    // Centred: the mean of each draw is close to the origin.
    EXPECT_LT(glm::length(inSum / float(n)), 0.03f);
    // Points on the surface all lie at distance 1, so their mean scatters more than that of the
    // ball: about 1 / sqrt(8000) = 0.011 against 0.009.
    EXPECT_LT(glm::length(onSum / float(n)), 0.04f);
    EXPECT_LT(glm::length(discSum / float(n)), 0.03f);
    EXPECT_LT(glm::length(ringSum / float(n)), 0.04f);
}

TEST(Random, RotationsAreUnitAndCoverAllDirections) {
    Random r(7);
    Vec3 forwardSum(0.0f);
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        Quat q = r.Rotation();
        ASSERT_TRUE(IsFinite(q));
        ASSERT_NEAR(glm::length(q), 1.0f, 1e-5f);
        forwardSum += Forward(q);
    }
    // Turned forward vectors that cover the sphere evenly cancel out. Their mean has a typical
    // length of 1 / sqrt(4000) = 0.016; a bias towards one side would push it past the limit.
    EXPECT_LT(glm::length(forwardSum / float(n)), 0.05f);
}

// ---------------------------------------------------------------- picking and shuffling

TEST(Random, PickReturnsElementsOrNullWhenEmpty) {
    Random r(8);
    std::vector<int> empty;
    EXPECT_EQ(r.Pick(empty), nullptr);
    EXPECT_EQ(r.Pick(std::span<const int>()), nullptr);

    const std::vector<int> items = {10, 20, 30, 40};
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const int* p = r.Pick(items);
        ASSERT_NE(p, nullptr);
        // Pick hands out a pointer into the caller's storage, not to a copy, so it is good only as
        // long as the container keeps its elements in place.
        ASSERT_GE(p, items.data());
        ASSERT_LT(p, items.data() + items.size());
        seen.insert(*p);
    }
    EXPECT_EQ(seen.size(), items.size());

    std::array<int, 3> arr = {1, 2, 3};
    int* q = r.Pick(std::span<int>(arr));
    ASSERT_NE(q, nullptr);
    *q = 99;  // a mutable span gives a mutable element
    // 99 is not among the starting values, so finding it once proves that the write went to arr.
    EXPECT_EQ(std::count(arr.begin(), arr.end(), 99), 1);
}

TEST(Random, ShuffleIsADeterministicPermutation) {
    std::vector<int> a(50), b(50);
    std::iota(a.begin(), a.end(), 0);
    std::iota(b.begin(), b.end(), 0);
    Random ra(9), rb(9);
    ra.Shuffle(a);
    rb.Shuffle(std::span<int>(b));
    // The vector and span forms must use the same draws in the same way, or equal seeds would give
    // different orders.
    EXPECT_EQ(a, b);
    int inPlace = 0;
    for (int i = 0; i < 50; ++i) inPlace += a[size_t(i)] == i;
    // A random permutation leaves one element in place on average, whatever its length; ten or
    // more would point to a shuffle that hardly moves things.
    EXPECT_LT(inPlace, 10);
    // Sorting a copy must give back 0 to 49, so nothing was lost or duplicated by the swaps.
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[size_t(i)], i);

    // Each of the 6 orders of three items comes up about equally often.
    std::map<std::array<int, 3>, int> orders;
    Random r(10);
    for (int i = 0; i < 6000; ++i) {
        // Starts from the same order on each pass, so a count measures one shuffle and not the
        // mixture of many.
        std::array<int, 3> x = {0, 1, 2};
        r.Shuffle(std::span<int>(x));
        ++orders[x];
    }
    EXPECT_EQ(orders.size(), 6u);
    // The standard deviation of a count is about 29, so 120 allows roughly four.
    for (const auto& [order, count] : orders) EXPECT_NEAR(count, 1000, 120);

    std::vector<int> none;
    r.Shuffle(none);  // empty and single-element spans are fine
    std::vector<int> one = {5};
    r.Shuffle(one);
    EXPECT_EQ(one[0], 5);
}

// ---------------------------------------------------------------- Perlin noise

TEST(PerlinNoise, DeterministicAndWithinUnitInterval) {
    float lo = 1.0f, hi = 0.0f;
    double sum = 0.0, sumSq = 0.0;
    int n = 0;
    // The two steps differ and are not whole numbers, so the 42000 or so samples fall at many
    // places inside the cells instead of on lattice points, where the field is flat 0.5.
    for (float x = -40.0f; x < 40.0f; x += 0.37f) {
        for (float y = -40.0f; y < 40.0f; y += 0.41f) {
            float v = PerlinNoise(x, y);
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
            ASSERT_EQ(v, PerlinNoise(x, y));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
            sumSq += double(v) * v;
            ++n;
        }
    }
    double mean = sum / n;
    // Standard deviation as the root of the mean square minus the squared mean. The sums are
    // doubles because this difference is small beside its terms.
    double spread = std::sqrt(sumSq / n - mean * mean);
    EXPECT_NEAR(mean, 0.5, 0.03);
    EXPECT_GT(spread, 0.05);   // a real field, not a constant
    EXPECT_LT(lo, 0.25f);
    EXPECT_GT(hi, 0.75f);
}

TEST(PerlinNoise, KnownValuesLatticeAndPeriod) {
    // Fixed values (checked against an independent implementation of the same formulation):
    // the field must be the same on every run and platform.
    struct Case { float x, y, expected; };
    const Case cases[] = {
        {0.5f, 0.5f, 0.2500000f},    {1.25f, 3.75f, 0.5500422f},    {-7.3f, 2.9f, 0.4772600f},
        {123.456f, -78.9f, 0.5076631f}, {0.1f, 0.9f, 0.4499707f},
    };
    for (const Case& c : cases) EXPECT_NEAR(PerlinNoise(c.x, c.y), c.expected, 2e-6f) << c.x << "," << c.y;
    const float lattice[][2] = {{0, 0}, {1, 0}, {-3, 7}, {255, 256}, {1000, -1000}, {1e7f, 3e7f}};
    // At a lattice point the offset to the nearest corner is zero, so the gradient adds nothing
    // and the result is exactly the middle, 0.5. Floats above 2^23 have no fraction, which makes
    // the last pair a lattice point too.
    for (const auto& p : lattice) EXPECT_EQ(PerlinNoise(p[0], p[1]), 0.5f) << p[0] << "," << p[1];
    // Repeats every 256 units on each axis (fractions exact in float, so the cells match).
    EXPECT_EQ(PerlinNoise(3.25f, 4.625f), PerlinNoise(3.25f + 256.0f, 4.625f));
    // 512 is two periods, and 4.625 - 512 = -507.375 is exact in a float, so equality may be
    // strict. This also covers cells on the negative side.
    EXPECT_EQ(PerlinNoise(-3.375f, 4.625f), PerlinNoise(-3.375f, 4.625f - 512.0f));
}

TEST(PerlinNoise, ContinuousAndSafeForAnyInput) {
    for (float x = -5.0f; x < 5.0f; x += 0.013f) {
        float a = PerlinNoise(x, 2.5f * x);
        float b = PerlinNoise(x + 1e-3f, 2.5f * x);
        // Only x moves, by 0.001, so the limit of 0.005 allows a slope of up to 5 per unit. A jump
        // at a cell border would exceed it.
        ASSERT_LT(std::fabs(a - b), 5e-3f) << x;
    }
    const float nan = std::nanf("");
    // A coordinate that is NaN or infinite has no cell; the answer is the middle value, so callers
    // do not get NaN back.
    EXPECT_EQ(PerlinNoise(nan, 1.0f), 0.5f);
    EXPECT_EQ(PerlinNoise(1.0f, Infinity), 0.5f);
    // Far coordinates do not overflow the lattice index.
    float far = PerlinNoise(-3e38f, 1e30f);
    EXPECT_GE(far, 0.0f);
    EXPECT_LE(far, 1.0f);
}

}  // namespace
}  // namespace engine
