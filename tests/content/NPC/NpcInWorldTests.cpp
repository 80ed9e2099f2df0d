/*
 * Follows one armed NPC through the built world from spawn to removal. The console command spawns
 * him, six simulated seconds give him time to see, face and shoot the player, and then damage
 * taken from the player's pistol data kills him. After the death the test looks for one dropped
 * weapon and waits for the body to go. The steps build on each other, so their order matters.
 */
#include <string>

#include "content/NPC/ArmedNpcBrain.h"
#include "content/NPC/NpcTemplates.h"
#include "content/Weapons/PlayerWeapons.h"
#include "content/Weapons/WeaponDefinitions.h"
#include "engine/Core/Console.h"
#include "engine/Core/SceneManager.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "game/NPC/NpcDroppedWeapon.h"
#include "game/NPC/NpcHealth.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Weapons/RangedWeapon.h"
#include "support/WorldFixture.h"

using namespace game;
using engine::Vec3;

namespace {

class NpcInWorld : public testing_support::WorldFixture {};

TEST_F(NpcInWorld, ASpawnedGangsterTurnsShootsDiesToThePlayersGunDropsItAndIsRemoved) {
    engine::Scene& scene = engine::SceneManager::Active();
    auto* player = scene.FindObjectOfType<PlayerState>();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(content::EquipPlayerWeapons(player->GetObject()));
    auto* weapons = player->GetComponent<PlayerWeaponController>();
    weapons->AddAndEquip(content::WeaponDefinition(WeaponType::Pistol));
    int hitsOnPlayer = 0;
    // The comparison adds 1 for a bullet and 0 for other damage, so only gunfire counts as a hit.
    player->Damaged.Subscribe(
        [&](const DamageInfo& d, float, float) { hitsOnPlayer += d.type == DamageType::Bullet; });

    const std::string answer = engine::Console::Execute("spawn gangster");
    ASSERT_NE(answer.find("spawned 1 gangster"), std::string::npos) << answer;
    // The city has people of its own: the gangster is the one armed guard.
    auto* brain = scene.FindObjectOfType<content::ArmedNpcBrain>();
    ASSERT_NE(brain, nullptr);
    auto* npcHealth = brain->GetComponent<NpcHealth>();
    ASSERT_NE(npcHealth, nullptr);
    ASSERT_TRUE(brain->Agent() && brain->Agent()->IsOnNavMesh());

    StepSeconds(6.0f);
    EXPECT_EQ(brain->CurrentState(), content::ArmedNpcBrain::State::Combat);
    EXPECT_TRUE(brain->DebugCanSee()) << brain->DebugLosHitName();
    const Vec3 toPlayer =
        engine::Horizontal(player->GetTransform().Position() - brain->GetTransform().Position());
    EXPECT_LT(engine::Angle(engine::Horizontal(brain->GetTransform().Forward()), toPlayer), 10.0f);
    EXPECT_GT(hitsOnPlayer, 0);

    // The Ref is taken while he is alive because it reads as null once the object is gone, which a
    // raw pointer could not show.
    engine::Ref<engine::Object> npc = &brain->GetObject();
    RangedWeapon* pistol = weapons->CurrentRanged();
    ASSERT_NE(pistol, nullptr);
    // Damage goes straight to NpcHealth, so aim plays no part. The limit of eight shots ends the
    // loop even if he survives, and the assertion after it then fails.
    for (int i = 0; i < 8 && !npcHealth->IsDead(); ++i) {
        DamageInfo shot;
        shot.amount = pistol->Data()->Damage();
        shot.type = DamageType::Bullet;
        shot.hitPoint = npc->GetTransform().Position() + Vec3(0, 1.2f, 0);
        shot.hitNormal = glm::normalize(-toPlayer);
        shot.source = &pistol->GetObject();
        shot.impulse = pistol->Data()->HitForce();
        npcHealth->ApplyDamage(shot);
        Step();
    }
    ASSERT_TRUE(npcHealth->IsDead());
    EXPECT_EQ(scene.FindObjectsOfType<NpcDroppedWeapon>().size(), 1u);
    // The two waits bracket the removal: the body is still there 14.5 seconds after the death and
    // gone one second later.
    StepSeconds(14.5f);
    EXPECT_TRUE(npc.Get());
    StepSeconds(1.0f);
    EXPECT_FALSE(npc.Get());
}

}  // namespace
