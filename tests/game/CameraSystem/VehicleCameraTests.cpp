#include <cmath>

#include "support/QueuedInput.h"
#include "support/SceneFixture.h"
#include "support/SolidBox.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Rendering/Camera.h"
#include "game/CameraSystem/CameraFollow.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/CameraSystem/VehicleThirdPersonCameraMode.h"
#include "game/Systems/MobileInputState.h"

using engine::Key;
using engine::Vec3;
using namespace game;

namespace {

// Drives a body at a fixed velocity along its forward axis every physics step.
class Cruise : public engine::Component {
public:
    float speed = 0.0f;  // m/s, negative backwards
    void FixedUpdate() override {
        auto* body = GetComponent<engine::Rigidbody>();
        Vec3 v = GetTransform().Forward() * speed;
        // Keeps the vertical speed physics has built up, so gravity and ground contact still act
        // on the driven car.
        v.y = body->Velocity().y;
        body->SetVelocity(v);
    }
};

class VehicleCameraTest : public testing_support::WithInput<testing_support::SceneFixture> {
protected:
    void SetUp() override {
        WithInput::SetUp();
        testing_support::SolidBox(GetScene(), "Ground", {0, -0.5f, 0}, Vec3(400, 1, 400));
        car = testing_support::SolidBox(GetScene(), "Car", {0, 0.75f, 0}, Vec3(2.0f, 1.5f, 4.5f));
        body = car->AddComponent<engine::Rigidbody>();
        body->SetMass(1200);
        body->SetFreezeRotation(true);
        cruise = car->AddComponent<Cruise>();
        engine::Object* camObject = Create("MainCamera");
        camera = camObject->AddComponent<engine::Camera>();
        rig = Create("Rig")->AddComponent<CameraManager>();
        rig->SetActiveCamera(camera);
        Step(10);
        rig->EnterVehicle(*car);
        mode = rig->VehicleMode();
    }
    // Frames with the mouse moved by (dx, dy) pixels in each.
    void Look(int n, float dx, float dy) {
        for (int i = 0; i < n; ++i) {
            Mouse(dx, dy);
            Frame();
        }
    }
    // The camera's position in the car's frame.
    Vec3 CameraInCar() { return car->GetTransform().InverseTransformPoint(camera->GetTransform().Position()); }

