// One crime followed through the real city, headless: a shot at a pedestrian makes the player
// wanted, an officer chases and arrests him, he pays for his release and walks out of the police
// station; then a killed officer brings the eliminate level, officers shoot him dead, and he
// pays the hospital and comes back with full health and no wanted level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/NPC/NpcTemplates.h"
#include "content/NPC/Pedestrians/PedestrianContent.h"
#include "content/Weapons/PlayerWeapons.h"
#include "content/Weapons/WeaponDefinitions.h"
#include "engine/Core/SceneManager.h"
#include "engine/UI/Text.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/PedestrianController.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/UI/HUDController.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "game/Weapons/RangedWeapon.h"
#include "support/WorldFixture.h"

using namespace game;
using engine::Vec3;

namespace {

class RoadOfOneCrime : public testing_support::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        if (HasFatalFailure()) return;
        scene = &engine::SceneManager::Active();
        player = scene->FindObjectOfType<PlayerState>();
        ASSERT_NE(player, nullptr);
        wanted = WantedSystem::Instance();
        ASSERT_NE(wanted, nullptr);
        hud = scene->FindObjectOfType<HUDController>();
        ASSERT_NE(hud, nullptr);
        weapons = player->GetComponent<PlayerWeaponController>();
        ASSERT_NE(weapons, nullptr);
        weapons->AddAndEquip(content::WeaponDefinition(WeaponType::Pistol));
        Step(40);  // the pistol is drawn
        notifications = UserNotificationBus::Raised.Subscribe(
            [this](const UserNotificationRequest& r) { messages.push_back(r.Message); });
    }
    void TearDown() override {
        UserNotificationBus::Raised.Unsubscribe(notifications);
        WorldFixture::TearDown();
    }

    // Puts the player at a named point facing along +z of the point and returns his feet.
    Vec3 StandAt(const char* pointName) {
        engine::Object* point = scene->FindObject(pointName);
        EXPECT_NE(point, nullptr) << pointName;
        if (!point) return Vec3(0.0f);
        auto* fpc = player->GetComponent<FirstPersonController>();
        const Vec3 forward = engine::Horizontal(point->GetTransform().Forward());
        const float yaw = std::atan2(forward.x, forward.z) * 57.29578f;
        fpc->Teleport(point->GetTransform().Position(), yaw);
        Step(2);
        return player->GetTransform().Position();
    }
    Vec3 Ahead(float metres) const {
        return player->GetTransform().Position() + engine::Horizontal(player->GetTransform().Forward()) * metres;
    }
    WantedLevel Level() const { return wanted->GetWantedLevelFor(&player->GetObject()); }
    // Steps until the condition holds or the time runs out; true when it held.
    template <typename Pred>
    bool StepUntil(float seconds, Pred pred) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }
    std::string GameOverText() const { return hud->GameOver().gameOverText ? hud->GameOver().gameOverText->text : std::string(); }
    bool HasMessage(const std::string& text) const {
        for (const auto& m : messages) {
            if (m == text) return true;
        }
        return false;
    }

    engine::Scene* scene = nullptr;
    PlayerState* player = nullptr;
    WantedSystem* wanted = nullptr;
    HUDController* hud = nullptr;
    PlayerWeaponController* weapons = nullptr;
    std::vector<std::string> messages;
    engine::EventHandle notifications = 0;
};

TEST_F(RoadOfOneCrime, AShotPedestrianEndsInAnArrestAPaidReleaseAndAWalkOutOfThePoliceStation) {
    StandAt("PlayerStart");
    player->SetMoney(1000);

    // A pedestrian in the line of fire and an officer across the street who hears the shot.
    PedestrianPool* pool = PedestrianPool::Instance();
    ASSERT_NE(pool, nullptr);
    INpcBrain* victimBrain = pool->Get(content::PedestrianProfiles().front(), Ahead(6.0f));
    ASSERT_NE(victimBrain, nullptr);
    auto* victim = dynamic_cast<PedestrianController*>(victimBrain);
    ASSERT_NE(victim, nullptr);
    const content::NpcKind* copKind = content::FindNpcKind("cop");
    ASSERT_NE(copKind, nullptr);
    engine::Object* copObject = content::SpawnNpc(*copKind, Ahead(9.0f) + Vec3(4.0f, 0, 0), 180.0f);
    ASSERT_NE(copObject, nullptr);
    auto* cop = copObject->GetComponent<CopController>();
    ASSERT_NE(cop, nullptr);
    Step(2);
    ASSERT_EQ(Level(), WantedLevel::None);

    // The shot: the crime raises the level, the noise sends the pedestrian running.
    RangedWeapon* pistol = weapons->CurrentRanged();
    ASSERT_NE(pistol, nullptr);
    pistol->TryFire();
    Step(2);
    EXPECT_EQ(Level(), WantedLevel::Arrest);
    EXPECT_EQ(victim->CurrentState(), PedestrianController::State::Flee);

    // The officer comes, presses the arrest and the player is busted.
    ASSERT_TRUE(StepUntil(20.0f, [&] { return player->IsRecoveryFlowActive(); }))
        << "cop state " << CopStateName(cop->CurrentState()) << ", arrest progress "
        << wanted->GetArrestProgress(&player->GetObject());
    EXPECT_EQ(GameOverText(), "BUSTED");
    EXPECT_EQ(Level(), WantedLevel::None);
    EXPECT_EQ(player->Mode(), PlayerMode::OnFoot);

    // The choice comes up after the camera sequence; paying releases him at the police point.
    ASSERT_TRUE(StepUntil(6.0f, [&] { return player->IsWaitingForRecoveryChoice(); }));
    player->HandleRecoveryPrimarySelected();
    Step(2);
    EXPECT_FALSE(player->IsRecoveryFlowActive());
    EXPECT_EQ(player->Dollars(), 750);
    EXPECT_TRUE(HasMessage("Released from custody"));
    engine::Object* arrestPoint = wanted->playerArrestPoint.Get();
    ASSERT_NE(arrestPoint, nullptr);
    EXPECT_LT(glm::length(engine::Horizontal(player->GetTransform().Position() - arrestPoint->GetTransform().Position())), 0.5f);
    EXPECT_EQ(Level(), WantedLevel::None);
    EXPECT_FALSE(hud->IsHiddenForGameOver());
}

