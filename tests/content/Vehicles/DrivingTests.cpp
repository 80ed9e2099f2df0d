// The drivable cars of the World on the real engine: the player walks up and takes one, drives
// it with the per-frame intent, leaves it; the driving rules (speed limits, braking on a
// direction change, the coasting brake, steering at speed, the idle stop) and what entering and
// leaving do to the player (theft, exit damage, death). Input goes in as real key events, read
// by the intent sampler as in the game.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "content/Player/PlayerBuilder.h"
#include "content/UI/WorldHud.h"
#include "content/Vehicles/DrivableCar.h"
#include "content/World/GameLayers.h"
#include "engine/Input/Input.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/WheelCollider.h"
#include "engine/Platform/Resources.h"
#include "engine/Platform/SettingsStore.h"
#include "engine/UI/UiScreen.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/Core/GameEvents.h"
#include "game/Core/ICollectablePickup.h"
#include "game/Core/PlayerIntent.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/Wanted/CrimeEvent.h"
#include "game/UI/HUDController.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "engine/Physics/WheelCollider.h"
#include "game/Vehicles/IVehicleHooks.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "engine/Audio/AudioSource.h"
#include "support/QueuedInput.h"
#include "support/SceneFixture.h"

namespace {

using engine::Vec3;
using game::IntentPress;
using game::PlayerIntent;
using game::VehicleController_Wheel;

// A pickup that counts who collected it.
class CountingPickup : public engine::Component, public game::ICollectablePickup {
public:
    // Accepts each offer and logs it, so the vector's length is the number of collections and its
    // front is the first collector.
    bool TryCollect(game::PlayerState& p) override {
        collectedBy.push_back(&p);
        return true;
    }
    std::vector<game::PlayerState*> collectedBy;
};

// A wreck: it cannot drive.
class Wreck : public engine::Component, public game::IVehicleCondition {
public:
    bool CanDrive() const override { return false; }
    float CurrentHealth() const override { return 0.0f; }
    float MaxHealth() const override { return 1000.0f; }
};

// Two ways of advancing time matter here. Step and StepSeconds run the scene without touching the
// queued keys, while Frames, and Seconds, Drive and PressE built on it, first hand over what Down
// and Up have queued. A key queued before a plain Step therefore stays waiting until the next
// Frames call.
class DrivingTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::Input::State().Reset();
        engine::Resources::ResetForTests();
        engine::UiScreen::Reset();
        // The process id keeps test processes that run side by side from sharing one settings
        // file; TearDown deletes it.
        settings_ = std::filesystem::temp_directory_path() / ("h_driving_" + std::to_string(::getpid()) + ".json");
        engine::SettingsStore::SetInstanceForTests(std::make_unique<engine::SettingsStore>(settings_));
        content::GameLayers::Apply();
        game::events::ResetAll();
        // The handler captures the fixture itself, so TearDown has to unsubscribe it before the
        // fixture goes away.
        crimeSub_ = game::events::Crimes().Subscribe([this](const game::CrimeEvent& c) { crimes.push_back(c.type); });

