/*
 * Tests a wanted system by raising crimes against a fixture scene and checking the resulting
 * level, heat, arrest progress and events. A crime names an offender object, which is resolved to
 * a player or NPC and then gets a level from profile rules, accumulated heat and, for some crimes,
 * an officer's line of sight. Later frames undo that: unseen time lowers the level, while reported
 * arrest pressure ends in an arrest at the end of a frame. Time passes only through the step
 * helpers, so the order of crimes, steps and checks is part of each test. The last tests follow
 * the same state out to the console, the state dump, the status event and the HUD.
 */
#include <string>
#include <vector>

#include "WantedFixture.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Core/Console.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiImage.h"
#include "game/Core/WantedStatus.h"
#include "game/UI/HUDController.h"
#include "game/Weapons/RangedWeapon.h"

using namespace game;
using namespace wanted_test;
using engine::Vec3;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name apart from the parameterised
// tables, which derive from the same fixture.
class WantedTest : public WantedFixture {};

// ---- cop-visible crimes ----

struct SightCase {
    const char* name;
    Vec3 officerPos;
    // A point in the world, not a direction: an officer at z = -10 with lookAt z = -20 faces away
    // from the origin.
    Vec3 lookAt;
    bool wall;
    bool alive;
    // Zero means the officer sees nothing. The profile's forgetRadius treats zero the opposite
    // way, as no limit.
    float viewDistance;
    bool seen;
};

class CopSightTable : public WantedFixture, public ::testing::WithParamInterface<SightCase> {};

// Each case starts from an officer who would see the crime and spoils one condition, so a failing
// name points at one check. A seen blow gives Arrest and an unseen one leaves no level at all.
TEST_P(CopSightTable, CopVisibleCrimeCountsOnlyWhenAnOfficerSeesIt) {
    const SightCase& c = GetParam();
    TestOfficer* cop = MakeOfficer(c.officerPos, c.lookAt);
    cop->alive = c.alive;
    cop->viewDistance = c.viewDistance;
    if (c.wall) {
        engine::Object* wall = Create("Wall");
        // Centres the wall halfway between the officer and the origin, raised by 1.5: an officer
        // at (0, 0, -10) puts it at (0, 1.5, -5). The thin side lies along z, across the line of
        // sight.
        wall->GetTransform().SetPosition((c.officerPos + Vec3(0)) * 0.5f + Vec3(0, 1.5f, 0));
        wall->AddComponent<engine::BoxCollider>(Vec3(4, 3, 0.3f));
    }
    // Runs a frame after the setup, so the crime is judged with the officer and the wall already
    // in the scene.
    Step();
    Crime(CrimeType::MeleeHitCopVisible);
    EXPECT_EQ(Level(), c.seen ? WantedLevel::Arrest : WantedLevel::None);
}

