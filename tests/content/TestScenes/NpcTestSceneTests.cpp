/*
 * Two tests play the NPC test scene through a shared fixture template. The first follows one fight
 * in simulated time: the NPC is provoked, shoots the player, is killed by direct damage, leaves a
 * pistol and is removed, and the player then picks the pistol up. Each stage starts from the state
 * the one before it left, so their order matters. The second reads pixels of a drawn frame to see
 * that the NPC stands out from the ground. Both call Build() first, because it fills the pointers
 * they use.
 */
#include <cstdlib>

#include "support/RenderFixture.h"
#include "content/TestScenes/NpcTestScene.h"
#include "engine/Core/Console.h"
#include "engine/Physics/Physics.h"
#include "game/NPC/Gangsters/GangsterController.h"
#include "game/NPC/NpcDroppedWeapon.h"
#include "game/NPC/NpcHealth.h"
#include "game/Core/StimulusBus.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Weapons/RangedWeapon.h"
#include "support/GameDomainReset.h"

using namespace game;
using engine::Vec3;

namespace {

// The base fixture is a parameter so that the same Build and TearDown serve the test that checks
// state and the one that reads frames. Members of the dependent base need this-> or Base:: to be
// found.
template <typename Base>
class NpcRange : public Base {
protected:
    // The base fixture comes down first; the game-wide state is reset after it, so that nothing
    // left there reaches the next test.
    void TearDown() override {
        Base::TearDown();
        testing_support::ResetGameDomainState();
    }
    // Returns void because the ASSERT macros leave the function with a plain return.
    void Build() {
        objects = content::BuildNpcTestScene(this->GetScene());
        ASSERT_NE(objects.player, nullptr);
        ASSERT_NE(objects.npc, nullptr);
        brain = objects.npc->GetComponent<GangsterController>();
        ASSERT_NE(brain, nullptr);
    }
    content::NpcTestSceneObjects objects;
    GangsterController* brain = nullptr;
};

using NpcTestSceneTest = NpcRange<testing_support::NullRenderFixture>;
using NpcTestSceneGpuTest = NpcRange<testing_support::GpuRenderFixture>;

TEST_F(NpcTestSceneTest, TheGangsterShootsThePlayerDiesToHisGunDropsItAndIsRemoved) {
    Build();
    auto* player = objects.player->GetComponent<PlayerState>();
    int hitsOnPlayer = 0;
    // The comparison adds 1 for a bullet and 0 for other damage, so the later checks count
    // gunshots alone.
    player->Damaged.Subscribe(
        [&](const DamageInfo& d, float, float) { hitsOnPlayer += d.type == DamageType::Bullet; });

    // Half turned away at first (the player at the edge of its view); a bullet of the player's
    // striking the ground beside it provokes it: it goes to look, turns to him, aims and shoots.
    objects.npc->GetTransform().SetRotation(engine::Euler(0, 180.0f + 55.0f, 0));
    Step();
    // The impact lies 1 unit aside and 1.5 along z from the NPC, about 1.8 away. The player's
    // transform goes with it as the last argument.
    StimulusBus::Raise(StimulusEvent(StimulusType::Impact, objects.npc->GetTransform().Position() + Vec3(1, 0, -1.5f),
                                     4.0f, &objects.player->GetTransform()));
    StepSeconds(6.0f);
    EXPECT_EQ(brain->CurrentState(), GangsterController::State::Combat);
    EXPECT_TRUE(brain->DebugCanSee());
    // Height is dropped from both vectors, so the angle compares headings alone and must come out
    // under 5 degrees.
    const Vec3 toPlayer = engine::Horizontal(objects.player->GetTransform().Position() -
                                             objects.npc->GetTransform().Position());
    EXPECT_LT(engine::Angle(engine::Horizontal(objects.npc->GetTransform().Forward()), toPlayer), 5.0f);
    EXPECT_GT(hitsOnPlayer, 0);
    EXPECT_TRUE(player->IsAlive());

    // The player's pistol: four hits of 25 kill the 100 hit points.
    auto* controller = objects.player->GetComponent<PlayerWeaponController>();
    ASSERT_NE(controller, nullptr);
    RangedWeapon* pistol = controller->CurrentRanged();
    ASSERT_NE(pistol, nullptr);
    // Held as a Ref because its Get() turns null once the object is gone, which is how the removal
    // is seen below.
    engine::Ref<engine::Object> npc = objects.npc;
    auto* health = objects.npc->GetComponent<NpcHealth>();
    // Four is the most shots fired, and the loop ends early on death. With 24 damage a shot, four
    // would leave 100 - 96 = 4 points and the ASSERT after the loop would fail.
    for (int i = 0; i < 4 && !health->IsDead(); ++i) {
        DamageInfo shot;
        shot.amount = pistol->Data()->Damage();
        shot.type = DamageType::Bullet;
        shot.hitPoint = objects.npc->GetTransform().Position() + Vec3(0, 1.2f, 0);
        shot.hitNormal = {0, 0, 1};
        shot.source = &pistol->GetObject();
        shot.impulse = pistol->Data()->HitForce();
        health->ApplyDamage(shot);
        Step();
    }
    ASSERT_TRUE(health->IsDead());
    const auto drops = GetScene().FindObjectsOfType<NpcDroppedWeapon>();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0]->Weapon()->weaponType, WeaponType::Pistol);
    // Counted after the death, so a later hit would show as a difference.
    const int shotsBefore = hitsOnPlayer;

    // 14 seconds here and 1.5 more below set the window: the body has to vanish between about 14
    // and 15.5 seconds after the death.
    StepSeconds(14.0f);
    EXPECT_TRUE(npc.Get()) << "the body lies there for its delay";
    EXPECT_EQ(hitsOnPlayer, shotsBefore) << "the dead shoot no more";
    StepSeconds(1.5f);
    EXPECT_FALSE(npc.Get());

    // Walking over the pistol gives its rounds to the player's own pistol.
    auto* inventory = controller->inventory.Get();
    // The reserve is read before the pickup, since the check at the end compares against it.
    const int reserveBefore =
        inventory->GetRuntimeState(inventory->FindByType(WeaponType::Pistol).get())->ammoReserve;
    engine::Ref<engine::Object> drop = &drops[0]->GetObject();
    objects.player->GetComponent<FirstPersonController>()->Teleport(
        drop->GetTransform().Position() + Vec3(0, 0.05f, 0), 0.0f);
    // Forty frames leave time for the pickup to happen; the drop must then be gone and the reserve
    // larger.
    Step(40);
    EXPECT_FALSE(drop.Get());
    EXPECT_GT(inventory->GetRuntimeState(inventory->FindByType(WeaponType::Pistol).get())->ammoReserve,
              reserveBefore);
}

