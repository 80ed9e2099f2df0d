/*
 * Checks the player that content::BuildPlayer assembles, first on a bare ground box and then in
 * the MovementTest scene, by comparing positions, angles, prompts and lost health with worked-out
 * numbers. Input comes from text scripts: each is parsed into a backend, and the shared input
 * state is updated from it just before every simulated frame, so a press acts in the frame it is
 * due. Because input and settings are shared by the whole process, the fixture resets the one and
 * swaps the other around each test.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "support/SceneFixture.h"
#include "content/Player/PlayerBuilder.h"
#include "content/TestScenes/MovementTestScene.h"
#include "content/World/GameLayers.h"
#include "engine/Core/StateDump.h"
#include "engine/Input/Input.h"
#include "engine/Input/ScriptedInputBackend.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Physics.h"
#include "engine/Platform/SettingsStore.h"
#include "engine/Rendering/Camera.h"
#include "engine/UI/Text.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/Effects/BloodDropSpawner.h"
#include "game/CameraSystem/CameraRecoilModifier.h"
#include "game/CameraSystem/CameraShakeModifier.h"
#include "game/Interaction/DoorInteractable.h"
#include "game/Interaction/PlayerInteractor.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/World/Surface.h"

namespace {

class PlayerBuilderTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::Input::State().Reset();
        // The process id keeps test processes running side by side off each other's file. Tests
        // within one process share the path, which is why TearDown deletes it.
        settings_ = std::filesystem::temp_directory_path() /
                    ("h_move_builder_" + std::to_string(::getpid()) + ".json");
        engine::SettingsStore::SetInstanceForTests(std::make_unique<engine::SettingsStore>(settings_));
        content::GameLayers::Apply();
    }
    void TearDown() override {
        engine::Input::State().Reset();
        // The scene goes while the test's settings store is still installed, and the file is
        // deleted last, after that store has been replaced.
        SceneFixture::TearDown();
        engine::Physics::ResetSettings();
        engine::SettingsStore::ResetInstanceForTests();
        std::filesystem::remove(settings_);
    }
    // Plays a script the way the game does: input first in every frame, on the run's clock.
    void Play(const std::string& script, float seconds) {
        std::string error;
        auto backend = engine::ScriptedInputBackend::Parse(script, error);
        // A failed ASSERT in a helper leaves only the helper: the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(backend) << error;
        // Adding a half rounds to the nearest frame; plain truncation would drop one whenever the
        // product lands just under a whole number. A length of 1/60 s gives 1.5 and so exactly one
        // frame.
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        // The clock starts at zero on every call, so the times in a script count from its own Play
        // and not from the start of the test.
        double clock = 0.0;
        for (int i = 0; i < frames; ++i) {
            engine::Input::State().Update({&*backend}, clock);
            Step();
            clock += FrameTime;
        }
    }
    // Reads v[a], or v[a][b] by calling itself on the entry with b as the only key. A missing key,
    // a non-object or a non-number gives NAN, and since no comparison with NAN holds, EXPECT_NEAR
    // then fails instead of passing by chance.
    double Number(const engine::DumpValue& v, const char* a, const char* b = nullptr) {
        const auto* o = v.AsObject();
        if (!o || !o->count(a)) return NAN;
        const engine::DumpValue& x = o->at(a);
        if (!b) return x.AsNumber() ? *x.AsNumber() : NAN;
        return Number(x, b);
    }

    std::filesystem::path settings_;
};

TEST_F(PlayerBuilderTest, BuildsAWiredPlayerAndTheCameraRig) {
    engine::Object* ground = Create("Ground");
    ground->SetLayer(content::GameLayers::Ground);
    // Half of the 1 m thickness above a centre at -0.5 puts the top face at y = 0, so heights
    // below can be read as metres above the ground.
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>(engine::Vec3(50, 1, 50));

    engine::Object* player = content::BuildPlayer(GetScene(), {2, 0.1f, 3}, 90.0f);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Name(), "Player");
    ASSERT_NE(player->GetComponent<game::Surface>(), nullptr);
    EXPECT_EQ(player->GetComponent<game::Surface>()->data->id, "Flesh");
    ASSERT_NE(player->GetComponent<game::BloodDropSpawner>(), nullptr);
    EXPECT_EQ(player->GetComponent<game::BloodDropSpawner>()->playerState.Get(), player->GetComponent<game::PlayerState>());
    EXPECT_EQ(player->Layer(), content::GameLayers::Player);
    auto* controller = player->GetComponent<game::FirstPersonController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_NE(controller->GetCharacterController(), nullptr);
    EXPECT_NE(controller->ImpulseMotor(), nullptr);
    EXPECT_NE(player->GetComponent<game::PlayerState>(), nullptr);
    EXPECT_NE(player->GetComponent<game::PlayerInteractor>(), nullptr);

    // The scene held only the ground before BuildPlayer, so the rig found here came from that
    // call.
    game::CameraManager* rig = game::CameraManager::Instance();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->CurrentController(), controller);
    EXPECT_TRUE(rig->IsFirstPerson());
    ASSERT_NE(rig->ActiveCamera(), nullptr);
    EXPECT_EQ(&rig->ActiveCamera()->GetObject(), controller->PlayerCamera());
    EXPECT_EQ(engine::Camera::Main(), rig->ActiveCamera());
    EXPECT_NE(rig->GetObject().GetComponent<game::CameraRecoilModifier>(), nullptr);
    EXPECT_NE(rig->GetObject().GetComponent<game::CameraShakeModifier>(), nullptr);
    EXPECT_EQ(rig->ModifierCount(), 2u);

    // Half a second for the player to drop the 0.1 m he was built above the ground.
    Step(30);
    EXPECT_TRUE(controller->IsGrounded());
    EXPECT_NEAR(engine::QuatToEuler(player->GetTransform().Rotation()).y, 90.0f, 0.01f);
    EXPECT_NEAR(rig->ActiveCamera()->GetTransform().Position().y - player->GetTransform().Position().y, 1.6f, 0.01f);

    // A second player (a reloaded scene) joins the same rig.
    engine::Destroy(player);
    Step();
    engine::Object* again = content::BuildPlayer(GetScene(), {0, 0.1f, 0}, 0.0f);
    // The second build must reuse the rig: same instance, now following the new controller, and
    // still two modifiers, so recoil and shake were not added a second time.
    EXPECT_EQ(game::CameraManager::Instance(), rig);
    EXPECT_EQ(rig->CurrentController(), again->GetComponent<game::FirstPersonController>());
    EXPECT_EQ(rig->ModifierCount(), 2u);
}

TEST_F(PlayerBuilderTest, ScriptedWalkAndTurnEndWhereTheDumpSays) {
    content::RegisterMovementTestScene();
    engine::SceneManager::LoadSceneNow("MovementTest");
    Step(30);
    engine::DumpValue start = engine::StateDump::Collect();
    const double z0 = Number(start["movement"], "position", "z");
    // An ASSERT, because every later z is measured from this start.
    ASSERT_NEAR(z0, -5.0, 0.01);

    // Three seconds forward, then 900 counts to the right: 0.1 degrees each at sensitivity 50.
    Play("0.5 key down W\n3.5 key up W\n4.0 mouse move 900 0\n", 6.0f);
    engine::DumpValue end = engine::StateDump::Collect();
    // W is held from 0.5 to 3.5 s, and 9 m in those 3 s means a walk of 3 m/s. The mouse moves
    // only after the key is up, so the path stays straight and x stays at 0.
    EXPECT_NEAR(Number(end["movement"], "position", "z"), z0 + 9.0, 0.1);
    EXPECT_NEAR(Number(end["movement"], "position", "x"), 0.0, 0.01);
    EXPECT_NEAR(Number(end["movement"], "yaw"), 90.0, 0.05);
    // The player and camera sections of the dump have to agree with the movement section, not just
    // be right on their own.
    EXPECT_NEAR(Number(end["player"], "position", "z"), z0 + 9.0, 0.1);
    EXPECT_NEAR(Number(end["camera"], "yaw"), 90.0, 0.05);

    // Facing the door now means turning back left; it opens with E.
    auto* door = GetScene().FindObjectOfType<game::DoorInteractable>();
    ASSERT_NE(door, nullptr);
    // The turn of -900 counts undoes the 90 degrees. W then lasts 2.3 s, at most about 6.9 m of
    // walking on from z = 4.
    Play("0.0 mouse move -900 0\n1.0 key down W\n3.3 key up W\n", 3.8f);
    engine::Object* label = GetScene().FindObject("Prompt");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(GetScene().FindObjectOfType<game::PlayerInteractor>()->CurrentPrompt(), "Open Door");
    EXPECT_EQ(label->GetComponent<engine::Text>()->text, "[E] Open Door");
    // This is a single frame, so the door has to open and the label has to change within the very
    // frame that delivers the key.
    Play("0.0 key press E\n", 1.0f / 60.0f);
    EXPECT_TRUE(door->IsOpen());
    EXPECT_EQ(label->GetComponent<engine::Text>()->text, "[E] Close Door");
    Play("", 1.0f);  // it swings away, out of the line of sight
    EXPECT_EQ(label->GetComponent<engine::Text>()->text, "");
}

// The same walk on a gamepad: the left stick walks, the right stick turns 150 degrees a second
// at full deflection, the bottom face button jumps and the top one opens the door.
TEST_F(PlayerBuilderTest, AGamepadWalksTurnsJumpsAndOpensTheDoor) {
    content::RegisterMovementTestScene();
    engine::SceneManager::LoadSceneNow("MovementTest");
    Step(30);
    auto* player = GetScene().FindObjectOfType<game::FirstPersonController>();
    ASSERT_NE(player, nullptr);
    const engine::Vec3 start = player->GetTransform().Position();

    Play("0.0 pad connect\n0.5 pad axis LeftY 1\n3.5 pad axis LeftY 0\n"
         "4.0 pad axis RightX 1\n4.6 pad axis RightX 0\n", 6.0f);
    engine::DumpValue turned = engine::StateDump::Collect();
    EXPECT_NEAR(Number(turned["movement"], "position", "z"), start.z + 9.0, 0.1);
    // 0.6 s at 150 degrees a second is 90. One frame more or less is 150 / 60 = 2.5 degrees, just
    // inside the tolerance of 2.6.
    EXPECT_NEAR(Number(turned["movement"], "yaw"), 90.0, 2.6);  // within one frame of the stick
    EXPECT_EQ(*turned["input"]["gamepadConnected"].AsBool(), true);

    float highest = start.y;
    std::string error;
    auto jump = engine::ScriptedInputBackend::Parse("0.0 pad press South\n", error);
    ASSERT_TRUE(jump) << error;
    // The loop does by hand what Play does, because the top of the jump can only be caught by
    // looking at the height after every frame.
    for (int i = 0; i < 60; ++i) {
        engine::Input::State().Update({&*jump}, i * FrameTime);
        Step();
        highest = std::max(highest, player->GetTransform().Position().y);
    }
    EXPECT_GT(highest, start.y + 0.3f);
    EXPECT_TRUE(player->IsGrounded());

    // Back to the door (turning left the same way) and up to it.
    Play("0.0 pad axis RightX -1\n0.6 pad axis RightX 0\n1.0 pad axis LeftY 1\n3.3 pad axis LeftY 0\n", 3.8f);
    auto* door = GetScene().FindObjectOfType<game::DoorInteractable>();
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(GetScene().FindObjectOfType<game::PlayerInteractor>()->CurrentPrompt(), "Open Door");
    Play("0.0 pad press North\n", 2.0f / 60.0f);
    EXPECT_TRUE(door->IsOpen());
}

// Dropped from 7.5 m onto a pedestrian's head (5.8 m below him), the player slides off and the
// fall counts down to the street: 7.5 m hurts, where the 5.8 m to the head would not have.
TEST_F(PlayerBuilderTest, APedestriansHeadIsNoGroundAndTheFallCountsTheStreet) {
    using L = content::GameLayers;
    engine::Object* ground = Create("Ground");
    ground->SetLayer(L::Ground);
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>(engine::Vec3(50, 1, 50));
    engine::Object* pedestrian = Create("Pedestrian");
    pedestrian->SetLayer(L::Character);
    auto* body = pedestrian->AddComponent<engine::CharacterController>();
    body->height = 1.7f;
    body->radius = 0.3f;
    // Half the height, so the capsule stands on the pedestrian's origin and its top is at 1.7 m;
    // 7.5 - 1.7 gives the 5.8 m drop to the head.
    body->center = engine::Vec3(0, 0.85f, 0);
    Step();

    // About 0.11 m off the pedestrian's axis: well inside his 0.3 m radius, so the player does hit
    // the head, but not dead centre.
    engine::Object* player = content::BuildPlayer(GetScene(), {0.1f, 7.5f, 0.05f}, 0.0f);
    auto* state = player->GetComponent<game::PlayerState>();
    auto* capsule = player->GetComponent<engine::CharacterController>();
    bool stoodOnTheHead = false;
    for (int i = 0; i < 180; ++i) {
        Step();
        const float y = player->GetTransform().Position().y;
        // The height limit tells the head at 1.7 m from the street at 0. Both the capsule and the
        // controller keep a grounded flag, and neither may be set up there, even for one frame.
        if (y > 1.0f && (capsule->IsGrounded() || player->GetComponent<game::FirstPersonController>()->IsGrounded()))
            stoodOnTheHead = true;
    }
    EXPECT_FALSE(stoodOnTheHead);
    EXPECT_LT(player->GetTransform().Position().y, 0.15f);
    EXPECT_TRUE(capsule->IsGrounded());
    // 10 at 6 m rising to 100 at 24 m: 17.5 for 7.5 m, part of it taken by the armor.
    const float lost = state->MaxHealth() + state->MaxArmor() - state->Health() - state->Armor();
    // 7.5 m is 1.5 m into the 18 m span, which adds 1.5 / 18 * 90 = 7.5 to the first 10. Summing
    // health and armor makes their shares irrelevant, as long as he starts with both full. At 5
    // points a metre, the tolerance allows about 0.2 m of error in the counted fall.
    EXPECT_NEAR(lost, 17.5f, 1.0f);
}

}  // namespace