// The distance to the origin is 10, so a view distance of 9 just misses it and 30 covers it.
// OutsideCone looks along +x while the origin lies along +z, 90 degrees off. The case name becomes
// part of the test name, where GoogleTest accepts only letters, digits and underscores and needs
// each name to be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopSightTable,
    ::testing::Values(SightCase{"Seen", Vec3(0, 0, -10), Vec3(0), false, true, 30, true},
                      SightCase{"WallBetween", Vec3(0, 0, -10), Vec3(0), true, true, 30, false},
                      SightCase{"FacingAway", Vec3(0, 0, -10), Vec3(0, 0, -20), false, true, 30, false},
                      SightCase{"OutsideCone", Vec3(0, 0, -10), Vec3(20, 0, -10), false, true, 30, false},
                      SightCase{"BeyondViewDistance", Vec3(0, 0, -10), Vec3(0), false, true, 9, false},
                      SightCase{"DeadOfficer", Vec3(0, 0, -10), Vec3(0), false, false, 30, false},
                      SightCase{"NoViewDistance", Vec3(0, 0, -10), Vec3(0), false, true, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The query has a side effect: a positive answer starts a cooldown that makes the next one false
// even though the officer still sees the player. The second call comes at 0.3 s, inside the half
// second, and the third at 0.6 s, past it.
TEST_F(WantedTest, CopVisibleCrimesCountOncePerHalfSecond) {
    MakeOfficer(Vec3(0, 0, -10));
    Step();
    Vec3 at = player->GetTransform().Position();
    EXPECT_TRUE(wanted->IsCrimeVisibleToAnyCop(player, at));
    StepSeconds(0.3f);
    EXPECT_FALSE(wanted->IsCrimeVisibleToAnyCop(player, at));
    StepSeconds(0.3f);
    EXPECT_TRUE(wanted->IsCrimeVisibleToAnyCop(player, at));
}

// ---- heat and stars ----

struct HeatCase {
    // Zero is a special case: the test then kills one civilian instead, to show a level without
    // heat.
    int copKills;
    WantedLevel level;
};

class HeatTable : public WantedFixture, public ::testing::WithParamInterface<HeatCase> {};

// An officer's death adds 1 heat, and heat picks the stars: below 3 gives Eliminate, from 3
// Eliminate2, from 6 Eliminate3. The table holds values on both sides of each threshold.
TEST_P(HeatTable, CopKillsSetTheStars) {
    engine::Object* cop = MakeNpc("Cop", NpcFaction::Police);
    // The same officer object is the victim each time, since heat counts the reported kills and
    // not distinct victims.
    for (int i = 0; i < GetParam().copKills; ++i) Crime(CrimeType::NpcKill, player, cop);
    if (GetParam().copKills == 0) Crime(CrimeType::NpcKill, player, MakeNpc("Ped", NpcFaction::Civilian));
    EXPECT_EQ(Level(), GetParam().level);
    EXPECT_FLOAT_EQ(wanted->GetEliminateHeat(player), static_cast<float>(GetParam().copKills));
}

// The kill count is also the test name, so two rows with the same count would clash.
INSTANTIATE_TEST_SUITE_P(Kills, HeatTable,
                         ::testing::Values(HeatCase{0, WantedLevel::Eliminate}, HeatCase{1, WantedLevel::Eliminate},
                                           HeatCase{2, WantedLevel::Eliminate}, HeatCase{3, WantedLevel::Eliminate2},
                                           HeatCase{5, WantedLevel::Eliminate2}, HeatCase{6, WantedLevel::Eliminate3}),
                         [](const auto& info) { return "Kills" + std::to_string(info.param.copKills); });

TEST_F(WantedTest, KillsCountAsHeatEvenWhenTheKillMapsToNoLevel) {
    // Replaces the whole rule list, so NpcKill has no entry and cannot set a level by itself.
    Profile().rules = {{CrimeType::GunshotHit, WantedLevel::Arrest}};
    engine::Object* cop = MakeNpc("Cop", NpcFaction::Police);
    Crime(CrimeType::NpcKill, player, cop);
    Crime(CrimeType::NpcKill, player, cop);
    EXPECT_EQ(Level(), WantedLevel::None);
    EXPECT_FLOAT_EQ(wanted->GetEliminateHeat(player), 2.0f);
    // An Arrest crime that kills an officer is raised to the eliminate levels.
    Profile().rules = {{CrimeType::VehicleKill, WantedLevel::Arrest}};
    // The third officer death brings the heat from 2 to 3, which is why the result is Eliminate2
    // and not the first eliminate level.
    Crime(CrimeType::VehicleKill, player, cop);
    EXPECT_EQ(Level(), WantedLevel::Eliminate2);
}

TEST_F(WantedTest, TheLevelUpSoundPlaysOnceWhenThePlayersLevelRises) {
    // A 50 ms blip, so each play has ended a few frames later.
    Profile().wantedLevelUpSfx = engine::AudioClip::FromSamples("Blip", 1, 8000, std::vector<float>(400, 0.5f));
    engine::Object* cop = MakeNpc("Cop", NpcFaction::Police);
    engine::Object* thug = MakeNpc("Thug", NpcFaction::Gang);
    // The audio source is null until the first rise, so it is tested before it is asked.
    auto playing = [&] { return wanted->WantedAudio() && wanted->WantedAudio()->IsPlaying(); };
    // Twelve frames are 0.2 s at 60 frames per second, well past the blip. Without the wait, a
    // sound left over from the previous crime would look like a new one. A failed ASSERT leaves
    // only this lambda, not the test.
    auto settle = [&] { Step(12); ASSERT_FALSE(playing()); };

    EXPECT_FALSE(playing()) << "no source before the first rise";
    Crime(CrimeType::Gunshot);
    EXPECT_TRUE(playing()) << "None to Arrest";
    settle();
    Crime(CrimeType::Gunshot);
    EXPECT_FALSE(playing()) << "the same level again";
    Crime(CrimeType::Gunshot, thug);
    EXPECT_FALSE(playing()) << "an NPC offender";
    Crime(CrimeType::NpcKill, player, cop);
    EXPECT_TRUE(playing()) << "Arrest to Eliminate";
    EXPECT_FLOAT_EQ(wanted->WantedAudio()->SpatialBlend(), 0.0f);
}

// With progression on, heat decides among the eliminate levels, so a rule for Eliminate2 gives
// only Eliminate at zero heat. With it off, the rule's level is used as written and officer kills
// add no heat.
TEST_F(WantedTest, ProgressionDecidesWhetherRuleLevelsApplyUnchanged) {
    Profile().rules = {{CrimeType::GunshotHit, WantedLevel::Eliminate2}, {CrimeType::NpcKill, WantedLevel::Eliminate}};
    Crime(CrimeType::GunshotHit);
    EXPECT_EQ(Level(), WantedLevel::Eliminate) << "no heat: one star";

    Profile().eliminateProgressionEnabled = false;
    // A fresh offender has no level yet, so the result comes from the rule alone and not from what
    // the player already earned.
    engine::Object* npc = MakeNpc("Npc", NpcFaction::Civilian);
    Crime(CrimeType::GunshotHit, npc);
    EXPECT_EQ(Level(npc), WantedLevel::Eliminate2);
    Crime(CrimeType::NpcKill, npc, MakeNpc("Cop", NpcFaction::Police));
    EXPECT_FLOAT_EQ(wanted->GetEliminateHeat(npc), 0.0f);
}

TEST_F(WantedTest, CrimesNeverLowerALevel) {
    Crime(CrimeType::NpcKill);
    Crime(CrimeType::Gunshot);
    EXPECT_EQ(Level(), WantedLevel::Eliminate);
}

// ---- offenders ----

TEST_F(WantedTest, InvalidOffendersAndMissingProfileChangeNothing) {
    // Counts level events for every offender, so an unwanted change shows up even where the final
    // level would look right.
    int events = 0;
    wanted->WantedLevelChanged.Subscribe([&](engine::Object*, WantedLevel) { ++events; });
    engine::Object* car = MakeBody("DriverlessCar", Vec3(3, 0, 0));
    Crime(CrimeType::GunshotHit, car);
    wanted->ClearWanted(player);  // never wanted: no event
    // Removed only after the car's crime, so that one is rejected for its offender and not for the
    // lack of a profile.
    wanted->profile = nullptr;
    Crime(CrimeType::NpcKill);
    wanted->ForceWantedForPlayer(WantedLevel::Eliminate);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(Level(car), WantedLevel::None);
    EXPECT_EQ(Level(), WantedLevel::None);
    // Without a profile there are no thresholds, and the answer is the first eliminate level. With
    // the profile, 10 heat would be beyond the 6 that gives Eliminate3 in the kill table.
    EXPECT_EQ(wanted->ResolveEliminateLevelFromHeat(10), WantedLevel::Eliminate);
}

// The search climbs the parents until it meets a player or NPC, through several levels if need be:
// gun, arm, npc. If there is none, it ends at the topmost object, as the lid does at the crate,
// and the faction falls back to Civilian.
TEST_F(WantedTest, ResolveOffenderFindsTheResponsibleObject) {
    engine::Object* hand = Create("Hand", &player->GetTransform());
    engine::Object* npc = MakeNpc("Npc", NpcFaction::Gang);
    engine::Object* gun = Create("Gun", &Create("Arm", &npc->GetTransform())->GetTransform());
    engine::Object* crate = Create("Crate");
    engine::Object* lid = Create("Lid", &crate->GetTransform());
    EXPECT_EQ(WantedSystem::ResolveOffender(nullptr), nullptr);
    EXPECT_EQ(WantedSystem::ResolveOffender(hand), player);
    EXPECT_EQ(WantedSystem::ResolveOffender(gun), npc);
    EXPECT_EQ(WantedSystem::ResolveOffender(lid), crate);
    EXPECT_EQ(WantedSystem::ResolveFaction(gun), NpcFaction::Gang);
    EXPECT_EQ(WantedSystem::ResolveFaction(lid), NpcFaction::Civilian);
}

// Offenders are tracked separately: the NPC's crime raises its own level and leaves the player at
// None.
TEST_F(WantedTest, NpcOffendersAreTrackedAndForgottenWhenDestroyed) {
    engine::Object* npc = MakeNpc("Npc", NpcFaction::Gang);
    std::vector<std::pair<engine::Object*, WantedLevel>> events;
    wanted->WantedLevelChanged.Subscribe([&](engine::Object* o, WantedLevel l) { events.emplace_back(o, l); });
    Crime(CrimeType::GunshotHit, npc);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, npc);
    EXPECT_EQ(Level(), WantedLevel::None);
    EXPECT_EQ(wanted->TrackedOffenderCount(), 1u);
    engine::Destroy(npc);
    // Gives the destruction and the tracker's clean-up frames to run before the count is read.
    Step(2);
    EXPECT_EQ(wanted->TrackedOffenderCount(), 0u);
}

TEST_F(WantedTest, WeaponCrimesAreReported) {
    // Goes through the global crime channel instead of a direct call, so it also covers the
    // system's subscription. The offender is the gun, which has to be resolved to the player
    // holding it.
    events::Crimes().Raise(CrimeEvent(CrimeType::Gunshot, Create("Gun", &player->GetTransform()), nullptr, Vec3(0)));
    EXPECT_EQ(Level(), WantedLevel::Arrest);
}

TEST_F(WantedTest, ABlowCountsOnlyWhenAnOfficerSeesIt) {
    const CrimeEvent r(CrimeType::MeleeHitCopVisible, Create("Fists", &player->GetTransform()),
                       MakeNpc("Victim", NpcFaction::Civilian), Vec3(0));
    events::Crimes().Raise(r);
    EXPECT_EQ(Level(), WantedLevel::None);  // nobody saw it

    MakeOfficer(Vec3(0, 0, -10), Vec3(0));
    Step();
    // Waits out the sight cooldown, so the result cannot depend on whether the unseen blow started
    // it. The cast drops any fraction of a frame, and the two extra frames make up for it.
    Step(static_cast<int>(WantedSystem::CopVisibleCrimeCooldown / (1.0f / 60.0f)) + 2);
    events::Crimes().Raise(r);
    EXPECT_EQ(Level(), WantedLevel::Arrest);
}

// ---- factions ----

struct FactionCase {
    const char* name;
    NpcFaction playerFaction;
    CrimeType crime;
    NpcFaction victim;
    WantedLevel level;
    // Differs from playerFaction where the crime costs the player their membership.
    NpcFaction factionAfter;
};

class FactionTable : public WantedFixture, public ::testing::WithParamInterface<FactionCase> {};

TEST_P(FactionTable, JoinedFactionDecidesWhatCounts) {
    const FactionCase& c = GetParam();
    // Sets the field directly because JoinFaction changes the wanted level itself, which would mix
    // with the crime's effect.
    playerState->faction = c.playerFaction;
    Crime(c.crime, player, MakeNpc("Victim", c.victim));
    EXPECT_EQ(Level(), c.level);
    EXPECT_EQ(playerState->Faction(), c.factionAfter);
}

// Police may shoot a civilian or kill a gangster without a level, but killing a civilian or an
// officer gives Eliminate and puts them back to Civilian. A gang member gets Eliminate for a mere
// gunshot, where a civilian gets Arrest.
INSTANTIATE_TEST_SUITE_P(
    Matrix, FactionTable,
    ::testing::Values(
        FactionCase{"CivilianShoots", NpcFaction::Civilian, CrimeType::GunshotHit, NpcFaction::Civilian, WantedLevel::Arrest, NpcFaction::Civilian},
        FactionCase{"PoliceShootsCivilian", NpcFaction::Police, CrimeType::GunshotHit, NpcFaction::Civilian, WantedLevel::None, NpcFaction::Police},
        FactionCase{"PoliceKillsCivilian", NpcFaction::Police, CrimeType::NpcKill, NpcFaction::Civilian, WantedLevel::Eliminate, NpcFaction::Civilian},
        FactionCase{"PoliceKillsOfficer", NpcFaction::Police, CrimeType::VehicleKill, NpcFaction::Police, WantedLevel::Eliminate, NpcFaction::Civilian},
        FactionCase{"PoliceKillsGangster", NpcFaction::Police, CrimeType::NpcKill, NpcFaction::Gang, WantedLevel::None, NpcFaction::Police},
        FactionCase{"GangShootsInTheAir", NpcFaction::Gang, CrimeType::Gunshot, NpcFaction::Civilian, WantedLevel::Eliminate, NpcFaction::Gang}),
    [](const auto& info) { return std::string(info.param.name); });

// Joining depends on the current level and also changes it. Police refuse a wanted player, a gang
// accepts one and raises Arrest to Eliminate, and going back to Civilian clears the level.
TEST_F(WantedTest, JoiningAFactionWithAWantedSystem) {
    Crime(CrimeType::Gunshot);
    EXPECT_FALSE(playerState->JoinFaction(NpcFaction::Police)) << "refused while wanted";
    EXPECT_EQ(playerState->Faction(), NpcFaction::Civilian);

    EXPECT_TRUE(playerState->JoinFaction(NpcFaction::Gang));
    EXPECT_EQ(Level(), WantedLevel::Eliminate);
    EXPECT_TRUE(playerState->JoinFaction(NpcFaction::Civilian));
    EXPECT_EQ(Level(), WantedLevel::None);
}

// ---- hiding and decay ----

TEST_F(WantedTest, HiddenOffenderDecaysToArrestThenToNone) {
    std::vector<WantedLevel> events;
    wanted->WantedLevelChanged.Subscribe([&](engine::Object*, WantedLevel l) { events.push_back(l); });
    wanted->ForceWantedForPlayer(WantedLevel::Eliminate);
    StepSeconds(0.4f);
    EXPECT_FALSE(wanted->IsDecayActive(player)) << "seen 0.4 s ago";
    // 29.4 s hidden is just short of the 30 s or so that Eliminate lasts; the next step reaches
    // 30.9 s and drops it to Arrest, not straight to None.
    StepSeconds(29.0f);
    EXPECT_EQ(Level(), WantedLevel::Eliminate);
    StepSeconds(1.5f);
    EXPECT_EQ(Level(), WantedLevel::Arrest);
    EXPECT_TRUE(wanted->IsDecayActive(player));
    // Arrest has its own period of about 15 s, counted from the drop: still held at 45.4 s in
    // total, gone at 46.4 s.
    StepSeconds(14.5f);
    EXPECT_EQ(Level(), WantedLevel::Arrest);
    StepSeconds(1.0f);
    EXPECT_EQ(Level(), WantedLevel::None);
    // One event per change and none for the frames in between, in the order the levels were
    // passed.
    EXPECT_EQ(events, (std::vector<WantedLevel>{WantedLevel::Eliminate, WantedLevel::Arrest, WantedLevel::None}));
    ASSERT_TRUE(wanted->GetWantedClearedTime(player).has_value());
}

TEST_F(WantedTest, ASightingOrAFurtherCrimeRestartsTheHiddenTimer) {
    Crime(CrimeType::Gunshot);
    StepSeconds(10.0f);
    Crime(CrimeType::Gunshot);  // no officer near, still interrupts hiding
    StepSeconds(10.0f);
    // 20 s have passed since the first crime, more than Arrest lasts, so the level survives only
    // because the second crime restarted the timer.
    EXPECT_EQ(Level(), WantedLevel::Arrest);

    TestOfficer* cop = MakeOfficer(Vec3(0, 0, -10));
    StepSeconds(10.0f);
    EXPECT_FALSE(wanted->IsDecayActive(player));
    cop->alive = false;
    // 14 s after the officer's death is still inside the 15 s period, and the 2 s that follow go
    // past it.
    StepSeconds(14.0f);
    EXPECT_EQ(Level(), WantedLevel::Arrest) << "timer restarted when the officer lost sight";
    StepSeconds(2.0f);
    EXPECT_EQ(Level(), WantedLevel::None);
}

TEST_F(WantedTest, OfficersBeyondTheForgetRadiusDoNotStopHiding) {
    Crime(CrimeType::Gunshot);
    TestOfficer* cop = MakeOfficer(Vec3(0, 0, -45));
    // Puts the player, 45 away, well within view, so that only the forget radius can rule this
    // officer out.
    cop->viewDistance = 100;
    StepSeconds(1.0f);
    EXPECT_TRUE(wanted->IsDecayActive(player));
    Profile().forgetRadius = 0;  // any distance
    // Sight is refreshed only every SightRefreshFrames frames, so the new radius has no effect
    // before that many have run.
    Step(static_cast<int>(WantedSystem::SightRefreshFrames));  // the next sight refresh
    EXPECT_FALSE(wanted->IsDecayActive(player));
}

TEST_F(WantedTest, HeatDecaysWhileHiddenAndLowersTheStars) {
    engine::Object* cop = MakeNpc("Cop", NpcFaction::Police);
    for (int i = 0; i < 3; ++i) Crime(CrimeType::NpcKill, player, cop);
    ASSERT_EQ(Level(), WantedLevel::Eliminate2);
    StepSeconds(6.5f);  // decay delay passes
    StepSeconds(2.0f);  // 0.5 heat per second
    EXPECT_EQ(Level(), WantedLevel::Eliminate);
    // 8.5 s have passed, of which about 6 are the delay, so heat falls for about 2.5 s: 3 - 0.5 *
    // 2.5 = 1.75. That is under the 3 needed for Eliminate2.
    EXPECT_NEAR(wanted->GetEliminateHeat(player), 3.0f - 0.5f * 2.5f, 0.1f);
}

// ---- arrest ----

TEST_F(WantedTest, ArrestPressureFillsPausesAndDrains) {
    engine::Object* arrestedAt = nullptr;
    int arrests = 0;
    engine::Object* marker = Create("ArrestPoint");
    wanted->playerArrestPoint = marker;
    wanted->PlayerArrested.Subscribe([&](engine::Object*, engine::Object* m) { ++arrests, arrestedAt = m; });
    Crime(CrimeType::Gunshot);
    // 1.0 s of pressure, 0.2 s pause, 1.0 s more: nothing lost.
    for (int i = 0; i < 60; ++i) wanted->ReportArrestPressure(player, FrameTime), Step();
    // Shorter than the 0.25 s drain delay, so progress holds.
    StepSeconds(0.2f);
    for (int i = 0; i < 60; ++i) wanted->ReportArrestPressure(player, FrameTime), Step();
    // A full arrest takes 2.5 s of pressure, so two times 1.0 s gives 2 / 2.5 = 0.8.
    EXPECT_NEAR(wanted->GetArrestProgress(player), 0.8f, 0.01f);
    // A long pause drains at 0.6 per second after the delay.
    StepSeconds(0.25f + 1.0f);
    // One second of draining after the delay: 0.8 - 0.6 = 0.2.
    EXPECT_NEAR(wanted->GetArrestProgress(player), 0.2f, 0.03f);
    // Another 0.6 would take it below zero; progress stops at 0.
    StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(wanted->GetArrestProgress(player), 0.0f);
    // Two officers add up: 1.25 s completes the arrest.
    for (int i = 0; i < 76 && arrests == 0; ++i) {
        // Two reports a frame add 2/60 s, so 2.5 s are reached after 75 frames; the loop allows
        // one more for rounding and stops at the first arrest.
        wanted->ReportArrestPressure(player, FrameTime);
        wanted->ReportArrestPressure(player, FrameTime);
        Step();
    }
    EXPECT_EQ(arrests, 1);
    EXPECT_EQ(arrestedAt, marker);
    EXPECT_EQ(Level(), WantedLevel::None);
}

// Pressure at an eliminate level is dropped, not saved up for a later Arrest.
TEST_F(WantedTest, PressureCountsOnlyAtArrest) {
    Crime(CrimeType::NpcKill);
    wanted->ReportArrestPressure(player, 1.0f);
    EXPECT_FLOAT_EQ(wanted->GetArrestProgress(player), 0.0f);
    EXPECT_EQ(Level(), WantedLevel::Eliminate);
}

// Clearing the level resets the officers who are chasing and leaves the others alone.
TEST_F(WantedTest, ClearingThePlayerResetsChasingOfficers) {
    TestOfficer* chaser = MakeOfficer(Vec3(0, 0, -10));
    TestOfficer* idle = MakeOfficer(Vec3(5, 0, -10));
    chaser->chasing = true;
    Crime(CrimeType::Gunshot);
    wanted->ClearWanted(player);
    EXPECT_EQ(chaser->resets, 1);
    EXPECT_EQ(idle->resets, 0);
}

// An officer that presses the arrest from its own update and notes when it is reset.
class PressingOfficer : public TestOfficer {
public:
    // Seconds of pressure reported on each update; zero keeps the officer passive.
    float pressure = 0.0f;
    bool inUpdate = false;
    int resetsInsideUpdate = 0;
    // The flag brackets the report, so a reset called straight from ReportArrestPressure would
    // arrive while it is still set.
    void Update() override {
        inUpdate = true;
        if (pressure > 0) game::WantedSystem::Instance()->ReportArrestPressure(target.Get(), pressure);
        inUpdate = false;
    }
    // Counts a reset that comes during this officer's own update, then lets the base class count
    // it as usual.
    void ResetWantedState() override {
        if (inUpdate) ++resetsInsideUpdate;
        TestOfficer::ResetWantedState();
    }
    engine::Ref<engine::Object> target;
};

TEST_F(WantedTest, AnArrestResetsTheOfficersAfterTheirUpdates) {
    int arrests = 0;
    wanted->PlayerArrested.Subscribe([&](engine::Object*, engine::Object*) { ++arrests; });
    Crime(CrimeType::Gunshot);
    auto* presser = Create("Presser")->AddComponent<PressingOfficer>();
    auto* other = Create("Other")->AddComponent<PressingOfficer>();
    presser->target = other->target = player;
    presser->chasing = other->chasing = true;
    // Both press in the same frame; the first alone completes the arrest.
    presser->pressure = other->pressure = 10.0f;
    // Each report of 10 s is far above the 2.5 s needed, so the second arrives when the arrest is
    // already due. It must not cause a second arrest, and the resets must wait until both updates
    // have returned.
    Step();
    EXPECT_EQ(arrests, 1);
    EXPECT_EQ(Level(), WantedLevel::None);
    EXPECT_EQ(presser->resets, 1);
    EXPECT_EQ(other->resets, 1);
    EXPECT_EQ(presser->resetsInsideUpdate, 0);
    EXPECT_EQ(other->resetsInsideUpdate, 0);
}

// Enough pressure only marks the arrest as due; it is carried out at the end of the frame.
// Clearing the level in between must cancel it and drop the progress, or the next Arrest level
// would complete at once.
TEST_F(WantedTest, AnArrestClearedBeforeTheFrameEndsIsNotCompleted) {
    int arrests = 0;
    wanted->PlayerArrested.Subscribe([&](engine::Object*, engine::Object*) { ++arrests; });
    Crime(CrimeType::Gunshot);
    wanted->ReportArrestPressure(player, 10.0f);
    wanted->ClearWanted(player);
    Step();
    EXPECT_EQ(arrests, 0);
    // A later level starts from no progress.
    Crime(CrimeType::Gunshot);
    Step();
    EXPECT_EQ(arrests, 0);
    EXPECT_EQ(Level(), WantedLevel::Arrest);
}

// ---- instance, console, dump ----

TEST_F(WantedTest, InstanceIsUniqueAndClearedWithItsOwner) {
    EXPECT_EQ(WantedSystem::Instance(), wanted);
    engine::Object* second = Create("Second");
    // A second system in the scene must not take over the instance; the static ReportCrime below
    // still reaches the first one.
    second->AddComponent<WantedSystem>();
    Step();
    EXPECT_EQ(WantedSystem::Instance(), wanted);
    WantedSystem::ReportCrime(CrimeEvent(CrimeType::Gunshot, player, nullptr, Vec3(0)));
    EXPECT_EQ(Level(), WantedLevel::Arrest);
    // Kept for the end because wanted belongs to the destroyed object, and the test does not use
    // it after this.
    engine::Destroy(&wanted->GetObject());
    Step();
    EXPECT_EQ(WantedSystem::Instance(), nullptr);
}

// The command's number is the level's position, from 0 for None to 4, so 3 is Eliminate2. Without
// an argument it only reports the level.
TEST_F(WantedTest, ConsoleAndStateDump) {
    EXPECT_EQ(engine::Console::Execute("wanted 3"), "wanted level Eliminate2");
    EXPECT_EQ(Level(), WantedLevel::Eliminate2);
    // Covers both sides of the range, text, a fraction and a surplus argument. Each must be
    // refused with the usage line, and the check after the loop shows that the level stayed as it
    // was.
    for (const char* bad : {"wanted 7", "wanted -1", "wanted x", "wanted 2.5", "wanted 1 2"}) {
        std::vector<engine::Console::Result> r = engine::Console::Run(bad);
        EXPECT_TRUE(r[0].refused) << bad;
        EXPECT_NE(r[0].output.find("\nusage: wanted [0..4]"), std::string::npos) << bad << " -> " << r[0].output;
    }
    EXPECT_EQ(engine::Console::Execute("wanted"), "wanted level Eliminate2");
    EXPECT_EQ(Level(), WantedLevel::Eliminate2);
    EXPECT_EQ(engine::Console::Execute("clearwanted now"), "clearwanted: takes no arguments\nusage: clearwanted");
    // Unlike a crime, the command can lower a level. Arrest is needed here because pressure counts
    // at no other level; 1.25 s of the 2.5 s then gives 0.5.
    engine::Console::Execute("wanted 1");
    wanted->ReportArrestPressure(player, 1.25f);
    engine::DumpValue root = engine::StateDump::Collect();
    const engine::DumpValue::Object* w = root["wanted"].AsObject();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(*w->at("level").AsString(), "Arrest");
    EXPECT_NEAR(*w->at("arrestProgress").AsNumber(), 0.5, 1e-6);
    EXPECT_EQ(engine::Console::Execute("wanted 0"), "wanted level None");
}

}  // namespace

