/*
 * Plays out aiming and camera recoil in a small headless scene and checks what the player would
 * see. The aiming fixture builds a shooter with a rig below its camera; tests queue a right mouse
 * press, run frames and read the field of view, its ownership flag and the holder's pose. The
 * recoil fixture extends it with a bound gun, fires through TryFire and reads the kick from the
 * modifier's target or the camera's pitch. A queued press does nothing until Frame or Seconds
 * runs.
 */
#include <cmath>

#include "WeaponTestSupport.h"
#include "engine/Core/Log.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/CameraSystem/CameraRecoilModifier.h"
#include "game/Player/FirstPersonController.h"
#include "game/Weapons/WeaponAIM.h"
#include "game/Weapons/WeaponRecoil.h"

using namespace game;
using engine::Vec3;

namespace {

class WeaponAimTest : public testing_support::WeaponFixture {
protected:
    void SetUp() override {
        WeaponFixture::SetUp();
        shooter = MakeShooter();
        // The first-person controller on the shooter, so the aim can take the field of view.
        fps = shooter.root->AddComponent<FirstPersonController>();
        fps->playerCamera = &shooter.camera->GetObject();
        engine::Object* rig = Create("Rig", &shooter.camera->GetTransform());
        marker = Create("AimMarker", &rig->GetTransform());
        // Marker and holder are siblings under the rig, so their local poses can be compared
        // directly. They start about 0.23 apart with rotations that differ by a 5 degree roll, so
        // a holder that never moved would fail the position check.
        marker->GetTransform().SetLocalPose({0, -0.1f, 0.25f}, engine::Euler(0, 0, 5));
        holder = Create("Holder", &rig->GetTransform());
        holder->GetTransform().SetLocalPosition({0.2f, -0.2f, 0.3f});
        aim = rig->AddComponent<WeaponAIM>();
        aim->weaponHolder = holder;
        aim->weaponHolderAIM = marker;
    }
    Shooter shooter;
    FirstPersonController* fps = nullptr;
    engine::Object* marker = nullptr;
    engine::Object* holder = nullptr;
    WeaponAIM* aim = nullptr;
};

TEST_F(WeaponAimTest, AimingNarrowsTheViewAndHandsTheFieldOfViewBackWhenItEnds) {
    // One frame at the hip gives the baseline of 60 before any input, so the later 50 and the
    // return to 60 are both measured changes.
    Frame();
    EXPECT_FLOAT_EQ(shooter.camera->fieldOfView, 60.0f);
    EXPECT_FALSE(fps->allowExternalFov) << "at the hip the camera mode owns the field of view";

    MouseDown(engine::MouseButton::Right);
    Seconds(1.0f);
    EXPECT_TRUE(aim->IsAiming());
    EXPECT_TRUE(fps->allowExternalFov);
    // The view is only required to come near 50, within 0.05, while the way back is held to float
    // equality with 60, so the return has to end on the hip value itself.
    EXPECT_NEAR(shooter.camera->fieldOfView, 50.0f, 0.05f);
    EXPECT_NEAR(glm::distance(holder->GetTransform().LocalPosition(), marker->GetTransform().LocalPosition()), 0.0f,
                1e-3f);
    EXPECT_LT(engine::QuatAngle(holder->GetTransform().LocalRotation(), marker->GetTransform().LocalRotation()), 0.1f);

    MouseUp(engine::MouseButton::Right);
    // A single frame separates the two states: aiming is already over, yet the external field of
    // view is still allowed because the widening has not finished.
    Frame();
    EXPECT_FALSE(aim->IsAiming());
    EXPECT_TRUE(fps->allowExternalFov) << "the view widens back first";
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(shooter.camera->fieldOfView, 60.0f);
    EXPECT_FALSE(fps->allowExternalFov) << "back at the hip, the camera mode gets it back";
    EXPECT_NEAR(glm::distance(holder->GetTransform().LocalPosition(), Vec3(0.2f, -0.2f, 0.3f)), 0.0f, 1e-3f);
}

TEST_F(WeaponAimTest, NoAimingUnlessOnFootAndDisablingReleasesTheView) {
    auto* player = shooter.root->GetComponent<PlayerState>();
    MouseDown(engine::MouseButton::Right);
    Frame(10);
    // A fatal check that aiming took hold; without it the false results below could pass simply
    // because nothing had started.
    ASSERT_TRUE(fps->allowExternalFov);
    player->SetMode(PlayerMode::Driving);
    Frame();
    EXPECT_FALSE(aim->IsAiming());

    player->SetMode(PlayerMode::OnFoot);
    // The right button was never released, so aiming has to resume from the held button alone once
    // the player is on foot again.
    Frame(10);
    ASSERT_TRUE(aim->IsAiming());
    aim->SetEnabled(false);
    // No frame runs between disabling and these checks, so SetEnabled itself must end the aim and
    // give up the field of view.
    EXPECT_FALSE(aim->IsAiming());
    EXPECT_FALSE(fps->allowExternalFov);
}

TEST_F(WeaponAimTest, WithoutBothHoldersItSwitchesItselfOff) {
    engine::Object* o = Create("Lonely", &shooter.camera->GetTransform());
    auto* lonely = o->AddComponent<WeaponAIM>();
    // Only one of the two references is set. The fixture's own aim component has both, so the
    // message and the switching off belong to this one.
    lonely->weaponHolder = holder;
    engine::LogCapture log;
    Frame();
    EXPECT_TRUE(log.Contains("[WeaponAIM] Assign WeaponHolder and WeaponHolderAIM!"));
    EXPECT_FALSE(lonely->Enabled());
}

// --- recoil ---

class WeaponRecoilTest : public WeaponAimTest {
protected:
    // Builds on the aiming scene, so the base SetUp has to run first: it creates the controller,
    // the aim component and the holder used here. A failed ASSERT here also keeps the test body
    // from running.
    void SetUp() override {
        WeaponAimTest::SetUp();
        // The first-person controller made the camera rig; it looks straight ahead (no input).
        rig = CameraManager::Instance();
        ASSERT_NE(rig, nullptr);
        recoil = aim->GetObject().AddComponent<WeaponRecoil>();
        data = Gun();
        // Round numbers make the expected kick easy to work out: 2 up at the hip, 2 * 0.5 = 1 when
        // aiming, and no sideways part. They are set before Bind hands the data to the gun.
        data->recoilCamUp = 2.0f;
        data->recoilCamSide = 0.0f;
        data->adsRecoilMultiplier = 0.5f;
        data->fireRate = 1.0f;
        // The gun sits under the rig, so it finds the recoil and the aim among its ancestors.
        shooter.gun->GetTransform().SetParent(&holder->GetTransform(), false);
        Bind(shooter, data);
    }
    // Pitch up of the camera, degrees.
    float PitchUp() const {
        // The height of the unit forward vector is the sine of the pitch: y = 0.0349 gives about 2
        // degrees. The clamp keeps a value rounded just past 1 from turning asin into NaN.
        const Vec3 f = shooter.camera->GetTransform().Forward();
        return std::asin(engine::Clamp(f.y, -1.0f, 1.0f)) * engine::Rad2Deg;
    }
    CameraManager* rig = nullptr;
    WeaponRecoil* recoil = nullptr;
    std::shared_ptr<WeaponData> data;
};

TEST_F(WeaponRecoilTest, AShotKicksTheCameraUpAndItComesBack) {
    Frame();
    auto* modifier = rig->GetObject().GetComponent<CameraRecoilModifier>();
    ASSERT_NE(modifier, nullptr) << "the recoil adds the modifier to the rig";
    EXPECT_EQ(recoil->cameraRecoilModifier.Get(), modifier);
    shooter.gun->TryFire();
    // Read straight after the shot, before another frame, so it is the full hip kick of 2 and not
    // a value that has begun to fade.
    EXPECT_FLOAT_EQ(modifier->Target().x, 2.0f);
    // The camera rises and falls over several frames, so the highest pitch of 20 frames is kept
    // rather than trusting one particular frame. The bound of 0.3 asks for a visible kick, not for
    // the whole 2 degrees.
    float peak = 0.0f;
    for (int i = 0; i < 20; ++i) {
        Frame();
        peak = std::max(peak, PitchUp());
    }
    EXPECT_GT(peak, 0.3f);
    Seconds(2.0f);
    EXPECT_NEAR(PitchUp(), 0.0f, 0.05f);
}

TEST_F(WeaponRecoilTest, AimingSoftensTheKick) {
    MouseDown(engine::MouseButton::Right);
    Frame(3);
    ASSERT_TRUE(aim->IsAiming());
    shooter.gun->TryFire();
    auto* modifier = rig->GetObject().GetComponent<CameraRecoilModifier>();
    ASSERT_NE(modifier, nullptr);
    // The same gun kicks 2 from the hip; the aiming multiplier of 0.5 halves that to 1.
    EXPECT_FLOAT_EQ(modifier->Target().x, 1.0f);
}

TEST_F(WeaponRecoilTest, AnNpcWeaponKicksNoCamera) {
    Shooter npc = MakeShooter(false, "Npc");
    Bind(npc, data);
    npc.gun->TryFire();
    // The magazine going from 8 to 7 proves the shot was really fired, so the zero target below
    // cannot come from a gun that refused to shoot.
    EXPECT_EQ(npc.gun->AmmoInMag(), 7);
    auto* modifier = rig->GetObject().GetComponent<CameraRecoilModifier>();
    ASSERT_NE(modifier, nullptr);
    EXPECT_FLOAT_EQ(modifier->Target().x, 0.0f);
}

}  // namespace