        // A long road of 200 m tiles (rays against one huge box lose precision).
        for (int i = 0; i < 36; ++i) {
            engine::Object* ground = Create("Ground");
            ground->SetLayer(content::GameLayers::Ground);
            // i % 3 picks the column and i / 3 the row: i = 0 lies at x = -200, z = -1400 and i =
            // 35 at x = 200, z = 800. Together the tiles cover x from -300 to 300 and z from -1500
            // to 900, with their top at y = 0.
            ground->GetTransform().SetPosition({-200.0f + 200.0f * (i % 3), -0.5f, -1400.0f + 200.0f * (i / 3)});
            ground->AddComponent<engine::BoxCollider>(Vec3(200, 1, 200));
        }
        hud = content::BuildWorldHud(GetScene());
        player = content::BuildPlayer(GetScene(), {0, 0.05f, -1300}, 0.0f);
        state = player->GetComponent<game::PlayerState>();
        engine::Object* o = content::BuildDrivableCar(GetScene(), content::CarModel::Sedan, engine::Color::Red,
                                                      {3, 0, -1300}, 0.0f);
        car = o->GetComponent<VehicleController_Wheel>();
        body = car->Body();
        // One second for the car to drop onto its suspension before a test begins.
        Step(60);
    }
    void TearDown() override {
        game::events::Crimes().Unsubscribe(crimeSub_);
        engine::Input::State().Reset();
        SceneFixture::TearDown();
        engine::Physics::ResetSettings();
        engine::SettingsStore::ResetInstanceForTests();
        std::filesystem::remove(settings_);
    }

    // A failed ASSERT inside a helper returns from the helper only, so the calling test runs on
    // with the player outside the car. The 20 frames are a third of a second, against an exit
    // cooldown of 0.25 s.
    void Enter() {
        ASSERT_TRUE(car->TryEnter(player));
        Frames(20);  // past the exit cooldown
    }
    // Frames with the key events queued so far delivered in the first.
    void Frames(int n) { keys_.Frames(n, [this] { Step(); }); }
    // Adding 0.5 before the cast rounds to the nearest frame; plain truncation could lose one when
    // the product lands just under a whole number.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    void Down(engine::Key k) { keys_.Down(k); }
    void Up(engine::Key k) { keys_.Up(k); }
    // The keys for these inputs held (W or S, A or D, Space), then let go.
    void Hold(float throttle, float steer, bool brake) {
        // Only the sign of throttle and steer picks a key, and zero presses none. The presses are
        // merely queued here and arrive with the first frame run afterwards.
        if (throttle > 0) Down(engine::Key::W);
        if (throttle < 0) Down(engine::Key::S);
        if (steer > 0) Down(engine::Key::D);
        if (steer < 0) Down(engine::Key::A);
        if (brake) Down(engine::Key::Space);
    }
    void ReleaseAll() {
        // Releases all five keys whichever were pressed, so callers need not remember what they
        // held. The extra frame delivers the releases; without it they would sit in the queue
        // until the next Frames call.
        for (engine::Key k : {engine::Key::W, engine::Key::S, engine::Key::A, engine::Key::D, engine::Key::Space}) Up(k);
        Frames(1);
    }
    // Returns one frame after the keys were let go, so whatever a test reads next belongs to a car
    // that has just begun to coast.
    void Drive(float seconds, float throttle, float steer = 0.0f, bool brake = false) {
        Hold(throttle, steer, brake);
        Seconds(seconds);
        ReleaseAll();
    }
    // The press has been delivered on return but the release is still queued, so run Frames, not
    // Step, before expecting E to be up or pressing it again.
    void PressE() {
        Down(engine::Key::E);
        Frames(1);
        Up(engine::Key::E);
    }
    // Signed speed in m/s along the nose: negative in reverse, and blind to sideways sliding.
    // Multiply by 3.6 for km/h.
    float Forward() const { return glm::dot(body->Velocity(), car->GetTransform().Forward()); }
    // Front and rear wheel of one side: the whole torque asked for, split by the bias.
    float BrakeSum() const {
        // Left and right sides carry the same torque, so the sum over all wheels is twice what was
        // asked for. A request of 60 adds up to 120 over the wheels and comes back as 60.
        float b = 0.0f;
        for (engine::WheelCollider* w : car->Wheels()) b += w->brakeTorque;
        return b * 0.5f;
    }
    // Per axle side: each driven wheel gets the whole motor torque.
    float MotorSum() const {
        // Halving is right for two driven wheels, as on the rear-driven sedan: torques of 0, 0, T
        // and T add up to 2T and give T. A car with four driven wheels would read 2T.
        float m = 0.0f;
        for (engine::WheelCollider* w : car->Wheels()) m += w->motorTorque;
        return m * 0.5f;
    }
    // Sets the car rolling straight ahead at this speed and lets one physics step see it.
    void RollAt(float kmh) {
        // A parked car is asleep, so it is woken before it is given a speed. 36 km/h becomes 10
        // m/s. The whole velocity is replaced, vertical and sideways parts included, and clearing
        // the spin keeps an earlier manoeuvre out of the measurement.
        body->WakeUp();
        body->SetVelocity(car->GetTransform().Forward() * (kmh / 3.6f));
        body->SetAngularVelocity(Vec3(0.0f));
        Frames(2);  // at least one physics step
    }

    testing_support::KeyboardFrames keys_;
    std::filesystem::path settings_;
    engine::EventHandle crimeSub_ = 0;
    std::vector<game::CrimeType> crimes;
    game::HUDController* hud = nullptr;
    engine::Object* player = nullptr;
    game::PlayerState* state = nullptr;
    VehicleController_Wheel* car = nullptr;
    engine::Rigidbody* body = nullptr;
};

