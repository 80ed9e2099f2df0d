// Bodies: impulses and the velocities they give, explosion falloff, the kinematic switch,
// drag, gravity, sleep, teleports, centre of mass and continuous collision.
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/Core/SceneManager.h"

using namespace engine;

namespace {

class RigidbodyTest : public physics_test::PhysicsFixture {};

TEST_F(RigidbodyTest, ImpulseAtAPointGivesLinearAndAngularVelocity) {
    // A 2 kg box of 1 x 2 x 3 m: inertia m/12 (y² + z², x² + z², x² + y²).
    Rigidbody* rb = DynamicBox("Box", {0, 10, 0}, {1, 2, 3}, 2.0f);
    rb->SetUseGravity(false);
    const Vec3 inertia(2.0f / 12 * (4 + 9), 2.0f / 12 * (1 + 9), 2.0f / 12 * (1 + 4));
    EXPECT_NEAR(rb->InertiaTensor().x, inertia.x, 1e-3f);
    EXPECT_NEAR(rb->InertiaTensor().y, inertia.y, 1e-3f);
    EXPECT_NEAR(rb->InertiaTensor().z, inertia.z, 1e-3f);
    const Vec3 j(0, 0, 4);            // N s, along z
    const Vec3 at(0.5f, 0.0f, 0.0f);  // on the +x face
    rb->AddForceAtPosition(j, rb->WorldCenterOfMass() + at, ForceMode::Impulse);
    Vec3 v = rb->Velocity();
    Vec3 w = rb->AngularVelocity();
    EXPECT_NEAR(v.z, 2.0f, 1e-4f);    // J / m
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    // r x J = (0.5, 0, 0) x (0, 0, 4) = (0, -2, 0); over I_y.
    EXPECT_NEAR(w.y, -2.0f / inertia.y, 1e-4f);
    EXPECT_NEAR(w.x, 0.0f, 1e-4f);
    EXPECT_NEAR(w.z, 0.0f, 1e-4f);
    // The material at the struck point moves at v + w x r.
    Vec3 pv = rb->GetPointVelocity(rb->WorldCenterOfMass() + at);
    Vec3 expected = v + glm::cross(w, at);
    EXPECT_NEAR(pv.x, expected.x, 1e-4f);
    EXPECT_NEAR(pv.z, expected.z, 1e-4f);
}

TEST_F(RigidbodyTest, ForceModesScaleByMassAndTime) {
    struct Case {
        ForceMode mode;
        float expectedDv;  // after one step, for 10 units along x on a 5 kg body
    } cases[] = {{ForceMode::Force, 10.0f / 5.0f * Dt},
                 {ForceMode::Acceleration, 10.0f * Dt},
                 {ForceMode::Impulse, 10.0f / 5.0f},
                 {ForceMode::VelocityChange, 10.0f}};
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody* rb = DynamicSphere("Ball", {0, 10, x += 10.0f}, 0.5f, 5.0f);
        rb->SetUseGravity(false);
        rb->SetAngularDrag(0.0f);
        rb->AddForce({10, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->Velocity().x, c.expectedDv, 1e-4f);
    }
}

TEST_F(RigidbodyTest, ExplosionFallsOffWithDistanceAndStopsAtTheRadius) {
    // Unit spheres at growing distances from the blast (nearest surface points 1, 3, 5, 7 m).
    const float radius = 6.0f;
    const float distances[] = {1.0f, 3.0f, 5.0f, 7.0f};
    float previous = Infinity;
    for (float d : distances) {
        SCOPED_TRACE(d);
        Rigidbody* rb = DynamicSphere("Ball", {d + 0.5f + 100.0f * d, 0, 0}, 0.5f, 1.0f);
        rb->SetUseGravity(false);
        const Vec3 blast(100.0f * d, 0, 0);
        rb->AddExplosionForce(60.0f, blast, radius, 0.0f, ForceMode::Impulse);
        float speed = glm::length(rb->Velocity());
        if (d > radius) {
            EXPECT_EQ(speed, 0.0f);
        } else {
            EXPECT_NEAR(speed, 60.0f * (1.0f - d / radius), 1e-3f);  // linear falloff, mass 1
            EXPECT_GT(rb->Velocity().x, 0.0f);                      // away from the blast
            EXPECT_LT(speed, previous);
            previous = speed;
        }
    }
    // The upward modifier lowers the point the push comes from, so it lifts.
    Rigidbody* lifted = DynamicSphere("Lifted", {2.5f, 500, 0}, 0.5f);
    lifted->SetUseGravity(false);
    lifted->AddExplosionForce(10.0f, {0, 500, 0}, 10.0f, 2.0f, ForceMode::Impulse);
    EXPECT_GT(lifted->Velocity().y, 0.5f);
}

TEST_F(RigidbodyTest, KinematicSwitchKeepsThePose) {
    Ground();
    Rigidbody* rb = DynamicBox("Box", {0, 3, 0}, Vec3(1.0f));
    Steps(10);  // falling
    Vec3 before = rb->GetTransform().Position();
    Quat rot = rb->GetTransform().Rotation();
    rb->SetKinematic(true);
    EXPECT_EQ(rb->GetTransform().Position(), before);
    Steps(10);  // held in the air
    EXPECT_NEAR(glm::length(rb->GetTransform().Position() - before), 0.0f, 1e-5f);
    EXPECT_EQ(rb->Velocity(), Vec3(0.0f));
    // Moved by its transform while kinematic, then released there, at rest.
    rb->GetTransform().SetPositionAndRotation({4, 2, 0}, AngleAxis(30.0f, Vec3Up()));
    Steps(1);
    EXPECT_NEAR(rb->Position().x, 4.0f, 1e-4f);
    rb->SetKinematic(false);
    EXPECT_NEAR(glm::length(rb->Position() - Vec3(4, 2, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(QuatAngle(rb->Rotation(), AngleAxis(30.0f, Vec3Up())), 0.0f, 0.01f);
    EXPECT_EQ(rb->Velocity(), Vec3(0.0f));
    Steps(1);
    EXPECT_NEAR(rb->GetTransform().Position().x, 4.0f, 1e-4f);
    EXPECT_NEAR(rb->GetTransform().Position().y, 2.0f - 9.81f * Dt * Dt, 1e-3f);  // starts falling from rest
    (void)rot;
}

TEST_F(RigidbodyTest, DragAboveOneSlowsWithoutReversing) {
    const float drags[] = {0.0f, 0.5f, 5.0f, 50.0f};
    float previous = Infinity;
    float x = 0.0f;
    for (float drag : drags) {
        SCOPED_TRACE(drag);
        Rigidbody* rb = DynamicSphere("Ball", {0, 10, x += 10.0f}, 0.5f);  // apart across the motion
        rb->SetUseGravity(false);
        rb->SetDrag(drag);
        rb->SetVelocity({10, 0, 0});
        Steps(50);
        float v = rb->Velocity().x;
        // Per step v *= 1 / (1 + drag * dt).
        EXPECT_NEAR(v, 10.0f * std::pow(1.0f / (1.0f + drag * Dt), 50.0f), 0.02f + 0.01f * v);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, previous);
        previous = v;
    }
}

TEST_F(RigidbodyTest, GravitySwitchAndWorldGravity) {
    Rigidbody* floating = DynamicSphere("Floating", {0, 10, 0}, 0.5f);
    floating->SetUseGravity(false);
    Rigidbody* falling = DynamicSphere("Falling", {5, 10, 0}, 0.5f);
    Steps(25);
    EXPECT_NEAR(floating->GetTransform().Position().y, 10.0f, 1e-5f);
    EXPECT_NEAR(falling->Velocity().y, -9.81f * 0.5f, 0.01f);
    Physics::SetGravity({0, 0, 0});
    Physics::SetGravity({NAN, 0, 0});  // refused
    EXPECT_EQ(Physics::Gravity(), Vec3(0.0f));
    Vec3 v = falling->Velocity();
    Steps(10);
    EXPECT_NEAR(falling->Velocity().y, v.y, 1e-4f);
}

TEST_F(RigidbodyTest, SleepsAtRestAndWakesWhenPushed) {
    Ground();
    Rigidbody* rb = DynamicBox("Box", {0, 0.5f, 0}, Vec3(1.0f));
    Steps(200);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(World().AwakeBodyCount(), 0);
    rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
    EXPECT_FALSE(rb->IsSleeping());
    Steps(5);
    EXPECT_GT(rb->GetTransform().Position().y, 0.6f);
    // A body resting on a static collider that moves away wakes and falls.
    Object* shelf = StaticBox("Shelf", {10, 1, 0}, {2, 0.2f, 2});
    Rigidbody* onShelf = DynamicBox("OnShelf", {10, 1.6f, 0}, Vec3(1.0f));
    Steps(200);
    ASSERT_TRUE(onShelf->IsSleeping());
    shelf->GetTransform().SetPosition({10, -5, 0});
    Steps(20);
    EXPECT_LT(onShelf->GetTransform().Position().y, 1.0f);
}

// Static colliders rest between their moves: one moved after many steps is met where it is now,
// by a falling body and by a ray, and not where it was.
TEST_F(RigidbodyTest, AStaticColliderMovedLateIsMetAtItsNewPlace) {
    Object* slab = StaticBox("Slab", {0, 1, 0}, {3, 0.2f, 3});
    Steps(100);
    slab->GetTransform().SetPosition({20, 3, 0});
    Steps(1);
    Rigidbody* ball = DynamicSphere("Ball", {20, 5, 0}, 0.3f);
    Rigidbody* control = DynamicSphere("Control", {0, 2, 0}, 0.3f);
    Steps(120);
    EXPECT_NEAR(ball->GetTransform().Position().y, 3.1f + 0.3f, 0.05f) << "the ball fell through the moved slab";
    EXPECT_LT(control->GetTransform().Position().y, 0.0f) << "the slab's old place still stops things";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({20.5f, 10, 1}, {0, -1, 0}, hit, 20.0f));
    EXPECT_EQ(physics_test::NameOf(hit), "Slab");
    EXPECT_FALSE(Physics::Raycast({0.5f, 10, 1}, {0, -1, 0}, hit, 20.0f) && physics_test::NameOf(hit) == "Slab");
}

TEST_F(RigidbodyTest, MovingTheTransformTeleportsTheBody) {
    Rigidbody* rb = DynamicSphere("Ball", {0, 10, 0}, 0.5f);
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 0});
    Steps(5);
    rb->GetTransform().SetPosition({-20, 3, 0});
    Steps(1);
    EXPECT_NEAR(rb->GetTransform().Position().x, -20.0f + Dt, 1e-4f);  // velocity kept
    EXPECT_NEAR(rb->GetTransform().Position().y, 3.0f, 1e-5f);
}

