/*
 * Tests the camera rig: a mode supplies position, rotation and field of view, active modifiers add
 * their offsets, and the rig writes the result to the camera. The fixture plugs in a mode with
 * constant output, so a difference between the camera and that mode's values is the modifiers'
 * work. Tests advance the scene frame by frame and then read the camera's transform or the rig's
 * state. Others cover the life of the single rig instance and modifiers that sit on other objects.
 */
#include <cmath>

#include "support/SceneFixture.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/Camera.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/CameraSystem/CameraRecoilModifier.h"
#include "game/CameraSystem/CameraShakeModifier.h"
#include "game/CameraSystem/FpsCameraMode.h"
#include "game/CameraSystem/VehicleThirdPersonCameraMode.h"

using namespace game;
using engine::Quat;
using engine::Vec3;

namespace {

// A mode that always produces the same placement, so whatever the modifiers add shows alone.
class FixedMode : public CameraModeBase {
public:
    Vec3 position{1.0f, 2.0f, 3.0f};
    Quat rotation = engine::Euler(0.0f, 30.0f, 0.0f);
    float fov = 55.0f;
    // Counts of the calls the rig makes, so a test can tell a repeated OnEnter from a single one.
    int enters = 0, exits = 0, ticks = 0;
    void OnEnter() override {
        CameraModeBase::OnEnter();
        ++enters;
    }
    void OnExit() override {
        CameraModeBase::OnExit();
        ++exits;
    }
    void Tick(float) override { ++ticks; }
    void UpdateState(CameraState& state, float) override {
        // Assigns instead of adding, so an offset from an earlier frame can't pile up in these
        // fields.
        state.position = position;
        state.rotation = rotation;
        state.fov = fov;
    }
};

class CameraRigTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        camera = Create("MainCamera")->AddComponent<engine::Camera>();
        engine::Object* rigObject = Create("Rig");
        rig = rigObject->AddComponent<CameraManager>();
        mode = rigObject->AddComponent<FixedMode>();
        // Camera and mode are both in place before the first frame. SetUp runs no frame itself, so
        // each test decides when time starts.
        rig->SetActiveCamera(camera);
        rig->SetMode(mode);
    }
    engine::Transform& Cam() { return camera->GetTransform(); }
    // Pitch of the camera relative to the fixed mode's rotation (positive looks down).
    float RelativePitch() {
        // Undoing the mode's rotation leaves only what the modifiers added, so the 30 degree yaw
        // drops out.
        Quat rel = engine::Inverse(mode->rotation) * Cam().Rotation();
        Vec3 f = rel * engine::Vec3Forward();
        // Rounding can push the component slightly past 1, where asin returns NaN, hence the
        // clamp.
        return std::asin(engine::Clamp(-f.y, -1.0f, 1.0f)) * engine::Rad2Deg;
    }

    engine::Camera* camera = nullptr;
    CameraManager* rig = nullptr;
    FixedMode* mode = nullptr;
};

TEST_F(CameraRigTest, WritesTheModesPlacementAfterTickingItEveryFrame) {
    Step(2);
    EXPECT_EQ(mode->enters, 1);
    EXPECT_GE(mode->ticks, 2);
    EXPECT_EQ(Cam().Position(), mode->position);
    EXPECT_LT(engine::QuatAngle(Cam().Rotation(), mode->rotation), 0.01f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 55.0f);

    // The current mode again: nothing happens. A missing mode is ignored.
    rig->SetMode(mode);
    rig->SetMode(nullptr);
    EXPECT_EQ(mode->enters, 1);
    EXPECT_EQ(mode->exits, 0);
    EXPECT_EQ(rig->CurrentMode(), mode);

    // Switching away calls OnExit on the old mode and OnEnter on the new one.
    rig->SetMode(rig->VehicleMode());
    EXPECT_EQ(mode->exits, 1);
    EXPECT_FALSE(mode->IsActive());
    EXPECT_TRUE(rig->VehicleMode()->IsActive());
    EXPECT_EQ(rig->VehicleMode()->Manager(), rig);
}