TEST_F(RoadOfOneCrime, AKilledOfficerBringsTheEliminateLevelDeathAndAPaidHospitalRespawn) {
    StandAt("PlayerStart");
    player->SetMoney(1000);
    const content::NpcKind* copKind = content::FindNpcKind("cop");
    ASSERT_NE(copKind, nullptr);

    // An officer shot dead by the player's pistol: a kill is an eliminate crime.
    engine::Object* victimCop = content::SpawnNpc(*copKind, Ahead(5.0f), 180.0f);
    ASSERT_NE(victimCop, nullptr);
    engine::Object* shooterA = content::SpawnNpc(*copKind, Ahead(12.0f) + Vec3(3.0f, 0, 0), 180.0f);
    engine::Object* shooterB = content::SpawnNpc(*copKind, Ahead(12.0f) - Vec3(3.0f, 0, 0), 180.0f);
    ASSERT_TRUE(shooterA && shooterB);
    Step(2);
    auto* victimHealth = victimCop->GetComponent<NpcHealth>();
    ASSERT_NE(victimHealth, nullptr);
    RangedWeapon* pistol = weapons->CurrentRanged();
    ASSERT_NE(pistol, nullptr);
    for (int i = 0; i < 20 && !victimHealth->IsDead(); ++i) {
        DamageInfo shot;
        shot.amount = pistol->Data()->Damage();
        shot.type = DamageType::Bullet;
        shot.hitPoint = victimCop->GetTransform().Position() + Vec3(0, 1.2f, 0);
        shot.hitNormal = engine::SafeNormalize(engine::Horizontal(victimCop->GetTransform().Position() - player->GetTransform().Position()));
        shot.source = &pistol->GetObject();
        shot.impulse = pistol->Data()->HitForce();
        victimHealth->ApplyDamage(shot);
        Step();
    }
    ASSERT_TRUE(victimHealth->IsDead());
    Step(2);
    EXPECT_GE(Level(), WantedLevel::Eliminate);

    // The officers fight to kill; the player dies and sees "WASTED".
    ASSERT_TRUE(StepUntil(60.0f, [&] { return player->Mode() == PlayerMode::Dead; }))
        << "health " << player->Health() << ", armor " << player->Armor();
    EXPECT_TRUE(player->IsRecoveryFlowActive());
    EXPECT_EQ(GameOverText(), "WASTED");

    ASSERT_TRUE(StepUntil(6.0f, [&] { return player->IsWaitingForRecoveryChoice(); }));
    player->HandleRecoveryPrimarySelected();
    Step(2);
    EXPECT_FALSE(player->IsRecoveryFlowActive());
    EXPECT_EQ(player->Dollars(), 900);
    EXPECT_TRUE(HasMessage("Respawned in hospital"));
    EXPECT_EQ(player->Mode(), PlayerMode::OnFoot);
    EXPECT_FLOAT_EQ(player->Health(), player->MaxHealth());
    EXPECT_FLOAT_EQ(player->Armor(), 0.0f);
    EXPECT_EQ(Level(), WantedLevel::None);
    // Back at one of the hospitals.
    engine::Object* hospitals = scene->FindObject("HospitalRespawnPoint");
    ASSERT_NE(hospitals, nullptr);
    float nearest = 1e9f;
    for (engine::Transform* child : hospitals->GetTransform().Children()) {
        nearest = std::min(nearest, glm::length(engine::Horizontal(player->GetTransform().Position() - child->Position())));
    }
    EXPECT_LT(nearest, 0.5f);
}

}  // namespace
