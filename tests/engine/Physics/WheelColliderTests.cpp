// The wheel model on the real Bullet world: a 1400 kg car body on four wheels settles inside its
// travel, drives, brakes (locking its wheels), holds on a slope, corners at the grip limit, and
// ignores what a wheel must not stand on. Each case table traces the case it runs.
#include <cmath>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/WheelCollider.h"

using namespace engine;

namespace {

// Serves twice: as the layer of a floor that must not carry the car, and as the one bit cleared
// from the wheels' mask, so ~(1 << 9) accepts every layer except 9.
constexpr int CharacterLayer = 9;

// Filled by position in the cases, so the order of the fields matters: CarTuning{3000.0f} changes
// only the mass and leaves the stiffness at 1.
struct CarTuning {
    float mass = 1400.0f;
    float frictionStiffness = 1.0f;
};

// A hit without a collider gives an empty name, so a comparison with "Ground" fails cleanly
// instead of reading through a null pointer.
std::string NameOfCollider(const WheelHit& hit) {
    return hit.collider ? hit.collider->GetObject().Name() : std::string();
}

class WheelTest : public physics_test::PhysicsFixture {
protected:
    // A fresh engine and scene for the next case of a table.
    void ResetScene() {
        // The fixture's own hooks are run by hand because one test body covers several cases.
        // wheels_ is not cleared here but in Car, so between the two calls it still holds the
        // previous case's pointers and must not be read.
        PhysicsFixture::TearDown();
        PhysicsFixture::SetUp();
    }
    // A car facing +z with its underside 0.25 m over the ground at y = groundY, wheels FL FR RL RR.
    Rigidbody* Car(const Vec3& at, const CarTuning& tuning = {}, const Quat& rotation = QuatIdentity()) {
        Object* car = Create("Car");
        car->GetTransform().SetPositionAndRotation(at, rotation);
        // The box is 0.6 high and centred at 0.55, so it spans 0.25 to 0.85 above the car's
        // origin.
        car->AddComponent<BoxCollider>(Vec3(1.8f, 0.6f, 4.2f), Vec3(0, 0.55f, 0));
        auto* rb = car->AddComponent<Rigidbody>();
        rb->SetMass(tuning.mass);
        // Set by hand 0.1 m below the centre of the box, so the car's balance does not depend on
        // the collider's shape.
        rb->SetCenterOfMass(Vec3(0, 0.45f, 0));
        rb->SetAngularDrag(0.05f);
        // Half the track and half the wheelbase: the wheels stand 1.6 m apart across the car and
        // 2.7 m apart along it.
        const float x = 0.8f, z = 1.35f;
        // The order is relied on elsewhere: Motor and Brake treat indices 0 and 1 as the front
        // axle, Steer turns just those two, and some tests pick a wheel by its index.
        const Vec3 mounts[4] = {{-x, 0.0f, z}, {x, 0.0f, z}, {-x, 0.0f, -z}, {x, 0.0f, -z}};
        wheels_.clear();
        for (const Vec3& m : mounts) {
            Object* o = Create("Wheel", &car->GetTransform());
            // Mount so that the wheel centre rests at its radius above the ground.
            o->GetTransform().SetLocalPosition(m + Vec3(0, 0.32f + 0.5f * 0.3f, 0));
            auto* w = o->AddComponent<WheelCollider>();
            w->radius = 0.32f;
            w->suspensionDistance = 0.3f;
            w->mass = 25.0f;
            w->forwardFriction.stiffness = tuning.frictionStiffness;
            w->sidewaysFriction.stiffness = tuning.frictionStiffness;
            w->layerMask = ~(1 << CharacterLayer);
            wheels_.push_back(w);
        }
        return rb;
    }
    // The torques are per wheel, so Motor(0, 1100) puts 2200 on the rear axle in total. They stay
    // set until the next call.
    void Motor(float front, float rear) {
        for (int i = 0; i < 4; ++i) wheels_[i]->motorTorque = i < 2 ? front : rear;
    }
    void Brake(float front, float rear) {
        for (int i = 0; i < 4; ++i) wheels_[i]->brakeTorque = i < 2 ? front : rear;
    }
    void Steer(float degrees) {
        wheels_[0]->steerAngle = degrees;
        wheels_[1]->steerAngle = degrees;
    }
    int GroundedCount() const {
        int n = 0;
        for (WheelCollider* w : wheels_) n += w->IsGrounded() ? 1 : 0;
        return n;
    }
    // Signed speed along the car's own nose: negative when it rolls backwards, and blind to
    // sideways sliding.
    static float Forward(Rigidbody& rb) { return glm::dot(rb.Velocity(), rb.Rotation() * Vec3Forward()); }