TEST_F(DrivingTest, ParkedCarRestsOnItsWheelsAsleep) {
    StepSeconds(3.0f);
    EXPECT_TRUE(body->IsSleeping());
    for (engine::WheelCollider* w : car->Wheels()) {
        EXPECT_TRUE(w->IsGrounded());
        EXPECT_GT(w->Compression(), 0.2f);
        EXPECT_LT(w->Compression(), 0.8f);
    }
    EXPECT_FALSE(car->IsOccupied());
    EXPECT_FALSE(car->OwnedByPlayer());
}

TEST_F(DrivingTest, EnteringTakesThePlayerInAndReportsOneTheft) {
    Enter();
    EXPECT_TRUE(car->IsOccupied());
    EXPECT_TRUE(car->HasActivePlayerDriver());
    EXPECT_EQ(state->Mode(), game::PlayerMode::Driving);
    EXPECT_TRUE(player->GetTransform().IsChildOf(&car->GetTransform()));
    EXPECT_FALSE(player->GetComponent<engine::CharacterController>()->Enabled());
    EXPECT_FALSE(player->GetComponent<game::FirstPersonController>()->Enabled());
    ASSERT_NE(game::CameraManager::Instance(), nullptr);
    EXPECT_FALSE(game::CameraManager::Instance()->IsFirstPerson());
    // Comparing the whole list also fails on a second theft or on a crime of another type.
    EXPECT_EQ(crimes, std::vector<game::CrimeType>{game::CrimeType::VehicleTheftCopVisible});
    EXPECT_TRUE(car->OwnedByPlayer());

    // A second entry into the same car is no theft.
    PressE();
    // Delivers the E release that PressE left queued, so the key is up before he gets in again.
    Frames(1);
    EXPECT_FALSE(car->IsOccupied());
    EXPECT_EQ(state->Mode(), game::PlayerMode::OnFoot);
    EXPECT_FALSE(player->GetTransform().IsChildOf(&car->GetTransform()));
    EXPECT_TRUE(player->GetComponent<engine::CharacterController>()->Enabled());
    EXPECT_TRUE(game::CameraManager::Instance()->IsFirstPerson());
    Enter();
    EXPECT_EQ(crimes.size(), 1u);
}

TEST_F(DrivingTest, TheExitPressNeedsTheCooldownAndIsNotReadTwice) {
    // Calls TryEnter directly because Enter would wait out the very cooldown under test. The press
    // and the two frames after it end about 0.05 s after entry; the 20 frames that follow bring it
    // to roughly 0.38 s, past the limit.
    ASSERT_TRUE(car->TryEnter(player));
    // Within 0.25 s of entering the exit key does nothing.
    PressE();
    Frames(2);
    EXPECT_TRUE(car->IsOccupied());
    Frames(20);
    // The E that gets him out is spent, interact included, before anything on foot can read it.
    Down(engine::Key::E);
    Frames(1);
    EXPECT_FALSE(car->IsOccupied());
    EXPECT_FALSE(PlayerIntent::Current().Pressed(IntentPress::EnterExit));
    EXPECT_FALSE(PlayerIntent::Current().Pressed(IntentPress::Interact));
    Up(engine::Key::E);
    // If the same press were read a second time on foot, it would put him straight back in the
    // car, so the check is repeated after some frames.
    Frames(10);
    EXPECT_FALSE(car->IsOccupied());
}

