#include <cmath>

#include "MovementFixture.h"
#include "engine/Core/Time.h"
#include "game/Systems/MobileInputState.h"

using engine::Key;
using engine::Vec3;
using game::FirstPersonController;

namespace {

class MovementTest : public testing_support::MovementFixture {
protected:
    float HorizontalDistance(Vec3 a, Vec3 b) { return glm::length(engine::Horizontal(b - a)); }
};

// ---- Gaits: speed measured over a second of steady walking on the real capsule ----

struct GaitCase {
    const char* name;
    std::vector<Key> keys;
    float speed;
    bool sprinting, crouching;
};

class GaitTable : public MovementTest, public ::testing::WithParamInterface<GaitCase> {};

TEST_P(GaitTable, MovesAtTheGaitsSpeedAndNeverFasterDiagonally) {
    const GaitCase& c = GetParam();
    Ground();
    MakePlayer({0, 0.05f, 0});
    Frame(10);
    for (Key k : c.keys) Press(k);
    Seconds(0.5f);
    Vec3 start = PlayerPosition();
    Seconds(1.0f);
    EXPECT_NEAR(HorizontalDistance(start, PlayerPosition()), c.speed, 0.02f * c.speed);
    EXPECT_EQ(controller->IsSprinting(), c.sprinting);
    EXPECT_EQ(controller->IsCrouching(), c.crouching);
    EXPECT_TRUE(controller->IsGrounded());
    EXPECT_NEAR(PlayerPosition().y, start.y, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Gaits, GaitTable,
    ::testing::Values(GaitCase{"Forward", {Key::W}, 3.0f, false, false},
                      GaitCase{"DiagonalIsNotFaster", {Key::W, Key::D}, 3.0f, false, false},
                      GaitCase{"Backward", {Key::S}, 3.0f, false, false},
                      GaitCase{"Sprint", {Key::W, Key::LeftShift}, 5.0f, true, false},
                      GaitCase{"SprintDiagonal", {Key::W, Key::A, Key::LeftShift}, 5.0f, true, false},
                      GaitCase{"SprintBackwardsDoesNotSprint", {Key::S, Key::LeftShift}, 3.0f, false, false},
                      GaitCase{"SprintSidewaysDoesNotSprint", {Key::D, Key::LeftShift}, 3.0f, false, false},
                      GaitCase{"Crouch", {Key::W, Key::C}, 1.35f, false, true},
                      GaitCase{"CrouchBeatsSprint", {Key::W, Key::C, Key::LeftShift}, 1.35f, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MovementTest, DisabledMovementStillFallsAndAMissingCapsuleDoesNothing) {
    Ground();
    MakePlayer({0, 2.0f, 0});
    controller->SetControl(false);
    EXPECT_FALSE(controller->LookEnabled());
    Press(Key::W);
    Seconds(1.5f);
    EXPECT_TRUE(controller->IsGrounded());
    EXPECT_LT(PlayerPosition().y, 0.2f);
    EXPECT_NEAR(PlayerPosition().z, 0.0f, 0.01f);

    controller->SetMoveControl(true);
    capsule->SetEnabled(false);
    Vec3 before = PlayerPosition();
    Seconds(0.5f);
    EXPECT_EQ(PlayerPosition(), before);
}

// ---- Jumping ----

TEST_F(MovementTest, JumpReachesAPinnedPeakOnceAndLandsAgain) {
    Ground();
    MakePlayer({0, 0.3f, 0});
    Seconds(0.5f);  // dropped onto the ground
    ASSERT_TRUE(controller->IsGrounded());
    const float floorY = PlayerPosition().y;
    Press(Key::Space);
    Frame();
    Release(Key::Space);
    float peak = floorY;
    for (int i = 0; i < 60; ++i) {
        Frame();
        peak = std::max(peak, PlayerPosition().y);
        // Holding or pressing again in the air does not jump twice.
        if (i == 10) Press(Key::Space);
        if (i == 11) Release(Key::Space);
    }
    // Rising at the jump speed while the feet are still within the ground check, then a
    // ballistic arc of about jumpSpeed^2 / (2 gravity) = 0.46 m.
    EXPECT_NEAR(peak - floorY, 0.584f, 0.01f);
    EXPECT_TRUE(controller->IsGrounded());
    EXPECT_NEAR(PlayerPosition().y, floorY, 0.01f);
}

struct CoyoteCase {
    float pressAfter;  // seconds after the ground was lost
    bool jumps;
};

class CoyoteTable : public MovementTest, public ::testing::WithParamInterface<CoyoteCase> {};

TEST_P(CoyoteTable, JumpShortlyAfterWalkingOffALedge) {
    constexpr float Dt = 0.005f;
    Box("Ledge", {0, -0.5f, -50}, {20, 1, 100});     // top at y = 0, ends at z = 0
    Box("Below", {0, -20.5f, 0}, {200, 1, 200});     // far below
    MakePlayer({0, 0.05f, -1.0f});
    Frame(40, Dt);
    Press(Key::W);
    int airborne = 0;
    for (int i = 0; i < 400 && airborne == 0; ++i) {
        Frame(1, Dt);
        if (!controller->IsGrounded()) airborne = 1;
    }
    ASSERT_EQ(airborne, 1);
    const int frames = static_cast<int>(std::lround(GetParam().pressAfter / Dt)) - 1;
    Frame(frames, Dt);
    Press(Key::Space);
    Frame(1, Dt);
    if (GetParam().jumps) {
        EXPECT_FLOAT_EQ(controller->MoveDirection().y, controller->jumpSpeed);
        const float y = PlayerPosition().y;
        Frame(10, Dt);
        EXPECT_GT(PlayerPosition().y, y);
    } else {
        EXPECT_LT(controller->MoveDirection().y, -2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Coyote, CoyoteTable,
                         ::testing::Values(CoyoteCase{0.05f, true}, CoyoteCase{0.19f, true},
                                           CoyoteCase{0.21f, false}, CoyoteCase{0.5f, false}));

TEST_F(MovementTest, WithoutCoyoteTimeGravityStartsAtTheEdge) {
    Box("Ledge", {0, -0.5f, -50}, {20, 1, 100});
    Box("Below", {0, -20.5f, 0}, {200, 1, 200});
    MakePlayer({0, 0.05f, -1.0f}, 0, [](FirstPersonController& c) { c.coyoteTimeEnabled = false; });
    Frame(10);
    Press(Key::W);
    for (int i = 0; i < 200 && controller->IsGrounded(); ++i) Frame();
    Press(Key::Space);
    Frame();
    EXPECT_LT(controller->MoveDirection().y, -2.0f);
}

// ---- Crouch and slide ----

TEST_F(MovementTest, SlideNeedsASprintRunsItsLengthAndLeavesTheForcedCrouch) {
    Ground();
    MakePlayer({0, 0.05f, 0});
    Frame(10);

    // C while walking only crouches.
    Press(Key::W);
    Seconds(0.3f);
    Press(Key::C);
    Frame();
    EXPECT_FALSE(controller->IsSliding());
    EXPECT_TRUE(controller->IsCrouching());
    Release(Key::C);
    Seconds(0.5f);
    EXPECT_FALSE(controller->IsCrouching());

    Press(Key::LeftShift);
    Seconds(0.5f);
    ASSERT_TRUE(controller->IsSprinting());
    Vec3 start = PlayerPosition();
    Press(Key::C);
    Release(Key::LeftShift);
    Frame();
    Release(Key::C);
    ASSERT_TRUE(controller->IsSliding());
    int frames = 1;
    while (controller->IsSliding() && frames < 200) {
        Frame();
        ++frames;
    }
    // 0.7 s at 60 frames a second: the timer runs out on the 42nd frame.
    EXPECT_NEAR(frames, 42, 1);
    const float slid = HorizontalDistance(start, PlayerPosition());
    EXPECT_GT(slid, 5.0f * 0.7f);   // faster than the sprint it came from
    EXPECT_LT(slid, 8.0f * 0.7f);   // never above the slide speed
    EXPECT_NEAR(PlayerPosition().x, start.x, 0.01f);

    // Crouched for 0.3 s after the slide with C released, then up again.
    Seconds(0.25f);
    EXPECT_TRUE(controller->IsCrouching());
    Seconds(0.1f);
    EXPECT_FALSE(controller->IsCrouching());
    Seconds(0.5f);
    EXPECT_NEAR(capsule->height, controller->OriginalHeight(), 0.01f);
}

TEST_F(MovementTest, TheFrameASlideEndsMovesOnceAndSpendsThePushOnce) {
    Ground();
    MakePlayer({0, 0.05f, 0});
    Frame(10);
    Press(Key::W);
    Press(Key::LeftShift);
    Seconds(0.5f);
    Press(Key::C);
    Frame();
    Release(Key::C);
    Release(Key::W);
    ASSERT_TRUE(controller->IsSliding());
    while (controller->SlideTimer() > 2.0f * FrameTime) Frame();
    ASSERT_TRUE(controller->IsSliding());

    const Vec3 beforeLast = PlayerPosition();
    Frame();
    ASSERT_TRUE(controller->IsSliding());  // the next frame ends it
    const float forwardStep = PlayerPosition().z - beforeLast.z;

    game::ImpulseInfo push;
    push.direction = {1, 0, 0};
    push.force = 400;  // 5 m/s sideways
    motor->ApplyImpulse(push);
    const Vec3 before = PlayerPosition();
    Frame();
    ASSERT_FALSE(controller->IsSliding());
    // One step of ground drag, not two.
    EXPECT_NEAR(glm::length(motor->ExternalVelocity()), 5.0f - 14.0f * FrameTime, 1e-4f);
    // One move: the push carried the player sideways once, and the slide forward once.
    EXPECT_NEAR(PlayerPosition().x - before.x, (5.0f - 14.0f * FrameTime) * FrameTime, 0.01f);
    EXPECT_NEAR(PlayerPosition().z - before.z, forwardStep, 0.1f * forwardStep);
}

TEST_F(MovementTest, ALowCeilingKeepsThePlayerCrouchedUntilThereIsRoom) {
    Ground();
    Box("Ceiling", {0, 1.9f + 0.25f, 5}, {6, 0.5f, 4});  // underside at 1.9 m, from z = 3 to 7
    MakePlayer({0, 0.05f, 0});
    Frame(10);
    Press(Key::C);
    Press(Key::W);
    Seconds(3.3f);  // crouch-walked well under the ceiling
    Release(Key::W);
    Release(Key::C);
    Seconds(0.5f);
    EXPECT_GT(PlayerPosition().z, 3.6f);
    EXPECT_LT(PlayerPosition().z, 6.0f);
    EXPECT_TRUE(controller->IsCrouching());
    EXPECT_LT(capsule->height, 1.75f);
    // Out from under it: up again.
    Press(Key::W);
    Seconds(3.0f);
    Release(Key::W);
    Seconds(0.5f);
    EXPECT_GT(PlayerPosition().z, 7.5f);
    EXPECT_FALSE(controller->IsCrouching());
    EXPECT_GT(capsule->height, 1.98f);
}

// ---- Vehicles ----

TEST_F(MovementTest, WalkingIntoAParkedCarSlidesAlongItWithoutPushingIt) {
    Ground();
    engine::Object* car = Box("Car", {2.5f, 0.76f, 3.0f}, {2.0f, 1.5f, 4.5f}, VehicleLayer);
    auto* body = car->AddComponent<engine::Rigidbody>();
    body->SetMass(1200);
    Seconds(1.0f);  // let the car settle
    const Vec3 carStart = car->GetTransform().Position();
    MakePlayer({0, 0.05f, 0}, 45.0f);  // walking diagonally into the car's left side
    capsule->pushDynamicBodies = true;  // loose crates may be shoved; cars must not be
    Frame(5);
    Press(Key::W);
    Seconds(1.5f);
    const Vec3 p = PlayerPosition();
    EXPECT_LT(glm::length(car->GetTransform().Position() - carStart), 0.01f);
    EXPECT_LT(p.x, 1.5f - 0.35f);  // never into the car
    EXPECT_GT(p.z, 2.5f);          // slid along its side

    // With the capsule's default of never shoving bodies, it also rounds the car's end.
    capsule->pushDynamicBodies = false;
    Seconds(2.0f);
    EXPECT_LT(glm::length(car->GetTransform().Position() - carStart), 0.01f);
    EXPECT_GT(PlayerPosition().z, 5.25f);
}

// ---- Look and camera ----

// The same 100 mouse counts spread over half a second at 20, 60 and 144 frames per second turn
// the player by the same angle: about 0.1 degrees per count at the default sensitivity, in
// proportion to it otherwise.
struct MouseLookCase {
    float sensitivity;
    float minDegrees, maxDegrees;  // per 100 counts
};

class MouseLookTable : public MovementTest, public ::testing::WithParamInterface<MouseLookCase> {};

TEST_P(MouseLookTable, TurnsByCountsWhateverTheFrameRate) {
    Ground();
    const float rates[] = {20.0f, 60.0f, 144.0f};
    std::vector<float> yaws;
    for (float rate : rates) {
        if (controller) {
            engine::Destroy(&controller->GetObject());
            Frame();
        }
        MakePlayer({0, 0.05f, 0}, 0.0f,
                   [&](game::FirstPersonController& c) { c.mouseSensitivity = GetParam().sensitivity; });
        Frame();
        const float dt = 1.0f / rate;
        const int frames = static_cast<int>(rate / 2);
        for (int i = 0; i < frames; ++i) {
            Mouse(100.0f / static_cast<float>(frames), 0.0f);
            Frame(1, dt);
        }
        Frame(static_cast<int>(rate), dt);  // the smoothing settles
        yaws.push_back(engine::QuatToEuler(controller->GetTransform().Rotation()).y);
        EXPECT_NEAR(Fps()->Yaw(), Fps()->TargetYaw(), 0.01f);
    }
    EXPECT_GE(yaws[0], GetParam().minDegrees);
    EXPECT_LE(yaws[0], GetParam().maxDegrees);
    EXPECT_NEAR(yaws[1], yaws[0], 0.01f);
    EXPECT_NEAR(yaws[2], yaws[0], 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Sensitivities, MouseLookTable,
                         ::testing::Values(MouseLookCase{50.0f, 9.0f, 11.0f},    // the default
                                           MouseLookCase{100.0f, 19.5f, 20.5f},  // twice as fast
                                           MouseLookCase{10.0f, 1.9f, 2.1f}));

TEST_F(MovementTest, TouchLookTurnsBySensitivityAndPitchStaysInItsRange) {
    Ground();
    auto* hub = Create("Hub")->AddComponent<game::MobileInputState>();
    MakePlayer({0, 0.05f, 0});
    Frame();
    hub->SetLookDelta({100.0f * 0.15f, 0.0f});
    Frame();
    EXPECT_NEAR(Fps()->TargetYaw(), 15.0f, 1e-3f);
    Seconds(0.5f);
    EXPECT_NEAR(engine::QuatToEuler(controller->GetTransform().Rotation()).y, 15.0f, 0.05f);

    hub->SetLookDelta({0.0f, 10000.0f});
    Frame();
    EXPECT_FLOAT_EQ(Fps()->TargetPitch(), -70.0f);
    hub->SetLookDelta({0.0f, -10000.0f});
    Frame();
    EXPECT_FLOAT_EQ(Fps()->TargetPitch(), 55.0f);
}

TEST_F(MovementTest, StoredSensitivityReplacesTheTuningValue) {
    engine::SettingsStore::Instance().SetFloat("MouseSensitivity", 20.0f);
    Ground();
    MakePlayer({0, 0.05f, 0});
    EXPECT_FLOAT_EQ(controller->mouseSensitivity, 20.0f);
}

TEST_F(MovementTest, CameraFollowsTheControllersLookAndGait) {
    Ground();
    MakePlayer({3, 0.05f, 4}, 30.0f);
    Frame(5);
    auto* rig = game::CameraManager::Instance();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->ActiveCamera(), camera);
    EXPECT_TRUE(rig->IsFirstPerson());
    Mouse(200, -100);
    Frame();
    Seconds(0.5f);
    game::FpsCameraMode* fps = Fps();
    const engine::Transform& cam = camera->GetTransform();
    EXPECT_NEAR(fps->Yaw(), 30.0f + 200 * 0.1f, 0.05f);  // 0.1 degrees per count at 50
    EXPECT_NEAR(fps->Pitch(), 100 * 0.1f, 0.05f);
    // The camera looks where the controller looks, from the eye height above the player.
    EXPECT_LT(engine::QuatAngle(cam.Rotation(), engine::Euler(fps->Pitch(), fps->Yaw(), 0)), 0.05f);
    EXPECT_LT(engine::QuatAngle(controller->GetTransform().Rotation(), engine::Euler(0, fps->Yaw(), 0)), 0.05f);
    EXPECT_NEAR(cam.Position().y - PlayerPosition().y, 1.6f, 1e-3f);
    EXPECT_NEAR(cam.Position().x, PlayerPosition().x, 1e-4f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);

    // Sprinting widens the view and bobs the head; crouching lowers the eye to 1 m.
    Press(Key::W);
    Press(Key::LeftShift);
    Seconds(1.5f);
    EXPECT_NEAR(camera->fieldOfView, 70.0f, 0.2f);
    EXPECT_GT(std::fabs(fps->CurrentBobOffset()), 0.0f);
    Release(Key::LeftShift);
    Release(Key::W);
    Seconds(0.2f);  // C during a sprint would slide
    Press(Key::C);
    Seconds(1.0f);
    EXPECT_FALSE(controller->IsSliding());
    EXPECT_NEAR(cam.Position().y - PlayerPosition().y, 1.0f, 0.01f);
    EXPECT_NEAR(camera->fieldOfView, 60.0f, 0.2f);

    // Aiming owns the field of view while it lasts.
    controller->allowExternalFov = true;
    camera->fieldOfView = 40.0f;
    Frame(3);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);
}

TEST_F(MovementTest, TeleportsRespawnFacingsAndExplicitSwitchesAreKept) {
    Ground();
    MakePlayer({0, 0.05f, 0});
    Frame(5);
    controller->Teleport({10, 0.05f, 10}, 90.0f);
    Frame(10);
    EXPECT_NEAR(engine::QuatToEuler(controller->GetTransform().Rotation()).y, 90.0f, 0.01f);
    EXPECT_NEAR(PlayerPosition().x, 10.0f, 0.01f);

    // A respawn faces the player and levels the camera, then switches to first person again
    // although it is current: both are kept.
    Mouse(0, -300);
    Frame();
    Seconds(0.3f);
    ASSERT_GT(Fps()->Pitch(), 20.0f);
    controller->GetTransform().SetRotation(engine::Euler(0, 200, 0));
    camera->GetTransform().SetLocalRotation(engine::QuatIdentity());
    game::CameraManager::Instance()->SetFirstPerson();
    Frame(10);
    EXPECT_NEAR(engine::QuatToEuler(controller->GetTransform().Rotation()).y, 200.0f, 0.01f);
    EXPECT_NEAR(Fps()->Pitch(), 0.0f, 0.01f);
    // ... or only turns it.
    controller->GetTransform().SetRotation(engine::Euler(0, 10, 0));
    Frame(10);
    EXPECT_NEAR(engine::QuatToEuler(controller->GetTransform().Rotation()).y, 10.0f, 0.01f);
}

}  // namespace