TEST_F(RigidbodyTest, CentreOfMassComesFromTheCollidersUnlessSet) {
    // Two equal boxes, one at x = 0 and one at x = 2: centre at x = 1.
    Object* o = Create("Dumbbell");
    o->GetTransform().SetPosition({0, 10, 0});
    o->AddComponent<BoxCollider>(Vec3(1.0f));
    Object* far = Create("Far", &o->GetTransform());
    far->GetTransform().SetLocalPosition({2, 0, 0});
    far->AddComponent<BoxCollider>(Vec3(1.0f));
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    EXPECT_NEAR(rb->CenterOfMass().x, 1.0f, 1e-4f);
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 1.0f, 1e-4f);
    rb->SetCenterOfMass({0.5f, 0, 0});
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 0.5f, 1e-4f);
    // A push through the set centre does not spin it.
    rb->AddForceAtPosition({0, 0, 1}, rb->WorldCenterOfMass(), ForceMode::Impulse);
    EXPECT_NEAR(glm::length(rb->AngularVelocity()), 0.0f, 1e-5f);
    Steps(1);
    EXPECT_NEAR(rb->GetTransform().Position().x, 0.0f, 1e-4f);  // the object itself did not jump
    rb->ResetCenterOfMass();
    EXPECT_NEAR(rb->CenterOfMass().x, 1.0f, 1e-4f);
}

