// Blood marks under a wounded character on the real engine: how many a hit leaves, the
// smallest hit and the cooldown, the blood toggle, and marks landing on the ground.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/Core/StateDump.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Platform/SettingsStore.h"
#include "engine/Rendering/Decal.h"
#include "engine/Rendering/Material.h"
#include "game/Core/DamageInfo.h"
#include "game/Effects/BloodDropSpawner.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/ViolenceSettings.h"
#include "support/SceneFixture.h"

namespace {

using namespace testing_support;
using engine::Vec3;
using game::BloodDropSpawner;

// Puts a spawner under a player on flat ground, with a settings file of its own for each test.
// Burst and mark counts are static, so they are reset before and after; the tests compare them
// with plain numbers.
class BloodDropSpawnerTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The process id and the test name keep runs at the same time from sharing a file, and a
        // leftover file is removed before use.
        settingsFile_ = std::filesystem::temp_directory_path() /
                        ("h_blood_settings_" + std::to_string(::getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        std::filesystem::remove(settingsFile_);
        // The temporary store goes in before the violence settings are reset, so what they read or
        // write afterwards stays in the test's own file.
        engine::SettingsStore::SetInstanceForTests(std::make_unique<engine::SettingsStore>(settingsFile_));
        game::ViolenceSettings::ResetDomainState();
        BloodDropSpawner::ResetDomainState();

        engine::Object* ground = Create("Ground");
        // The box is 1 high and centred at -0.5, which puts its top at y = 0, the height the marks
        // are measured from.
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>(Vec3(20, 1, 20));
        // The player as a bare character: his damage event drives the spawner under him.
        player_ = Create("Player");
        player_->GetTransform().SetPosition({0, 0, 0});
        state_ = player_->AddComponent<game::PlayerState>();
        // The spawner hangs below the player, and that parent link is what ties it to his damage
        // event.
        engine::Object* fx = Create("Blood", &player_->GetTransform());
        spawner_ = fx->AddComponent<BloodDropSpawner>();
        spawner_->decalMaterials = {engine::Material::Create(engine::ShaderKind::Lit, engine::Color::Red, "Blood")};
        Step();
    }
    void TearDown() override {
        // The scene goes first, while the settings its objects may use still stand; the file goes
        // last, after the store that uses it.
        SceneFixture::TearDown();
        BloodDropSpawner::ResetDomainState();
        game::ViolenceSettings::ResetDomainState();
        engine::SettingsStore::ResetInstanceForTests();
        std::filesystem::remove(settingsFile_);
    }
    static game::DamageInfo Hit(float amount) {
        game::DamageInfo info;
        info.amount = amount;
        info.type = game::DamageType::Bullet;
        info.hitPoint = {0.2f, 1.3f, 0.1f};
        return info;
    }
    // Counts the decals in the scene itself, as a check on the spawner's own LiveMarks.
    int Marks() { return static_cast<int>(GetScene().FindObjectsOfType<engine::Decal>().size()); }

    engine::Object* player_ = nullptr;
    game::PlayerState* state_ = nullptr;
    BloodDropSpawner* spawner_ = nullptr;

private:
    std::filesystem::path settingsFile_;
};

// The counts fit a line from 2 drops at 2 damage to 4 at 25, held at 4 beyond. 7.75 gives exactly
// 2.5 and falls to 2, while 19.25 gives 3.5 and rises to 4.
TEST_F(BloodDropSpawnerTest, TheDropCountRisesWithTheDamageRoundingHalvesToEven) {
    struct Case {
        float amount;
        int drops;
    } cases[] = {{2.0f, 2}, {7.75f, 2}, {7.8f, 3}, {19.2f, 3}, {19.25f, 4}, {25.0f, 4}, {500.0f, 4}};
    for (const Case& c : cases) EXPECT_EQ(spawner_->DropCount(c.amount), c.drops) << c.amount;
}

TEST_F(BloodDropSpawnerTest, AHitLeavesMarksOnTheGroundAroundIt) {
    // 30 is past the top of the range, so the burst has its full 4 drops.
    spawner_->OnDamaged(Hit(30.0f), 30.0f);
    Step();
    ASSERT_EQ(Marks(), 4);
    for (engine::Decal* d : GetScene().FindObjectsOfType<engine::Decal>()) {
        const Vec3 p = d->GetTransform().Position();
        EXPECT_NEAR(p.y, 0.01f, 1e-3f);  // on the ground, just above it
        // Measured on the ground from the x and z of the hit point, not from the player's feet.
        EXPECT_LE(glm::length(engine::Vec2(p.x - 0.2f, p.z - 0.1f)), spawner_->spawnRadius + 1e-4f);
        EXPECT_NEAR(d->GetTransform().Forward().y, -1.0f, 1e-4f);  // facing down into it
    }
    EXPECT_EQ(BloodDropSpawner::LiveMarks(), 4);
    const engine::DumpValue dump = engine::StateDump::Collect();
    // The state dump must report the same number as the spawner's counter.
    EXPECT_EQ(*dump.AsObject()->at("impacts").AsObject()->at("bloodMarks").AsNumber(), 4.0);
}

// Each refusal is set up so that just one rule can cause it.
TEST_F(BloodDropSpawnerTest, SmallHitsHitsWithinTheCooldownAndBloodOffLeaveNothing) {
    spawner_->OnDamaged(Hit(1.5f), 1.5f);
    EXPECT_EQ(BloodDropSpawner::TotalBursts(), 0);

    spawner_->OnDamaged(Hit(10.0f), 10.0f);
    spawner_->OnDamaged(Hit(10.0f), 10.0f);  // within 0.1 s of the first burst
    EXPECT_EQ(BloodDropSpawner::TotalBursts(), 1);
    StepSeconds(0.15f);
    spawner_->OnDamaged(Hit(10.0f), 10.0f);
    EXPECT_EQ(BloodDropSpawner::TotalBursts(), 2);

    game::ViolenceSettings::SetDisableBlood(true);
    // Waits out the cooldown again, so that the toggle alone explains the missing burst.
    StepSeconds(0.15f);
    // Read after the wait, when the earlier bursts have left their marks, so any new one would
    // show.
    const int before = Marks();
    spawner_->OnDamaged(Hit(30.0f), 30.0f);
    Step();
    EXPECT_EQ(BloodDropSpawner::TotalBursts(), 2);
    EXPECT_EQ(Marks(), before);
}

// Goes through the player's damage instead of calling OnDamaged, which proves that the spawner
// listens to him and stops once disabled.
TEST_F(BloodDropSpawnerTest, ThePlayersDamageReachesTheSpawnerUntilItIsDisabled) {
    state_->ApplyDamage(Hit(20.0f));
    EXPECT_EQ(BloodDropSpawner::TotalBursts(), 1);
    spawner_->SetEnabled(false);
    // Without this wait the cooldown could hide a spawner that was still listening.
    StepSeconds(0.15f);
    state_->ApplyDamage(Hit(20.0f));
    EXPECT_EQ(BloodDropSpawner::TotalBursts(), 1);
}

}  // namespace
