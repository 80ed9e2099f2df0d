/*
 * Checks the engine's math helpers against worked numbers and general rules, from damped smoothing
 * through angles, vectors and rotations to poses and colours. Many tests loop over a local table
 * and attach the case name or input to a failure. Vector results go through Near, rotations
 * through SameRotation and Euler triples through AnglesEqual, because each kind has its own idea
 * of "equal". The tests share no state; order matters inside the smoothing tests, where the
 * velocity written by one SmoothDamp call feeds the next. The expected values fix the conventions:
 * +z is forward, +y up, +x right, positive pitch looks down and positive yaw turns right.
 */
#include "engine/Core/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {

// Uses the stream's default six significant digits, so two vectors that differ by less than that
// print alike in a failure message.
std::string Show(const Vec3& v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

// The tolerance applies to each component, not to the distance between the vectors. A NaN
// component makes its comparison false, so it ends in the failure branch.
testing::AssertionResult Near(const Vec3& expected, const Vec3& actual, float tolerance = 1e-4f) {
    Vec3 d = actual - expected;
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected " << Show(expected) << ", got " << Show(actual);
}

// The same rotation (q and -q included).
testing::AssertionResult SameRotation(const Quat& expected, const Quat& actual,
                                      float degrees = 0.01f) {
    // Compares by the angle between the two rotations instead of by components, since q and -q
    // differ in all their signs but turn a vector the same way.
    float angle = QuatAngle(expected, actual);
    // Written as "within the limit" so that a NaN angle counts as a failure.
    if (angle <= degrees) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

// Compares Euler triples component by component, modulo full turns: 359.9999 matches 0. Two
// different triples that spell the same rotation, such as (120, 0, 0) and (60, 180, 180), do not
// match here; SameRotation is the check for those.
testing::AssertionResult AnglesEqual(const Vec3& expected, const Vec3& actual,
                                     float tolerance = 1e-3f) {
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(DeltaAngle(expected[i], actual[i])) > tolerance)
            return testing::AssertionFailure()
                   << "expected angles " << Show(expected) << ", got " << Show(actual);
    }
    return testing::AssertionSuccess();
}

// ---------------------------------------------------------------- smoothing

struct SmoothCase {
    const char* name;
    float current, target, velocity, smoothTime, maxSpeed, dt;
    // The position returned by one step, and the velocity left behind by that same step.
    float expectedValue, expectedVelocity;
};

// Expected values worked out from omega = 2/T, x = omega*dt,
// decay = 1/(1 + x + 0.48x^2 + 0.235x^3), with the change limited to maxSpeed*T.
TEST(SmoothDamp, FloatStepMatchesHandComputedValues) {
    // First row traced: omega = 2/0.3 = 6.667, x = 0.1333 and decay = 0.87533. The offset from the
    // target is -10, so temp = -10 * 6.667 * 0.02 = -1.3333. The value is 10 + (-10 - 1.3333) *
    // 0.87533 = 0.0796 and the velocity is 6.667 * 1.3333 * 0.87533 = 7.7807. In the second row
    // the offset is cut to 1 * 0.3, so both results are 0.03 times the first row's. In the last
    // row the same formula would give about 17.6, past the target of 10, so the step ends on 10
    // with velocity 0.
    const SmoothCase cases[] = {
        {"0 to 10, T 0.3, one 0.02 s step", 0, 10, 0, 0.3f, Infinity, 0.02f, 0.0795709f, 7.7807287f},
        {"speed limit 1 clamps the change to 0.3", 0, 10, 0, 0.3f, 1.0f, 0.02f, 0.0023871f, 0.2334219f},
        {"moving away keeps its momentum first", 5, -5, 2, 0.5f, Infinity, 1.0f / 60.0f, 5.0105754f,
         -0.7484542f},
        {"downwards with a larger step", 10, 0, -3, 1.0f, Infinity, 0.1f, 9.5816818f, -5.2412618f},
        {"would overshoot: lands on target, stops", 0, 10, 1000, 0.3f, Infinity, 0.02f, 10.0f, 0.0f},
    };
    for (const SmoothCase& c : cases) {
        // SmoothDamp updates the velocity in place, and the table row is const, so each case works
        // on its own copy.
        float v = c.velocity;
        float out = SmoothDamp(c.current, c.target, v, c.smoothTime, c.maxSpeed, c.dt);
        EXPECT_NEAR(out, c.expectedValue, 1e-4f) << c.name;
        EXPECT_NEAR(v, c.expectedVelocity, 1e-3f) << c.name;
    }
}

