/*
 * Takes the built player through death and through arrest, and checks what each leaves in the
 * scene, on the HUD and in his wallet. The fixture puts together a ground box, two hospital
 * points, the HUD and the player in code, and the tests then act on the player's PlayerState and
 * read the results from the figures it spawns and from the HUD. Input, resources, UI screens and
 * settings outlive a scene, so they are reset around the tests.
 */
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "content/Player/PlayerBuilder.h"
#include "content/UI/WorldHud.h"
#include "content/World/GameLayers.h"
#include "engine/Animation/Animator.h"
#include "engine/Animation/HumanoidRig.h"
#include "engine/Input/Input.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Platform/Resources.h"
#include "engine/Platform/SettingsStore.h"
#include "engine/UI/Button.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiScreen.h"
#include "game/Core/Physics/RagdollController.h"
#include "game/Player/PlayerState.h"
#include "game/UI/HUDController.h"
#include "support/SceneFixture.h"

namespace {

using engine::Vec3;

// The World's player, HUD, ground and hospitals: what the recovery finds in the real scene.
class PlayerRecoveryContentTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::Input::State().Reset();
        engine::Resources::ResetForTests();
        engine::UiScreen::Reset();
        settings_ = std::filesystem::temp_directory_path() /
                    ("h_recovery_content_" + std::to_string(::getpid()) + ".json");
        engine::SettingsStore::SetInstanceForTests(std::make_unique<engine::SettingsStore>(settings_));
        content::GameLayers::Apply();

        engine::Object* ground = Create("Ground");
        ground->SetLayer(content::GameLayers::Ground);
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>(Vec3(200, 1, 200));
        // The hospitals are children of this one object, and the death test expects the player
        // back at exactly one of their two positions.
        engine::Object* hospitals = Create("HospitalRespawnPoint");
        for (Vec3 p : {Vec3(30, 0, 0), Vec3(-30, 0, 40)}) {
            Create("Hospital", &hospitals->GetTransform())->GetTransform().SetPosition(p);
        }
        hud = content::BuildWorldHud(GetScene());
        player = content::BuildPlayer(GetScene(), {0, 0.05f, 0}, 0.0f);
        state = player->GetComponent<game::PlayerState>();
        // Ten frames for the player to settle from the 5 cm he is built above the ground.
        Step(10);
    }
    void TearDown() override {
        engine::Input::State().Reset();
        SceneFixture::TearDown();
        engine::Physics::ResetSettings();
        engine::SettingsStore::ResetInstanceForTests();
        engine::Resources::ResetForTests();
        std::filesystem::remove(settings_);
    }

    game::HUDController* hud = nullptr;
    // These point into the scene and are not owned here, so they are valid only until
    // SceneFixture::TearDown.
    engine::Object* player = nullptr;
    game::PlayerState* state = nullptr;
    std::filesystem::path settings_;
};

TEST_F(PlayerRecoveryContentTest, DeathThrowsTheRagdollAndTheHospitalTakesHimBack) {
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->recoveryConfig.has_value());
    EXPECT_EQ(state->HospitalRespawnCost(), 100);
    EXPECT_EQ(state->ArrestReleaseCost(), 250);
    state->SetMoney(1000);

    game::DamageInfo shot;
    // One hit has to kill: the ragdoll is fetched with no step in between, so it must be spawned
    // within ApplyDamage itself.
    shot.amount = 500;
    shot.hitNormal = Vec3(0, 0, 1);
    shot.impulse = 40;
    state->ApplyDamage(shot);
    game::RagdollController* ragdoll = state->SpawnedRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_TRUE(ragdoll->IsRagdoll());
    EXPECT_GE(ragdoll->Bodies().size(), 11u);
    // A kinematic body ignores gravity and impulses, so a single one left that way would hold part
    // of the figure in the air.
    for (auto& b : ragdoll->Bodies()) EXPECT_FALSE(b->IsKinematic());
    auto* rig = ragdoll->GetComponentInChildren<engine::HumanoidRig>(true);
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->BoneObject(engine::HumanoidBone::Hips)->Layer(), content::GameLayers::Ragdoll);

    // The body falls where the player stood and lies on the ground.
    StepSeconds(3.0f);
    const Vec3 hips = rig->BoneObject(engine::HumanoidBone::Hips)->GetTransform().Position();
    // Hips this low mean the body is lying down and not propped upright, and the 3 m limit keeps
    // the throw near the origin, where the player stood.
    EXPECT_LT(hips.y, 0.6f);
    EXPECT_LT(glm::length(engine::Horizontal(hips)), 3.0f);

    // Together with the 3 s above, the choice must be up 4.4 s after the shot.
    StepSeconds(1.4f);
    ASSERT_TRUE(state->IsWaitingForRecoveryChoice());
    ASSERT_TRUE(hud->GameOver().deathRespawnAdButton->GetObject().ActiveSelf());  // the free option is offered
    hud->GameOver().deathRespawnHospitalButton->Press();
    // The 1000 set at the start less the hospital's 100, taken as soon as the button is pressed.
    EXPECT_EQ(state->Dollars(), 900);
    const Vec3 at = player->GetTransform().Position();
    // Either hospital will do. The distance includes height, and 1 cm is enough because no frame
    // runs between the press and this reading, so the player has not moved since.
    const bool atAHospital =
        glm::distance(at, Vec3(30, 0, 0)) < 0.01f || glm::distance(at, Vec3(-30, 0, 40)) < 0.01f;
    EXPECT_TRUE(atAHospital) << at.x << " " << at.y << " " << at.z;
}

TEST_F(PlayerRecoveryContentTest, TheArrestedFigureTakesTheHandcuffedPose) {
    // No arresting officer is given; the figure must still appear at once, before any frame runs.
    state->ArrestAt(nullptr);
    engine::Object* figure = state->SpawnedArrestedNpc();
    ASSERT_NE(figure, nullptr);
    auto* animator = figure->GetComponentInChildren<engine::Animator>(true);
    ASSERT_NE(animator, nullptr);
    // A second for the animator to reach its state, as the figure is read right after it is
    // spawned.
    StepSeconds(1.0f);
    EXPECT_TRUE(animator->IsInState(0, "Arrested"));
    EXPECT_EQ(hud->GameOver().gameOverText->text, "BUSTED");
}

}  // namespace
