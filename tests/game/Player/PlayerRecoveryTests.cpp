/*
 * Tests the road from a death or an arrest back to play: body or handcuffed figure, camera
 * sequence, choice panel, price, and the state the player returns in. A test builds its player
 * with MakePlayer, starts a flow with Kill, Die or ArrestAt, steps the scene past the camera time
 * and presses a button of the panel; without a HUD the paid option is taken without a press. The
 * fixture collects user notifications in notes, so charges are checked both by balance and by
 * message. Later tests interrupt the sequence with hits, further arrests, vehicle exits, a scene
 * load and console commands, and check that one flow still ends once.
 */
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Animation/Animator.h"
#include "engine/Animation/AnimatorController.h"
#include "engine/Core/Console.h"
#include "engine/Core/Template.h"
#include "engine/Input/Input.h"
#include "engine/Input/InputFrame.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Rendering/Camera.h"
#include "engine/UI/Button.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/CameraSystem/FpsCameraMode.h"
#include "game/Core/Physics/RagdollController.h"
#include "game/NPC/Gangsters/GangsterController.h"
#include "game/Core/StimulusBus.h"
#include "game/Player/FirstPersonController.h"
#include "game/Core/IPlayerVehicle.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Core/WantedObserver.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/UI/HudFixture.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "game/Weapons/WeaponData.h"

using namespace game;
using engine::Vec3;
using Flow = PlayerState::RecoveryFlowType;