TEST_F(RigidbodyTest, ContinuousDetectionStopsFastSmallBodiesAtThinWalls) {
    StaticBox("Wall", {0, 0, 5}, {10, 10, 0.05f});
    Rigidbody* discrete = DynamicSphere("Discrete", {-2, 0, 0}, 0.05f);
    Rigidbody* continuous = DynamicSphere("Continuous", {2, 0, 0}, 0.05f);
    continuous->SetDetectionMode(CollisionDetectionMode::Continuous);
    for (Rigidbody* rb : {discrete, continuous}) {
        rb->SetUseGravity(false);
        rb->SetVelocity({0, 0, 300});  // 6 m per step
    }
    Steps(3);
    EXPECT_GT(discrete->GetTransform().Position().z, 5.0f);   // tunnelled
    EXPECT_LT(continuous->GetTransform().Position().z, 5.0f);  // stopped in front
}

TEST_F(RigidbodyTest, InterpolationShowsPosesBetweenSteps) {
    Rigidbody* rb = DynamicSphere("Ball", {0, 10, 0}, 0.5f);
    rb->SetUseGravity(false);
    rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
    rb->SetVelocity({1, 0, 0});
    Step(2, Dt);
    // Half a step into the next frame the transform is between the last two step poses.
    Step(1, Dt * 0.5f);
    float x = rb->GetTransform().Position().x;
    EXPECT_GT(x, Dt * 1.0f);
    EXPECT_LT(x, Dt * 2.0f);
    EXPECT_NEAR(rb->Position().x, 2.0f * Dt, 1e-5f);  // the simulation itself is not held back
    Step(1, Dt * 0.5f);
    EXPECT_NEAR(rb->Position().x, 3.0f * Dt, 1e-5f);
}

TEST_F(RigidbodyTest, BodyKeptAcrossALoadMovesToThePersistentWorld) {
    SceneManager::Register("Elsewhere", [](Scene& s) { s.CreateObject("Nothing"); });
    Rigidbody* rb = DynamicSphere("Kept", {0, 50, 0}, 0.5f);
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 0});
    Steps(2);
    rb->GetObject().DontDestroyOnLoad();
    Steps(1);  // changes worlds at this step
    PhysicsWorld* persistent = SceneManager::Persistent().GetSystem<PhysicsWorld>();
    ASSERT_NE(persistent, nullptr);
    EXPECT_EQ(persistent->BodyCount(), 1);
    EXPECT_EQ(World().BodyCount(), 0);
    // The old scene and its world go; the body goes on moving in its new world.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Elsewhere"));
    float x = rb->GetTransform().Position().x;
    Steps(10);
    EXPECT_NEAR(rb->GetTransform().Position().x, x + 10 * Dt, 1e-4f);
    RaycastHit hit;
    EXPECT_TRUE(persistent->Raycast({0, 50, -5}, Vec3Forward(), hit));
}

}  // namespace