TEST_F(CameraRigTest, RigFindsOrAddsItsModesLivesAcrossLoadsAndASecondOneRemovesItself) {
    EXPECT_EQ(CameraManager::Instance(), rig);
    ASSERT_NE(rig->FirstPersonMode(), nullptr);
    ASSERT_NE(rig->VehicleMode(), nullptr);
    EXPECT_EQ(rig->FirstPersonMode()->GetObject().Name(), "Rig");
    EXPECT_EQ(&rig->GetScene(), &engine::SceneManager::Persistent());

    // The capture has to exist before the second rig is created, or the message could be missed.
    engine::LogCapture log;
    engine::Object* second = Create("SecondRig");
    second->AddComponent<CameraManager>();
    Step();
    EXPECT_EQ(GetScene().FindObject("SecondRig"), nullptr);
    EXPECT_EQ(CameraManager::Instance(), rig);
    EXPECT_TRUE(log.Contains("[CameraManager] A second camera rig"));

    // A rig placed under a parent is detached, keeping its world placement.
    engine::Destroy(&rig->GetObject());
    // From here on the fixture's rig and mode pointers dangle, so the rest of the test uses
    // childRig only. Instance() has to be null again, or the child's rig would count as a second
    // one.
    Step();
    EXPECT_EQ(CameraManager::Instance(), nullptr);
    engine::Object* parent = Create("Parent");
    parent->GetTransform().SetPosition({5, 0, 0});
    engine::Object* child = Create("Child", &parent->GetTransform());
    child->GetTransform().SetLocalPosition({1, 0, 0});
    auto* childRig = child->AddComponent<CameraManager>();
    EXPECT_EQ(CameraManager::Instance(), childRig);
    EXPECT_EQ(child->GetTransform().Parent(), nullptr);
    EXPECT_EQ(child->GetTransform().Position(), Vec3(6, 0, 0));
}

TEST_F(CameraRigTest, ShakeMovesTheCameraWhileItLastsThenEndsAndForgetsItsStrength) {
    auto* shake = rig->GetObject().AddComponent<CameraShakeModifier>();
    Step();
    EXPECT_FALSE(shake->IsActive());  // nothing to play: it switches itself off
    shake->Play(1.0f, 0.5f, 20.0f);
    EXPECT_TRUE(shake->IsActive());
    float largest = 0;
    for (int i = 0; i < 20; ++i) {
        Step();
        largest = std::max(largest, glm::length(Cam().Position() - mode->position));
        // At amplitude 1 each axis may move 0.05 at most, so the furthest point is the corner of a
        // cube, 0.05 * sqrt(3) = 0.0866 away. The 1e-5 allows for rounding.
        EXPECT_LE(glm::length(Cam().Position() - mode->position), 0.05f * std::sqrt(3.0f) + 1e-5f);
    }
    // Catches a shake that respects the bound above only because it never moves.
    EXPECT_GT(largest, 0.001f);
    StepSeconds(0.4f);
    EXPECT_FALSE(shake->IsActive());
    EXPECT_EQ(Cam().Position(), mode->position);
    EXPECT_FLOAT_EQ(shake->Amplitude(), 0.0f);

    // A later weak shake is weak, not as strong as the first one.
    shake->Play(0.01f, 0.5f, 20.0f);
    EXPECT_FLOAT_EQ(shake->Amplitude(), 0.01f);
    for (int i = 0; i < 20; ++i) {
        Step();
        // The bound shrinks with the amplitude, to about 0.01 * 0.0866 = 0.00087.
        EXPECT_LE(glm::length(Cam().Position() - mode->position), 0.01f * 0.05f * std::sqrt(3.0f) + 1e-5f);
    }

    // Overlapping plays keep the longer time and the stronger amplitude; bad input counts as 0.
    shake->Play(0.3f, 1.0f, 10.0f);
    // Shorter and weaker than the running shake, so 0.3 and nearly the full second remain.
    // Frequency is not merged that way: the newest value replaces 10, and -5 is raised to the
    // floor of 0.01.
    shake->Play(0.1f, 0.2f, -5.0f);
    EXPECT_FLOAT_EQ(shake->Amplitude(), 0.3f);
    EXPECT_GT(shake->RemainingTime(), 0.9f);
    EXPECT_FLOAT_EQ(shake->Frequency(), 0.01f);
    shake->Play(std::nanf(""), std::nanf(""), 10.0f);
    EXPECT_FLOAT_EQ(shake->Amplitude(), 0.3f);
}