    // Refilled by each call of Car in the order of its mounts. The pointers are not owned here.
    std::vector<WheelCollider*> wheels_;
};

TEST(WheelFrictionCurve, RisesToTheExtremumFallsToTheAsymptoteAndStaysFlat) {
    // Stiffness 2 scales both values, so the peak is 1.0 * 2 = 2 and the flat tail 0.5 * 2 = 1. At
    // slip 0.6, midway down, the mean of 1.0 and 0.5 gives 0.75 * 2 = 1.5. The way up is not a
    // straight line: at half the extremum slip it has already reached 0.75 of the peak, not 0.5.
    const WheelFrictionCurve curve{0.4f, 1.0f, 0.8f, 0.5f, 2.0f};
    struct Case {
        const char* what;
        float slip;
        float expected;
    } cases[] = {
        {"no slip, no force", 0.0f, 0.0f},
        {"half way up", 0.2f, 2.0f * 0.75f},
        {"the extremum", 0.4f, 2.0f},
        {"the other sign", -0.4f, 2.0f},
        {"half way down", 0.6f, 2.0f * 0.75f},
        {"the asymptote", 0.8f, 1.0f},
        {"flat after it", 5.0f, 1.0f},
        {"not a number", std::nanf(""), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(curve.Evaluate(c.slip), c.expected, 1e-4f);
    }
    EXPECT_FLOAT_EQ(curve.Peak(), 2.0f);
    // Degenerate tuning still gives finite, non-negative values.
    const WheelFrictionCurve broken{0.0f, -1.0f, -3.0f, std::nanf(""), 1.0f};
    for (float s : {0.0f, 0.1f, 1.0f}) {
        EXPECT_TRUE(std::isfinite(broken.Evaluate(s)));
        EXPECT_GE(broken.Evaluate(s), 0.0f);
    }
}

TEST_F(WheelTest, DroppedCarSettlesInsideItsTravelOnAllFourWheels) {
    struct Case {
        const char* what;
        float mass;
        float drop;
    } cases[] = {
        {"a car set down", 1400.0f, 0.0f},
        {"a car dropped half a metre", 1400.0f, 0.5f},
        {"a heavy van dropped", 3000.0f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetScene();
        Ground(0.0f, 200.0f);
        Rigidbody* rb = Car(Vec3(0, c.drop, 0), CarTuning{c.mass});
        StepSeconds(4.0f, Dt);
        EXPECT_EQ(GroundedCount(), 4);
        for (WheelCollider* w : wheels_) {
            // The window keeps the springs away from both ends of the travel, neither hanging out
            // nor bottomed; the mounts are laid out for 0.5.
            EXPECT_GT(w->Compression(), 0.2f);
            EXPECT_LT(w->Compression(), 0.8f);
            WheelHit hit;
            ASSERT_TRUE(w->GetGroundHit(hit));
            // Each wheel should carry about a quarter of the weight: 1400 * 9.81 / 4 is about 3434
            // N. The tolerance is a tenth of the whole weight, about 1373 N, which leaves room for
            // an uneven split between the axles.
            EXPECT_NEAR(hit.force, c.mass * 9.81f / 4.0f, c.mass * 9.81f * 0.1f);
            EXPECT_EQ(NameOfCollider(hit), "Ground");
            Vec3 p;
            Quat q;
            w->GetWorldPose(p, q);
            EXPECT_NEAR(p.y, 0.32f, 0.08f);  // the wheel stands on the ground
        }
        EXPECT_LT(glm::length(rb->Velocity()), 0.05f);
        EXPECT_NEAR(rb->Position().y, 0.0f, 0.1f);
    }
}

TEST_F(WheelTest, MotorTorqueDrivesBothWaysAndTheWheelsRoll) {
    // The bounds follow from torque over radius: 2 * 1100 / 0.32 = 6875 N on 1400 kg is 4.9 m/s²,
    // or about 88 km/h after 5 s without losses. The backwards case has the same total torque, so
    // its bounds are the same with the signs turned.
    struct Case {
        const char* what;
        float front, rear;
        float minKmhAfter5s, maxKmhAfter5s;
    } cases[] = {
        {"rear wheels forward", 0.0f, 1100.0f, 60.0f, 110.0f},
        {"front wheels forward (they carry less under load)", 700.0f, 0.0f, 40.0f, 90.0f},
        {"all four backwards", -550.0f, -550.0f, -110.0f, -60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetScene();
        Ground(0.0f, 2000.0f);
        Rigidbody* rb = Car(Vec3(0, 0, 0));
        // The car settles first, so that the torque meets loaded tyres.
        StepSeconds(1.0f, Dt);
        Motor(c.front, c.rear);
        StepSeconds(5.0f, Dt);
        const float kmh = Forward(*rb) * 3.6f;
        EXPECT_GT(kmh, c.minKmhAfter5s);
        EXPECT_LT(kmh, c.maxKmhAfter5s);
        EXPECT_LT(std::fabs(rb->Position().x), 0.5f);  // straight on
        // An undriven wheel rolls with the ground: its rpm matches the speed.
        const int free = c.rear == 0.0f ? 2 : (c.front == 0.0f ? 0 : -1);
        if (free >= 0) {
            // Speed over radius is rad/s, then turned into rpm: 20 m/s / 0.32 = 62.5 rad/s, about
            // 597 rpm.
            const float rolling = Forward(*rb) / 0.32f * 60.0f / (2.0f * Pi);
            EXPECT_NEAR(wheels_[free]->Rpm(), rolling, std::fabs(rolling) * 0.05f);
        }
        EXPECT_EQ(GroundedCount(), 4);
    }
}

TEST_F(WheelTest, HardBrakingAt80LocksTheWheelsAndAHeavierCarNeedsLonger) {
    // The bound of 1e9 switches the distance check off for the heavy car, which is judged against
    // the first one after the loop.
    struct Case {
        const char* what;
        float mass;
        float maxDistance;
    } cases[] = {
        {"a 1400 kg car", 1400.0f, 45.0f},
        {"a 5000 kg car on the same brakes", 5000.0f, 1e9f},
    };
    float distances[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        ResetScene();
        Ground(0.0f, 2000.0f);
        Rigidbody* rb = Car(Vec3(0, 0, -400.0f), CarTuning{c.mass, 1.3f});
        StepSeconds(1.0f, Dt);
        // Only the body is given a speed, so the measurement must not start until the wheels have
        // caught up with the road.
        rb->SetVelocity(Vec3(0, 0, 80.0f / 3.6f));
        StepSeconds(1.0f, Dt);  // the wheels spin up to the road
        const float start = rb->Position().z;
        // The four torques add up to 6400, or 20000 N at a radius of 0.32. The light car's tyres
        // can pass on about 1400 * 9.81 * 1.3 = 17900 N, so its wheels lock. The heavy car has
        // grip to spare and is limited by its brakes to about 4 m/s², hence the longer way.
        Brake(1920.0f, 1280.0f);
        float minFrontSlip = 0.0f;
        // The step limit ends the loop for a car that never stops; the speed check below then
        // fails.
        for (int i = 0; i < 1000 && Forward(*rb) > 0.05f; ++i) {
            Steps(1);
            WheelHit hit;
            // Braking slip is negative, so the minimum is the deepest slip seen. Past
            // -extremumSlip the tyre is beyond its peak.
            if (wheels_[0]->GetGroundHit(hit)) minFrontSlip = std::min(minFrontSlip, hit.forwardSlip);
        }
        distances[k] = rb->Position().z - start;
        EXPECT_LT(Forward(*rb), 0.1f);
        EXPECT_LT(distances[k], c.maxDistance);
        EXPECT_GT(distances[k], 20.0f);  // no car stops from 80 on the spot
        if (k == 0) {
            EXPECT_LT(minFrontSlip, -wheels_[0]->forwardFriction.extremumSlip);  // locked
        }
        // Braked to a stop the wheels stay still and nothing creeps.
        const float stopped = rb->Position().z;
        StepSeconds(2.0f, Dt);
        EXPECT_NEAR(rb->Position().z, stopped, 0.02f);
        EXPECT_LT(std::fabs(rb->Position().x), 1.0f);
    }
    EXPECT_GT(distances[1], distances[0] * 1.2f);
}

TEST_F(WheelTest, MotorAndBrakeTogether) {
    // Only the rear axle is driven and braked. The light brake leaves 800 - 300 = 500 per wheel: 2
    // * 500 / 0.32 / 1400 = 2.2 m/s², or about 32 km/h after 4 s. The motor alone reaches about 51
    // km/h by the same sum.
    struct Case {
        const char* what;
        float motor, brake;
        float minKmh, maxKmh;
    } cases[] = {
        {"a strong brake holds against the motor", 800.0f, 3000.0f, -0.5f, 0.5f},
        {"a light brake only slows the motor", 800.0f, 300.0f, 20.0f, 60.0f},
        {"the motor alone", 800.0f, 0.0f, 40.0f, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetScene();
        Ground(0.0f, 2000.0f);
        Rigidbody* rb = Car(Vec3(0, 0, 0));
        StepSeconds(1.0f, Dt);
        Motor(0.0f, c.motor);
        Brake(0.0f, c.brake);
        StepSeconds(4.0f, Dt);
        const float kmh = Forward(*rb) * 3.6f;
        EXPECT_GT(kmh, c.minKmh);
        EXPECT_LT(kmh, c.maxKmh);
        for (WheelCollider* w : wheels_) EXPECT_TRUE(std::isfinite(w->Rpm()));
    }
}

TEST_F(WheelTest, BrakedCarHoldsOnATenPercentSlope) {
    struct Case {
        const char* what;
        float brake;
        bool holds;
    } cases[] = {
        {"brakes on", 1500.0f, true},
        {"brakes off: it rolls away", 0.0f, false},
    };
    // A rise of 0.1 is 5.7 degrees; a positive turn about +x would lower the +z side, hence the
    // minus.
    const Quat slope = AngleAxis(-std::atan(0.1f) * Rad2Deg, Vec3Right());  // rises towards +z
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetScene();
        StaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200), slope);
        // The tilted box's surface passes within 3 mm of the origin, so 0.05 along its normal sets
        // the car just above it, parallel to the slope.
        Rigidbody* rb = Car(slope * Vec3(0, 0.05f, 0), CarTuning{}, slope);
        Brake(c.brake, c.brake);
        StepSeconds(2.0f, Dt);
        // Taken after two seconds so that the drop onto the springs does not count as creeping.
        const Vec3 settled = rb->Position();
        StepSeconds(10.0f, Dt);
        const float moved = glm::length(rb->Position() - settled);
        if (c.holds) {
            EXPECT_LT(moved, 0.01f);
            EXPECT_EQ(GroundedCount(), 4);
        } else {
            EXPECT_GT(moved, 2.0f);
        }
    }
}

TEST_F(WheelTest, SteadyTurnAtTheGripLimitSlipsNearTheExtremum) {
    Ground(0.0f, 2000.0f);
    Rigidbody* rb = Car(Vec3(0, 0, 0));
    StepSeconds(1.0f, Dt);
    Steer(12.0f);
    // Creep the speed up on a steady circle; the tyres slip more as the grip runs out.
    float bestLateral = 0.0f, slipAtBest = 0.0f;
    for (int i = 0; i < 1500; ++i) {
        // Runs from 3 to about 21 m/s over the 1500 steps. The rear motor is simply switched on
        // below the target and off above it.
        const float target = 3.0f + i * 0.012f;  // m/s, rising slowly
        Motor(0.0f, Forward(*rb) < target ? 600.0f : 0.0f);
        Steps(1);
        const Vec3 v = rb->Velocity();
        // On a steady circle the sideways acceleration is turn rate times speed: 0.5 rad/s at 16
        // m/s gives 8 m/s².
        const float lateral = glm::length(rb->AngularVelocity()) * glm::length(v);
        WheelHit hit;
        // Both values are taken in the same step, and only while the rear left wheel touches the
        // ground, so the slip belongs to the recorded acceleration.
        if (lateral > bestLateral && wheels_[2]->GetGroundHit(hit)) {
            bestLateral = lateral;
            slipAtBest = std::fabs(hit.sidewaysSlip);
        }
    }
    const float extremum = wheels_[2]->sidewaysFriction.extremumSlip;
    // The grip limit is about one g for tyres of stiffness 1.
    EXPECT_GT(bestLateral, 6.0f);
    EXPECT_LT(bestLateral, 12.0f);
    EXPECT_GT(slipAtBest, extremum * 0.5f);
    EXPECT_LT(slipAtBest, extremum * 2.0f);
    // It stays on its wheels.
    EXPECT_GT(glm::dot(rb->Rotation() * Vec3Up(), Vec3Up()), 0.9f);
}

TEST_F(WheelTest, WheelsStandOnlyOnWhatTheyMay) {
    struct Case {
        const char* what;
        int groundLayer;
        bool trigger;
        bool character;
        int grounded;
    } cases[] = {
        {"solid ground", 0, false, false, 4},
        {"a trigger volume", 0, true, false, 0},
        {"a layer outside the mask", CharacterLayer, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetScene();
        // One metre thick and centred at -0.5, so its top is at y = 0, where the wheels rest at
        // half travel.
        Object* g = StaticBox("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
        g->SetLayer(c.groundLayer);
        g->GetComponent<Collider>()->SetTrigger(c.trigger);
        Rigidbody* rb = Car(Vec3(0, 0, 0));
        // Without gravity the car stays in place even when nothing carries it, so two steps are
        // enough to read the contacts.
        rb->SetUseGravity(false);
        Steps(2);
        EXPECT_EQ(GroundedCount(), c.grounded);
    }
    // Nor on a character's capsule under a wheel, nor on the car's own body.
    ResetScene();
    // This scene has no floor, so a grounded wheel could only be standing on the walker or on the
    // car itself.
    Rigidbody* rb = Car(Vec3(0, 0, 0));
    rb->SetUseGravity(false);
    Object* walker = Create("Walker");
    // Straight below the front left wheel, which is mounted at x = -0.8, z = 1.35.
    walker->GetTransform().SetPosition(Vec3(-0.8f, -1.0f, 1.35f));
    walker->AddComponent<CharacterController>();
    Steps(2);
    EXPECT_EQ(GroundedCount(), 0);
}

TEST_F(WheelTest, DynamicGroundTakesTheReactionAndSleepingCarsAreLeftAlone) {
    Ground(0.0f, 200.0f);
    // Its top is at 0.2, the height at which the car is set down.
    Rigidbody* plank = DynamicBox("Plank", Vec3(0, 0.1f, 0), Vec3(4, 0.2f, 12), 4000.0f);
    plank->GetObject().GetComponent<Collider>()->SetFriction(0.0f);  // slides on the ground
    Rigidbody* rb = Car(Vec3(0, 0.2f, 0));
    StepSeconds(2.0f, Dt);
    ASSERT_EQ(GroundedCount(), 4);
    WheelHit hit;
    ASSERT_TRUE(wheels_[0]->GetGroundHit(hit));
    EXPECT_EQ(NameOfCollider(hit), "Plank");
    const float plankStart = plank->Position().z;
    Motor(0.0f, 900.0f);
    StepSeconds(1.0f, Dt);
    EXPECT_GT(Forward(*rb), 1.0f);
    EXPECT_LT(plank->Position().z, plankStart - 0.05f);  // pushed back under the tyres

    // A sleeping car: no forces, no change; a motor torque wakes it.
    Motor(0.0f, 0.0f);
    // Brings the car to rest before it is put to sleep.
    Brake(2000.0f, 2000.0f);
    StepSeconds(3.0f, Dt);
    rb->Sleep();
    const Vec3 asleep = rb->Position();
    // Releasing the brakes must not wake the car, and the position is compared exactly because a
    // sleeping body may not move at all.
    Brake(0.0f, 0.0f);
    Steps(10);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(rb->Position(), asleep);
    Motor(0.0f, 900.0f);
    Steps(10);
    EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(WheelTest, NonFiniteTuningNeverReachesTheBody) {
    Ground(0.0f, 200.0f);
    Rigidbody* rb = Car(Vec3(0, 0, 0));
    // Spoils the values after Car has set good ones. Not-a-number compares false with everything,
    // so a limit written as a plain comparison can let it through, and from a velocity it would
    // spread into the position.
    for (WheelCollider* w : wheels_) {
        w->suspensionDistance = std::nanf("");
        w->radius = INFINITY;
        w->motorTorque = std::nanf("");
        w->brakeTorque = -INFINITY;
        w->suspensionSpring.spring = std::nanf("");
    }
    StepSeconds(2.0f, Dt);
    EXPECT_TRUE(IsFinite(rb->Position()));
    EXPECT_TRUE(IsFinite(rb->Velocity()));
    for (WheelCollider* w : wheels_) EXPECT_TRUE(std::isfinite(w->Rpm()));
}

}  // namespace