    engine::Object* car = nullptr;
    engine::Rigidbody* body = nullptr;
    Cruise* cruise = nullptr;
    engine::Camera* camera = nullptr;
    CameraManager* rig = nullptr;
    VehicleThirdPersonCameraMode* mode = nullptr;
};

TEST_F(VehicleCameraTest, StartsBehindTheCarAtTheClampedPitchAndFollowsAMovingBody) {
    ASSERT_EQ(rig->CurrentMode(), mode);
    EXPECT_FLOAT_EQ(mode->CurrentPitch(), 20.0f);  // not the offset's 26.6
    // An offset 6 m back and 3 m up has length sqrt(36 + 9) = 6.708 and angle atan(3 / 6) = 26.6
    // degrees. The distance is kept while the pitch is cut to 20.
    EXPECT_NEAR(mode->FollowDistance(), std::sqrt(45.0f), 1e-4f);
    Seconds(1.0f);
    const Vec3 rest = CameraInCar();
    // Pivot 1.2 m up, 6.7 m away at 20 degrees down.
    EXPECT_NEAR(rest.z, -std::sqrt(45.0f) * std::cos(20 * engine::Deg2Rad), 0.05f);
    // With the numbers filled in, z is about -6.30 and y is 1.2 + 2.29 = 3.49.
    EXPECT_NEAR(rest.y, 1.2f + std::sqrt(45.0f) * std::sin(20 * engine::Deg2Rad), 0.05f);

    cruise->speed = 10.0f;
    Seconds(3.0f);
    EXPECT_GT(car->GetTransform().Position().z, 25.0f);
    const Vec3 moving = CameraInCar();
    // Still behind it, lagging a little further back while it drives on.
    EXPECT_LT(moving.z, rest.z - 0.5f);
    // The lag needs a limit too, because a camera that lost the car would pass the check above.
    EXPECT_GT(moving.z, rest.z - 3.0f);
    EXPECT_NEAR(moving.x, 0.0f, 0.05f);
    // Looking ahead of the car.
    const Vec3 view = camera->GetTransform().Forward();
    EXPECT_GT(view.z, 0.9f);
    EXPECT_LT(view.y, 0.0f);
    cruise->speed = 0.0f;
}

TEST_F(VehicleCameraTest, ReversingTurnsTheViewToTheRearUnlessTheLookInputSteers) {
    cruise->speed = -2.0f;  // 7.2 km/h backwards
    Seconds(0.2f);
    ASSERT_TRUE(mode->IsReversing());
    const float y0 = mode->YawOffset();
    Seconds(0.5f);
    EXPECT_NEAR(mode->YawOffset() - y0, 90.0f, 3.5f);  // 180 degrees a second
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(mode->YawOffset(), 180.0f);
    // Dragging the look input while reversing overrides it (and is not limited to 70).
    Look(10, -50.0f, 0.0f);
    EXPECT_NEAR(mode->YawOffset(), 180.0f - 10 * 50 * 0.1f * 20 * 2.5f / 60.0f, 0.01f);

    // Going forward again, it swings back behind the car after the delay.
    cruise->speed = 5.0f;
    Seconds(0.3f);
    EXPECT_FALSE(mode->IsReversing());
    Seconds(2.5f);
    EXPECT_FLOAT_EQ(mode->YawOffset(), 0.0f);
}

TEST_F(VehicleCameraTest, RearViewSnapsAtOnceAndBackOnRelease) {
    cruise->speed = 5.0f;
    Seconds(1.0f);
    Press(Key::LeftShift);
    Frame();
    EXPECT_TRUE(mode->FrontViewActive());
    EXPECT_FLOAT_EQ(mode->YawOffset(), 180.0f);
    // The position has to jump along with the yaw; a smoothed follow would still be behind the car
    // after one frame.
    EXPECT_GT(CameraInCar().z, 5.0f);  // in front of the car the same frame
    EXPECT_LT(camera->GetTransform().Forward().z, -0.9f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(mode->YawOffset(), 180.0f);
    Release(Key::LeftShift);
    Frame();
    EXPECT_FALSE(mode->FrontViewActive());
    EXPECT_FLOAT_EQ(mode->YawOffset(), 0.0f);
    EXPECT_LT(CameraInCar().z, -5.0f);

    // Touch: the hub's rear-view control does the same.
    auto* hub = Create("Hub")->AddComponent<MobileInputState>();
    hub->SetVehicleRearViewHeld(true);
    Frame();
    EXPECT_FLOAT_EQ(mode->YawOffset(), 180.0f);
    hub->SetVehicleRearViewHeld(false);
    Frame();
    EXPECT_FLOAT_EQ(mode->YawOffset(), 0.0f);
}

TEST_F(VehicleCameraTest, LookAroundStopsAtTheLimitsAndRecentersAfterTheDelay) {
    Seconds(0.5f);
    Look(30, 80.0f, 0.0f);
    EXPECT_FLOAT_EQ(mode->YawOffset(), 70.0f);
    Look(30, -200.0f, 0.0f);
    EXPECT_FLOAT_EQ(mode->YawOffset(), -70.0f);
    Look(30, 0.0f, -100.0f);  // dragging down looks further down, up to the maximum
    EXPECT_FLOAT_EQ(mode->CurrentPitch(), 20.0f);
    Look(30, 0.0f, 100.0f);
    EXPECT_FLOAT_EQ(mode->CurrentPitch(), 0.0f);

    Frame(20);  // a third of a second: still waiting
    EXPECT_FLOAT_EQ(mode->YawOffset(), -70.0f);
    Frame(6);
    EXPECT_GT(mode->YawOffset(), -70.0f);
    Seconds(0.5f);  // 120 degrees a second
    EXPECT_NEAR(mode->YawOffset(), -70.0f + 120.0f * (0.5f + 0.05f), 2.5f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(mode->YawOffset(), 0.0f);
}

TEST_F(VehicleCameraTest, AWallBehindTheCarPullsTheCameraInFrontOfIt) {
    engine::Object* wall =  // surface at z = -4
        testing_support::SolidBox(GetScene(), "Wall", {0, 2.0f, -4.0f - 0.25f}, Vec3(20, 8, 0.5f));
    Seconds(1.5f);
    EXPECT_NEAR(camera->GetTransform().Position().z, -4.0f + 0.1f, 0.02f);
    // The car's own body never pulls the camera in.
    engine::Destroy(wall);
    Seconds(1.5f);
    EXPECT_NEAR(CameraInCar().z, -std::sqrt(45.0f) * std::cos(20 * engine::Deg2Rad), 0.05f);
}

TEST_F(VehicleCameraTest, LeavingTheCarReturnsToFirstPersonAndReenteringResetsTheOrbit) {
    Look(30, 80.0f, 0.0f);
    ASSERT_FLOAT_EQ(mode->YawOffset(), 70.0f);
    rig->ExitVehicle();
    EXPECT_TRUE(rig->IsFirstPerson());
    EXPECT_FALSE(mode->IsActive());
    rig->EnterVehicle(*car);
    EXPECT_TRUE(mode->IsActive());
    EXPECT_FLOAT_EQ(mode->YawOffset(), 0.0f);
    EXPECT_FLOAT_EQ(mode->CurrentPitch(), 20.0f);
}

TEST_F(VehicleCameraTest, StandAloneFollowSitsAtTheOffsetAndLooksAhead) {
    rig->SetEnabled(false);
    engine::Object* follower = Create("FollowCamera");
    auto* follow = follower->AddComponent<CameraFollow>();
    follow->carTransform = car;
    cruise->speed = 4.0f;
    Seconds(3.0f);
    // Driving moves the car away from its start, and the stop gives the follower time to catch up,
    // so the exact offset can be checked.
    cruise->speed = 0.0f;
    Seconds(2.0f);
    const Vec3 local = car->GetTransform().InverseTransformPoint(follower->GetTransform().Position());
    EXPECT_NEAR(local.x, 0.0f, 0.02f);
    EXPECT_NEAR(local.y, 3.0f, 0.02f);
    EXPECT_NEAR(local.z, -6.0f, 0.02f);
    // The aim point is 1.2 m above the car and 6 m ahead. Adding it in world axes works because
    // the car never turns.
    const Vec3 lookPoint = car->GetTransform().Position() + Vec3(0, 1.2f, 6.0f);
    const Vec3 toLook = glm::normalize(lookPoint - follower->GetTransform().Position());
    EXPECT_GT(glm::dot(toLook, follower->GetTransform().Forward()), 0.9999f);
}

}  // namespace