TEST_F(DrivingTest, FullThrottleReachesTheCutOffAndReverseIsCapped) {
    Enter();
    const float top = car->MaxSpeedKmh();
    float fastest = 0.0f;
    Down(engine::Key::W);
    // The peak is sampled frame by frame, since the speed may swing around the cut-off. At 115
    // km/h, about 32 m/s, 30 s cover at most 960 m, and the road has 2200 m left from the start.
    for (int i = 0; i < 30 * 60; ++i) {
        Frames(1);
        fastest = std::max(fastest, Forward() * 3.6f);
    }
    // Read while W is still down, because the label is wanted for a car under throttle.
    EXPECT_EQ(std::string(car->GearLabel()), "D");
    ReleaseAll();
    EXPECT_GT(fastest, top - 3.0f);
    EXPECT_LT(fastest, top + 3.0f);
    EXPECT_LT(std::fabs(car->GetTransform().Position().x - 3.0f), 6.0f);  // straight on over most of a kilometre

    // Hard braking stops it; then reverse tops out at the reverse share of the limit.
    Drive(8.0f, 0.0f, 0.0f, true);
    EXPECT_LT(std::fabs(Forward()), 0.5f);
    float slowest = 0.0f;
    Down(engine::Key::S);
    for (int i = 0; i < 20 * 60; ++i) {
        Frames(1);
        slowest = std::min(slowest, Forward() * 3.6f);
    }
    EXPECT_EQ(std::string(car->GearLabel()), "R");
    ReleaseAll();
    // Reverse speeds are negative, so the band is mirrored: for a reverse top of 30 km/h, slowest
    // must lie between -33 and -27.
    const float reverseTop = top * car->reverseSpeedFactor;
    EXPECT_LT(slowest, -(reverseTop - 3.0f));
    EXPECT_GT(slowest, -(reverseTop + 3.0f));
}

TEST_F(DrivingTest, DrivingRulesSetTheWheels) {
    Enter();
    // Fixed values make the engine brake easy to work out by hand. It grows linearly between the
    // two speeds: at 36 km/h the share is (36 - 12) / (60 - 12) = 0.5, giving 60 of 120. 10 km/h
    // lies below the range and gives 0, 80 km/h lies above it and gives the full 120.
    car->engineBrakeTorque = 120.0f;
    car->engineBrakeMinSpeedKmh = 12.0f;
    car->engineBrakeMaxSpeedKmh = 60.0f;
    struct Case {
        const char* what;
        float kmh, throttle;
        bool brake;
        float motor, brakeTotal;
    } cases[] = {
        {"coasting at 36 km/h: half the engine brake", 36.0f, 0.0f, false, 0.0f, 60.0f},
        {"coasting at 10 km/h: no engine brake", 10.0f, 0.0f, false, 0.0f, 0.0f},
        {"coasting at 80 km/h: the full engine brake", 80.0f, 0.0f, false, 0.0f, 120.0f},
        {"reverse held while rolling forward: brakes, no motor", 40.0f, -1.0f, false, 0.0f, 0.6f * car->brakeTorque},
        {"the brake pedal", 40.0f, 0.0f, true, 0.0f, car->brakeTorque},
        {"throttle and brake together", 40.0f, 1.0f, true, car->motorTorque, car->brakeTorque},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The keys go down before the speed is set. Half a second of throttle or brake changes the
        // speed, so RollAt has to come afterwards to restore the one named in the row.
        Hold(c.throttle, 0.0f, c.brake);
        Seconds(0.5f);  // the smoothed throttle settles
        RollAt(c.kmh);
        EXPECT_NEAR(MotorSum(), c.motor, 1.0f);
        // The tolerance is 5 % but at least 1, so a row expecting 60 may be off by 3 and a row
        // expecting 0 still has some room.
        EXPECT_NEAR(BrakeSum(), c.brakeTotal, std::max(1.0f, c.brakeTotal * 0.05f));  // the car slows within the frame
        ReleaseAll();
    }
}

