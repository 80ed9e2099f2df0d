// The police desk and the gang hangout: who may join, what a join and a refusal show, and the
// hiring of companions (the price, the limit, the refunds).
#include <gtest/gtest.h>

#include "FactionTestSupport.h"
#include "game/Player/ControlArbiter.h"
#include "game/UI/Common/ModalDialog.h"
#include "engine/Core/Time.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/RectTransform.h"
#include "game/Interaction/FactionJoinGuideConfig.h"

namespace factiontest {
namespace {

using game::NpcFaction;

// Drives two join points, one for each faction, by calling Interact with the player's root object
// and then reading his faction and money, the point's last outcome and the collected notes. The
// same call does two jobs: it joins a civilian and, once he belongs to that point's faction, it
// hires a companion, so the hiring tests interact once before they set up the money. Notes pile up
// until a test clears them, which is why a check for silence clears them just before the step it
// judges. A derived fixture adds a canvas and a dialog template, so that joining also opens a
// briefing.
class JoinPointTest : public FactionScene {
protected:
    // The base SetUp comes first because it resets the static control arbiter and starts
    // collecting notes. Each point gets a hire config of its own, so a test can replace one
    // without touching the other.
    void SetUp() override {
        FactionScene::SetUp();
        BuildGround();
        wanted = AddWantedSystem();
        player = AddPlayer({0, 0, 0});
        Step();
        police = AddJoinPoint(NpcFaction::Police, {0, 0, 2}, HireConfig(NpcFaction::Police));
        gang = AddJoinPoint(NpcFaction::Gang, {4, 0, 2}, HireConfig(NpcFaction::Gang));
        Step();
    }
    game::WantedSystem* wanted = nullptr;
    Player player;
    game::FactionJoinPoint* police = nullptr;
    game::FactionJoinPoint* gang = nullptr;
};

// The wanted level stays at Arrest for both calls, so the second half shows that the gang does not
// ask about it. The police refusal must leave him a civilian, or the gang could not take him.
TEST_F(JoinPointTest, AWantedCivilianIsRefusedByThePoliceButTheGangTakesHim) {
    wanted->SetPlayerLevelForDebug(game::WantedLevel::Arrest);
    police->Interact(*player.root);
    EXPECT_EQ(player.state->Faction(), NpcFaction::Civilian);
    EXPECT_TRUE(Noted("Clear wanted level before joining the Police"));
    EXPECT_EQ(police->LastOutcome(), "WantedRefused");

    gang->Interact(*player.root);
    EXPECT_EQ(player.state->Faction(), NpcFaction::Gang);
    EXPECT_EQ(gang->LastOutcome(), "Joined");
}

TEST_F(JoinPointTest, AFactionIsJoinedOnceAndTheOtherPointRefusesSilently) {
    EXPECT_EQ(police->GetPrompt(), "Join the Police");
    police->Interact(*player.root);
    ASSERT_EQ(player.state->Faction(), NpcFaction::Police);
    // A member sees the hiring prompt with its price.
    EXPECT_EQ(police->GetPrompt(), "Hire Cop ($100)");

    notes.clear();
    // The refusal raises no note, yet it is still recorded as the point's last outcome.
    gang->Interact(*player.root);
    EXPECT_EQ(player.state->Faction(), NpcFaction::Police);
    EXPECT_EQ(gang->LastOutcome(), "JoinRefused");
    EXPECT_TRUE(notes.empty());

    // Leaving is always possible; a new join waits for the next life.
    ASSERT_TRUE(player.state->JoinFaction(NpcFaction::Civilian));
    // He is a civilian again here, so only the join already used up in this life can keep the gang
    // from taking him.
    gang->Interact(*player.root);
    EXPECT_EQ(player.state->Faction(), NpcFaction::Civilian);
}

// Tests both sides of the $100 price: with $99 he is $1 short and keeps his money, with exactly
// $100 he is served and left with 0.
TEST_F(JoinPointTest, HiringChargesThePriceOrSaysWhatIsMissing) {
    police->Interact(*player.root);
    player.state->SetMoney(99);
    notes.clear();
    police->Interact(*player.root);
    EXPECT_TRUE(Noted("Not enough cash (-$1)"));
    EXPECT_EQ(player.state->Dollars(), 99);
    EXPECT_TRUE(Companions<game::CopController>(player.state).empty());

    player.state->SetMoney(100);
    police->Interact(*player.root);
    EXPECT_EQ(police->LastOutcome(), "Hired");
    EXPECT_EQ(player.state->Dollars(), 0);
    EXPECT_TRUE(Noted("-$100"));
    EXPECT_TRUE(Noted("Companion hired"));
    const auto cops = Companions<game::CopController>(player.state);
    // Stops the test here if nobody was hired, since the checks below read cops[0].
    ASSERT_EQ(cops.size(), 1u);
    // Within the spawn radius of the player, on the mesh, following him.
    EXPECT_LE(HorizontalDistance(cops[0]->GetTransform().Position(), {0, 0, 0}), 2.3f);
    EXPECT_TRUE(cops[0]->GetComponent<engine::NavMeshAgent>()->IsOnNavMesh());
    EXPECT_EQ(cops[0]->CurrentState(), game::CopController::State::CompanionFollow);
}

// Follows the money through the limit of three: 1000 less three hires is 700, the refused fourth
// leaves 700, and the hire after a death brings it to 600.
TEST_F(JoinPointTest, TheFourthHireIsRefusedFreeAndADeathFreesTheSlot) {
    police->Interact(*player.root);
    player.state->SetMoney(1000);
    for (int i = 0; i < 3; ++i) police->Interact(*player.root);
    auto cops = Companions<game::CopController>(player.state);
    ASSERT_EQ(cops.size(), 3u);
    EXPECT_EQ(game::FactionCompanionRuntime::CountActive(player.state, NpcFaction::Police), 3);
    // Gang members are counted apart.
    EXPECT_EQ(game::FactionCompanionRuntime::CountActive(player.state, NpcFaction::Gang), 0);

    notes.clear();
    police->Interact(*player.root);
    EXPECT_TRUE(Noted("Companion limit reached"));
    EXPECT_EQ(player.state->Dollars(), 700);

    // The hired kind's template turns off despawning on death, so the body stays in the scene. The
    // slot is therefore freed by the death itself and not by the removal of the object.
    Kill(*cops[0]->GetComponent<game::NpcHealth>());
    police->Interact(*player.root);
    EXPECT_EQ(police->LastOutcome(), "Hired");
    EXPECT_EQ(player.state->Dollars(), 600);
}

TEST_F(JoinPointTest, AHireThatFailsAfterPaymentIsRefunded) {
    police->Interact(*player.root);
    // $150 covers the price, so the hire passes the money check and fails only later. A missing
    // refund would leave 50.
    player.state->SetMoney(150);
    // Far off the navigation mesh: no spawn point within 6 m.
    player.root->GetTransform().SetPosition({0, 0, 80});
    notes.clear();
    // Interact is called directly, so the point still answers although the player now stands 78 m
    // from it.
    police->Interact(*player.root);
    EXPECT_TRUE(Noted("Could not hire now"));
    EXPECT_EQ(player.state->Dollars(), 150);
    EXPECT_EQ(police->LastOutcome(), "HireFailed");

    // A kind that cannot be a companion: spawned, then given back, and the price refunded.
    auto config = HireConfig(NpcFaction::Police);
    // Copies a kind that can be hired and changes only its prefab, so that the missing companion
    // brain is the one difference from a hire that works.
    auto plain = std::make_shared<game::CopProfile>(*HiredCopKind());
    plain->prefab = &engine::TemplateRegistry::Register("FactionTests.Plain", [](engine::Scene& s) {
        engine::Object* o = s.CreateObject("Plain");
        o->AddComponent<testing_support::TestBrain>();
        return o;
    });
    config->companionProfile = plain;
    police->hireConfig = config;
    // Back to the origin, where a companion can be spawned, so this failure comes from the kind
    // and not from the place.
    player.root->GetTransform().SetPosition({0, 0, 0});
    notes.clear();
    police->Interact(*player.root);
    EXPECT_TRUE(Noted("Recruitment failed"));
    EXPECT_EQ(player.state->Dollars(), 150);
}

// Restoring asks for membership and respects the limit as a hire does, but takes no money and
// raises no notes.
TEST_F(JoinPointTest, ALoadedGameBringsCompanionsBackFreeUpToTheLimit) {
    EXPECT_FALSE(police->RestoreCompanion(*player.state));  // not a member
    police->Interact(*player.root);
    // With an empty purse, a restore that asked for the price could not succeed.
    player.state->SetMoney(0);
    notes.clear();
    int restored = 0;
    // Four tries for three slots: the last one must return false, which leaves the sum at 3.
    for (int i = 0; i < 4; ++i) restored += police->RestoreCompanion(*player.state) ? 1 : 0;
    EXPECT_EQ(restored, 3);
    EXPECT_EQ(game::FactionCompanionRuntime::CountActive(player.state, NpcFaction::Police), 3);
    EXPECT_EQ(player.state->Dollars(), 0);
    EXPECT_TRUE(notes.empty());
}

TEST_F(JoinPointTest, AFreeHireShowsNoPriceAndNoMoneyNotice) {
    auto config = HireConfig(NpcFaction::Gang);
    // A price of zero removes the bracketed amount from the prompt as well as the money note after
    // the hire.
    config->hirePrice = 0;
    config->hireSuccessMessage.clear();  // the faction's own text
    gang->hireConfig = config;
    gang->Interact(*player.root);
    ASSERT_EQ(player.state->Faction(), NpcFaction::Gang);
    EXPECT_EQ(gang->GetPrompt(), "Hire Gangster");
    notes.clear();
    gang->Interact(*player.root);
    EXPECT_EQ(gang->LastOutcome(), "Hired");
    EXPECT_FALSE(Noted("-$"));
    EXPECT_TRUE(Noted("Gangster hired"));
    EXPECT_EQ(Companions<game::GangsterController>(player.state).size(), 1u);
}

TEST_F(JoinPointTest, RecruitmentWithoutAKindIsUnavailable) {
    // Joining needs no hiring terms, so the first interaction still succeeds; the second one, as a
    // member, finds nothing to hire.
    police->hireConfig = nullptr;
    police->Interact(*player.root);
    ASSERT_EQ(player.state->Faction(), NpcFaction::Police);
    // Without hiring terms a member still reads the join prompt.
    EXPECT_EQ(police->GetPrompt(), "Join the Police");
    // Enough money for a usual hire, so the refusal cannot be about cash.
    player.state->SetMoney(500);
    police->Interact(*player.root);
    EXPECT_TRUE(Noted("Recruitment is unavailable"));
    EXPECT_EQ(player.state->Dollars(), 500);
}

// The briefing holds the game through the arbiter and every way it closes gives it back.
class BriefingTest : public JoinPointTest {
protected:
    // The guide and its dialog are set after the base SetUp, which creates the police point. The
    // guide config is left at its defaults, so the title and message expected below are the ones
    // shown when nobody sets any.
    void SetUp() override {
        JoinPointTest::SetUp();
        canvas = Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        dialogTemplate = &engine::TemplateRegistry::Register("FactionTests.Dialog", [](engine::Scene& s) {
            engine::Object* o = s.CreateObject("Dialog");
            o->AddComponent<engine::RectTransform>();
            o->AddComponent<game::ModalDialog>();
            return o;
        });
        police->joinGuideConfig = std::make_shared<game::FactionJoinGuideConfig>();
        police->joinGuideDialogPrefab = dialogTemplate;
        Step();
    }
    engine::Object* canvas = nullptr;
    const engine::Template* dialogTemplate = nullptr;
};

TEST_F(BriefingTest, ConfirmingOrRemovingTheBriefingGivesTimeAndControlBack) {
    // Starts from a known scale of 1, so that the stop at 0 and the return to 1 can both be seen.
    engine::Time::SetTimeScale(1.0f);
    police->Interact(*player.root);
    ASSERT_TRUE(police->IsBriefingShown());
    EXPECT_TRUE(game::ControlArbiter::IsHeld(game::ControlHold::Dialog));
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    game::ModalDialog* dialog = police->DialogInstance();
    // The dialog and its request are asserted before use because the following checks read through
    // both pointers.
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->ActiveRequest(), nullptr);
    EXPECT_EQ(dialog->ActiveRequest()->TitleKey, "Police Briefing");
    EXPECT_EQ(dialog->ActiveRequest()->MessageKey, "You joined the Police. Patrol the city and stop armed criminals.");
    EXPECT_FALSE(dialog->ActiveRequest()->ShowCancelButton);

    dialog->Hide();  // the backdrop or any other close: the same release
    EXPECT_FALSE(police->IsBriefingShown());
    EXPECT_FALSE(game::ControlArbiter::AnyHeld());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);

}

TEST_F(BriefingTest, APointRemovedWithItsBriefingUpDoesNotLeaveTheGameHeld) {
    engine::Time::SetTimeScale(1.0f);
    police->Interact(*player.root);
    ASSERT_TRUE(game::ControlArbiter::IsHeld(game::ControlHold::Dialog));
    // The point goes away while its dialog is still open, so the release has to come from the
    // removal and not from a button. The membership is read from the player's state, which
    // outlives the point.
    engine::Destroy(&police->GetObject());
    Step();
    EXPECT_FALSE(game::ControlArbiter::AnyHeld());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(player.state->Faction(), NpcFaction::Police);
}

}  // namespace
}  // namespace factiontest
