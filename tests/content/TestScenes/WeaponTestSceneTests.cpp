/*
 * The weapon test scene is built, a shotgun put in the player's hands, and then either a shot is
 * fired at a target or the picture is examined. Build() comes first in both tests, since it finds
 * the weapon controller and equips the gun they use. The drawing test compares one world point in
 * two frames, with weapons active and then inactive, so a change of colour there shows that the
 * gun was drawn.
 */
#include <cmath>
#include <cstdlib>

#include "support/RenderFixture.h"
#include "content/TestScenes/WeaponTestScene.h"
#include "content/Weapons/WeaponDefinitions.h"
#include "engine/Core/Console.h"
#include "engine/Physics/Physics.h"
#include "game/Core/Damage/Health.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Weapons/RangedWeapon.h"
#include "game/Weapons/WeaponView.h"

using namespace game;

namespace {

template <typename Base>
class WeaponRange : public Base {
protected:
    // Console, physics settings and ranged weapon state are shared beyond the scene, so they are
    // put back after the base fixture has come down.
    void TearDown() override {
        Base::TearDown();
        engine::Console::Reset();
        engine::Physics::ResetSettings();
        RangedWeapon::ResetRuntimeState();
    }
    void Build() {
        player = content::BuildWeaponTestScene(this->GetScene());
        controller = player->GetComponent<PlayerWeaponController>();
        ASSERT_NE(controller, nullptr);
        // Half a second runs before the shotgun is equipped, so the scene's own start does not
        // fall together with the change of weapon.
        this->StepSeconds(0.5f);
        controller->AddAndEquip(content::WeaponDefinition(WeaponType::Shotgun));
        ASSERT_NE(controller->CurrentRanged(), nullptr);
    }
    engine::Object* player = nullptr;
    PlayerWeaponController* controller = nullptr;
};

using WeaponTestSceneTest = WeaponRange<testing_support::NullRenderFixture>;
using WeaponTestSceneGpuTest = WeaponRange<testing_support::GpuRenderFixture>;

TEST_F(WeaponTestSceneTest, ThePlayerCarriesEveryWeaponAndHisShotsHurtTheTargets) {
    Build();
    EXPECT_EQ(player->GetComponent<PlayerWeaponInventory>()->Count(), 5);
    game::Health* ahead = nullptr;  // the middle target stands straight ahead
    for (game::Health* h : GetScene().FindObjectsOfType<game::Health>()) {
        // The target is chosen by its x position, within 0.1 of the centre line, not by its place
        // in the list.
        if (std::fabs(h->GetTransform().Position().x) < 0.1f) ahead = h;
    }
    ASSERT_NE(ahead, nullptr);
    // No step follows the shot, so the damage has to be dealt within TryFire itself.
    controller->CurrentRanged()->TryFire();
    EXPECT_LT(ahead->CurrentHealth(), ahead->MaxHealth());
}

TEST_F(WeaponTestSceneGpuTest, TheGunIsDrawnInTheLowerRightOfTheView) {
    Build();
    engine::Camera* cam = controller->playerCamera.Get();
    ASSERT_NE(cam, nullptr);
    engine::Object* gun = player->GetComponent<WeaponView>()->CurrentInstance();
    ASSERT_NE(gun, nullptr);
    // A point 0.08 ahead of the gun's origin. It is kept as a value because the second picture is
    // sampled at the same place after the weapons are switched off.
    const engine::Vec3 point = gun->GetTransform().Position() + gun->GetTransform().Forward() * 0.08f;
    Step(2);
    if (const char* shot = std::getenv("HARBOR_WEAPON_SHOT")) {
        controller->CurrentRanged()->TryFire();
        renderer->RequestScreenshot(shot);
        Step(1);
    }
    const engine::Image armed = Frame();
    const engine::Vec3 s = cam->WorldToScreenPoint(point);
    EXPECT_GT(s.x, width * 0.5f) << "right of centre";
    // Screen y grows upwards, so below the centre means a smaller value.
    EXPECT_LT(s.y, height * 0.5f) << "below centre";
    const engine::Color withGun = Look(armed, *cam, point);

    controller->SetWeaponsActive(false);
    Step(2);
    const engine::Image bare = Frame();
    const engine::Color without = Look(bare, *cam, point);
    const float diff = std::fabs(withGun.r - without.r) + std::fabs(withGun.g - without.g) +
                       std::fabs(withGun.b - without.b);
    EXPECT_GT(diff, 0.1f) << "the pistol covers what is behind it";
}

}  // namespace