namespace {

// Subscribers get the whole status whenever any part of it changes: level, stars, arrest progress
// or decay flag. The checks without a step in between rely on it being published within the call.
TEST_F(WantedFixture, ThePlayersStatusIsPublishedForEveryChange) {
    std::vector<PlayerWantedStatus> seen;
    auto handle = events::WantedStatus().Subscribe([&](engine::Scene& scene, const PlayerWantedStatus& s) {
        EXPECT_EQ(&scene, &wanted->GetScene());
        seen.push_back(s);
    });
    // Falls back to a default status because back() on an empty vector is undefined.
    auto last = [&] { return seen.empty() ? PlayerWantedStatus{} : seen.back(); };
    Crime(CrimeType::Gunshot);
    EXPECT_EQ(last().level, WantedLevel::Arrest);
    EXPECT_EQ(last().eliminateStars, 0);
    // Pressure moves the bar without a level change.
    wanted->ReportArrestPressure(player, 1.25f);
    EXPECT_NEAR(last().arrestProgress, 0.5f, 1e-5f);
    EXPECT_EQ(last().level, WantedLevel::Arrest);
    ASSERT_TRUE(wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate2));
    EXPECT_EQ(last().level, WantedLevel::Eliminate2);
    EXPECT_EQ(last().eliminateStars, 2);
    // Leaving Arrest drops the half-filled progress.
    EXPECT_FLOAT_EQ(last().arrestProgress, 0.0f);
    EXPECT_FALSE(last().decayActive) << "just seen";
    // Hidden from every officer: the decay flag turns on with the level unchanged.
    StepSeconds(1.0f);
    EXPECT_TRUE(last().decayActive);
    EXPECT_EQ(last().level, WantedLevel::Eliminate2);
    wanted->ClearWanted(player);
    EXPECT_EQ(last().level, WantedLevel::None);
    EXPECT_FALSE(last().decayActive);
    // The handler refers to this test's local variables, so it must be off the shared channel
    // before they go out of scope.
    events::WantedStatus().Unsubscribe(handle);
}

TEST_F(WantedFixture, TheHudBlinksWhileThePlayerHides) {
    auto* hudObj = Create("HUD");
    auto* hud = hudObj->AddComponent<HUDController>();
    // One image is enough, since Eliminate shows a single star.
    hud->Wanted().wantedStarImages[0] = engine::CreateUiObject("WantedStar1", &hudObj->GetTransform()).GetObject().AddComponent<engine::UiImage>();
    wanted->ForceWantedForPlayer(WantedLevel::Eliminate);
    Step();
    EXPECT_FALSE(hud->WantedBlinking()) << "just seen";
    StepSeconds(1.0f);
    EXPECT_TRUE(hud->WantedBlinking()) << "hidden: the level decays";
    wanted->ClearWanted(player);
    // No frame runs after the clear, so the HUD has to stop blinking from the status event itself
    // and not from its next update.
    EXPECT_FALSE(hud->WantedBlinking());
}

}  // namespace