namespace {

// Tests step a little to either side of this mark, such as 4.0 s for "not yet" and 4.3 s for
// "open", so that frame rounding cannot decide the result.
constexpr float ChoiceAfter = 4.2f;  // camera swoop 1.2 s + follow 3 s

// An empty component that the templates carry, so tests can see whether the scripts on a spawned
// copy were switched off.
struct Marker : engine::Component {};

// Counts its exits and talks back to the player from inside the exit. PlayerState calls it while a
// death or an arrest is being set up, so the mode change and the 15 points of damage arrive in the
// middle of that call and must not disturb it.
class FakeVehicle : public engine::Component, public IPlayerVehicle {
public:
    PlayerState* player = nullptr;
    int exits = 0;
    // A vehicle's exit as it will be: out of the seat, back on foot, and a knock for leaving fast.
    void ExitVehicle() override {
        ++exits;
        player->GetTransform().SetParent(nullptr, true);
        player->SetMode(PlayerMode::OnFoot);
        DamageInfo knock;
        knock.amount = 15;
        knock.type = DamageType::Collision;
        player->ApplyDamage(knock);
    }
};

// A minimal observer that counts how often it is calmed. It enters the registry when enabled, and
// clearing alive makes it a dead officer that a recovery should pass over.
class Officer : public engine::Component, public IWantedObserver {
public:
    bool alive = true;
    int resets = 0;
    bool IsObserverAlive() const override { return alive; }
    const engine::Transform& ObserverTransform() const override { return GetTransform(); }
    float ViewDistance() const override { return 10; }
    float ViewAngle() const override { return 90; }
    int LosMask() const override { return 0; }
    void ResetWantedState() override { ++resets; }
    void OnEnable() override { GetScene().GetOrAddSystem<WantedObserverRegistry>().Add(this); }
    // Looks the registry up without creating it, so a disable in a scene that has none does
    // nothing.
    void OnDisable() override {
        if (auto* r = GetScene().GetSystem<WantedObserverRegistry>()) r->Remove(this);
    }
};

// The player as the World builds him (capsule, head and camera, first-person controller and the
// camera rig, fists in the inventory) on flat ground, optionally with the HUD; templates for the
// death ragdoll, a body without a ragdoll controller and the handcuffed figure.
struct PlayerOptions {
    // When false, the hud pointer stays null, so PanelShown, OverlayText and the panel's buttons
    // cannot be used in that test.
    bool hud = true;
    bool ragdoll = true;
    bool arrestFigure = true;
};

// Shared set-up for the recovery tests. SetUp prepares templates and weapon data but no player,
// because some tests must place respawn points or a car first.
class RecoveryTest : public testing_support::HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // Input and console state live outside the scene, so they are reset before and after each
        // test; otherwise a cursor lock could carry over into the next one.
        engine::Input::State().Reset();
        engine::Console::Reset();
        // The handler captures this, so the handle is kept and TearDown unsubscribes before the
        // fixture goes away.
        notificationHandle_ = UserNotificationBus::Raised.Subscribe(
            [this](const UserNotificationRequest& r) { notes.emplace_back(r.Type, r.Message); });
        RegisterTemplates();
        fists = std::make_shared<WeaponData>();
        fists->weaponType = WeaponType::Fist;
        fists->isRanged = false;
        pistol = std::make_shared<WeaponData>();
        pistol->weaponType = WeaponType::Pistol;
    }
    void TearDown() override {
        UserNotificationBus::Raised.Unsubscribe(notificationHandle_);
        engine::Console::Reset();
        engine::Input::State().Reset();
        HudFixture::TearDown();
    }

    // Register returns a reference and the fixture keeps its address, so these pointers do not own
    // the templates.
    void RegisterTemplates() {
        ragdollTemplate = &engine::TemplateRegistry::Register("Test.DeathRagdoll", [](engine::Scene& s) {
            engine::Object* root = s.CreateObject("DeathRagdoll");
            root->SetActive(false);
            root->AddComponent<Marker>();
            engine::Object* hips = s.CreateObject("Hips", &root->GetTransform());
            hips->GetTransform().SetLocalPosition({0, 1, 0});
            auto* body = hips->AddComponent<engine::Rigidbody>();
            // Kinematic with its collider off is the resting state. Any speed measured after a
            // kill therefore has to come from the ragdoll being switched on.
            body->SetKinematic(true);
            body->SetMass(10);
            hips->AddComponent<engine::BoxCollider>(Vec3(0.4f))->SetEnabled(false);
            root->AddComponent<RagdollController>();
            root->SetActive(true);
            return root;
        });
        // Has no RagdollController, for the test in which the death finds a template it cannot
        // use.
        plainTemplate = &engine::TemplateRegistry::Register(
            "Test.PlainBody", [](engine::Scene& s) { return s.CreateObject("PlainBody"); });
        arrestTemplate = &engine::TemplateRegistry::Register("Test.Arrested", [](engine::Scene& s) {
            engine::Object* root = s.CreateObject("ArrestedFigure");
            root->SetActive(false);
            root->AddComponent<Marker>();
            engine::Object* model = s.CreateObject("Model", &root->GetTransform());
            auto c = std::make_shared<engine::AnimatorController>("Humanoid");
            // The defaults describe a walking figure on purpose: IsMoving is true and Speed is 2.
            // The arrest has to clear both, which a test could not see if they started at rest.
            c->AddBool("IsMoving", true);
            c->AddFloat("Speed", 2.0f);
            c->AddBool("IsArrested");
            c->AddLayer("Base Layer").AddState("Idle");
            c->Compile();
            model->AddComponent<engine::Animator>(c);
            model->AddComponent<Marker>();
            // Parts that belong to an active NPC; the arrest test looks for them under Model and
            // expects them gone.
            for (const char* n : {"NpcAimCamera", "HealthText", "aimOrigin"})
                s.CreateObject(n, &model->GetTransform());
            root->SetActive(true);
            return root;
        });
    }

    // Builds ground, player and, if asked, the HUD, and fills the fixture's pointers; a second
    // call overwrites them. A HospitalRespawnPoint that exists before this call becomes the
    // respawn root, while one created later has to be assigned to the state by hand.
    PlayerState* MakePlayer(PlayerOptions options = {}) {
        if (options.hud) {
            hud = Build({});
            // Turns on the free option's button, which several tests press or expect to be active.
            hud->GameOver().showAdRecoveryButton = true;
        }
        engine::Object* ground = Create("Ground");
        ground->SetLayer(6);
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>(Vec3(400, 1, 400));

        player = Create("Player");
        // Inactive while components are added and wired, so that PlayerState and the controller
        // first wake with their prefabs, camera and inventory in place.
        player->SetActive(false);
        player->SetLayer(8);
        capsule = player->AddComponent<engine::CharacterController>();
        capsule->radius = 0.4f;
        engine::Object* head = Create("CameraParent", &player->GetTransform());
        head->GetTransform().SetLocalPosition({0, 1.6f, 0});
        engine::Object* eye = Create("PlayerCamera", &head->GetTransform());
        camera = eye->AddComponent<engine::Camera>();
        camera->isMain = true;
        state = player->AddComponent<PlayerState>();
        // With the option off the prefab stays null and the death has no body to spawn.
        if (options.ragdoll) state->ragdollPrefaba = ragdollTemplate;
        if (options.arrestFigure) state->arrestedNpcPrefab = arrestTemplate;
        inventory = player->AddComponent<PlayerWeaponInventory>();
        inventory->fistData = fists;
        controller = player->AddComponent<FirstPersonController>();
        controller->playerCamera = eye;
        controller->cameraParent = head;
        controller->groundMask = 1 << 6;
        player->SetActive(true);
        // Two frames pass here, so first-frame set-up is over before the test acts.
        Step(2);
        return state;
    }

    // Goes through ApplyDamage, so the rules that ignore damage apply; tests that must get past
    // them call Die instead. 1000 points far exceed the 100 health and the 30 armor used here, and
    // the push points along +z.
    void Kill() {
        DamageInfo kill;
        kill.amount = 1000;
        kill.hitNormal = Vec3(0, 0, 1);
        kill.impulse = 30;
        state->ApplyDamage(kill);
    }
    // The yaw counts as much as the place, since a recovered player is expected to take on both.
    engine::Object* Point(const char* name, Vec3 position, float yaw, engine::Transform* parent = nullptr) {
        engine::Object* o = Create(name, parent);
        o->GetTransform().SetPositionAndRotation(position, engine::Euler(0, yaw, 0));
        return o;
    }
    // Reads only the panel's own active flag, and a HUD without a panel counts as not shown.
    bool PanelShown() const {
        return hud->GameOver().deathRespawnPanel && hud->GameOver().deathRespawnPanel->GetObject().ActiveSelf();
    }
    // An empty string stands for both a missing text and a hidden one, so a test can compare with
    // "" to say that no overlay is up.
    std::string OverlayText() const {
        if (!hud->GameOver().gameOverText || !hud->GameOver().gameOverText->GetObject().ActiveSelf()) return "";
        return hud->GameOver().gameOverText->text;
    }
    std::vector<std::pair<UserNotificationType, std::string>> Messages() const { return notes; }
    static float Yaw(const engine::Transform& t) { return engine::QuatToEuler(t.Rotation()).y; }

    const engine::Template* ragdollTemplate = nullptr;
    const engine::Template* plainTemplate = nullptr;
    const engine::Template* arrestTemplate = nullptr;
    std::shared_ptr<WeaponData> fists, pistol;
    HUDController* hud = nullptr;
    engine::Object* player = nullptr;
    PlayerState* state = nullptr;
    engine::CharacterController* capsule = nullptr;
    engine::Camera* camera = nullptr;
    PlayerWeaponInventory* inventory = nullptr;
    FirstPersonController* controller = nullptr;
    std::vector<std::pair<UserNotificationType, std::string>> notes;

private:
    engine::EventHandle notificationHandle_ = 0;
};

using Note = std::pair<UserNotificationType, std::string>;
constexpr auto Spend = UserNotificationType::MoneySpend;
constexpr auto Generic = UserNotificationType::Generic;

// ---------------------------------------------------------------------------------------------
// The whole flow with the HUD: overlay, camera time, the panel, the choice and its price.

struct ChoiceCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    bool arrest;
    int money;
    int cost;  // on the component, or in the config when useConfig
    bool useConfig;
    bool paid;  // the primary button, else the free one
    const char* primaryLabel;
    int moneyAfter;
    // The exact messages in order. A case in which nothing is paid lists no spend message, so a
    // "-$0" would fail it.
    std::vector<Note> notes;
};