TEST_F(NpcTestSceneGpuTest, TheGangsterIsDrawnAhead) {
    Build();
    StepSeconds(1.5f);
    // Setting the variable to a file path asks for a screenshot there, with one extra step for it.
    // Unset, the test runs the same checks.
    if (const char* shot = std::getenv("HARBOR_NPC_SHOT")) {
        renderer->RequestScreenshot(shot);
        Step(1);
    }
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    const engine::Image img = Frame();
    const Vec3 chest = objects.npc->GetTransform().Position() + Vec3(0, 1.3f, 0);
    const Vec3 s = cam->WorldToScreenPoint(chest);
    // A positive z puts the chest in front of the camera; the x and y of a point behind it would
    // prove nothing.
    EXPECT_GT(s.z, 0.0f);
    EXPECT_NEAR(s.x, width * 0.5f, width * 0.1f);
    const engine::Color body = Look(img, *cam, chest);
    // 2.5 units to the side and 1.3 - 1.2 = 0.1 above the height of the NPC's origin, so clear of
    // the body.
    const engine::Color ground = Look(img, *cam, chest + Vec3(2.5f, -1.2f, 0));
    EXPECT_GT(std::abs(body.r - ground.r) + std::abs(body.g - ground.g) + std::abs(body.b - ground.b), 0.1f);
}

}  // namespace
