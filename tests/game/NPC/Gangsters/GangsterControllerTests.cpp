/*
 * Drives a gang member's brain through simulated time and checks whom it fights, when it fires and
 * when it calms down. A test lays the ground, adds a player of some faction and then the gang
 * member, places officers, cars or noises around it, and steps the scene. Results are read from
 * the brain's target and state and from the rounds left in its magazine, which stand as proof of
 * shots. Tests that run a table of cases destroy their characters after each row, so nobody from
 * one row can be a target in the next.
 */
#include <cmath>

#include "GangsterTestSupport.h"
#include "engine/Core/Time.h"
#include "engine/Physics/LayerMask.h"
#include "game/Core/StimulusBus.h"
#include "game/Vehicles/VehicleFactionMarker.h"
#include "engine/Physics/BoxCollider.h"

using namespace game;
using gangtest::Vec3;
using State = GangsterController::State;

namespace {

class GangsterControllerTest : public gangtest::GangScene {
protected:
    // Layer names are shared by the whole process and one test below sets them, so they are reset
    // here to keep them from reaching later tests.
    void TearDown() override {
        engine::LayerMask::ResetNames();
        GangScene::TearDown();
    }
    // A player of the faction standing at `at` (far behind the gang member unless told).
    Player PlayerOf(NpcFaction faction, Vec3 at = {0, 0, -60}) {
        // The faction is set before the scene is stepped again, so the brain's next update already
        // sees it. At yaw 0 a gang member looks along +z, which puts the default place 60 m behind
        // its back.
        Player p = AddPlayer(at);
        p.state->faction = faction;
        return p;
    }
    // The target is a Transform rather than an officer, because a car can be the target too, so
    // the comparison is by transform address.
    static bool Targets(const Gangster& g, const Cop& c) { return g.brain->Target() == &c.root->GetTransform(); }
};

// --- gang war ---

TEST_F(GangsterControllerTest, WarScanTakesTheNearestLivingOfficerWithinSixteenMetres) {
    BuildGround();
    Player player = PlayerOf(NpcFaction::Gang);
    struct Case {
        const char* what;
        std::vector<float> officers;  // distances ahead (negative: behind) of the gang member
        int dead = -1;                // this officer is killed first
        int expected = -1;            // the officer it fights; -1: none
    };
    // The distances 15.5 and 16.5 sit on either side of the 16 m reach. In the row with two living
    // officers the nearer one is created second, so taking the first one found would fail.
    const Case cases[] = {
        {"one at 10 m", {10.0f}, -1, 0},
        {"one at 15.5 m", {15.5f}, -1, 0},
        {"one at 16.5 m is out of reach", {16.5f}, -1, -1},
        {"the nearer of two", {12.0f, 6.0f}, -1, 1},
        {"a dead one is no enemy", {5.0f, 12.0f}, 0, 1},
        {"the scan sees all round", {-8.0f}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = MakeGangster({0, 0, 0}, 0.0f);
        std::vector<std::unique_ptr<Cop>> cops;
        for (size_t i = 0; i < c.officers.size(); ++i) {
            const float d = c.officers[i];
            cops.push_back(StandingCop({d < 0 ? 0.5f : 0.0f, 0, d}, player.root));
            // BuildArmed turns off despawnOnDeath, so the body stays in the scene at 5 m and the
            // scan has to pass over it to reach the living officer at 12 m.
            if (static_cast<int>(i) == c.dead) Kill(*cops.back()->health);
        }
        // Half a second is longer than the 0.3 s between scans, so at least one scan has run with
        // everybody in place.
        StepSeconds(0.5f);
        if (c.expected < 0) {
            EXPECT_EQ(g->brain->Target(), nullptr);
            EXPECT_NE(g->brain->CurrentState(), State::Combat);
        } else {
            EXPECT_TRUE(Targets(*g, *cops[static_cast<size_t>(c.expected)]));
            EXPECT_EQ(g->brain->CurrentState(), State::Combat);
        }
        // Never the player of its own gang.
        EXPECT_FALSE(g->brain->Target() == &player.root->GetTransform());
        // The step runs while g and cops are still alive, because the voice callbacks write into
        // those records through raw pointers.
        engine::Destroy(g->root);
        for (auto& cop : cops) engine::Destroy(cop->root);
        Step();
    }
}

TEST_F(GangsterControllerTest, AnOfficerStaysTheTargetUntilItDiesIsGoneOrIsBeyondOneAndAThirdOfTheRadius) {
    BuildGround();
    Player player = PlayerOf(NpcFaction::Gang);
    auto g = MakeGangster({0, 0, 0}, 0.0f);
    auto cop = StandingCop({0, 0, 15}, player.root);
    StepSeconds(0.5f);
    ASSERT_TRUE(Targets(*g, *cop));
    // Counted only once the officer is the target, so the drop checked below comes from shooting
    // during the following second.
    const int magazine = g->Ammo();
    StepSeconds(1.0f);
    EXPECT_LT(g->Ammo(), magazine) << "it does not shoot at the officer";

    cop->agent->Warp({0, 0, 21.3f});  // beyond the scan, within 1.35 x 16 = 21.6 m
    StepSeconds(1.0f);
    EXPECT_TRUE(Targets(*g, *cop));
    EXPECT_EQ(g->brain->CurrentState(), State::Combat);
    // At 22.0 m the officer is past the 21.6 m limit. Its speeds are zero, so warping is what
    // moves it and the distances stay exact.
    cop->agent->Warp({0, 0, 22.0f});
    StepSeconds(0.5f);
    EXPECT_EQ(g->brain->Target(), nullptr);
    EXPECT_EQ(g->brain->CurrentState(), State::Patrol);

    // Back in reach, then killed: the fight ends.
    cop->agent->Warp({0, 0, 8.0f});
    StepSeconds(0.5f);
    ASSERT_TRUE(Targets(*g, *cop));
    // The dead officer stays in the scene 8 m away, well within reach, so the target has to be
    // dropped because of the death and not the distance.
    Kill(*cop->health);
    StepSeconds(0.5f);
    EXPECT_EQ(g->brain->Target(), nullptr);
    EXPECT_EQ(g->brain->CurrentState(), State::Patrol);

    // A second officer removed from the scene in the middle of the fight.
    auto other = StandingCop({3, 0, 6}, player.root, "Other");
    StepSeconds(0.5f);
    ASSERT_TRUE(Targets(*g, *other));
    // Here the target object itself disappears, so the brain must let go of it without reading a
    // destroyed transform. The first officer's body still lies within reach and must not be picked
    // up in its place.
    engine::Destroy(other->root);
    StepSeconds(0.5f);
    EXPECT_EQ(g->brain->Target(), nullptr);
    EXPECT_EQ(g->brain->CurrentState(), State::Patrol);
}

TEST_F(GangsterControllerTest, WarScanTakesAPoliceCarByItsMarkerAndNoOtherCar) {
    BuildGround();
    PlayerOf(NpcFaction::Gang);
    auto g = MakeGangster({0, 0, 0}, 0.0f);
    auto car = [&](const char* name, Vec3 at, NpcFaction faction) {
        engine::Object* o = Create(name);
        o->GetTransform().SetPosition(at);
        // The box is 1.5 m high and raised by half of that, so its underside rests on the ground.
        o->AddComponent<engine::BoxCollider>(Vec3(2.0f, 1.5f, 4.5f), Vec3(0, 0.75f, 0));
        o->AddComponent<VehicleFactionMarker>()->faction = faction;
        return o;
    };
    // The civilian car comes first and alone, and it stays nearer than the police car, 6 m against
    // about 10.8 m. A scan that accepted any marked car would pick this one.
    engine::Object* civilian = car("Sedan", {0, 0, 6}, NpcFaction::Civilian);
    StepSeconds(0.5f);
    EXPECT_EQ(g->brain->Target(), nullptr);
    // The sideways offset keeps the sedan out of the way. The straight line to (4, 10) is already
    // at x = 1.5 where the sedan's box begins at z = 3.75, and that box reaches only to x = 1.
    engine::Object* police = car("Cruiser", {4, 0, 10}, NpcFaction::Police);
    StepSeconds(0.5f);
    EXPECT_EQ(g->brain->Target(), &police->GetTransform());
    EXPECT_TRUE(g->brain->GangWarTargetIsVehicle());
    EXPECT_EQ(g->brain->CurrentState(), State::Combat);
    // The marker taken off: no longer a target.
    police->GetComponent<VehicleFactionMarker>()->faction = NpcFaction::Civilian;
    // The faction changes in the middle of the fight, so the marker has to be read again after the
    // car was chosen.
    StepSeconds(0.5f);
    EXPECT_EQ(g->brain->Target(), nullptr);
    (void)civilian;
}

TEST_F(GangsterControllerTest, WithoutATargetTheWarScanRunsAtMostEveryThreeTenthsOfASecond) {
    BuildGround();
    Player player = PlayerOf(NpcFaction::Gang);
    auto g = MakeGangster({0, 0, 0}, 0.0f);
    Step();  // the first scan finds nobody
    auto cop = StandingCop({0, 0, 8}, player.root);
    // The officer arrives just after a scan. At 0.2 s the next one is not due yet; the further
    // 0.15 s makes 0.35 s, past the 0.3 s interval.
    StepSeconds(0.2f);
    EXPECT_EQ(g->brain->Target(), nullptr) << "it scanned again before the interval";
    StepSeconds(0.15f);
    EXPECT_TRUE(Targets(*g, *cop));
}

TEST_F(GangsterControllerTest, TheWarScanFindsAnOfficerBehindMoreWallsThanItsBufferHolds) {
    // The game's layer names: walls on "World", people on "Character".
    engine::LayerMask::SetLayerName(7, "World");
    engine::LayerMask::SetLayerName(9, "Character");
    BuildGround();
    Player player = PlayerOf(NpcFaction::Gang);
    // Sixty posts around the gang member, all nearer than the officer.
    for (int i = 0; i < 60; ++i) {
        // Sixty posts 6 degrees apart close the full circle, at distances that cycle through 3, 4,
        // 5, 6 and 7 m. All of them lie inside the scan's 16 m, as does the officer at 14 m.
        const float a = static_cast<float>(i) * 6.0f * engine::Deg2Rad;
        const float r = 3.0f + static_cast<float>(i % 5);
        engine::Object* post = Wall("Post", {std::sin(a) * r, 1.0f, std::cos(a) * r + 0.0f}, {0.1f, 2.0f, 0.1f});
        post->SetLayer(7);
    }
    auto g = MakeGangster({0, 0, 0}, 0.0f);
    g->root->SetLayer(9);
    // The small sideways offset lets the straight line to the officer pass the first post, which
    // stands at x = 0 and 3 m ahead: there the line is at x = 0.35 x 3 / 14 = 0.075.
    auto cop = StandingCop({0.35f, 0, 14}, player.root);
    cop->root->SetLayer(9);
    StepSeconds(0.5f);
    EXPECT_TRUE(Targets(*g, *cop)) << "the buffer filled up with walls";
}

// --- who is the enemy ---

TEST_F(GangsterControllerTest, ThePlayersFactionDecidesWhetherHeIsAttackedOnSight) {
    BuildGround();
    struct Case {
        const char* what;
        NpcFaction faction;
        Vec3 at;  // the gang member stands at the origin looking along +z
        bool fight;
        bool shots;  // within its 16 m firing range
    };
    // The rows bracket each limit: 21 m is seen and 24 m is not, and 2.5 m behind is noticed while
    // 5 m is not. A 110 degree cone reaches 55 degrees to each side, so a bearing of 65 falls
    // outside it.
    const Case cases[] = {
        {"police, seen at 15 m", NpcFaction::Police, {2, 0, 15}, true, true},
        {"police, seen at 21 m: out of firing range", NpcFaction::Police, {0, 0, 21}, true, false},
        {"police beyond sight at 24 m", NpcFaction::Police, {0, 0, 24}, false, false},
        {"police outside the 110 degree cone", NpcFaction::Police, AtBearing({0, 0, 0}, 65.0f, 8.0f), false, false},
        {"police 2.5 m behind: close enough", NpcFaction::Police, {0, 0, -2.5f}, true, true},
        {"police 5 m behind", NpcFaction::Police, {0, 0, -5}, false, false},
        {"a civilian in plain sight is left alone", NpcFaction::Civilian, {0, 0, 6}, false, false},
        {"a gang player is one of its own", NpcFaction::Gang, {0, 0, 2}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player player = PlayerOf(c.faction, c.at);
        // The default behaviour has a combat speed of zero, so the gang member cannot close in.
        // That keeps the player at 21 m out of firing range for the whole second.
        auto g = MakeGangster({0, 0, 0}, 0.0f);
        const int magazine = g->Ammo();
        StepSeconds(1.0f);
        EXPECT_EQ(g->brain->CurrentState() == State::Combat, c.fight);
        EXPECT_EQ(g->Ammo() < magazine, c.shots) << "shots fired";
        engine::Destroy(g->root);
        engine::Destroy(player.root);
        Step();
    }
}

TEST_F(GangsterControllerTest, APolicePlayerIsFoughtOnAfterHeDropsOutOfSight) {
    BuildGround();
    Player player = PlayerOf(NpcFaction::Police, {0, 0, 10});
    auto g = MakeGangster({0, 0, 0}, 0.0f);
    StepSeconds(0.5f);
    ASSERT_EQ(g->brain->CurrentState(), State::Combat);
    // The new place is 40 m behind it, outside both the sight range and the cone.
    player.root->GetTransform().SetPosition({0, 0, -40});
    // A fight with an unseen civilian player is over after about 14 s, as a test below measures,
    // so 20 s shows that a police player is not given up on that timer.
    StepSeconds(20.0f);
    EXPECT_EQ(g->brain->CurrentState(), State::Combat);
}

TEST_F(GangsterControllerTest, AGangPlayerIsNeverShotEvenAfterGunfireBesideTheGang) {
    BuildGround();
    PlayerOf(NpcFaction::Gang, {0, 0, 5});
    auto g = MakeGangster({0, 0, 0}, 0.0f);
    const int magazine = g->Ammo();
    Raise(StimulusType::Gunshot, {1, 0, 2});
    // No step lies between the noise and this check: the stimulus is handled inside the Raise
    // call.
    EXPECT_EQ(g->brain->CurrentState(), State::Combat) << "the noise alarms it";
    // Against a civilian player a fight is held for four seconds, but with a player of its own
    // gang it has to be over within two.
    StepSeconds(2.0f);
    EXPECT_NE(g->brain->CurrentState(), State::Combat) << "with no officer near, the alarm ends";
    EXPECT_EQ(g->Ammo(), magazine);
}

// --- stimuli, hold and giving up ---

TEST_F(GangsterControllerTest, OnlyStimuliWithinReachStartAFight) {
    BuildGround();
    PlayerOf(NpcFaction::Civilian);
    struct Case {
        const char* what;
        int type;
        float distance;
        bool deaf;
        bool fight;
    };
    // The types are plain numbers so that one outside the list can be tried as well. The player
    // stands 60 m behind, out of perception, so a fight can only come from the stimulus.
    const Case cases[] = {
        {"every type counts: threat", 0, 6.0f, false, true},
        {"impact", 4, 6.0f, false, true},
        {"gunshot at 12 m: the profile's alert radius beats the 10 m aggression radius", 3, 12.0f, false, true},
        {"attack at 12.5 m", 2, 12.5f, false, false},
        {"a type outside the list", 9, 3.0f, false, false},
        {"a kind that ignores threats", 3, 3.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own kind, because reactToThreats is changed on it and a shared one
        // would carry the deafness into later rows.
        auto kind = GangKind(Loadout(Fists(), {Pistol()}), 0.0f);
        kind->reactToThreats = !c.deaf;
        auto g = MakeGangster({0, 0, 0}, 0.0f, StandingBehavior(), kind);
        Step();
        Raise(static_cast<StimulusType>(c.type), {0, 0, c.distance});
        EXPECT_EQ(g->brain->CurrentState() == State::Combat, c.fight);
        // Entering the fight speaks exactly one line, and a stimulus that is ignored leaves the
        // gang member silent.
        EXPECT_EQ(static_cast<int>(g->voice.size()), c.fight ? 1 : 0);
        engine::Destroy(g->root);
        Step();
    }
}

TEST_F(GangsterControllerTest, AFightHoldsFourSecondsThenEndsAfterTenWithoutPerceivingThePlayer) {
    BuildGround();
    PlayerOf(NpcFaction::Civilian, {0, 0, -40});
    auto g = MakeGangster({0, 0, 0}, 0.0f);
    Step();
    Raise(StimulusType::Gunshot, {0, 0, 8});
    ASSERT_EQ(g->brain->CurrentState(), State::Combat);
    // The ten unseen seconds count on from the end of the four-second hold, so the fight ends at
    // 14 s. The checks fall at 13.8 s and at 13.8 + 0.4 = 14.2 s.
    StepSeconds(13.8f);
    EXPECT_EQ(g->brain->CurrentState(), State::Combat);
    StepSeconds(0.4f);
    EXPECT_EQ(g->brain->CurrentState(), State::Patrol);

    // The unseen time is kept: a new fight it cannot perceive ends once its hold is over.
    Raise(StimulusType::Gunshot, {0, 0, 8});
    ASSERT_EQ(g->brain->CurrentState(), State::Combat);
    // With the unseen time already used up only the four-second hold is left, so the checks fall
    // at 3.9 s and 4.1 s.
    StepSeconds(3.9f);
    EXPECT_EQ(g->brain->CurrentState(), State::Combat);
    StepSeconds(0.2f);
    EXPECT_EQ(g->brain->CurrentState(), State::Patrol);
}

TEST_F(GangsterControllerTest, ARangedGangMemberHoldsFireBeyondSixteenMetresAndKeepsItsPath) {
    BuildGround();
    Player player = PlayerOf(NpcFaction::Civilian, {0, 0, 20});
    auto g = MakeGangster({0, 0, 0}, 0.0f, GangBehavior(), GangKind(Loadout(Fists(), {Pistol()})));
    Step();
    const Vec3 noise{4, 0, 2};
    Raise(StimulusType::Gunshot, noise);
    ASSERT_EQ(g->brain->CurrentState(), State::Combat);
    const int magazine = g->Ammo();
    StepSeconds(1.0f);
    EXPECT_TRUE(g->brain->DebugCanSee());
    EXPECT_EQ(g->Ammo(), magazine) << "shot from 20 m";
    // The player is in view but out of range, so the path must still lead to the noise at (4, 2)
    // and not to the player at (0, 20).
    EXPECT_LT(HorizontalDistance(g->agent->Destination(), noise), 1.0f) << "it went for the player";

    // The gang member has been walking, so the player is placed relative to where it stands now:
    // 12 m away, inside the 16 m firing range.
    player.root->GetTransform().SetPosition(g->root->GetTransform().Position() + Vec3(0, 0, 12));
    StepSeconds(1.0f);
    EXPECT_LT(g->Ammo(), magazine);
}

TEST_F(GangsterControllerTest, AMeleeGangMemberRunsUpAndStrikes) {
    BuildGround();
    Player player = PlayerOf(NpcFaction::Civilian, {0, 0, 8});
    // The empty gun list leaves only the fists, so the gang member has to come close before it can
    // do harm.
    auto g = MakeGangster({0, 0, 0}, 0.0f, GangBehavior(), GangKind(Loadout(Fists(), {})));
    Step();
    Raise(StimulusType::Attack, {0, 0, 6});
    StepSeconds(5.0f);
    EXPECT_EQ(g->brain->CurrentState(), State::Combat);
    EXPECT_LT(HorizontalDistance(g->root->GetTransform().Position(), {0, 0, 8}), 2.0f);
    int blows = 0;
    // Only hits of the melee type are counted, so damage of another kind could not pass for a
    // blow.
    for (const DamageInfo& d : player.root->GetComponent<testing_support::HitRecorder>()->hits)
        blows += d.type == DamageType::Melee;
    EXPECT_GT(blows, 0);
}

// --- knocked down, recycled, calmed ---

TEST_F(GangsterControllerTest, AStimulusHeardWhileDownIsFoughtOnceUpIfItWasWithinReach) {
    BuildGround();
    PlayerOf(NpcFaction::Civilian);
    auto g = MakeGangster({0, 0, 0}, 0.0f);
    Step();
    g->ragdoll->limp = true;
    // This step lets the brain notice that it is down before any noise arrives, so the stimulus is
    // stored instead of starting a fight.
    Step();
    Raise(StimulusType::Gunshot, {0, 0, 40});  // far beyond its reach
    EXPECT_FALSE(g->brain->PendingStimulus());
    const Vec3 near{3, 0, 5};
    Raise(StimulusType::Gunshot, near);
    EXPECT_TRUE(g->brain->PendingStimulus());
    EXPECT_NE(g->brain->CurrentState(), State::Combat);
    // The stored stimulus has to wait as long as the body is limp, and time passing alone must not
    // start the fight.
    StepSeconds(1.0f);
    EXPECT_NE(g->brain->CurrentState(), State::Combat);

    g->ragdoll->limp = false;
    Step();
    EXPECT_EQ(g->brain->CurrentState(), State::Combat);
    EXPECT_FALSE(g->brain->PendingStimulus());
    // The remembered place is that of the noise within reach; the one at 40 m must not have been
    // kept.
    EXPECT_LT(glm::length(g->brain->LastStimulusPosition() - near), 1e-3f);
}

TEST_F(GangsterControllerTest, ARecycledGangMemberStartsCalm) {
    BuildGround();
    PlayerOf(NpcFaction::Civilian);
    auto g = MakeGangster({0, 0, 0}, 0.0f);
    Step();
    g->ragdoll->limp = true;
    Step();
    Raise(StimulusType::Gunshot, {3, 0, 5});
    ASSERT_TRUE(g->brain->PendingStimulus());
    ASSERT_TRUE(g->brain->WasIncapacitated());

    // Back to the pool and out again somewhere else.
    g->brain->OnDespawned();
    EXPECT_FALSE(g->brain->PendingStimulus());
    EXPECT_FALSE(g->brain->WasIncapacitated());
    g->agent->Warp({20, 0, 20});
    g->brain->OnSpawned();
    // A leftover stimulus would show within this second as a fight or as a spoken line.
    StepSeconds(1.0f);
    EXPECT_NE(g->brain->CurrentState(), State::Combat);
    EXPECT_TRUE(g->voice.empty());
}

TEST_F(GangsterControllerTest, ResetAggroSendsAFightBackToPatrol) {
    BuildGround();
    // The player stands in plain view 6 m ahead and remains there after the reset, so sight alone
    // would be enough to restart the fight if a civilian were attacked on sight.
    PlayerOf(NpcFaction::Civilian, {0, 0, 6});
    auto g = MakeGangster({0, 0, 0}, 0.0f);
    Step();
    Raise(StimulusType::Gunshot, {0, 0, 6});
    StepSeconds(1.0f);
    ASSERT_EQ(g->brain->CurrentState(), State::Combat);
    g->brain->ResetAggroState();
    // State and hold are read without a step in between, so the reset must take effect within the
    // call itself.
    EXPECT_EQ(g->brain->CurrentState(), State::Patrol);
    EXPECT_EQ(g->brain->DebugCombatHold(), 0.0f);
    StepSeconds(2.0f);
    EXPECT_NE(g->brain->CurrentState(), State::Combat) << "seen but not provoked again";
}

}  // namespace
