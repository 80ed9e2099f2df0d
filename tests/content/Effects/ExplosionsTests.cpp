#include <cmath>
#include <string>
#include <vector>

#include "content/Effects/Explosions.h"
#include "content/NPC/NpcTemplates.h"
#include "engine/Core/Console.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Rendering/ParticleSystem.h"
#include "game/Core/Explosion/ExplosionSystem.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/NpcRagdollController.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "support/WorldFixture.h"

using engine::Vec3;

namespace {

class ExplosionsInWorld : public testing_support::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        content::RegisterExplosionContent();
    }
};

TEST_F(ExplosionsInWorld, TheCommandRefusesRadiiItCannotUseWithItsUsage) {
    for (const char* line : {"explode nan", "explode 0.5", "explode 31", "explode 5x", "explode 4 4"}) {
        SCOPED_TRACE(line);
        const auto results = engine::Console::Run(line);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].refused);
        EXPECT_NE(results[0].output.find("usage: explode [radius]"), std::string::npos) << results[0].output;
    }
    EXPECT_EQ(game::ExplosionSystem::ExplosionCount(), 0);
}

// Civilians in front of the player: those near the blast die and lie limp where it threw them,
// those at its edge are knocked down and get up; the blast shows its effect and fills the dump.
TEST_F(ExplosionsInWorld, ABlastKillsAndThrowsTheNearAndKnocksDownTheFarWhoGetUp) {
    engine::Scene& scene = engine::SceneManager::Active();
    auto* player = scene.FindObjectOfType<game::PlayerState>();
    ASSERT_NE(player, nullptr);
    player->GetComponent<game::FirstPersonController>()->Teleport({-9.5f, 0.15f, -2.0f}, 180.0f);
    Step(2);
    ASSERT_FALSE(engine::Console::Run("spawn civilian 5")[0].refused);
    Step(30);
    std::vector<game::NpcHealth*> civilians;
    for (game::NpcHealth* h : scene.FindObjectsOfType<game::NpcHealth>()) {
        if (h->GetObject().Name().rfind("civilian_", 0) == 0) civilians.push_back(h);
    }
    ASSERT_EQ(civilians.size(), 5u);
    // Back off 4 m: the blast (8 m ahead) goes off 5 m short of the civilians, within reach.
    player->GetComponent<game::FirstPersonController>()->Teleport({-9.5f, 0.15f, 2.0f}, 180.0f);
    Step(2);

    const auto answer = engine::Console::Run("explode 8");
    ASSERT_FALSE(answer[0].refused) << answer[0].output;
    const game::ExplosionReport* last = game::ExplosionSystem::LastExplosion();
    ASSERT_NE(last, nullptr);
    EXPECT_GE(last->damaged, 5);
    Step();
    EXPECT_NE(scene.FindObject("Explosion", false), nullptr);  // the flash, fireball and smoke

    int dead = 0, down = 0;
    for (game::NpcHealth* h : civilians) {
        auto* r = h->GetComponent<game::NpcRagdollController>();
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->IsRagdoll()) << h->GetObject().Name();
        (h->IsDead() ? dead : down) += 1;
    }
    EXPECT_EQ(dead + down, 5);
    EXPECT_GT(down, 0);  // 5 m and more from the blast: 45 damage at most of 60

    StepSeconds(8.0f);
    for (game::NpcHealth* h : civilians) {
        auto* r = h->GetComponent<game::NpcRagdollController>();
        EXPECT_EQ(r->IsRagdoll(), h->IsDead()) << h->GetObject().Name();
        if (!h->IsDead()) {
            EXPECT_EQ(r->GetUpCount(), 1);
        }
    }

    engine::DumpValue dump = engine::StateDump::Collect();
    ASSERT_NE(dump["explosions"]["count"].AsNumber(), nullptr);
    EXPECT_EQ(*dump["explosions"]["count"].AsNumber(), 1.0);
    ASSERT_NE(dump["ragdolls"]["limpDead"].AsNumber(), nullptr);
    EXPECT_EQ(*dump["ragdolls"]["limpDead"].AsNumber(), static_cast<double>(dead));
}

TEST(ExplosionShake, FallsOffWithDistanceToNothingAtItsReach) {
    EXPECT_FLOAT_EQ(content::ExplosionShake(0.0f, 8.0f), 2.5f);
    EXPECT_FLOAT_EQ(content::ExplosionShake(20.0f, 8.0f), 2.5f * 0.5f);  // reach 40 m: 5 radii
    EXPECT_FLOAT_EQ(content::ExplosionShake(40.0f, 8.0f), 0.0f);
    EXPECT_FLOAT_EQ(content::ExplosionShake(15.0f, 2.0f), 2.5f * 0.5f);  // at least 30 m
    EXPECT_FLOAT_EQ(content::ExplosionShake(std::nanf(""), 8.0f), 0.0f);
}

}  // namespace