TEST_F(DrivingTest, SteeringNarrowsAtTopSpeed) {
    Enter();
    Down(engine::Key::D);
    // Each RollAt runs two frames, so the loop lasts two seconds with the speed set afresh all
    // along. The smoothed steering can settle while D stays held and the car is kept from gaining
    // or losing speed.
    for (int i = 0; i < 60; ++i) RollAt(0.0f);
    EXPECT_NEAR(car->CurrentSteerAngle(), car->maxSteerAngle, 0.5f);
    for (int i = 0; i < 60; ++i) RollAt(car->MaxSpeedKmh());
    EXPECT_NEAR(car->CurrentSteerAngle(), car->maxSteerAngle * car->steerAtMaxSpeed, 0.5f);
}

TEST_F(DrivingTest, AGentleTurnAtSpeedNeverRollsTheCar) {
    Enter();
    Drive(10.0f, 1.0f);
    const float speed = Forward();
    EXPECT_GT(speed * 3.6f, 65.0f);
    Drive(6.0f, 0.6f, 0.35f);
    // The dot product is the cosine of the tilt: 0.95 allows about 18 degrees, and the 0.9 further
    // down about 26.
    EXPECT_GT(glm::dot(car->GetTransform().Up(), Vec3(0, 1, 0)), 0.95f);
    // A full lock at speed slides it round, still on its wheels.
    Drive(3.0f, 1.0f, 1.0f);
    EXPECT_GT(glm::dot(car->GetTransform().Up(), Vec3(0, 1, 0)), 0.9f);
    EXPECT_TRUE(car->IsGrounded());
}