TEST(SmoothDamp, SecondStepUsesTheKeptVelocity) {
    float v = 0.0f;
    // With five arguments the last one is the time step and there is no speed limit; with six, the
    // fifth is the limit. Both are plain floats, so a mix-up still compiles.
    float x = SmoothDamp(0.0f, 10.0f, v, 0.3f, 0.02f);
    x = SmoothDamp(x, 10.0f, v, 0.3f, 0.02f);
    // Had the velocity been reset to 0 between the steps, x would reach only about 0.159. The 7.78
    // kept from the first step accounts for the rest.
    EXPECT_NEAR(x, 0.2947231f, 1e-4f);
    EXPECT_NEAR(v, 13.6214413f, 1e-3f);
}

TEST(SmoothDamp, ConvergesMonotonicallyWithoutOvershoot) {
    struct Run { float from, to, smoothTime, dt; };
    // The runs cover upward and downward motion and a step that is large for its smoothing time.
    // The downward run matters because the overshoot check has to flip its comparison.
    const Run runs[] = {{0, 10, 0.3f, 0.02f}, {10, -4, 0.1f, 1.0f / 30.0f}, {-2, 3, 2.0f, 0.5f},
                        {0, 1, 0.0f, 0.02f} /* smoothTime 0 is clamped, not a division by 0 */};
    for (const Run& r : runs) {
        float x = r.from, v = 0.0f, previousGap = std::fabs(r.to - r.from);
        // At the smallest dt used here, 0.02 s, 2000 steps are 40 s, many times the smoothing
        // times of those runs, so the value has settled by the final check.
        for (int i = 0; i < 2000; ++i) {
            x = SmoothDamp(x, r.to, v, r.smoothTime, r.dt);
            // An ASSERT leaves the whole test at the first bad step, so a NaN does not produce a
            // message for each remaining step. It also skips the runs that follow.
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(v));
            float gap = std::fabs(r.to - x);
            // The 1e-6 allows for rounding once x has practically arrived. The overshoot check
            // below has no such slack: x may equal the target but not pass it.
            ASSERT_LE(gap, previousGap + 1e-6f) << "moved away at step " << i;
            ASSERT_TRUE(r.to > r.from ? x <= r.to : x >= r.to) << "overshot at step " << i;
            previousGap = gap;
        }
        EXPECT_NEAR(x, r.to, 1e-3f);
    }
}

TEST(SmoothDamp, MaxSpeedLimitsVelocityAndIsReached) {
    float x = 0.0f, v = 0.0f, peak = 0.0f;
    for (int i = 0; i < 200; ++i) {  // 4 s towards a target 100 m away at up to 5 m/s
        // The limit cuts the distance that drives the motion to 5 * 0.5 = 2.5 m. The target stays
        // more than 2.5 m away for the whole run, so the speed settles instead of easing off.
        x = SmoothDamp(x, 100.0f, v, 0.5f, 5.0f, 0.02f);
        peak = std::max(peak, v);
    }
    EXPECT_LE(peak, 5.0f);
    EXPECT_GE(v, 0.95f * 5.0f);  // cruising close to the limit, not crawling
    EXPECT_LE(x, 5.0f * 4.0f);
    // At a constant 5 m/s the 4 s would cover 20 m. The lower bound of 18 m leaves 2 m for
    // speeding up from rest.
    EXPECT_GE(x, 0.9f * 5.0f * 4.0f);
}

TEST(SmoothDamp, NonPositiveOrNonFiniteStepLeavesStateAlone) {
    for (float dt : {0.0f, -0.02f, std::nanf(""), Infinity}) {
        // The starting velocity is not zero, so a step that wrongly cleared it would be noticed.
        // The comparisons are exact because the state must come back untouched, not merely close.
        float v = 3.0f;
        EXPECT_EQ(SmoothDamp(1.0f, 10.0f, v, 0.3f, dt), 1.0f) << dt;
        EXPECT_EQ(v, 3.0f);
        Vec3 v3(1.0f, 2.0f, 3.0f);
        EXPECT_EQ(SmoothDamp(Vec3(1.0f), Vec3(5.0f), v3, 0.3f, dt), Vec3(1.0f));
        EXPECT_EQ(v3, Vec3(1.0f, 2.0f, 3.0f));
    }
}