class RecoveryChoiceTable : public RecoveryTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Runs one case from the blow or arrest to the return, checking the state at four stages: at the
// start, just before the choice, with the panel open, and after the press.
TEST_P(RecoveryChoiceTable, OverlayThenPanelThenTheChosenWayBack) {
    const ChoiceCase& c = GetParam();
    MakePlayer();
    engine::Object* hospital = Point("HospitalRespawnPoint", {40, 0, 0}, 90);
    engine::Object* police = Point("PoliceArrestPoint", {-30, 0, 10}, 180);
    state->respawnPoint = hospital;
    // The respawn root is taken at creation; a point assigned later counts when there is none.
    if (c.useConfig) {
        // A config on the state takes the place of the component's own values. Both prices get the
        // same number, so a case needs one cost whichever flow it runs.
        RecoveryConfig config;
        config.hospitalRespawnCost = config.arrestReleaseCost = c.cost;
        state->recoveryConfig = config;
    } else {
        state->ownRecovery.hospitalRespawnCost = state->ownRecovery.arrestReleaseCost = c.cost;
    }
    state->SetMoney(c.money);
    // Cleared after the balance is set, so only what the flow itself raises is compared.
    notes.clear();

    if (c.arrest)
        state->ArrestAt(police);
    else
        Kill();
    EXPECT_EQ(OverlayText(), c.arrest ? "BUSTED" : "WASTED");
    EXPECT_TRUE(hud->IsHiddenForGameOver());
    EXPECT_TRUE(state->IsRecoveryFlowActive());
    // An arrest leaves the mode at OnFoot, so the mode alone does not tell that a flow is running;
    // IsRecoveryFlowActive does.
    EXPECT_EQ(state->Mode(), c.arrest ? PlayerMode::OnFoot : PlayerMode::Dead);
    // Capsule, movement and camera rig are off for the length of the sequence. The rig would
    // otherwise compete with the sequence for the camera.
    EXPECT_FALSE(capsule->Enabled());
    EXPECT_FALSE(controller->MoveEnabled());
    EXPECT_FALSE(CameraManager::Instance()->Enabled());

    // 4.0 s in, the camera still has 0.2 s to go; the next 0.3 s bring the total to 4.3 s and
    // cross the mark.
    StepSeconds(ChoiceAfter - 0.2f);
    EXPECT_FALSE(state->IsWaitingForRecoveryChoice());
    EXPECT_FALSE(PanelShown());
    StepSeconds(0.3f);
    ASSERT_TRUE(state->IsWaitingForRecoveryChoice());
    EXPECT_EQ(state->PendingRecoveryFlow(), c.arrest ? Flow::Arrest : Flow::Death);
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(hud->GameOver().deathRespawnHospitalText->text, c.primaryLabel);
    EXPECT_EQ(hud->GameOver().deathRespawnAdText->text, "Watch Ad - Free Respawn");
    EXPECT_TRUE(hud->GameOver().deathRespawnAdButton->GetObject().ActiveSelf());
    EXPECT_FALSE(engine::Input::CursorLocked());
    EXPECT_TRUE(engine::Input::CursorVisible());

    (c.paid ? hud->GameOver().deathRespawnHospitalButton : hud->GameOver().deathRespawnAdButton)->Press();
    // No frame is stepped after the press, so the charge, the messages, the move, the overlay and
    // the cursor must all be settled inside the button's handler.
    EXPECT_EQ(state->Dollars(), c.moneyAfter);
    EXPECT_EQ(Messages(), c.notes);
    EXPECT_FALSE(state->IsRecoveryFlowActive());
    EXPECT_EQ(state->Mode(), PlayerMode::OnFoot);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(OverlayText(), "");
    EXPECT_FALSE(hud->IsHiddenForGameOver());
    EXPECT_TRUE(engine::Input::CursorLocked());
    const Vec3 expected = (c.arrest ? police : hospital)->GetTransform().Position();
    // The tolerance can be this tight because no physics has run since the player was placed.
    EXPECT_NEAR(glm::distance(player->GetTransform().Position(), expected), 0.0f, 1e-3f);
    EXPECT_NEAR(Yaw(player->GetTransform()), c.arrest ? 180.0f : 90.0f, 0.1f);

    // A second press of either button is ignored.
    hud->GameOver().deathRespawnHospitalButton->Press();
    // Calls the player's handler directly too, so that the refusal is proved in PlayerState and
    // does not rest on the panel being hidden.
    state->HandleRecoveryPrimarySelected();
    EXPECT_EQ(state->Dollars(), c.moneyAfter);
    EXPECT_EQ(Messages().size(), c.notes.size());
}