TEST_F(CameraRigTest, RecoilKicksAddUpAndTheViewReturnsToRest) {
    auto* recoil = rig->GetObject().AddComponent<CameraRecoilModifier>();
    engine::Object* pivot = Create("RecoilPivot");
    recoil->SetPivot(pivot);
    CameraRecoilKick kick;
    kick.recoilCamUp = 2.0f;
    kick.recoilCamSide = 0.0f;
    kick.adsRecoilMultiplier = 0.5f;
    // No frame runs between the kicks, so nothing decays: 2 + 2 = 4, and the kick passed with true
    // adds 2 * 0.5 = 1, giving 5.
    recoil->Kick(kick, false);
    recoil->Kick(kick, false);
    EXPECT_FLOAT_EQ(recoil->Target().x, 4.0f);
    recoil->Kick(kick, true);
    EXPECT_FLOAT_EQ(recoil->Target().x, 5.0f);
    EXPECT_FLOAT_EQ(recoil->Target().y, 0.0f);

    float highest = 0;
    for (int i = 0; i < 10; ++i) {
        Step();
        // RelativePitch is positive downwards, so its negative is the climb. The peak is kept
        // because the view may already be falling back by the tenth frame.
        highest = std::max(highest, -RelativePitch());
    }
    EXPECT_GT(highest, 0.5f);  // the view went up
    EXPECT_LT(engine::QuatAngle(pivot->GetTransform().LocalRotation(), engine::QuatIdentity()), 6.0f);
    EXPECT_GT(engine::QuatAngle(pivot->GetTransform().LocalRotation(), engine::QuatIdentity()), 0.1f);

    StepSeconds(3.0f);
    EXPECT_FALSE(recoil->IsActive());
    EXPECT_LT(engine::QuatAngle(Cam().Rotation(), mode->rotation), 0.01f);
    EXPECT_LT(engine::QuatAngle(pivot->GetTransform().LocalRotation(), engine::QuatIdentity()), 0.01f);
}

TEST_F(CameraRigTest, RecoilSideKickStaysWithinTheWeaponsSpread) {
    auto* recoil = rig->GetObject().AddComponent<CameraRecoilModifier>();
    CameraRecoilKick kick;
    kick.recoilCamSide = 1.5f;
    for (int i = 0; i < 50; ++i) {
        // The target sums over the kicks, so y itself may pass 1.5; only the change made by a
        // single kick is limited.
        Vec3 before{recoil->Target().x, recoil->Target().y, 0};
        recoil->Kick(kick, false);
        EXPECT_LE(std::fabs(recoil->Target().y - before.y), 1.5f);
    }
}

TEST_F(CameraRigTest, ModifierAddedAfterTheRigWasSetUpStillApplies) {
    Step();
    // This object is not part of the rig's hierarchy, so the rig has to count the modifier without
    // searching its own object, and before another frame runs.
    engine::Object* later = Create("WeaponCameraEffects");
    auto* recoil = later->AddComponent<CameraRecoilModifier>();
    EXPECT_EQ(rig->ModifierCount(), 1u);
    CameraRecoilKick kick;
    kick.recoilCamUp = 3.0f;
    recoil->Kick(kick, false);
    Step(3);
    EXPECT_LT(RelativePitch(), -0.1f);

    // One on the rig's own object added late as well, and a destroyed one drops out.
    auto* shake = rig->GetObject().AddComponent<CameraShakeModifier>();
    EXPECT_EQ(rig->ModifierCount(), 2u);
    shake->PlayDefault();
    engine::Destroy(later);
    Step();
    EXPECT_EQ(rig->ModifierCount(), 1u);
}

TEST_F(CameraRigTest, DisabledRigLeavesTheCameraAlone) {
    Step();
    rig->SetEnabled(false);
    // The fixed mode would give (1, 2, 3), so a single write by the rig would show.
    Cam().SetPosition({9, 9, 9});
    Step(2);
    EXPECT_EQ(Cam().Position(), Vec3(9, 9, 9));
}

}  // namespace
