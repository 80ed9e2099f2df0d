// Particles, trails, lines, debug lines and gradients, stepped by the frame loop.
#include "support/RenderFixture.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/DebugDraw.h"
#include "engine/Rendering/Gradient.h"
#include "engine/Rendering/LineRenderer.h"
#include "engine/Rendering/ParticleSystem.h"
#include "engine/Rendering/TrailRenderer.h"

using namespace engine;

namespace {

// Drives the effect components as a game would: each scene test adds a component to an object,
// sets its public fields, advances frames with Step or StepSeconds, then reads counts, positions
// or colours back. The particle tests share System, whose silent, motionless settings leave each
// test to switch on just what it measures. Fields are set before particles are emitted or points
// laid, because several checks depend on what a particle or point took with it at birth.
// LineRenderer, Gradient and Curve are also evaluated directly, with no scene.
class ParticleTest : public testing_support::SceneFixture {
protected:
    // With a rate of zero, particles come only from bursts, Emit or a rate the test sets itself.
    // Other fields, looping among them, keep their defaults.
    ParticleSystem* System(const char* name = "Fx", Transform* parent = nullptr) {
        auto* p = Create(name, parent)->AddComponent<ParticleSystem>();
        p->rateOverTime = 0.0f;
        p->startLifetime = 1.0f;
        p->startSpeed = 0.0f;
        return p;
    }
};

TEST_F(ParticleTest, BurstsEmitTheirCountOnceAndParticlesDieAtTheirLifetime) {
    ParticleSystem* p = System();
    p->looping = false;
    p->duration = 2.0f;
    p->bursts = {{0.0f, 12}, {0.5f, 5}};
    Step();  // 1/60 s: the burst at 0 has fired
    EXPECT_EQ(p->ParticleCount(), 12);
    // About 0.52 s have passed: the second burst has fired and the first is still within its 1 s
    // life, so 12 + 5 = 17.
    StepSeconds(0.5f);
    EXPECT_EQ(p->ParticleCount(), 17);
    StepSeconds(0.55f);  // the first burst is 1.05 s old
    EXPECT_EQ(p->ParticleCount(), 5);
    EXPECT_TRUE(p->IsPlaying());
    StepSeconds(1.0f);  // duration over and every particle gone: the one-shot stops
    EXPECT_EQ(p->ParticleCount(), 0);
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_FALSE(p->IsAlive());
}

TEST_F(ParticleTest, RateEmitsPerSecondAndLoopingRepeatsBursts) {
    ParticleSystem* p = System();
    p->rateOverTime = 30.0f;
    // Lives outlast the 3 s run, so nothing dies and the count equals the number emitted.
    p->startLifetime = 10.0f;
    p->duration = 1.0f;
    // Fires at 0.25, 1.25 and 2.25 s, which gives the 12 in the expected count.
    p->bursts = {{0.25f, 4}};
    StepSeconds(3.0f);
    // 3 s at 30 per second plus one burst per 1 s cycle.
    EXPECT_NEAR(p->ParticleCount(), 90 + 12, 2);
    EXPECT_TRUE(p->IsEmitting());
}

TEST_F(ParticleTest, GravityPullsParticlesDownAndDragSlowsThem) {
    ParticleSystem* fall = System("Fall");
    // A point shape starts the particle at the object itself, so its height later measures the
    // fall alone.
    fall->shape = ParticleShape::Point;
    fall->gravityModifier = 1.0f;
    fall->startLifetime = 5.0f;
    fall->Emit(1);
    ParticleSystem* slow = System("Slow");
    slow->shape = ParticleShape::Point;
    slow->startSpeed = 10.0f;
    slow->drag = 1.0f;
    slow->startLifetime = 5.0f;
    slow->Emit(1);
    StepSeconds(1.0f);
    // Falling from rest for one second: about g / 2 metres.
    EXPECT_NEAR(fall->Particles()[0].position.y, -ParticleSystem::Gravity * 0.5f, 0.3f);
    // The limit is 4.5: drag must take more than half of the starting speed of 10 within the
    // second.
    EXPECT_LT(glm::length(slow->Particles()[0].velocity), 10.0f * 0.45f);
    EXPECT_GT(slow->Particles()[0].position.z, 0.0f);  // shapes emit along the object's forward axis
}

TEST_F(ParticleTest, SizeAndColourChangeOverLife) {
    ParticleSystem* p = System();
    p->startSize = 2.0f;
    // Both start colours are the same, so the result cannot depend on how one is chosen between
    // them.
    p->startColor = p->startColor2 = Color::Red;
    p->sizeOverLifetime = Curve::Linear(1.0f, 0.0f);
    p->colorOverLifetime = Gradient::TwoColor(Color::White, Color::White.WithAlpha(0.0f));
    p->Emit(1);
    StepSeconds(0.5f);
    const Particle& q = p->Particles()[0];
    // Half of the 1 s life is over: the curve gives 0.5, and 2.0 * 0.5 = 1.0. The tolerance covers
    // frames that do not land exactly on the half.
    EXPECT_NEAR(p->SizeOf(q), 1.0f, 0.05f);
    Color c = p->ColorOf(q);
    // The gradient multiplies the start colour: white leaves red as it is, while alpha has gone
    // from 1 to 0.5.
    EXPECT_NEAR(c.r, 1.0f, 1e-4f);
    EXPECT_NEAR(c.g, 0.0f, 1e-4f);
    EXPECT_NEAR(c.a, 0.5f, 0.03f);
}

TEST_F(ParticleTest, StopLetsParticlesFadeClearRemovesThemRestartReachesChildren) {
    ParticleSystem* parent = System("Flash");
    ParticleSystem* child = System("Sparks", &parent->GetTransform());
    parent->rateOverTime = child->rateOverTime = 60.0f;
    StepSeconds(0.5f);
    int before = child->ParticleCount();
    // 0.5 s at 60 per second is about 30 particles, none yet at the end of its life. With too few,
    // the checks after Stop would prove little.
    ASSERT_GT(before, 20);
    parent->Stop();
    EXPECT_FALSE(child->IsEmitting());
    Step();
    EXPECT_GT(child->ParticleCount(), 0);
    EXPECT_LE(child->ParticleCount(), before);
    parent->Clear();
    EXPECT_EQ(child->ParticleCount(), 0);
    parent->Restart();
    EXPECT_TRUE(child->IsPlaying());
    StepSeconds(0.2f);
    EXPECT_GT(child->ParticleCount(), 5);
    // Without children only the system itself stops.
    parent->Stop(false);
    EXPECT_TRUE(child->IsEmitting());
    // The parent has already stopped, but the call must still reach the child, which is emitting.
    parent->Stop(true, ParticleStop::StopEmittingAndClear);
    EXPECT_EQ(child->ParticleCount(), 0);
}

TEST_F(ParticleTest, MaxParticlesCapsAndDisablingClears) {
    ParticleSystem* p = System();
    p->maxParticles = 50;
    p->Emit(500);
    EXPECT_EQ(p->ParticleCount(), 50);
    // No frame is stepped before the next checks, so deactivating has to clear the particles at
    // once.
    p->GetObject().SetActive(false);
    EXPECT_EQ(p->ParticleCount(), 0);
    EXPECT_FALSE(p->IsPlaying());
    p->GetObject().SetActive(true);  // plays on awake again
    EXPECT_TRUE(p->IsPlaying());
}

TEST_F(ParticleTest, LocalSpaceParticlesMoveWithTheirObjectWorldSpaceOnesStay) {
    ParticleSystem* world = System("World");
    ParticleSystem* local = System("Local");
    local->space = ParticleSpace::Local;
    world->startLifetime = local->startLifetime = 10.0f;
    world->Emit(1);
    local->Emit(1);
    // The objects move after emission with no frame in between, so WorldPosition must apply the
    // current transform to a local particle when it is called.
    world->GetTransform().SetPosition(Vec3(5.0f, 0.0f, 0.0f));
    local->GetTransform().SetPosition(Vec3(5.0f, 0.0f, 0.0f));
    EXPECT_NEAR(world->WorldPosition(world->Particles()[0]).x, 0.0f, 1.01f);  // within the cone's radius
    EXPECT_NEAR(local->WorldPosition(local->Particles()[0]).x, 5.0f, 1.01f);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    ParticleSystem* a = System("A");
    ParticleSystem* b = System("B");
    for (ParticleSystem* p : {a, b}) {
        p->SetSeed(42);
        // A range makes the speeds random. With the baseline speed of zero all velocities would
        // match whatever the seed.
        p->startSpeed = {1.0f, 5.0f};
        p->Emit(20);
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(a->Particles()[static_cast<size_t>(i)].velocity,
                  b->Particles()[static_cast<size_t>(i)].velocity);
    }
}

class TrailTest : public testing_support::SceneFixture {};

TEST_F(TrailTest, LaysPointsAsItMovesAndForgetsThemAfterItsTime) {
    auto* t = Create("Car")->AddComponent<TrailRenderer>();
    t->time = 0.5f;
    t->minVertexDistance = 0.2f;
    Step();
    ASSERT_EQ(t->PositionCount(), 1u);
    t->GetTransform().SetPosition(Vec3(0.1f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(t->PositionCount(), 1u);  // moved less than the minimum distance
    // Each step ends at least 0.4 from the last position, above the 0.2 minimum, so ten moves add
    // ten points to the first.
    for (int i = 1; i <= 10; ++i) {
        t->GetTransform().SetPosition(Vec3(0.5f * static_cast<float>(i), 0.0f, 0.0f));
        Step();
    }
    EXPECT_EQ(t->PositionCount(), 11u);
    StepSeconds(0.4f);  // the oldest points are now older than half a second
    // The first point was 11 frames old before the wait and is now about 0.58 s old, past its 0.5
    // s; the newest is about 0.4 s old.
    EXPECT_LT(t->PositionCount(), 11u);
    StepSeconds(0.5f);
    EXPECT_EQ(t->PositionCount(), 1u);  // standing still: only the last point, until it too expires
}

TEST_F(TrailTest, EmittingOffLaysNothingAndEachPointKeepsItsLook) {
    auto* t = Create("Wheel")->AddComponent<TrailRenderer>();
    t->time = 5.0f;
    // With no minimum distance, any movement would lay a point, so only the emitting flag can hold
    // them back below.
    t->minVertexDistance = 0.0f;
    t->alignment = TrailAlignment::Flat;
    t->startWidth = 0.32f;
    t->startColor = Color{0.1f, 0.1f, 0.1f, 0.5f};
    t->GetTransform().SetRotation(Euler(0.0f, 0.0f, 90.0f));  // rolled over onto its side
    Vec3 upWhenLaid = t->GetTransform().Up();
    // The object's up must lie level here, or a point that stored the world's up would pass the
    // normal check too.
    ASSERT_LT(std::abs(upWhenLaid.y), 1e-5f);
    Step();
    t->emitting = false;
    // Changed after the point was laid: it must keep the 0.32 it was born with.
    t->startWidth = 0.42f;
    for (int i = 1; i <= 5; ++i) {
        t->GetTransform().SetPosition(Vec3(0.0f, 0.0f, static_cast<float>(i)));
        Step();
    }
    ASSERT_EQ(t->PositionCount(), 1u);
    const TrailRenderer::Point& p = t->Points().front();
    EXPECT_FLOAT_EQ(p.width, 0.32f);
    EXPECT_FLOAT_EQ(p.color.a, 0.5f);
    EXPECT_NEAR(glm::distance(p.normal, upWhenLaid), 0.0f, 1e-5f);
    t->SetEnabled(false);
    EXPECT_EQ(t->PositionCount(), 0u);
}

TEST(LineRendererTest, WidthAndColourAlongTheLine) {
    LineRenderer line;
    line.SetWidth(0.1f, 0.3f);
    line.widthMultiplier = 2.0f;
    // Halfway from 0.1 to 0.3 is 0.2, and the multiplier of 2 makes it 0.4.
    EXPECT_FLOAT_EQ(line.WidthAt(0.5f), 0.4f);
    line.SetColors(Color::Yellow, Color::Yellow.WithAlpha(0.0f));
    EXPECT_FLOAT_EQ(line.colorGradient.Evaluate(0.25f).a, 0.75f);
    // The field is public, so NaN can be written straight into it; WidthAt has to cope when it is
    // read.
    line.startWidth = NAN;
    EXPECT_TRUE(IsFinite(line.WidthAt(0.0f)));
}

class LineTest : public testing_support::SceneFixture {};

TEST_F(LineTest, RefusesNonFinitePointsAndReportsWorldPositions) {
    auto* line = Create("Tracer")->AddComponent<LineRenderer>();
    line->SetPositions({Vec3(0.0f), Vec3(0.0f, 0.0f, 10.0f)});
    LogCapture log;
    // One bad point refuses the whole list. Each refused call logs one warning and leaves the
    // earlier positions in place.
    line->SetPositions({Vec3(0.0f), Vec3(NAN)});
    line->SetPosition(1, Vec3(INFINITY));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_EQ(line->GetPosition(1), Vec3(0.0f, 0.0f, 10.0f));
    line->useWorldSpace = false;
    line->GetTransform().SetPosition(Vec3(1.0f, 0.0f, 0.0f));
    // The stored point (0, 0, 10) now counts from the object, which stands at x = 1.
    EXPECT_EQ(line->WorldPositions()[1], Vec3(1.0f, 0.0f, 10.0f));
    // Growing the line repeats its last point, so the new end does not jump to the origin.
    line->SetPositionCount(3);
    EXPECT_EQ(line->GetPosition(2), Vec3(0.0f, 0.0f, 10.0f));
}

class DebugDrawTest : public testing_support::NullRenderFixture {
protected:
    void TearDown() override {
        // The lines are held behind static functions, so any left over would be seen by the next
        // test.
        DebugDraw::Clear();
        NullRenderFixture::TearDown();
    }
};

TEST_F(DebugDrawTest, LinesLastTheirDurationAndZeroMeansOneFrame) {
    AddCamera(Vec3(0.0f, 0.0f, -5.0f), Vec3(0.0f))->clearFlags = CameraClear::SolidColor;
    DebugDraw::Line(Vec3(0.0f), Vec3(1.0f), Color::Red);
    DebugDraw::Line(Vec3(0.0f), Vec3(0.0f, 1.0f, 0.0f), Color::Green, 0.5f);
    Step();
    EXPECT_EQ(renderer->Stats().drawCalls, 1);  // both in one line draw
    // The red line was given no duration and went after its one frame; the green one has most of
    // its 0.5 s left.
    EXPECT_EQ(DebugDraw::Lines().size(), 1u);
    StepSeconds(0.6f);
    EXPECT_TRUE(DebugDraw::Lines().empty());
    DebugDraw::WireBox(Bounds(Vec3(0.0f), Vec3(1.0f)));
    // One line for each edge of the box, all present because no frame has been stepped since.
    EXPECT_EQ(DebugDraw::Lines().size(), 12u);
}

TEST(GradientTest, InterpolatesColourAndAlphaKeysSeparately) {
    Gradient g;
    // The alpha list has a key at 0.5 that the colour list lacks, so at 0.5 the colour is half
    // blended while alpha is still 1.
    g.SetKeys({{0.0f, Color::Red}, {1.0f, Color::Blue}}, {{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
    Color mid = g.Evaluate(0.5f);
    EXPECT_NEAR(mid.r, 0.5f, 1e-5f);
    EXPECT_NEAR(mid.b, 0.5f, 1e-5f);
    EXPECT_NEAR(mid.a, 1.0f, 1e-5f);
    // Halfway between the alpha keys at 0.5 and 1.0, so 1 has fallen to 0.5.
    EXPECT_NEAR(g.Evaluate(0.75f).a, 0.5f, 1e-5f);
    // Times before the first key take the first key's value, and so does NaN.
    EXPECT_EQ(g.Evaluate(-3.0f), Color::Red);
    EXPECT_EQ(g.Evaluate(NAN), Color::Red);
    // Keys given out of order are sorted; non-finite ones dropped.
    Curve c({{1.0f, 4.0f}, {0.0f, 2.0f}, {NAN, 100.0f}});
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 3.0f);
}

}  // namespace