// The paid way takes the price or whatever he has, if that is less: $40 against a price of $100
// leaves 0 and reports -$40, and $5,000 less $1,500 leaves $3,500. With nothing to take there is
// no spend message. A negative price counts as 0 both on the label and in the charge: -50 shows $0
// and leaves the $500 alone. The free button leaves the balance as it was.
INSTANTIATE_TEST_SUITE_P(Cases, RecoveryChoiceTable,
                         ::testing::Values(ChoiceCase{"ShortOfMoneyPaysAllHeHas",
                                                      false,
                                                      40,
                                                      100,
                                                      false,
                                                      true,
                                                      "Respawn in Hospital - $100",
                                                      0,
                                                      {{Spend, "-$40"}, {Generic, "Respawned in hospital"}}},
                                           ChoiceCase{"BrokeIsNotCharged",
                                                      false,
                                                      0,
                                                      100,
                                                      false,
                                                      true,
                                                      "Respawn in Hospital - $100",
                                                      0,
                                                      {{Generic, "Respawned in hospital"}}},
                                           ChoiceCase{
                                               "PriceWithGroupSeparators",
                                               false,
                                               5000,
                                               1500,
                                               false,
                                               true,
                                               "Respawn in Hospital - $1,500",
                                               3500,
                                               {{Spend, "-$1,500"}, {Generic, "Respawned in hospital"}}},
                                           ChoiceCase{"FreeDeath",
                                                      false,
                                                      500,
                                                      100,
                                                      false,
                                                      false,
                                                      "Respawn in Hospital - $100",
                                                      500,
                                                      {{Generic, "Respawned for free"}}},
                                           ChoiceCase{"NegativeCostInConfigIsZero",
                                                      false,
                                                      500,
                                                      -50,
                                                      true,
                                                      true,
                                                      "Respawn in Hospital - $0",
                                                      500,
                                                      {{Generic, "Respawned in hospital"}}},
                                           ChoiceCase{"NegativeCostOnComponentShowsZero",
                                                      false,
                                                      500,
                                                      -50,
                                                      false,
                                                      true,
                                                      "Respawn in Hospital - $0",
                                                      500,
                                                      {{Generic, "Respawned in hospital"}}},
                                           ChoiceCase{"ArrestPaid",
                                                      true,
                                                      300,
                                                      250,
                                                      false,
                                                      true,
                                                      "Release from Custody - $250",
                                                      50,
                                                      {{Spend, "-$250"}, {Generic, "Released from custody"}}},
                                           ChoiceCase{"ArrestFree",
                                                      true,
                                                      300,
                                                      250,
                                                      false,
                                                      false,
                                                      "Release from Custody - $250",
                                                      300,
                                                      {{Generic, "Released from custody for free"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks text by text where the words come from: a filled config text is used, and a blank one
// gives way to the built-in wording.
TEST_F(RecoveryTest, BlankTextsFallBackAndConfigTextsAreUsed) {
    MakePlayer();
    RecoveryConfig config;
    // Spaces alone count as blank, just like the empty string set below.
    config.deathOverlayText = "  ";
    config.deathPrimaryOptionText = "";
    config.recoverySecondaryOptionText = "Free ride";
    state->recoveryConfig = config;
    state->ownRecovery.hospitalRespawnCost = 999;  // the config's price wins
    Kill();
    EXPECT_EQ(OverlayText(), "WASTED");
    StepSeconds(ChoiceAfter + 0.1f);
    // The $100 is the default price of the config, which this test never sets; the component's 999
    // must not show up even though the config was only partly filled in.
    EXPECT_EQ(hud->GameOver().deathRespawnHospitalText->text, "Respawn in Hospital - $100");
    EXPECT_EQ(hud->GameOver().deathRespawnAdText->text, "Free ride");
}

// ---------------------------------------------------------------------------------------------
// After the recovery

TEST_F(RecoveryTest, RecoveryGivesFistsNoArmorFullHealthAndHalfASecondOfSafety) {
    MakePlayer();
    // Adding the pistol also puts it in his hands, so finding the fists there later is a real
    // change.
    inventory->Add(pistol);
    ASSERT_EQ(inventory->Current(), pistol);
    state->AddArmor(30);
    Kill();
    StepSeconds(ChoiceAfter + 0.1f);
    hud->GameOver().deathRespawnHospitalButton->Press();

    EXPECT_EQ(inventory->Current(), fists);
    EXPECT_TRUE(inventory->Has(pistol.get()));  // weapons stay in the inventory
    EXPECT_FLOAT_EQ(state->Armor(), 0);
    EXPECT_FLOAT_EQ(state->Health(), 100);
    EXPECT_TRUE(capsule->Enabled());
    EXPECT_TRUE(controller->MoveEnabled());
    EXPECT_TRUE(controller->LookEnabled());
    EXPECT_TRUE(CameraManager::Instance()->Enabled());
    EXPECT_TRUE(CameraManager::Instance()->IsFirstPerson());
    // The camera is back at the eye, level, after circling the body.
    EXPECT_EQ(camera->GetTransform().LocalPosition(), Vec3(0.0f));

    DamageInfo hit;
    hit.amount = 10;
    // 0.4 s after the recovery the hit falls inside the protected half second and does nothing.
    // Another 0.2 s make 0.6 s, and the same hit takes 10 off the full 100, as no armor is left to
    // absorb it.
    StepSeconds(0.4f);
    state->ApplyDamage(hit);
    EXPECT_FLOAT_EQ(state->Health(), 100);
    StepSeconds(0.2f);
    state->ApplyDamage(hit);
    EXPECT_FLOAT_EQ(state->Health(), 90);
}

// Runs an arrest and then a death on the same gang member, in that order, because the death ends
// the membership that the arrest has to leave alone.
TEST_F(RecoveryTest, DeathEndsGangMembershipAndTheHuntButAnArrestKeepsTheFaction) {
    MakePlayer();
    auto* wanted = Create("WantedSystem")->AddComponent<WantedSystem>();
    wanted->profile = std::make_shared<WantedProfile>();
    // Gives the new wanted system a frame to start before joining the gang relies on it.
    Step();
    ASSERT_TRUE(state->JoinFaction(NpcFaction::Gang));
    ASSERT_EQ(wanted->GetWantedLevelFor(player), WantedLevel::Eliminate);
    ASSERT_FALSE(state->FactionJoinAvailable());

    // No arrest point is given, so he is released where he stood.
    state->ArrestAt(nullptr);
    StepSeconds(ChoiceAfter + 0.1f);
    hud->GameOver().deathRespawnHospitalButton->Press();
    EXPECT_EQ(state->Faction(), NpcFaction::Gang);

    // Outlasts the half second of protection after the release; any sooner and the kill would be
    // ignored.
    StepSeconds(0.6f);
    Kill();
    StepSeconds(ChoiceAfter + 0.1f);
    hud->GameOver().deathRespawnHospitalButton->Press();
    EXPECT_EQ(state->Faction(), NpcFaction::Civilian);
    EXPECT_EQ(wanted->GetWantedLevelFor(player), WantedLevel::None);
    EXPECT_TRUE(state->FactionJoinAvailable());
    // Actually joining the other side shows that the choice is open again, beyond the flag saying
    // so.
    EXPECT_TRUE(state->JoinFaction(NpcFaction::Police));
}

// Puts a living officer, a dead one and a fighting gangster side by side and looks at what one
// recovery does to each.
TEST_F(RecoveryTest, RecoveryCalmsEveryLivingOfficer) {
    MakePlayer();
    auto* alive = Create("Officer")->AddComponent<Officer>();
    auto* dead = Create("DeadOfficer")->AddComponent<Officer>();
    dead->alive = false;
    // A gang member the fight provoked (a bare brain: no body, weapons or agent).
    auto* gangster = Create("Gangster")->AddComponent<GangsterController>();
    gangster->Initialize(std::make_shared<GangsterProfile>(), std::make_shared<GangsterBehaviorProfile>());
    StimulusBus::Raise(StimulusEvent(StimulusType::Gunshot, gangster->GetTransform().Position(), 10.0f, nullptr));
    // Makes sure the shot really started a fight; without this the Patrol check at the end could
    // pass on a gangster that never left that state.
    ASSERT_EQ(gangster->CurrentState(), GangsterController::State::Combat);
    Kill();
    StepSeconds(ChoiceAfter + 0.1f);
    hud->GameOver().deathRespawnHospitalButton->Press();
    EXPECT_EQ(alive->resets, 1);
    EXPECT_EQ(dead->resets, 0);
    EXPECT_EQ(gangster->CurrentState(), GangsterController::State::Patrol);
}

TEST_F(RecoveryTest, ARespawnRootWithThreeChildrenPicksAmongThemEachTime) {
    // Created before the player, who takes the respawn root when he is built.
    engine::Object* root = Create("HospitalRespawnPoint");
    const Vec3 spots[3] = {{50, 0, 0}, {0, 0, 60}, {-70, 0, -5}};
    for (int i = 0; i < 3; ++i)
        Point("Hospital", spots[i], 90.0f * static_cast<float>(i), &root->GetTransform());
    MakePlayer({.hud = false});
    ASSERT_EQ(state->RespawnRoot(), root);
    // With both times at 0 and no HUD, Die runs the whole flow before it returns, which is why the
    // mode can be checked right after the call.
    state->deathCameraDuration = 0;
    state->respawnDelay = 0;  // no camera time: the paid option is taken at once

    std::set<int> seen;
    // If the three spots are equally likely, the chance that 24 runs land on the same one is 3 in
    // 3^24, about one in 94 billion, so the final check practically cannot fail by luck.
    for (int run = 0; run < 24; ++run) {
        // Die is called directly because damage would be ignored here: the runs are one frame
        // apart, well inside the half second of protection.
        state->Die();
        ASSERT_EQ(state->Mode(), PlayerMode::OnFoot) << "run " << run;
        // Stays -1 when he stands at none of the spots, for instance on the root itself, and the
        // assertion below then stops the test.
        int at = -1;
        for (int i = 0; i < 3; ++i) {
            if (glm::distance(player->GetTransform().Position(), spots[i]) < 1e-3f) at = i;
        }
        ASSERT_NE(at, -1) << "run " << run;
        // Half a turn can read as 180 or -180. Adding 360 and taking the remainder turns both into
        // 180, the yaw of the third spot.
        EXPECT_NEAR(std::fmod(Yaw(player->GetTransform()) + 360.0f, 360.0f), 90.0f * static_cast<float>(at),
                    0.1f);
        seen.insert(at);
        // Lets the previous run's body, which is destroyed at the end of a frame, go before the
        // next death.
        Step();
    }
    EXPECT_GT(seen.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// The bodies and the camera

TEST_F(RecoveryTest, TheRagdollCopyIsThrownWatchedAndLiesUntilTheRecovery) {
    // Follows one body through its life: thrown at the kill, kept as the camera's target, still
    // there while the choice is open, and gone a frame after the recovery.
    MakePlayer();
    Kill();
    RagdollController* ragdoll = state->SpawnedRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    engine::Object* copy = &ragdoll->GetObject();
    EXPECT_TRUE(ragdoll->IsRagdoll());
    // An impulse of 30 on the hips' mass of 10 amounts to 3 along z; the limit of 2 leaves some
    // margin.
    EXPECT_GT(ragdoll->RootBody()->Velocity().z, 2.0f);  // the killing blow's push along +z
    EXPECT_FALSE(copy->GetComponent<Marker>()->Enabled());
    EXPECT_EQ(state->CutsceneTarget(), copy);

    // "WASTED" stays up with the choice for as long as the player takes; so does the body.
    engine::Ref<engine::Object> ref(copy);
    StepSeconds(30.0f);
    ASSERT_TRUE(state->IsWaitingForRecoveryChoice());
    EXPECT_TRUE(ref);
    EXPECT_EQ(OverlayText(), "WASTED");
    EXPECT_TRUE(PanelShown());
    hud->GameOver().deathRespawnHospitalButton->Press();
    EXPECT_EQ(state->Mode(), PlayerMode::OnFoot);
    // Destruction takes effect at the end of a frame, hence a step before the check.
    Step();
    EXPECT_FALSE(ref);
}

// The sequence follows a target that something else may destroy. Losing it must end the camera
// time early, here some 3.2 s before the usual moment, instead of leaving the flow stuck.
TEST_F(RecoveryTest, ABodyRemovedBeforeTheCameraEndsBringsTheChoiceAtOnce) {
    MakePlayer();
    Kill();
    StepSeconds(1.0f);
    engine::Destroy(&state->SpawnedRagdoll()->GetObject());
    // Nothing has changed yet, because neither the destruction nor the camera routine has had its
    // frame.
    EXPECT_FALSE(state->IsWaitingForRecoveryChoice());
    Step(2);
    EXPECT_EQ(state->SpawnedRagdoll(), nullptr);
    EXPECT_TRUE(state->IsWaitingForRecoveryChoice());
    EXPECT_TRUE(PanelShown());
}

// A facade 2 m behind the player: the sequence camera (3.5 m behind and rising) stays on the
// near side of it in every frame, on the clear line from the body, and still rises.
class SequenceCameraByAWall : public RecoveryTest, public ::testing::WithParamInterface<Flow> {};

// The box is 1 deep around z = -2.5, so its near face is at z = -2, and the camera must keep at
// least 0.1 in front of it. The check is made in each frame of the sequence, as a camera that only
// ends up in the right place could still have passed through the wall.
TEST_P(SequenceCameraByAWall, StaysOutOfTheFacade) {
    MakePlayer();
    engine::Object* wall = Create("Facade");
    wall->SetLayer(7);
    wall->GetTransform().SetPosition({0, 5, -2.5f});
    wall->AddComponent<engine::BoxCollider>(Vec3(20, 10, 1));
    Step();
    if (GetParam() == Flow::Death) {
        Kill();
    } else {
        state->ArrestAt(nullptr);
    }
    float highest = 0.0f;
    // Bounded at 300 frames, 5 s at 60 frames a second, so a choice that never comes fails the
    // check below instead of hanging the test.
    for (int frame = 0; frame < 60 * 5 && !state->IsWaitingForRecoveryChoice(); ++frame) {
        Step();
        const Vec3 p = camera->GetTransform().Position();
        ASSERT_GT(p.z, -2.0f + 0.1f) << "frame " << frame;
        highest = std::max(highest, p.y);
    }
    EXPECT_TRUE(state->IsWaitingForRecoveryChoice());
    // Shows that the wall did not simply pin the camera at head height.
    EXPECT_GT(highest, 2.0f);
    // It still looks at the body.
    const engine::Transform& target = state->CutsceneTarget()->GetTransform();
    // Aims 1 m above the target's origin, about the middle of a body. A dot product over 0.95
    // keeps the view within roughly 18 degrees of that point.
    const Vec3 toBody = target.Position() + Vec3(0, 1, 0) - camera->GetTransform().Position();
    EXPECT_GT(glm::dot(camera->GetTransform().Forward(), glm::normalize(toBody)), 0.95f);
}

INSTANTIATE_TEST_SUITE_P(Flows, SequenceCameraByAWall, ::testing::Values(Flow::Death, Flow::Arrest),
                         [](const auto& info) { return info.param == Flow::Death ? "Wasted" : "Busted"; });

// A body that cannot act as a ragdoll must not stop the flow: the problem is logged, the copy is
// removed and the player himself becomes the camera's target.
TEST_F(RecoveryTest, ATemplateWithoutRagdollControllerLogsAndTheCameraCirclesThePlayer) {
    MakePlayer();
    state->ragdollPrefaba = plainTemplate;
    // Has to exist before the kill, since the message is logged inside that call.
    engine::LogCapture log;
    Kill();
    EXPECT_TRUE(log.Contains("Ragdoll prefab has NO RagdollController: Test.PlainBody"));
    EXPECT_EQ(state->SpawnedRagdoll(), nullptr);
    EXPECT_EQ(state->CutsceneTarget(), player);
    Step();
    EXPECT_EQ(GetScene().FindObject("PlainBody"), nullptr);

    // At the end of the 1.2 s swoop the camera hangs behind and above the player, looking down
    // at him (the routine's first step ran at the death, then one per frame).
    Step(70);
    const engine::Transform& t = player->GetTransform();
    // With the player at the origin facing +z this is (0, 3.7, -3.5): 3.5 m behind him and 1.2 +
    // 2.5 m up.
    const Vec3 swoopEnd = t.Position() + t.Forward() * -3.5f + Vec3(0, 1.2f + 2.5f, 0);
    EXPECT_LT(glm::distance(camera->GetTransform().Position(), swoopEnd), 0.2f);
    EXPECT_LT(camera->GetTransform().Forward().y, -0.3f);
    StepSeconds(3.1f);
    EXPECT_TRUE(state->IsWaitingForRecoveryChoice());
}

// The figure is a copy of a working NPC, so the arrest has to turn it into a still prop: scripts
// off, movement parameters cleared, aiming and label parts removed, with only the animator left
// running to hold the pose.
TEST_F(RecoveryTest, TheArrestFigureStandsHandcuffedWithoutItsNpcParts) {
    MakePlayer();
    state->ArrestAt(nullptr);
    engine::Object* figure = state->SpawnedArrestedNpc();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(state->CutsceneTarget(), figure);
    EXPECT_EQ(state->SpawnedRagdoll(), nullptr);
    auto* animator = figure->GetComponentInChildren<engine::Animator>(true);
    EXPECT_TRUE(animator->Enabled());
    EXPECT_TRUE(animator->GetBool("IsArrested"));
    EXPECT_FALSE(animator->GetBool("IsMoving"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.0f);
    // Covers the markers on both the root and the model, so switching off scripts on the root
    // alone would fail.
    for (Marker* m : figure->GetComponentsInChildren<Marker>(true)) EXPECT_FALSE(m->Enabled());
    // The parts are destroyed at the end of the frame and can still be found before it.
    Step();
    for (const char* part : {"NpcAimCamera", "HealthText", "aimOrigin"})
        EXPECT_EQ(figure->FindChild(std::string("Model/") + part), nullptr) << part;

    engine::Ref<engine::Object> ref(figure);
    StepSeconds(ChoiceAfter + 0.1f);
    hud->GameOver().deathRespawnHospitalButton->Press();
    Step();
    EXPECT_FALSE(ref);  // released where he stood, and the figure is gone
}

// ---------------------------------------------------------------------------------------------
// Without a HUD

TEST_F(RecoveryTest, WithoutAHudThePaidOptionIsTakenAsSoonAsTheCameraEnds) {
    MakePlayer({.hud = false});
    state->SetMoney(300);
    notes.clear();
    Kill();
    StepSeconds(ChoiceAfter - 0.2f);
    EXPECT_EQ(state->Mode(), PlayerMode::Dead);
    StepSeconds(0.3f);
    EXPECT_EQ(state->Mode(), PlayerMode::OnFoot);
    EXPECT_EQ(state->Dollars(), 200);
    EXPECT_EQ(Messages(), (std::vector<Note>{{Spend, "-$100"}, {Generic, "Respawned in hospital"}}));
}

// ---------------------------------------------------------------------------------------------
// One flow at a time

TEST_F(RecoveryTest, AHitOrASecondArrestDuringTheArrestCutsceneChangesNothing) {
    MakePlayer();
    engine::Object* police = Point("PoliceArrestPoint", {-30, 0, 10}, 180);
    engine::Object* other = Point("ArrestPoint", {90, 0, 90}, 0);
    state->SetMoney(1000);
    notes.clear();
    state->ArrestAt(police);
    StepSeconds(1.0f);

    Kill();
    EXPECT_FLOAT_EQ(state->Health(), 100);
    EXPECT_EQ(state->Mode(), PlayerMode::OnFoot);
    EXPECT_EQ(state->SpawnedRagdoll(), nullptr);
    // Skips the damage path, so Die itself has to refuse while an arrest is running.
    state->Die();
    EXPECT_EQ(state->Mode(), PlayerMode::OnFoot);
    state->ArrestAt(other);
    EXPECT_EQ(OverlayText(), "BUSTED");

    // One second has already passed, so 3.2 s remain, plus a tenth to be past the mark.
    StepSeconds(ChoiceAfter - 1.0f + 0.1f);
    ASSERT_TRUE(state->IsWaitingForRecoveryChoice());
    Kill();  // nor while the choice is open
    EXPECT_FLOAT_EQ(state->Health(), 100);
    hud->GameOver().deathRespawnHospitalButton->Press();
    // $1,000 less the default release price of $250, taken once.
    EXPECT_EQ(state->Dollars(), 750);
    EXPECT_EQ(Messages(), (std::vector<Note>{{Spend, "-$250"}, {Generic, "Released from custody"}}));
    // He comes out at the first arrest's point; the second call must not have replaced it.
    EXPECT_LT(glm::distance(player->GetTransform().Position(), police->GetTransform().Position()), 1e-3f);
    // Longer than a whole 4.2 s sequence, so one started by the ignored calls would have shown
    // itself by now.
    StepSeconds(6.0f);  // no second sequence comes up later
    EXPECT_FALSE(state->IsRecoveryFlowActive());
    EXPECT_EQ(state->Dollars(), 750);
}

// Die can be reached twice for one death, for example when two hits land together. The second call
// must leave the first body, its camera time and the price as they are.
TEST_F(RecoveryTest, ASecondDieMakesNoSecondBodyOrCharge) {
    MakePlayer({.hud = false});
    state->SetMoney(1000);
    state->Die();
    RagdollController* first = state->SpawnedRagdoll();
    state->Die();
    EXPECT_EQ(state->SpawnedRagdoll(), first);
    EXPECT_EQ(GetScene().FindObjectsOfType<RagdollController>().size(), 1u);
    // Runs well past the end, so a second charge that came late would still be caught: $1,000 less
    // one $100 is $900.
    StepSeconds(ChoiceAfter + 2.0f);
    EXPECT_EQ(state->Dollars(), 900);
}

// On a clock started at the first death, that flow is ended at 1.0 s and the second death comes at
// 2.0 s. The first routine would open the choice at 4.2 s and the second is due at 6.2 s, so the
// check at 5.2 s must find none and the one at 6.4 s must find it open.
TEST_F(RecoveryTest, AStaleCameraRoutineOpensNoChoice) {
    MakePlayer();
    state->SetMoney(1000);
    Kill();
    StepSeconds(1.0f);
    // The flow ends early (a load, a script); the routine of that death must not bring the
    // choice up over the next one.
    state->CompleteRecovery(nullptr, true);
    StepSeconds(1.0f);
    Kill();
    StepSeconds(ChoiceAfter - 1.0f);  // when the first death's choice would have come
    EXPECT_FALSE(state->IsWaitingForRecoveryChoice());
    StepSeconds(1.2f);
    EXPECT_TRUE(state->IsWaitingForRecoveryChoice());
    hud->GameOver().deathRespawnHospitalButton->Press();
    // Another full sequence's time passes to show that nothing is left to reopen the flow.
    StepSeconds(ChoiceAfter);
    EXPECT_FALSE(state->IsRecoveryFlowActive());
    // Only the second death was paid for; the flow that was ended early cost nothing.
    EXPECT_EQ(state->Dollars(), 900);
}

// The exit runs inside the kill, puts the player on foot and hits him for 15. Death has to win
// over both: he stays Dead with health 0 until the recovery itself brings him back.
TEST_F(RecoveryTest, LeavingAVehicleDuringTheDeathKeepsThePlayerDeadAndUnhurt) {
    engine::Object* car = Create("Car");
    auto* vehicle = car->AddComponent<FakeVehicle>();
    MakePlayer();
    vehicle->player = state;
    // Parenting him to the car is what links the two here. The car knows its player through the
    // field, but the player has only his parent to find the car by.
    player->GetTransform().SetParent(&car->GetTransform(), true);
    state->SetMode(PlayerMode::Driving);

    Kill();
    EXPECT_EQ(vehicle->exits, 1);
    EXPECT_EQ(player->GetTransform().Parent(), nullptr);
    EXPECT_EQ(state->Mode(), PlayerMode::Dead);
    EXPECT_FALSE(state->IsAlive());
    EXPECT_FLOAT_EQ(state->Health(), 0);
    EXPECT_EQ(state->SpawnedRagdoll(), nullptr);  // no body is thrown out of a car
    EXPECT_EQ(state->CutsceneTarget(), player);
    state->SetMode(PlayerMode::OnFoot);  // nobody else revives him
    EXPECT_EQ(state->Mode(), PlayerMode::Dead);
    // The sequence keeps its normal length without a body, with the camera on the player instead.
    StepSeconds(ChoiceAfter + 0.1f);
    hud->GameOver().deathRespawnHospitalButton->Press();
    EXPECT_EQ(state->Mode(), PlayerMode::OnFoot);
    EXPECT_FLOAT_EQ(state->Health(), 100);
}

// The same exit as in the death at the wheel, but under an arrest, where he must stay unhurt as
// well as on foot. Unlike a death in the car, the arrest does spawn its figure.
TEST_F(RecoveryTest, AnArrestAtTheWheelLeavesTheCarWithoutExitDamage) {
    engine::Object* car = Create("Car");
    auto* vehicle = car->AddComponent<FakeVehicle>();
    MakePlayer();
    vehicle->player = state;
    player->GetTransform().SetParent(&car->GetTransform(), true);
    state->SetMode(PlayerMode::Driving);
    state->ArrestAt(nullptr);
    EXPECT_EQ(vehicle->exits, 1);
    EXPECT_EQ(state->Mode(), PlayerMode::OnFoot);
    // The knock of 15 arrives when the arrest is already under way and is therefore ignored;
    // otherwise this would read 85.
    EXPECT_FLOAT_EQ(state->Health(), 100);
    EXPECT_NE(state->SpawnedArrestedNpc(), nullptr);
}

// Hiding the cursor normally locks it, which would leave the open panel without a pointer. The
// request has to be refused while the flow runs and obeyed again afterwards.
TEST_F(RecoveryTest, ThePointerStaysFreeWhileTheFlowIsActive) {
    MakePlayer();
    controller->SetCursorVisibility(false);
    ASSERT_TRUE(engine::Input::CursorLocked());
    state->ArrestAt(nullptr);
    StepSeconds(ChoiceAfter + 0.1f);
    ASSERT_FALSE(engine::Input::CursorLocked());
    controller->SetCursorVisibility(false);  // the pause menu or the map closing
    EXPECT_FALSE(engine::Input::CursorLocked());
    EXPECT_TRUE(engine::Input::CursorVisible());
    hud->GameOver().deathRespawnAdButton->Press();
    EXPECT_TRUE(engine::Input::CursorLocked());
    // Shows and hides the cursor once more to prove that the refusal ended with the flow.
    controller->SetCursorVisibility(true);
    controller->SetCursorVisibility(false);
    EXPECT_TRUE(engine::Input::CursorLocked());
}

// ---------------------------------------------------------------------------------------------
// A scene loaded during the sequence (the console's `scene World`, the menu's Play): the new
// player's mouse turns him, although the sequence had switched the persistent rig off.

class ReloadDuringSequence : public RecoveryTest, public ::testing::WithParamInterface<Flow> {
protected:
    // Feeds one frame of mouse movement and then steps the scene. The input frame is closed before
    // the step, so the scene reads a finished state with exactly this movement in it.
    void MouseFrame(float dx) {
        engine::InputFrame f;
        engine::InputState& s = engine::Input::State();
        s.BeginFrame(f);
        f.MouseMove(dx, 0.0f);
        s.Apply(f);
        s.EndFrame();
        Step();
    }
};

// The camera rig outlives the scene, and the first player's sequence has left it disabled with
// nobody to finish that flow. Building a new player has to switch it on again and hand it the new
// camera.
TEST_P(ReloadDuringSequence, TheNewPlayersMouseLookWorks) {
    MakePlayer({.hud = false});
    if (GetParam() == Flow::Death) {
        Kill();
    } else {
        state->ArrestAt(nullptr);
    }
    StepSeconds(1.0f);
    CameraManager* rig = CameraManager::Instance();
    ASSERT_NE(rig, nullptr);
    ASSERT_FALSE(rig->Enabled());

    engine::SceneManager::Register("Test.Reload", [](engine::Scene&) {});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Test.Reload"));
    // Runs a frame so the load is done before the new player is built; from here on the fixture's
    // pointers to the old player must not be used until MakePlayer replaces them.
    Step();
    MakePlayer({.hud = false});
    ASSERT_EQ(CameraManager::Instance(), rig);
    EXPECT_TRUE(rig->Enabled());
    EXPECT_TRUE(rig->IsFirstPerson());
    EXPECT_EQ(rig->ActiveCamera(), camera);

    // Ten frames of 10 units make 100, expected to turn him by 10 degrees, or 0.1 degree a unit.
    // The 30 frames without movement let any smoothing settle before the angles are read.
    for (int i = 0; i < 40; ++i) MouseFrame(i < 10 ? 10.0f : 0.0f);
    EXPECT_NEAR(Yaw(player->GetTransform()), 10.0f, 1.0f);
    EXPECT_NEAR(rig->FirstPersonMode()->Yaw(), 10.0f, 1.0f);
    // The rig writes the new camera: at the eye, turned with the player.
    EXPECT_LT(glm::distance(camera->GetTransform().Position(), player->GetTransform().Position() + Vec3(0, 1.6f, 0)),
              0.05f);
    EXPECT_NEAR(Yaw(camera->GetTransform()), 10.0f, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Flows, ReloadDuringSequence, ::testing::Values(Flow::Death, Flow::Arrest),
                         [](const auto& info) { return info.param == Flow::Death ? "Wasted" : "Busted"; });

// ---------------------------------------------------------------------------------------------
// Console

TEST_F(RecoveryTest, KillAndArrestCommands) {
    MakePlayer();
    // Both markers exist: an arrest by the console releases the player where the police's does.
    Point("PoliceArrestPoint", {-30, 0, 8}, 0);
    engine::Object* arrestPoint = Point("ArrestPoint", {12, 0, 3}, 0);
    auto* wanted = Create("WantedSystem")->AddComponent<WantedSystem>();
    wanted->profile = std::make_shared<WantedProfile>();
    // The wanted system looks up its arrest point during this frame, so the markers had to exist
    // before it.
    Step();
    ASSERT_EQ(wanted->playerArrestPoint.Get(), arrestPoint);
    int arrestEvents = 0;
    wanted->PlayerArrested.Subscribe([&](engine::Object*, engine::Object* marker) {
        EXPECT_EQ(marker, arrestPoint);
        ++arrestEvents;
    });
    // Gives him a level to lose, so that None after the arrest is a real change.
    wanted->SetPlayerLevelForDebug(WantedLevel::Arrest);
    ASSERT_EQ(wanted->GetWantedLevelFor(player), WantedLevel::Arrest);

    struct Case {
        const char* line;
        const char* answer;  // the start of it
    };
    // The order matters: the first command starts the arrest and the others are answered while it
    // runs. The last one shows that arguments are checked before the state, or it would answer
    // "already arrested".
    const Case whileArrested[] = {
        {"arrest", "arrested; released at ArrestPoint (12 0 3)"},
        {"arrest", "arrest: already arrested"},
        {"kill", "kill: not while arrested"},
        {"arrest now", "arrest: takes no arguments\nusage: arrest"},
    };
    // rfind with position 0 can match only at the very start, so this compares the beginning of
    // the answer and ignores whatever follows.
    for (const Case& c : whileArrested) EXPECT_EQ(engine::Console::Execute(c.line).rfind(c.answer, 0), 0u) << c.line;
    // Three arrest commands were entered, but only the one that took effect may raise the event.
    EXPECT_EQ(arrestEvents, 1);
    EXPECT_EQ(wanted->GetWantedLevelFor(player), WantedLevel::None);
    EXPECT_EQ(OverlayText(), "BUSTED");
    StepSeconds(ChoiceAfter + 0.1f);
    hud->GameOver().deathRespawnHospitalButton->Press();
    EXPECT_LT(glm::distance(player->GetTransform().Position(), arrestPoint->GetTransform().Position()),
              1e-3f);

    // Entered directly after the release with no wait, so this command works even within the half
    // second in which ordinary damage is ignored.
    engine::Console::Execute("kill");
    EXPECT_EQ(state->Mode(), PlayerMode::Dead);
    EXPECT_EQ(OverlayText(), "WASTED");
    // Healing and armor are refused along with the two flow commands, as either would change a
    // player whose values the recovery is about to set.
    const Case whileDead[] = {
        {"kill", "kill: not while dead"},
        {"arrest", "arrest: not while dead"},
        {"heal 5", "heal: not while dead"},
        {"armor 5", "armor: not while dead"},
    };
    for (const Case& c : whileDead) EXPECT_EQ(engine::Console::Execute(c.line).rfind(c.answer, 0), 0u) << c.line;
}

}  // namespace