TEST_F(DrivingTest, AnEmptyCarStopsDeadBelowTheStopSpeed) {
    struct Case {
        const char* what;
        float speed;
        bool stopsAtOnce;
    } cases[] = {
        {"rolling at 0.25 m/s", 0.25f, true},
        {"rolling at 2 m/s", 2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for the second row above all, since the first leaves the car asleep.
        body->WakeUp();
        body->SetVelocity(car->GetTransform().Forward() * c.speed);
        Step(2);
        EXPECT_EQ(body->IsSleeping(), c.stopsAtOnce);
        if (c.stopsAtOnce) {
            EXPECT_EQ(body->Velocity(), Vec3(0.0f));
        }
        // The faster car is not halted at once, but it must slow by itself, drop below the stop
        // speed and fall asleep within this time.
        StepSeconds(15.0f);
        EXPECT_TRUE(body->IsSleeping());
    }
}

TEST_F(DrivingTest, ExitDamageFollowsTheSpeedTable) {
    game::VehicleExitDamageConfig table;
    // Damage rises linearly from 10 at 40 km/h to 100 at 90 km/h: at 65 km/h it is 10 + 90 * 25 /
    // 50 = 55. Below 40 there is none, from 90 up to 120 it stays at 100, and at 120 it jumps to
    // 9999. A speed that is not a number costs nothing.
    struct Case {
        float kmh, damage;
    } cases[] = {{39, 0}, {40, 10}, {65, 55}, {90, 100}, {119, 100}, {120, 9999}, {NAN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kmh);
        EXPECT_NEAR(table.EvaluateDamage(c.kmh), c.damage, 1e-3f);
    }
    // The impulse is held between 800 and 1600; this pair tries the upper bound with a fast, heavy
    // case and the lower with a slow, very light one.
    EXPECT_LE(table.EvaluateImpulse(100.0f, 1400.0f), 1600.0f);
    EXPECT_GE(table.EvaluateImpulse(41.0f, 1.0f), 800.0f);
    table.minSpeedKmh = table.maxSpeedKmh = 50.0f;  // no division by a zero span
    // With both ends at 50, 60 km/h is past the range, yet the low-end damage of 10 is expected
    // rather than 100.
    EXPECT_NEAR(table.EvaluateDamage(60.0f), 10.0f, 1e-3f);

    // Jumping out at 65 km/h on the road hurts; out of an airborne car nothing.
    Enter();
    RollAt(65.0f);
    // Health and armour are added up so that the result does not depend on which of them takes the
    // hit.
    const float before = state->Health() + state->Armor();
    car->ExitVehicle();
    // The table climbs 1.8 points per km/h, so a tolerance of 3 covers the car losing a little
    // over 1.5 km/h during RollAt.
    EXPECT_NEAR(before - (state->Health() + state->Armor()), 55.0f, 3.0f);
    StepSeconds(2.0f);
    state->RestoreFull();
    Enter();
    // Without gravity the car stays up there while RollAt runs its frames. The ASSERT below guards
    // the point of the test, as leaving at 90 km/h on the ground would cost 100.
    body->SetUseGravity(false);
    body->GetTransform().SetPosition(car->GetTransform().Position() + Vec3(0, 5, 0));
    Step(3);
    RollAt(90.0f);
    ASSERT_FALSE(car->IsGrounded());
    const float full = state->Health() + state->Armor();
    car->ExitVehicle();
    EXPECT_FLOAT_EQ(state->Health() + state->Armor(), full);
}

TEST_F(DrivingTest, ADeathInTheCarLeavesItWithoutControlsOrExitDamage) {
    Enter();
    RollAt(100.0f);
    state->Die();
    Step(2);
    EXPECT_FALSE(car->IsOccupied());
    EXPECT_EQ(state->Mode(), game::PlayerMode::Dead);
    // An ordinary exit switches both controllers back on; a dead player must leave the car without
    // that happening.
    EXPECT_FALSE(player->GetComponent<game::FirstPersonController>()->Enabled());
    EXPECT_FALSE(player->GetComponent<engine::CharacterController>()->Enabled());
}

TEST_F(DrivingTest, TheDriverDiesWhenTheCarExplodes) {
    Enter();
    car->HandleExploded();
    // Checked with no step in between: the death, the unparenting and the release from the car all
    // have to happen inside HandleExploded. The two steps further down make sure no later frame
    // gives the controls back.
    EXPECT_EQ(state->Mode(), game::PlayerMode::Dead);
    EXPECT_EQ(state->LastDamage().type, game::DamageType::Explosion);
    EXPECT_FALSE(player->GetTransform().IsChildOf(&car->GetTransform()));
    // The car has let him go (the death sequence can no longer find it), with his controls off.
    EXPECT_FALSE(car->IsOccupied());
    EXPECT_FALSE(player->GetComponent<game::FirstPersonController>()->Enabled());
    EXPECT_FALSE(player->GetComponent<engine::CharacterController>()->Enabled());
    Step(2);
    EXPECT_EQ(state->Mode(), game::PlayerMode::Dead);
    EXPECT_FALSE(player->GetComponent<game::FirstPersonController>()->Enabled());
}

TEST_F(DrivingTest, InTheAirTheCarPitchesRollsAndLosesSpin) {
    Enter();
    body->SetUseGravity(false);
    body->GetTransform().SetPosition(car->GetTransform().Position() + Vec3(0, 6, 0));
    Frames(3);
    ASSERT_FALSE(car->IsGrounded());
    struct Case {
        const char* what;
        float forwardSpeed;
        float steer;
        float pitchSign;  // about the car's right axis: positive noses down
        float rollSign;   // about the car's forward axis
    } cases[] = {
        {"flying forward: nose down", 25.0f, 0.0f, 1.0f, 0.0f},
        {"flying backward: tail down", -25.0f, 0.0f, -1.0f, 0.0f},
        {"steering right rolls it", 25.0f, 1.0f, 1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hold(0.0f, c.steer, false);
        Seconds(0.5f);  // the steering settles
        // Velocity and spin are set only after the steering has settled, so the three frames that
        // follow measure rotation built up from zero by this row alone.
        body->SetVelocity(car->GetTransform().Forward() * c.forwardSpeed);
        body->SetAngularVelocity(Vec3(0.0f));
        Frames(3);
        const Vec3 w = body->AngularVelocity();
        // Multiplying by the expected sign lets one comparison serve both directions: a spin of
        // -0.1 with a sign of -1 gives 0.1 and passes. The axes are the car's current ones,
        // because earlier rows have already tilted it.
        EXPECT_GT(glm::dot(w, car->GetTransform().Right()) * c.pitchSign, 0.0f);
        // A roll sign of zero means roll is not checked in that row, not that it has to be zero.
        if (c.rollSign != 0.0f) {
            EXPECT_GT(glm::dot(w, car->GetTransform().Forward()) * c.rollSign, 0.0f);
        }
        ReleaseAll();
    }
    // Spin dies away in the air.
    body->SetVelocity(Vec3(0.0f));
    body->SetAngularVelocity(Vec3(0, 2, 0));
    Seconds(2.0f);
    EXPECT_LT(glm::length(body->AngularVelocity()), 1.3f);
}

TEST_F(DrivingTest, TheEngineRunsWhileDrivenAndFadesOutAfter) {
    engine::AudioSource* engineSound = car->engineAudio.Get();
    ASSERT_NE(engineSound, nullptr);
    EXPECT_FALSE(engineSound->IsPlaying());
    Enter();
    EXPECT_TRUE(engineSound->IsPlaying());
    // Taken before any throttle, as the reference for the revving check.
    const float idlePitch = engineSound->Pitch();
    Drive(4.0f, 1.0f);
    EXPECT_GT(engineSound->Pitch(), idlePitch);  // it revs with the speed
    car->ExitVehicle();
    Seconds(3.0f);
    EXPECT_FALSE(engineSound->IsPlaying());
    // The fade must end with the source stopped and its volume at exactly zero, not just very
    // quiet.
    EXPECT_FLOAT_EQ(engineSound->Volume(), 0.0f);
}

TEST_F(DrivingTest, TheDriverCollectsPickupsUnderTheCarAndAnEmptyCarNone) {
    auto pickupAt = [&](const Vec3& p) {
        engine::Object* o = Create("Coin");
        o->SetLayer(content::GameLayers::MoneyPickup);
        o->GetTransform().SetPosition(p);
        o->AddComponent<engine::BoxCollider>(Vec3(0.3f))->SetTrigger(true);
        return o->AddComponent<CountingPickup>();
    };
    CountingPickup* beside = pickupAt(car->GetTransform().Position() + Vec3(0, 0.2f, 0));
    Frames(20);
    EXPECT_TRUE(beside->collectedBy.empty());  // nobody drives
    Enter();
    // The frames run inside Enter give the car time to collect. This is an ASSERT because calling
    // front() on an empty vector is undefined.
    ASSERT_FALSE(beside->collectedBy.empty());
    EXPECT_EQ(beside->collectedBy.front(), state);
    // Far from the car: untouched.
    CountingPickup* away = pickupAt(car->GetTransform().Position() + Vec3(10, 0.2f, 0));
    Frames(20);
    EXPECT_TRUE(away->collectedBy.empty());
}

TEST_F(DrivingTest, AWreckTakesThePlayerInButDoesNotDrive) {
    // Attached before he gets in, so that the entry itself already meets a car that cannot drive
    // and plays the failure sound instead of starting the engine.
    car->destruction = car->GetObject().AddComponent<Wreck>();
    Enter();
    EXPECT_TRUE(car->IsOccupied());
    EXPECT_FALSE(car->DrivingEnabled());
    EXPECT_FALSE(car->engineAudio->IsPlaying());
    ASSERT_NE(car->engineFailAudio.Get(), nullptr);
    EXPECT_TRUE(car->engineFailAudio->IsPlaying());
    const Vec3 start = car->GetTransform().Position();
    Drive(3.0f, 1.0f);
    EXPECT_LT(glm::distance(car->GetTransform().Position(), start), 0.1f);
    // He can still get out.
    PressE();
    Frames(2);
    EXPECT_FALSE(car->IsOccupied());
}

TEST_F(DrivingTest, BrokenSpeedLimitsNeverReachThePhysics) {
    Enter();
    // All the limits go through the same car one after another. A NaN that once got into the
    // position or velocity would survive further arithmetic, so damage from one value would also
    // show in the rounds after it.
    for (float limit : {0.0f, NAN, INFINITY, -50.0f}) {
        SCOPED_TRACE(limit);
        car->maxSpeedKmh = limit;
        car->maxSteerAngle = NAN;
        Drive(1.0f, 1.0f, 1.0f);
        EXPECT_TRUE(engine::IsFinite(body->Position()));
        EXPECT_TRUE(engine::IsFinite(body->Velocity()));
        EXPECT_TRUE(std::isfinite(car->CurrentSteerAngle()));
        EXPECT_TRUE(std::isfinite(car->engineAudio->Pitch()));
    }
}

TEST_F(DrivingTest, TheDriverHearsOfABrokenEngineAndNobodyElse) {
    std::vector<std::string> messages;
    // The handler writes to a local vector by reference, so it has to be unsubscribed before the
    // test returns.
    const engine::EventHandle sub = game::UserNotificationBus::Raised.Subscribe(
        [&](const game::UserNotificationRequest& r) { messages.push_back(r.Message); });
    car->HandleEngineBroken();
    EXPECT_TRUE(messages.empty());
    Enter();
    car->HandleEngineBroken();
    EXPECT_EQ(messages, std::vector<std::string>{"Engine is broken"});
    game::UserNotificationBus::Raised.Unsubscribe(sub);
}

TEST_F(DrivingTest, EveryModelDrivesOnItsOwnTuning) {
    struct Case {
        content::CarModel model;
        float mass, maxKmh;
        game::VehicleDriveType drive;
    } cases[] = {
        {content::CarModel::Hatchback, 1100.0f, 105.0f, game::VehicleDriveType::FrontWheelDrive},
        {content::CarModel::Sedan, 1400.0f, 115.0f, game::VehicleDriveType::RearWheelDrive},
        {content::CarModel::Van, 2200.0f, 95.0f, game::VehicleDriveType::RearWheelDrive},
        {content::CarModel::Police, 1500.0f, 135.0f, game::VehicleDriveType::RearWheelDrive},
    };
    // The cars stand 6 m apart at x = 20, 26, 32 and 38, clear of each other and of the fixture's
    // sedan at x = 3.
    float x = 20.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(content::CarModelName(c.model));
        engine::Object* o = content::BuildDrivableCar(GetScene(), c.model, engine::Color::White, {x, 0, -1300}, 0.0f);
        x += 6.0f;
        auto* v = o->GetComponent<VehicleController_Wheel>();
        EXPECT_FLOAT_EQ(v->Body()->Mass(), c.mass);
        EXPECT_FLOAT_EQ(v->MaxSpeedKmh(), c.maxKmh);
        EXPECT_EQ(v->driveType, c.drive);
        for (engine::WheelCollider* w : v->Wheels()) {
            // A null wheel must end the test here, since the next line dereferences it.
            ASSERT_NE(w, nullptr);
            EXPECT_FLOAT_EQ(w->suspensionDistance, 0.22f);  // the wheel tuning reached every wheel
        }
    }
    // All of them settle on their wheels.
    Frames(120);
    // The search also finds the fixture's own sedan, so five cars are checked; the name in the
    // message tells which one failed.
    for (VehicleController_Wheel* v : GetScene().FindObjectsOfType<VehicleController_Wheel>()) {
        for (engine::WheelCollider* w : v->Wheels()) EXPECT_TRUE(w->IsGrounded()) << v->GetObject().Name();
    }
}

}  // namespace