TEST(SmoothDamp, VectorsFollowTheFloatAlongAnAxisAndClampTheLength) {
    Vec3 v3(0.0f);
    // Motion along z alone must give the same numbers as the first row of the float table, with x
    // and y staying at 0.
    Vec3 out3 = SmoothDamp(Vec3(0.0f), Vec3(0.0f, 0.0f, 10.0f), v3, 0.3f, 0.02f);
    EXPECT_TRUE(Near({0.0f, 0.0f, 0.0795709f}, out3));
    EXPECT_TRUE(Near({0.0f, 0.0f, 7.7807287f}, v3, 1e-3f));

    // The speed limit applies to the length of the change, not per component: a diagonal move
    // of length 10 under the limit behaves like the 1-D case scaled along (0.6, 0.8).
    Vec2 v2(0.0f);
    // The offset (6, 8) has length 10 and is cut to 0.3, giving (0.18, 0.24). Cutting each
    // component to 0.3 instead would give equal x and y and lose the direction.
    Vec2 out2 = SmoothDamp(Vec2(0.0f), Vec2(6.0f, 8.0f), v2, 0.3f, 1.0f, 0.02f);
    EXPECT_NEAR(out2.x, 0.6f * 0.0023871f, 1e-5f);
    EXPECT_NEAR(out2.y, 0.8f * 0.0023871f, 1e-5f);

    // Overshoot is judged along the approach direction.
    Vec3 fast(0.0f, 0.0f, 1000.0f);
    // Landing on the target has to be exact and leave no velocity, or the next step would carry on
    // past it.
    EXPECT_EQ(SmoothDamp(Vec3(0.0f), Vec3(0.0f, 0.0f, 10.0f), fast, 0.3f, 0.02f),
              Vec3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(fast, Vec3(0.0f));
}

TEST(SmoothDamp, VectorConvergesWithoutPassingTheTarget) {
    const Vec3 start(3.0f, -1.0f, 2.0f), target(-4.0f, 5.0f, 0.5f);
    // Dotting progress with this vector and dividing by its squared length gives the fraction of
    // the way covered, with 1 at the target. Here the squared length is 49 + 36 + 2.25 = 87.25.
    // The factor 1 + 1e-5 below absorbs rounding.
    const Vec3 approach = target - start;
    Vec3 x = start, v(0.0f);
    for (int i = 0; i < 1000; ++i) {
        x = SmoothDamp(x, target, v, 0.25f, 0.02f);
        // Progress along the approach never goes beyond the target.
        ASSERT_LE(glm::dot(x - start, approach), glm::dot(approach, approach) * (1.0f + 1e-5f));
    }
    EXPECT_TRUE(Near(target, x, 1e-3f));
}

// ---------------------------------------------------------------- scalar and angle helpers

TEST(Angles, DeltaAngleIsShortestSignedDifference) {
    struct Case { float a, b, expected; };
    // A half turn is reported as +180 whichever way the inputs are ordered: 0 to 180, 180 to 0 and
    // 0 to -180 agree. One degree further the sign flips, so 0 to 181 gives -179. Whole turns drop
    // out, as in 0 to 540 giving 180.
    const Case cases[] = {
        {0, 90, 90},    {90, 0, -90},   {350, 10, 20},   {10, 350, -20},  {0, 180, 180},
        {180, 0, 180},  {0, -180, 180}, {0, 181, -179},  {0, 540, 180},   {0, 720, 0},
        {-720, 45, 45}, {45, 45, 0},    {0, 179.5f, 179.5f}, {1080.25f, 0.25f, 0},
    };
    for (const Case& c : cases) {
        float d = DeltaAngle(c.a, c.b);
        EXPECT_NEAR(d, c.expected, 1e-3f) << c.a << " -> " << c.b;
        // The range is open at -180 and closed at 180, hence one strict and one inclusive
        // comparison.
        EXPECT_GT(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(Angles, MoveTowardsAngleAndLerpAngleTakeTheShortWayRound) {
    EXPECT_NEAR(MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
    EXPECT_NEAR(MoveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0f, 1e-4f);
    // The remaining 20 degrees are less than the step of 30, so the result is the target as it was
    // passed in, 10 and not 370.
    EXPECT_EQ(MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
    // The result is not wrapped: 350 + 20 * 0.5 stays 360 instead of becoming 0.
    EXPECT_NEAR(LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(LerpAngle(10.0f, 350.0f, 0.25f), 5.0f, 1e-4f);
    EXPECT_NEAR(LerpAngle(0.0f, 90.0f, 2.0f), 90.0f, 1e-4f);  // t clamped
}

TEST(Scalars, RepeatPingPongAndFriends) {
    struct Case { const char* name; float value, expected; };
    // Repeat keeps its result at or above 0 and below the length, so -1 with length 3 wraps to 2.
    // For -1e-9 the sum with 360 rounds to 360 in a float, which would break the upper bound, so 0
    // is expected. PingPong(3, 2) is on its way back: 2 - (3 - 2) = 1. InverseLerp also works on a
    // reversed range: (12 - 20) / (10 - 20) = 0.8. SmoothStep at 0.25 weighs 0.0625 * (3 - 0.5) =
    // 0.15625, which gives 1.5625 of 10.
    const Case cases[] = {
        {"Repeat(7, 3)", Repeat(7.0f, 3.0f), 1.0f},
        {"Repeat(-1, 3)", Repeat(-1.0f, 3.0f), 2.0f},
        {"Repeat(6, 3)", Repeat(6.0f, 3.0f), 0.0f},
        {"Repeat(-1e-9, 360) is 0, not 360", Repeat(-1e-9f, 360.0f), 0.0f},
        {"Repeat(5, 0) has no cycle", Repeat(5.0f, 0.0f), 0.0f},
        {"PingPong(1, 2)", PingPong(1.0f, 2.0f), 1.0f},
        {"PingPong(3, 2)", PingPong(3.0f, 2.0f), 1.0f},
        {"PingPong(4, 2)", PingPong(4.0f, 2.0f), 0.0f},
        {"PingPong(-0.5, 2)", PingPong(-0.5f, 2.0f), 0.5f},
        {"InverseLerp(10, 20, 15)", InverseLerp(10.0f, 20.0f, 15.0f), 0.5f},
        {"InverseLerp(20, 10, 12)", InverseLerp(20.0f, 10.0f, 12.0f), 0.8f},
        {"InverseLerp clamps", InverseLerp(0.0f, 1.0f, 3.0f), 1.0f},
        {"InverseLerp(5, 5, x)", InverseLerp(5.0f, 5.0f, 7.0f), 0.0f},
        {"SmoothStep(0, 10, 0.5)", SmoothStep(0.0f, 10.0f, 0.5f), 5.0f},
        {"SmoothStep(0, 10, 0.25)", SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f},
        {"SmoothStep(2, 4, 7) clamps", SmoothStep(2.0f, 4.0f, 7.0f), 4.0f},
        {"MoveTowards(0, 10, 3)", MoveTowards(0.0f, 10.0f, 3.0f), 3.0f},
        {"MoveTowards(0, -10, 3)", MoveTowards(0.0f, -10.0f, 3.0f), -3.0f},
        {"MoveTowards(9, 10, 3)", MoveTowards(9.0f, 10.0f, 3.0f), 10.0f},
        {"Clamp01(-2)", Clamp01(-2.0f), 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-5f) << c.name;
}

TEST(Scalars, ApproximatelyIsRelativeForLargeValues) {
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Approximately(0.0f, 1e-6f));
    EXPECT_FALSE(Approximately(0.0f, 1e-3f));
    // A gap of 0.5 is 5e-7 of a million and passes, while the far smaller gap of 1e-3 is rejected
    // next to zero. A gap of 10, or 1e-5 of the value, is too much.
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Approximately(1e6f, 1e6f + 10.0f));
}

// ---------------------------------------------------------------- vectors

TEST(Vectors, AnglesBetweenDirections) {
    struct Case { Vec3 from, to, axis; float unsignedDeg, signedDeg; };
    // The expected sign is that of the cross product of from and to, measured along the axis.
    // Forward (0, 0, 1) crossed with right (1, 0, 0) gives (0, 1, 0), which is along up, so +90.
    // For exactly opposite directions that product is zero, and +180 is the agreed answer.
    const Case cases[] = {
        {Vec3Forward(), Vec3Right(), Vec3Up(), 90, 90},
        {Vec3Forward(), Vec3Left(), Vec3Up(), 90, -90},
        {Vec3Forward(), Vec3Back(), Vec3Up(), 180, 180},
        {Vec3Forward(), Vec3Forward() * 5.0f, Vec3Up(), 0, 0},
        {Vec3Forward(), {1, 0, 1}, Vec3Up(), 45, 45},
        {Vec3Forward(), {0, -1, 1}, Vec3Right(), 45, 45},  // looking down is a positive pitch
        {Vec3Forward(), {0, 1, 1}, Vec3Right(), 45, -45},
        {Vec3(0.0f), Vec3Right(), Vec3Up(), 0, 0},         // zero direction
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Angle(c.from, c.to), c.unsignedDeg, 1e-3f) << Show(c.from) << Show(c.to);
        EXPECT_NEAR(SignedAngle(c.from, c.to, c.axis), c.signedDeg, 1e-3f)
            << Show(c.from) << Show(c.to);
    }
    // The sign follows the rotation AngleAxis(angle, axis) would make.
    Vec3 turned = AngleAxis(-30.0f, Vec3Up()) * Vec3Forward();
    EXPECT_NEAR(SignedAngle(Vec3Forward(), turned, Vec3Up()), -30.0f, 1e-3f);
    // Precision at tiny angles (acos of a dot product would read 0 here).
    EXPECT_NEAR(Angle(Vec3Forward(), AngleAxis(0.01f, Vec3Up()) * Vec3Forward()), 0.01f, 1e-4f);
}

TEST(Vectors, ProjectionsAndClamps) {
    EXPECT_TRUE(Near({3, 0, 4}, ProjectOnPlane({3, 7, 4}, Vec3Up())));
    EXPECT_TRUE(Near({3, 0, 4}, ProjectOnPlane({3, 7, 4}, Vec3Up() * 10.0f)));  // any normal length
    // A zero normal defines no plane, so the vector has to come back unchanged.
    EXPECT_TRUE(Near({3, 7, 4}, ProjectOnPlane({3, 7, 4}, Vec3(0.0f))));
    EXPECT_TRUE(Near({1, 0, -2}, Horizontal({1, 5, -2})));
    EXPECT_TRUE(Near({0.6f, 0, 0.8f}, ClampMagnitude(Vec3(3, 0, 4), 1.0f)));
    EXPECT_TRUE(Near({1, 2, 2}, ClampMagnitude(Vec3(1, 2, 2), 3.5f)));
    // A negative limit counts as 0. Scaling by it directly would flip the vector to point
    // backwards.
    EXPECT_TRUE(Near(Vec3(0.0f), ClampMagnitude(Vec3(1, 2, 2), -1.0f)));
    EXPECT_NEAR(glm::length(ClampMagnitude(Vec2(30, 40), 2.0f)), 2.0f, 1e-5f);
    EXPECT_TRUE(Near({0, 0, 1}, MoveTowards(Vec3(0.0f), Vec3(0, 0, 10), 1.0f)));
    // Only 0.5 is left and the step is 1, so the move must stop at 10 instead of reaching 10.5.
    EXPECT_TRUE(Near({0, 0, 10}, MoveTowards(Vec3(0, 0, 9.5f), Vec3(0, 0, 10), 1.0f)));
}

TEST(Vectors, SafeNormalizeFallsBack) {
    const float nan = std::nanf("");
    struct Case { Vec3 input, expected; };
    // The fallback is up, a direction that none of the inputs has, so a returned fallback can be
    // told from a normalised input. The last row has length 5e30, but its square of 2.5e61 is
    // beyond a float's maximum of about 3.4e38.
    const Case cases[] = {
        {{0, 0, 0}, Vec3Up()},
        {{1e-9f, 0, 0}, Vec3Up()},
        {{nan, 1, 0}, Vec3Up()},
        {{Infinity, 0, 0}, Vec3Up()},
        {{0, 0, 7}, {0, 0, 1}},
        {{3e30f, 4e30f, 0}, {0.6f, 0.8f, 0}},  // squared length overflows a float
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(c.expected, SafeNormalize(c.input, Vec3Up()))) << Show(c.input);
    // With no fallback given, a zero vector comes back as zero.
    EXPECT_EQ(SafeNormalize(Vec2(0.0f)), Vec2(0.0f));
}

TEST(Vectors, IsFiniteRejectsNanAndInfinity) {
    const float nan = std::nanf("");
    EXPECT_TRUE(IsFinite(1.0f));
    EXPECT_FALSE(IsFinite(nan));
    EXPECT_FALSE(IsFinite(Vec2(0.0f, -Infinity)));
    EXPECT_FALSE(IsFinite(Vec3(0.0f, 0.0f, nan)));
    // Large but finite components must pass, although the squared length of this vector would
    // overflow to infinity.
    EXPECT_TRUE(IsFinite(Vec3(1e30f)));
    EXPECT_FALSE(IsFinite(Quat(nan, 0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(IsFinite(QuatIdentity()));
}

// ---------------------------------------------------------------- rotations

struct AxesCase {
    const char* name;
    Vec3 angles;  // pitch, yaw, roll
    // Where the local +z, +y and +x axes point in the world after the rotation.
    Vec3 forward, up, right;
};

TEST(Rotations, RotationFromAnglesFollowsWorldConventions) {
    const float h = std::sqrt(0.5f);
    // The order is roll, then pitch, then yaw. In the last row, roll 90 takes right (1, 0, 0) to
    // up, and the yaw about world up leaves it there. The same roll takes up to (-1, 0, 0), which
    // yaw 90 then turns to (0, 0, 1). Checking all three axes is what exposes a wrong order, since
    // forward alone does not react to roll.
    const AxesCase cases[] = {
        {"identity", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"pitch +90 looks down", {90, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"pitch -90 looks up", {-90, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},
        {"pitch +45 looks half down", {45, 0, 0}, {0, -h, h}, {0, h, h}, {1, 0, 0}},
        {"yaw 90 looks right", {0, 90, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"yaw 180 looks back", {0, 180, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
        {"roll 90 lifts the right side", {0, 0, 90}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        // Pitch happens before yaw: looking down, then turning about world up keeps looking down
        // with the top of the view towards +x. (Yaw first would leave forward at +x.)
        {"pitch 90 then yaw 90", {90, 90, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        // Roll happens before pitch: the rolled right axis (up) is pitched to forward.
        // (Pitch first would turn forward to +x.)
        {"roll 90 then pitch 90", {90, 0, 90}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}},
        // Roll, then yaw about world up.
        {"roll 90 then yaw 90", {0, 90, 90}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const AxesCase& c : cases) {
        Quat q = Euler(c.angles.x, c.angles.y, c.angles.z);
        EXPECT_TRUE(Near(c.forward, Forward(q))) << c.name;
        EXPECT_TRUE(Near(c.up, Up(q))) << c.name;
        EXPECT_TRUE(Near(c.right, Right(q))) << c.name;
        // The overload taking a vector must read its components in the same pitch, yaw, roll order
        // as the three-float call.
        EXPECT_TRUE(SameRotation(q, EulerToQuat(c.angles))) << c.name;
    }
}

TEST(Rotations, QuatToEulerRoundTrips) {
    struct Case { Vec3 in, expected; };
    // Output angles lie from 0 up to but not including 360, so (-30, -60, -90) returns as (330,
    // 300, 270). Looking straight down, only the difference of yaw and roll can be seen: (90, 50,
    // 20) becomes yaw 50 - 20 = 30 with roll 0.
    const Case canonical[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{-30, -60, -90}, {330, 300, 270}},
        {{0, 270, 0}, {0, 270, 0}},
        {{45, 135, 300}, {45, 135, 300}},
        {{89.5f, 10, 20}, {89.5f, 10, 20}},
        {{0, 0, 180}, {0, 0, 180}},
        {{0, 400, 0}, {0, 40, 0}},
        // Straight up or down: roll folds into yaw.
        {{90, 30, 0}, {90, 30, 0}},
        {{-90, 30, 0}, {270, 30, 0}},
        {{90, 50, 20}, {90, 30, 0}},
    };
    for (const Case& c : canonical) {
        Vec3 out = QuatToEuler(EulerToQuat(c.in));
        EXPECT_TRUE(AnglesEqual(c.expected, out, 0.02f)) << "from " << Show(c.in);
        for (int i = 0; i < 3; ++i) {
            // AnglesEqual takes 360 and 0 as equal, so it cannot catch a result outside the range.
            // That needs these separate checks.
            EXPECT_GE(out[i], 0.0f);
            EXPECT_LT(out[i], 360.0f);
        }
    }
    // Pitch past vertical has a second spelling; the rotation must still be the same.
    const Vec3 others[] = {{120, 0, 0}, {200, 45, 10}, {135, -20, 60}, {91, 1, 2}, {33, 77, 211}};
    for (const Vec3& in : others) {
        // Here the angles themselves may change: (120, 0, 0) comes back as (60, 180, 180) or an
        // equivalent. The test therefore rebuilds a rotation from the output and compares
        // rotations.
        Quat q = EulerToQuat(in);
        Vec3 out = QuatToEuler(q);
        EXPECT_TRUE(SameRotation(q, EulerToQuat(out))) << "from " << Show(in) << " got " << Show(out);
        // The returned pitch has to stay within 90 degrees of level, which in the 0 to 360 range
        // means at most 90 or at least 270.
        EXPECT_TRUE(out.x <= 90.0f + 1e-3f || out.x >= 270.0f - 1e-3f) << Show(out);
    }
}

TEST(Rotations, LookRotationIsSafeForEveryDirection) {
    struct Case { const char* name; Vec3 forward, up, expectedForward, expectedUp; };
    // Forward is met exactly, while up is only a hint. The hint (0, 1, 1) loses its part along
    // forward and leaves (0, 1, 0). When the hint is parallel to forward, another up must be
    // chosen: looking down gives +z and looking up gives -z, which match pitches of +90 and -90.
    const Case cases[] = {
        {"ahead", {0, 0, 1}, Vec3Up(), {0, 0, 1}, {0, 1, 0}},
        {"right, unnormalised", {5, 0, 0}, Vec3Up(), {1, 0, 0}, {0, 1, 0}},
        {"down along world up", {0, -1, 0}, Vec3Up(), {0, -1, 0}, {0, 0, 1}},
        {"up along world up", {0, 3, 0}, Vec3Up(), {0, 1, 0}, {0, 0, -1}},
        {"down, up also down", {0, -1, 0}, Vec3Down(), {0, -1, 0}, {0, 0, 1}},
        {"right with up = right", {1, 0, 0}, Vec3Right(), {1, 0, 0}, {0, 1, 0}},
        {"ahead with zero up", {0, 0, 1}, Vec3(0.0f), {0, 0, 1}, {0, 1, 0}},
        {"ahead with a sideways up rolls", {0, 0, 1}, Vec3Left(), {0, 0, 1}, {-1, 0, 0}},
        {"slanted up is squared", {0, 0, 1}, {0, 1, 1}, {0, 0, 1}, {0, 1, 0}},
        {"zero forward is identity", {0, 0, 0}, Vec3Up(), {0, 0, 1}, {0, 1, 0}},
        {"NaN forward is identity", {std::nanf(""), 0, 1}, Vec3Up(), {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        Quat q = LookRotation(c.forward, c.up);
        // Stops the test before the checks below can repeat the same NaN in several messages.
        ASSERT_TRUE(IsFinite(q)) << c.name;
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f) << c.name;
        EXPECT_TRUE(Near(c.expectedForward, Forward(q))) << c.name;
        EXPECT_TRUE(Near(c.expectedUp, Up(q))) << c.name;
    }
    // Looking straight down is the same rotation as pitching down 90 degrees.
    EXPECT_TRUE(SameRotation(Euler(90, 0, 0), LookRotation(Vec3Down())));
    // A nearly vertical direction still points the right way.
    Vec3 almost = glm::normalize(Vec3(1e-6f, -1.0f, 0.0f));
    EXPECT_TRUE(Near(almost, Forward(LookRotation(almost))));
}

TEST(Rotations, FromToRotationTurnsOneDirectionOntoAnother) {
    struct Case { Vec3 from, to; };
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}}, {{1, 2, 3}, {-2, 0.5f, 1}},
        {{0, 0, 1}, {0, 0, -1}} /* opposite */, {{0, 1, 0}, {0, -1, 0}}, {{0, 0, 2}, {0, 0, 5}},
    };
    for (const Case& c : cases) {
        Quat q = FromToRotation(c.from, c.to);
        // A rotation keeps lengths, so both sides are normalised before comparing. The rows with
        // lengths 2 and 5 would not match otherwise.
        EXPECT_TRUE(Near(glm::normalize(c.to), q * glm::normalize(c.from))) << Show(c.from) << Show(c.to);
        // Rules out extra twist. A rotation that also rolled about the target direction would pass
        // the check above, but its angle would be larger than the one between the two directions.
        EXPECT_NEAR(QuatAngle(QuatIdentity(), q), Angle(c.from, c.to), 0.01f);
    }
    // A zero vector has no direction to turn from, so no rotation is expected.
    EXPECT_TRUE(SameRotation(QuatIdentity(), FromToRotation(Vec3(0.0f), Vec3Up())));
    // Turning forward onto back is a half turn about world up, not a roll through the floor.
    EXPECT_TRUE(Near(Vec3Up(), Up(FromToRotation(Vec3Forward(), Vec3Back()))));
}

TEST(Rotations, SlerpAndRotateTowards) {
    Quat a = Euler(0, 0, 0), b = Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Euler(0, 45, 0), Slerp(a, b, 0.5f)));
    EXPECT_TRUE(SameRotation(b, Slerp(a, b, 3.0f)));  // clamped
    EXPECT_TRUE(SameRotation(Euler(0, 135, 0), SlerpUnclamped(a, b, 1.5f)));
    // -b is the same rotation: the interpolation must still take the 90-degree arc.
    EXPECT_TRUE(SameRotation(Euler(0, 45, 0), Slerp(a, -b, 0.5f)));
    // Nearly equal rotations do not divide by a vanishing sine.
    Quat c = Euler(0, 0.001f, 0);
    EXPECT_TRUE(IsFinite(Slerp(a, c, 0.5f)));

    EXPECT_NEAR(QuatAngle(a, b), 90.0f, 1e-3f);
    // Without regard to the sign of the quaternion this would come out as 270 degrees instead of
    // 90.
    EXPECT_NEAR(QuatAngle(a, -b), 90.0f, 1e-3f);
    EXPECT_NEAR(QuatAngle(Euler(0, 10, 0), Euler(0, 350, 0)), 20.0f, 1e-3f);

    Quat step = RotateTowards(a, b, 30.0f);
    EXPECT_TRUE(SameRotation(Euler(0, 30, 0), step));
    // From 30 degrees there are 60 left, less than the allowed 100, so the result has to be b and
    // not a rotation beyond it.
    EXPECT_TRUE(SameRotation(b, RotateTowards(step, b, 100.0f)));
    // With no angle left to cover, dividing the step by the remaining angle would mean dividing by
    // zero.
    EXPECT_TRUE(SameRotation(b, RotateTowards(b, b, 5.0f)));
}

TEST(Rotations, AngleAxisInverseAndRotate) {
    // The axis has length 5, so this also requires AngleAxis to normalise it.
    EXPECT_TRUE(Near({1, 0, 0}, Rotate(AngleAxis(90, {0, 5, 0}), Vec3Forward())));
    // A zero axis cannot be normalised, and the expected result is no rotation at all.
    EXPECT_TRUE(SameRotation(QuatIdentity(), AngleAxis(90, Vec3(0.0f))));
    Quat q = Euler(20, 130, -40);
    Vec3 p(1, -2, 3);
    EXPECT_TRUE(Near(p, Inverse(q) * (q * p)));
    // A drifted (non-unit) quaternion still inverts to a rotation.
    Quat drifted = q * 1.1f;
    // The plain mathematical inverse of q * 1.1 has length 1/1.1, about 0.91, and is still not a
    // unit quaternion. Getting p back needs that scale removed.
    EXPECT_TRUE(Near(p, Inverse(drifted) * (q * p)));
}

// ---------------------------------------------------------------- poses and colour

TEST(Pose, TransformsRoundTripAndCompose) {
    const Pose parent{{10, 0, -5}, Euler(0, 90, 0)};
    // The child pitches while the parent yaws. Turns about different axes do not commute, so
    // composing the two poses in the wrong order would show up below.
    const Pose child{{0, 1, 2}, Euler(30, 0, 0)};

    // Yaw 90 turns (0, 0, 2) into (2, 0, 0), and adding the position (10, 0, -5) gives (12, 0,
    // -5).
    EXPECT_TRUE(Near({12, 0, -5}, parent.TransformPoint({0, 0, 2})));  // local forward is +x
    // A direction takes the rotation only; the parent's position must not be added.
    EXPECT_TRUE(Near({1, 0, 0}, parent.TransformDirection(Vec3Forward())));
    const Vec3 points[] = {{0, 0, 0}, {1, 2, 3}, {-7, 0.5f, 100}};
    for (const Vec3& p : points) {
        // The tolerance is wider than the default because coordinates of around 100 carry larger
        // float rounding errors.
        EXPECT_TRUE(Near(p, parent.InverseTransformPoint(parent.TransformPoint(p)), 1e-3f));
        EXPECT_TRUE(Near(p, parent.InverseTransformDirection(parent.TransformDirection(p)), 1e-3f));
        // parent * child places a point like applying child, then parent.
        EXPECT_TRUE(Near(parent.TransformPoint(child.TransformPoint(p)),
                         (parent * child).TransformPoint(p), 1e-3f));
        EXPECT_TRUE(Near(p, (parent * parent.Inverse()).TransformPoint(p), 1e-3f));
    }
}

TEST(Pose, TrsScalesThenRotatesThenTranslates) {
    Mat4 m = TRS({1, 2, 3}, Euler(0, 90, 0), {2, 1, 1});
    Vec4 p = m * Vec4(0, 0, 1, 1);   // forward: rotated to +x, not scaled (scale is on x)
    EXPECT_TRUE(Near({2, 2, 3}, Vec3(p)));
    // Traced in full: (1, 0, 0) scales to (2, 0, 0), turns to (0, 0, -2) and moves to (1, 2, 1).
    // Scaling after the rotation would leave the turned vector at length 1.
    Vec4 q = m * Vec4(1, 0, 0, 1);   // x scaled by 2, then rotated to -z
    EXPECT_TRUE(Near({1, 2, 1}, Vec3(q)));
    Pose pose{{1, 2, 3}, Euler(10, 20, 30)};
    // The fourth component is 1 so that the matrix applies its translation. With 0 it would act on
    // a direction, and the comparison with TransformPoint would fail.
    Vec4 r = pose.ToMatrix() * Vec4(4, 5, 6, 1);
    EXPECT_TRUE(Near(pose.TransformPoint({4, 5, 6}), Vec3(r), 1e-3f));
}

TEST(ColorTest, LerpClampsAndConstantsAreOpaque) {
    Color mid = Color::Lerp(Color::Black, Color::White, 0.25f);
    EXPECT_FLOAT_EQ(mid.r, 0.25f);
    EXPECT_FLOAT_EQ(mid.a, 1.0f);
    // A factor beyond either end must return that end colour exactly, hence the equality check
    // instead of a tolerance.
    EXPECT_EQ(Color::Lerp(Color::Red, Color::Blue, 5.0f), Color::Blue);
    EXPECT_EQ(Color::Lerp(Color::Red, Color::Blue, -1.0f), Color::Red);
    // Alpha is interpolated like the other channels: halfway from 0 to 1 is 0.5.
    EXPECT_FLOAT_EQ(Color::Lerp(Color::Clear, Color::White, 0.5f).a, 0.5f);
    // The parentheses around the braces are needed, because the preprocessor would otherwise split
    // the macro argument at the commas.
    EXPECT_EQ(Color::White.WithAlpha(0.0f), (Color{1, 1, 1, 0}));
}

}  // namespace
}  // namespace engine
