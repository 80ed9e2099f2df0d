/*
 * Runs a CopController officer in a small simulated scene and checks how it moves between idling,
 * patrolling, chasing and fighting. A typical test builds the ground, adds a wanted system and a
 * target where it needs them, makes the officer and steps one frame; then it feeds in a noise, a
 * wanted level or a radio order and reads back state, destination, ammunition, voice lines or
 * arrest progress. Stimuli and orders act at once, so several checks come straight after the call,
 * while sight, memory and firing need frames to pass. The tables that rebuild their scene destroy
 * its objects after each row and step once, so nothing carries over.
 */
#include <cmath>

#include "CopTestSupport.h"
#include "engine/Core/Time.h"
#include "game/Core/IAliveState.h"
#include "game/Core/StimulusBus.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Core/WantedObserver.h"

using namespace game;
using coptest::Vec3;
using State = CopController::State;

namespace {

// An alive state the test switches by hand.
class AliveSwitch : public engine::Component, public IAliveState {
public:
    bool IsAlive() const override { return alive; }
    // Flipping this changes what the officer is told about its target without any damage or death
    // handling, so a test can also bring the target back to life.
    bool alive = true;
};

class CopControllerTest : public coptest::CopScene {
protected:
    // The source stays null unless a test names one. That matters because an officer ignores a
    // gunshot whose source is its own weapon, so a noise meant to be heard must not carry that
    // transform.
    static void Raise(StimulusType type, Vec3 at, engine::Transform* source = nullptr) {
        StimulusBus::Raise(StimulusEvent(type, at, 20.0f, source));
    }
    // Steps frame by frame and records every shot (a magazine round gone) with the officer's
    // horizontal angle to the target at that moment.
    struct Shot {
        float time;
        float angle;
    };
    // Finds shots by comparing the ammunition count before and after each frame. Two rounds gone
    // within one frame would be recorded as one shot, and a count that rises, as after a reload,
    // is no shot but becomes the new baseline.
    std::vector<Shot> RecordShots(const Cop& cop, const engine::Object& target, float seconds) {
        std::vector<Shot> shots;
        int ammo = cop.Ammo();
        // The added half rounds to the nearest whole frame. At 60 frames a second, 2.0 s gives 120
        // frames even if the division lands slightly under 120, where plain truncation would give
        // 119.
        const int frames = static_cast<int>(seconds / FrameTime + 0.5f);
        for (int f = 0; f < frames; ++f) {
            Step();
            const int now = cop.Ammo();
            if (now < ammo) {
                // Both vectors are flattened before the angle is taken, so a height difference
                // between officer and target does not count as aiming error.
                const Vec3 to = engine::Horizontal(target.GetTransform().Position() - cop.root->GetTransform().Position());
                const Vec3 fwd = engine::Horizontal(cop.root->GetTransform().Forward());
                shots.push_back({engine::Time::GameTime(), engine::Angle(to, fwd)});
            }
            // Updated on frames without a shot too; otherwise a refilled magazine would hide the
            // rounds fired after it.
            ammo = now;
        }
        return shots;
    }
    // Tuning for an officer that stays where it stands (no speed at all).
    static std::shared_ptr<CopBehaviorProfile> Standing() {
        auto b = Behavior();
        b->chaseSpeed = 0.0f;
        b->patrolSpeed = 0.0f;
        return b;
    }
    // Goes together with Standing(): patrol speed comes from the behaviour but idle walking speed
    // from the kind, so zeroing just one of them would still let the officer drift.
    static std::shared_ptr<CopProfile> StandingKind() {
        auto k = Kind(Loadout(Fists(), {Pistol()}));
        k->walkSpeed = 0.0f;
        k->runSpeed = 0.0f;
        return k;
    }
};

// --- stimuli ---

TEST_F(CopControllerTest, StimuliOfViolenceWithinTheAlertRadiusStartAChaseAndOnlyThoseDo) {
    BuildGround();
    struct Case {
        const char* what;
        // Kept as a plain integer so that a row can hold 9, a value the table treats as outside
        // the known types, and cast it when raising.
        int type;
        float distance;
        float profileAlertRadius;  // the behaviour's stays at 12
        bool chase;
        bool remembered;  // lastStimulusPosition moves to the stimulus
    };
    // The radius that counts is the larger of the behaviour's 12 m and the profile's. At 12.5 m
    // with both at 12 the stimulus is neither chased nor remembered; with a profile radius of 20
    // the same distance passes. The row at exactly 12 m fixes the limit as inclusive.
    const Case cases[] = {
        {"weapon near", 1, 6.0f, 12.0f, true, true},
        {"attack near", 2, 6.0f, 12.0f, true, true},
        {"gunshot near", 3, 6.0f, 12.0f, true, true},
        {"explosion near", 5, 6.0f, 12.0f, true, true},
        {"threat near: remembered only", 0, 6.0f, 12.0f, false, true},
        {"impact near: remembered only", 4, 6.0f, 12.0f, false, true},
        {"attack 12.5 m away, both radii 12", 2, 12.5f, 12.0f, false, false},
        {"gunshot at 12 m exactly", 3, 12.0f, 12.0f, true, true},
        {"the larger radius applies (profile 20)", 2, 12.5f, 20.0f, true, true},
        {"a type outside the list", 9, 3.0f, 12.0f, false, false},
    };
    for (const Case& c : cases) {
        auto kind = Kind(Loadout(Fists(), {Pistol()}));
        kind->alertRadius = c.profileAlertRadius;
        auto cop = MakeCop({0, 0, 0}, 0.0f, nullptr, Behavior(), kind);
        Step();
        const Vec3 at{0.0f, 0.0f, c.distance};
        // State and remembered position are read just before the stimulus, because a refused one
        // has to leave both as they were, whatever the officer was doing.
        const State before = cop->brain->CurrentState();
        const Vec3 rememberedBefore = cop->brain->LastStimulusPosition();
        Raise(static_cast<StimulusType>(c.type), at);
        // The state changes inside the delivery.
        EXPECT_EQ(cop->brain->CurrentState() == State::Chase, c.chase) << c.what;
        if (!c.chase) {
            EXPECT_EQ(cop->brain->CurrentState(), before) << c.what;
        }
        const Vec3 expected = c.remembered ? at : rememberedBefore;
        EXPECT_LT(glm::length(cop->brain->LastStimulusPosition() - expected), 1e-3f) << c.what;
        // The shout belongs to entering the chase, so it is already counted here although no frame
        // has run since the stimulus.
        EXPECT_EQ(coptest::CopScene::CountLines(*cop, "Arrest"), c.chase ? 1 : 0) << c.what;
        // The extra step lets the destruction take effect before the next row puts a new officer
        // on the same spot.
        engine::Destroy(cop->root);
        Step();
    }
}

TEST_F(CopControllerTest, NoReactionWhenDeadDeafOrHearingItsOwnGun) {
    BuildGround();
    struct Case {
        const char* what;
        bool kill;
        bool deaf;         // the kind does not react to threats
        bool ownSource;    // the gunshot comes from the officer's own weapon
        bool wrongTuning;  // the behaviour is not an officer's
    };
    const Case cases[] = {
        {"dead without going limp", true, false, false, false},
        {"kind that ignores threats", false, true, false, false},
        {"its own gunshot", false, false, true, false},
        {"tuning of another brain", false, false, false, true},
    };
    for (const Case& c : cases) {
        auto kind = Kind(Loadout(Fists(), {Pistol()}));
        kind->reactToThreats = !c.deaf;
        // Held through the base type so that one row can swap in a plain NpcBehaviorProfile, which
        // the officer cannot use as its own tuning.
        std::shared_ptr<const NpcBehaviorProfile> tuning = Behavior();
        if (c.wrongTuning) tuning = std::make_shared<NpcBehaviorProfile>();
        auto cop = MakeCop({0, 0, 0}, 0.0f, nullptr, nullptr, kind);
        // The officer is made without a behaviour and gets the row's tuning here. Initialize comes
        // before OnSpawned, so the new life starts with that tuning in place.
        cop->brain->Initialize(kind, tuning);
        cop->brain->OnSpawned();
        Step();
        if (c.kill) {
            DamageInfo lethal;
            lethal.amount = 1000.0f;
            cop->health->ApplyDamage(lethal);
            // Stops the test if the damage did not kill; otherwise the row would be checking a
            // living officer.
            ASSERT_TRUE(cop->brain->IsDead());
        }
        engine::Transform* source = &cop->root->GetTransform();
        if (c.ownSource) {
            ASSERT_NE(cop->brain->BoundRangedWeapon(), nullptr);
            source = &cop->brain->BoundRangedWeapon()->GetTransform();
        }
        const Vec3 at{0, 0, 3};
        // Just the own-gun row passes a source. The other rows raise an anonymous shot 3 m away,
        // well inside the 12 m radius, so their silence must come from death, deafness or the
        // wrong tuning.
        Raise(StimulusType::Gunshot, at, c.ownSource ? source : nullptr);
        EXPECT_NE(cop->brain->CurrentState(), State::Chase) << c.what;
        EXPECT_TRUE(cop->voice.empty()) << c.what;
        const Vec3 agentTarget = cop->agent->Destination();
        // Half a second is shorter than the shortest idle pause of 1.5 s that the patrol test
        // allows, so a freshly spawned officer has no patrol walk to begin yet and any real
        // movement would be a reaction.
        Step(30);
        EXPECT_GT(glm::length(agentTarget - at), 1.0f) << c.what;
        EXPECT_LT(glm::length(cop->root->GetTransform().Position()), 0.5f) << c.what;
        engine::Destroy(cop->root);
        Step();
    }
    // Another officer's shot is news: it starts a chase.
    auto listener = MakeCop({0, 0, 0}, 0.0f, nullptr, Behavior(), nullptr, Pistol(), "Listener");
    auto shooter = MakeCop({4, 0, 0}, 0.0f, nullptr, Behavior(), nullptr, Pistol(), "Shooter");
    Step();
    // The shot is about 4.2 m from the listener and right beside the shooter, so both are in
    // earshot. What separates them is the source: it is the shooter's own weapon and a stranger's
    // to the listener.
    Raise(StimulusType::Gunshot, {4, 1.3f, 0.3f}, &shooter->brain->BoundRangedWeapon()->GetTransform());
    EXPECT_EQ(listener->brain->CurrentState(), State::Chase);
    EXPECT_NE(shooter->brain->CurrentState(), State::Chase);
}

TEST_F(CopControllerTest, GunfireSendsTheOfficerAfterThePlayerOnlyWhileHeIsWanted) {
    BuildGround();
    WantedSystem* wanted = AddWantedSystem();
    // The player stands far behind the officer, out of its sight.
    Player player = AddPlayer({0, 0, -40});
    auto cop = MakeCop({0, 0, 0}, 0.0f, player.root);
    Step();

    const Vec3 noise{6, 0, 4};
    Raise(StimulusType::Gunshot, noise);
    // The noise starts the chase without asking for a wanted level; the level is first looked at
    // in the pursuit step of the next frame.
    ASSERT_EQ(cop->brain->CurrentState(), State::Chase);
    Step();
    EXPECT_EQ(cop->brain->CurrentState(), State::Patrol) << "not wanted: the next pursuit step gives up";

    wanted->SetPlayerLevelForDebug(WantedLevel::Arrest);
    Raise(StimulusType::Gunshot, noise);
    ASSERT_EQ(cop->brain->CurrentState(), State::Chase);
    Step(2);
    EXPECT_EQ(cop->brain->CurrentState(), State::Chase);
    // Heading for the player's real position, not for the noise.
    EXPECT_LT(coptest::CopScene::HorizontalDistance(cop->agent->Destination(), {0, 0, -40}), 1.5f);
}

// --- patrol ---

TEST_F(CopControllerTest, PatrolsBetweenPointsAroundItsZoneAndPausesBetweenThem) {
    BuildGround();
    engine::Object* zoneObject = Create("Zone");
    zoneObject->GetTransform().SetPosition({10, 0, 10});
    auto* zone = zoneObject->AddComponent<ZoneAnchor>();
    auto behavior = Behavior();
    behavior->patrolRadius = 6.0f;
    behavior->patrolSpeed = 2.5f;
    auto cop = MakeCop({10, 0, 10}, 0.0f, nullptr, behavior);
    // The link has two ends, the officer's owner and the zone's own list of members, and the test
    // sets both before any frame runs.
    cop->brain->SetOwnerZone(zone);
    zone->Register(cop->brain);

    std::vector<float> idleSpans;
    int patrols = 0;
    State last = cop->brain->CurrentState();
    float since = engine::Time::GameTime();
    float farthest = 0.0f;
    // Forty seconds at 60 frames a second, long enough for several rounds of pausing and walking.
    // Each change of state closes the span that began at the previous change.
    for (int f = 0; f < 60 * 40; ++f) {
        Step();
        const State s = cop->brain->CurrentState();
        farthest = std::max(farthest, coptest::CopScene::HorizontalDistance(cop->root->GetTransform().Position(), {10, 0, 10}));
        if (s == State::Patrol) {
            EXPECT_FLOAT_EQ(cop->agent->Speed(), 2.5f);
            // A patrol point may be 6 m from a point that is itself 6 m from the centre, which
            // gives 12 m, with 0.5 m of slack on top.
            EXPECT_LE(coptest::CopScene::HorizontalDistance(cop->agent->Destination(), {10, 0, 10}), 6.0f * 2.0f + 0.5f);
        }
        if (s == last) continue;
        const float now = engine::Time::GameTime();
        // A span is stored when the idle state ends, so a pause cut short by the end of the loop
        // is never measured as too brief.
        if (last == State::Idle) idleSpans.push_back(now - since);
        if (s == State::Patrol) ++patrols;
        if (s == State::Idle) {
            EXPECT_FLOAT_EQ(cop->agent->Speed(), 1.2f);  // the kind's walking speed
        }
        last = s;
        since = now;
    }
    EXPECT_GE(patrols, 3);
    ASSERT_FALSE(idleSpans.empty());
    for (float span : idleSpans) {
        // The slack of 0.05 s is three frames, since state changes are seen at frame steps and not
        // at the exact moment a timer runs out.
        EXPECT_GE(span, 1.5f - 0.05f);
        EXPECT_LE(span, 3.5f + 0.05f);
    }
    // Patrol points lie within r of a point r from the centre at most.
    EXPECT_LE(farthest, 12.5f);
    // Without this lower limit an officer that never left its spot would pass the upper one.
    EXPECT_GT(farthest, 1.0f);
    EXPECT_TRUE(zone->Owns(cop->brain));
}

// --- sight and the wanted level ---

TEST_F(CopControllerTest, SeeingAPlayerWhoIsNotWantedOnlyReportsIt) {
    BuildGround();
    WantedSystem* wanted = AddWantedSystem();
    Player player = AddPlayer({0, 0, 8});
    // A standing officer keeps facing the player 8 m ahead, inside its 24 m view distance, so the
    // sight line does not change during the test.
    auto cop = MakeCop({0, 0, 0}, 0.0f, player.root, Standing(), StandingKind());
    Step();
    for (int f = 0; f < 180; ++f) {
        Step();
        // Asserted in each of the 180 frames, because a chase that lasted a single frame would be
        // gone by the end.
        ASSERT_NE(cop->brain->CurrentState(), State::Chase);
        ASSERT_NE(cop->brain->CurrentState(), State::Combat);
    }
    // Shows that the calm comes from the missing wanted level and not from the officer failing to
    // see the player.
    EXPECT_TRUE(cop->brain->DebugCanSee());
    EXPECT_EQ(wanted->GetWantedLevelFor(player.root), WantedLevel::None);
    EXPECT_TRUE(cop->voice.empty());
}

TEST_F(CopControllerTest, AtArrestAChasingOfficerPressesTheArrestOnlyWhenCloseWithSight) {
    BuildGround();
    struct Case {
        const char* what;
        Vec3 player;  // the officer stands at the origin facing +z
        bool wall;    // a wall right in front of the officer
        bool pressure;
    };
    // The first row meets the conditions for an arrest and each later row breaks one: the wall
    // blocks the view, the position behind the officer leaves its field of view, and 5 m is out of
    // reach.
    const Case cases[] = {
        {"close and seen", {0, 0, 1.8f}, false, true},
        {"close behind a wall", {0, 0, 1.8f}, true, false},
        {"close behind the officer", {0, 0, -1.8f}, false, false},
        {"seen but out of arrest range", {0, 0, 5.0f}, false, false},
    };
    for (const Case& c : cases) {
        WantedSystem* wanted = AddWantedSystem();
        Player player = AddPlayer(c.player);
        // The wall stands at z = 0.8, between the officer at 0 and the player at 1.8, so the
        // distance stays the same as in the first row and just the sight is lost.
        engine::Object* wall = c.wall ? Wall("Wall", {0, 1, 0.8f}, {3, 3, 0.1f}) : nullptr;
        auto cop = MakeCop({0, 0, 0}, 0.0f, player.root, Standing(), StandingKind());
        Step();
        wanted->SetPlayerLevelForDebug(WantedLevel::Arrest);
        // Put it on the chase by a noise, whether or not it can see the player.
        Raise(StimulusType::Gunshot, {0, 0, 0.5f});
        ASSERT_EQ(cop->brain->CurrentState(), State::Chase) << c.what;
        // Exactly one step, so the progress read below is the work of one frame.
        Step();
        EXPECT_EQ(cop->brain->CurrentState(), State::Chase) << c.what;
        const float progress = wanted->GetArrestProgress(player.root);
        if (c.pressure) {
            // One frame of pressure towards a 2.5 s arrest.
            EXPECT_NEAR(progress, FrameTime / 2.5f, 1e-4f) << c.what;
        } else {
            EXPECT_FLOAT_EQ(progress, 0.0f) << c.what;
        }
        // The wanted system goes too, so level and arrest progress start afresh in the next row.
        // The wall is null in three of the four rows, hence the check before destroying.
        for (engine::Object* o : {cop->root, player.root, wall, &wanted->GetObject()}) {
            if (o) engine::Destroy(o);
        }
        Step();
    }
}

TEST_F(CopControllerTest, SightAtArrestStartsAChaseThatEndsInAnArrest) {
    BuildGround();
    WantedSystem* wanted = AddWantedSystem();
    Player player = AddPlayer({0, 0, 9});
    int arrests = 0;
    // Adds 1 if the arrested object is this player and 0 otherwise, so an arrest of anyone else
    // would not end the loop below.
    wanted->PlayerArrested.Subscribe([&](engine::Object* p, engine::Object*) { arrests += p == player.root; });
    // It stops short of the player's body centre, where its eyes still have him in view.
    auto kind = Kind(Loadout(Fists(), {Pistol()}));
    kind->stoppingDistance = 1.2f;
    auto cop = MakeCop({0, 0, 0}, 0.0f, player.root, Behavior(), kind);
    Step();
    wanted->SetPlayerLevelForDebug(WantedLevel::Arrest);
    Step();
    EXPECT_EQ(cop->brain->CurrentState(), State::Chase);
    EXPECT_EQ(coptest::CopScene::CountLines(*cop, "Arrest"), 1);
    EXPECT_FLOAT_EQ(cop->agent->Speed(), 3.8f);

    // It runs up to the player and fills the bar: 2.5 s of pressure once within range.
    float maxProgress = 0.0f;
    // Nine metres at 3.8 m/s take under 2.4 s, and the arrest needs 2.5 s more, so about 5 s are
    // needed and 8 s leave room for speeding up.
    for (int f = 0; f < 60 * 8 && arrests == 0; ++f) {
        Step();
        // The peak is kept because the bar's reading after the arrest, when the level has been
        // cleared, says nothing about how full it was.
        maxProgress = std::max(maxProgress, wanted->GetArrestProgress(player.root));
    }
    EXPECT_EQ(arrests, 1);
    EXPECT_GT(maxProgress, 0.9f);
    EXPECT_EQ(wanted->GetWantedLevelFor(player.root), WantedLevel::None);
    // Clearing the level after the arrest sent the officer back to its rounds.
    EXPECT_EQ(cop->brain->CurrentState(), State::Patrol);
}

TEST_F(CopControllerTest, AtEliminateItFightsAndFiresOnlyFacingTheTargetAtTheFireRate) {
    BuildGround();
    struct Case {
        const char* what;
        float fireRate;
        float bearing;  // the player's angle off the officer's facing
        float gap;      // the shortest time between two shots
    };
    // The gap is one divided by the fire rate: 4 shots per second give 0.25 s and 10 give 0.1 s.
    // The second bearing is negative, so turning is tried towards both sides.
    const Case cases[] = {
        {"pistol 4 per second, 40 degrees off", 4.0f, 40.0f, 0.25f},
        {"pistol 10 per second, 50 degrees off", 10.0f, -50.0f, 0.1f},
    };
    for (const Case& c : cases) {
        WantedSystem* wanted = AddWantedSystem();
        Player player = AddPlayer(coptest::CopScene::AtBearing({0, 0, 0}, c.bearing, 8.0f));
        auto cop = MakeCop({0, 0, 0}, 0.0f, player.root, Behavior(), nullptr, Pistol(c.fireRate));
        Step();
        wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate);
        const std::vector<Shot> shots = RecordShots(*cop, *player.root, 2.0f);
        EXPECT_EQ(cop->brain->CurrentState(), State::Combat) << c.what;
        EXPECT_EQ(coptest::CopScene::CountLines(*cop, "Aggro"), 1) << c.what;
        // Needed before the gap check below, which starts at the second shot and would pass
        // without comparing anything if there were fewer than two.
        ASSERT_GE(shots.size(), 3u) << c.what;
        // The angle is taken after the frame in which the round left the magazine; the 0.01 covers
        // rounding in the angle calculation.
        for (const Shot& s : shots) EXPECT_LE(s.angle, 15.0f + 0.01f) << c.what;
        for (size_t i = 1; i < shots.size(); ++i) EXPECT_GE(shots[i].time - shots[i - 1].time, c.gap - 1e-3f) << c.what;
        // It stands still while it has the target in sight and range.
        EXPECT_TRUE(cop->agent->IsStopped()) << c.what;
        for (engine::Object* o : {cop->root, player.root, &wanted->GetObject()}) engine::Destroy(o);
        Step();
    }
}

TEST_F(CopControllerTest, TheFirstShotWaitsUntilTheOfficerHasTurnedWithinTheFireAngle) {
    BuildGround();
    WantedSystem* wanted = AddWantedSystem();
    Player player = AddPlayer(coptest::CopScene::AtBearing({0, 0, 0}, 45.0f, 8.0f));
    // With no speed the bearing can change through turning alone, which is what makes the frame
    // count below predictable.
    auto cop = MakeCop({0, 0, 0}, 0.0f, player.root, Standing(), StandingKind());
    cop->brain->combatTurnSpeed = 60.0f;  // one degree a frame
    Step();
    // Read after the settling step and just before the level is raised, so the measured wait is
    // the time from the order to fight until the first shot.
    const float start = engine::Time::GameTime();
    wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate);
    const std::vector<Shot> shots = RecordShots(*cop, *player.root, 1.5f);
    ASSERT_FALSE(shots.empty());
    // 45 degrees off, 15 allowed, one degree a frame: about 30 frames of turning first.
    EXPECT_NEAR(shots.front().time - start, 30.0f * FrameTime, 3.0f * FrameTime);
    // The officer turns one degree a frame, so the first frame inside the limit can be up to a
    // degree below 15; the extra 0.01 is for rounding.
    EXPECT_NEAR(shots.front().angle, 15.0f, 1.01f);
}

TEST_F(CopControllerTest, FactionDecidesWhomTheOfficerHuntsAndForcedPursuitOverridesIt) {
    BuildGround();
    struct Case {
        const char* what;
        NpcFaction faction;
        WantedLevel level;
        bool forced;
        bool fights;  // in Combat and shooting after two seconds
    };
    const Case cases[] = {
        {"wanted civilian", NpcFaction::Civilian, WantedLevel::Eliminate, false, true},
        {"wanted fellow officer", NpcFaction::Police, WantedLevel::Eliminate, false, false},
        {"fellow officer, forced pursuit", NpcFaction::Police, WantedLevel::Eliminate, true, true},
        {"gang member, not wanted", NpcFaction::Gang, WantedLevel::None, false, true},
    };
    for (const Case& c : cases) {
        WantedSystem* wanted = AddWantedSystem();
        Player player = AddPlayer({0, 0, 8});
        // Set before the officer is made, so it never runs a frame with the player's default
        // faction.
        player.state->faction = c.faction;
        auto cop = MakeCop({0, 0, 0}, 0.0f, player.root);
        Step();
        wanted->SetPlayerLevelForDebug(c.level);
        // No target is named, so the officer has to go on with the one it was made with.
        if (c.forced) cop->brain->EnableWantedPursuit(nullptr);
        // A shot nearby puts every officer on a chase for a moment.
        Raise(StimulusType::Gunshot, {2, 0, 2});
        // Sampled after each step, so the brief chase set off by the noise above is not counted.
        // In the fellow-officer row it must be dropped within the very first frame, or this would
        // turn true.
        bool everHunted = false;
        const int ammo = cop->Ammo();
        for (int f = 0; f < 120; ++f) {
            Step();
            const State s = cop->brain->CurrentState();
            everHunted |= s == State::Chase || s == State::Combat;
        }
        EXPECT_EQ(everHunted, c.fights) << c.what;
        EXPECT_EQ(cop->brain->CurrentState() == State::Combat, c.fights) << c.what;
        EXPECT_EQ(cop->Ammo() < ammo, c.fights) << c.what;
        EXPECT_EQ(cop->brain->ForcePursuit(), c.forced) << c.what;
        for (engine::Object* o : {cop->root, player.root, &wanted->GetObject()}) engine::Destroy(o);
        Step();
    }
}

TEST_F(CopControllerTest, AGangPlayerWhoIsNotWantedIsFoughtWhileSeenAndDroppedWhenNot) {
    BuildGround();
    // No level is ever set here, so the faction alone must start the fight.
    AddWantedSystem();
    Player player = AddPlayer({0, 0, 8});
    player.state->faction = NpcFaction::Gang;
    auto cop = MakeCop({0, 0, 0}, 0.0f, player.root, Standing(), StandingKind());
    Step(30);
    EXPECT_EQ(cop->brain->CurrentState(), State::Combat);
    const int ammo = cop->Ammo();
    Step(30);
    EXPECT_LT(cop->Ammo(), ammo);
    // Out of sight behind it: the first unseen frame ends the fight.
    player.root->GetTransform().SetPosition({0, 0, -8});
    // A target hunted for its faction has no wanted level behind it, so the 2.5 s memory of an
    // unseen wanted player does not apply and one frame is enough.
    Step();
    EXPECT_EQ(cop->brain->CurrentState(), State::Patrol);
}

TEST_F(CopControllerTest, LostSightEndsTheChaseAfterTheMemoryUnlessARadioOrderHoldsIt) {
    BuildGround();
    WantedSystem* wanted = AddWantedSystem();
    // Far behind the officer: never seen while it heads the other way.
    Player player = AddPlayer({0, 0, -45});
    auto cop = MakeCop({0, 0, 0}, 0.0f, player.root);
    Step();
    wanted->SetPlayerLevelForDebug(WantedLevel::Arrest);

    // Without an order: follows the player's real position for 2.5 s, then idles.
    Raise(StimulusType::Gunshot, {0, 0, 1});
    ASSERT_EQ(cop->brain->CurrentState(), State::Chase);
    StepSeconds(2.3f);
    EXPECT_EQ(cop->brain->CurrentState(), State::Chase);
    EXPECT_LT(coptest::CopScene::HorizontalDistance(cop->agent->Destination(), {0, 0, -45}), 1.5f);
    // The two waits bracket the limit: 2.3 s is still inside the 2.5 s memory and 2.6 s is past
    // it.
    StepSeconds(0.3f);
    EXPECT_EQ(cop->brain->CurrentState(), State::Idle);
    // The memory is not reset by a new chase: the next unseen frame gives it up at once.
    Raise(StimulusType::Gunshot, cop->root->GetTransform().Position());
    ASSERT_EQ(cop->brain->CurrentState(), State::Chase);
    Step();
    EXPECT_EQ(cop->brain->CurrentState(), State::Idle);

    // A radio order: searching the radio position until the order ends, then giving up.
    const Vec3 radio{0, 0, 15};
    // The order carries its own duration of 6 s. The waits of 5.8 s and 0.3 s below bracket that
    // end, so it is the order and not the used-up memory that keeps the chase alive.
    cop->brain->ReceiveRadioDispatch(radio, 6.0f);
    EXPECT_EQ(cop->brain->CurrentState(), State::Chase);
    EXPECT_TRUE(cop->brain->RadioActive());
    EXPECT_FLOAT_EQ(cop->brain->StateTimer(), 6.0f);
    StepSeconds(5.8f);
    EXPECT_EQ(cop->brain->CurrentState(), State::Chase);
    EXPECT_LT(coptest::CopScene::HorizontalDistance(cop->agent->Destination(), radio), 1.0f);
    // The first chase left it near z = -9.5. At 3.8 m/s it can cover about 22 m in 5.8 s and reach
    // roughly z = 12.5, so asking for 5 leaves room for turning round.
    EXPECT_GT(cop->root->GetTransform().Position().z, 5.0f) << "on its way to the radio position";
    StepSeconds(0.3f);
    EXPECT_FALSE(cop->brain->RadioActive());
    EXPECT_EQ(cop->brain->CurrentState(), State::Idle);
}

TEST_F(CopControllerTest, RadioOrderAtAnEliminateLevelIsAFight) {
    BuildGround();
    WantedSystem* wanted = AddWantedSystem();
    Player player = AddPlayer({0, 0, -45});
    auto cop = MakeCop({0, 0, 0}, 0.0f, player.root);
    Step();
    wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate2);
    // A duration of zero does not mean an order that ends at once: the officer falls back on its
    // own 5 s, which the timer shows below.
    cop->brain->ReceiveRadioDispatch({5, 0, 5}, 0.0f);  // the officer's own search duration
    EXPECT_EQ(cop->brain->CurrentState(), State::Combat);
    EXPECT_FLOAT_EQ(cop->brain->StateTimer(), 5.0f);
    EXPECT_LT(glm::length(cop->brain->RadioDispatchPosition() - Vec3(5, 0, 5)), 1e-4f);
    // Non-finite orders are refused.
    cop->brain->ResetWantedState();
    cop->brain->ReceiveRadioDispatch({NAN, 0, 0}, 3.0f);
    EXPECT_FALSE(cop->brain->RadioActive());
}

TEST_F(CopControllerTest, ADeadTargetEndsAChaseButAFightHoldsWithoutFiringUntilItLivesAgain) {
    BuildGround();
    struct Case {
        const char* what;
        WantedLevel level;
        State before;
        State after;
    };
    const Case cases[] = {
        {"chase falls back", WantedLevel::Arrest, State::Chase, State::Patrol},
        {"fight holds", WantedLevel::Eliminate, State::Combat, State::Combat},
    };
    for (const Case& c : cases) {
        WantedSystem* wanted = AddWantedSystem();
        // A target with an alive state of its own (the player's death would start his recovery).
        Target target = MakeTarget({0, 0, 8});
        // Added before the officer is made, so the target already has its alive state when the
        // officer first looks at it.
        auto* alive = target.root->AddComponent<AliveSwitch>();
        auto cop = MakeCop({0, 0, 0}, 0.0f, target.root, Standing(), StandingKind());
        Step();
        // Names the target as the offender in a crime, since this target is not a player and a
        // level set for the player would not reach it.
        wanted->ForceWantedLevel(CrimeEvent(CrimeType::NpcKill, target.root, nullptr, {0, 0, 8}), c.level);
        Step(20);
        ASSERT_EQ(cop->brain->CurrentState(), c.before) << c.what;
        alive->alive = false;
        Step();
        // Read one frame after the switch, so the officer has had a frame to notice the death
        // before its ammunition is held against it.
        const int ammo = cop->Ammo();
        // Longer than the chase duration: no timer runs while the target lies dead.
        StepSeconds(10.0f);
        EXPECT_EQ(cop->brain->CurrentState(), c.after) << c.what;
        EXPECT_EQ(cop->Ammo(), ammo) << c.what;
        alive->alive = true;
        StepSeconds(1.0f);
        EXPECT_EQ(cop->brain->CurrentState(), c.before) << c.what << ": seen again at the same level";
        EXPECT_EQ(cop->Ammo() < ammo, c.before == State::Combat) << c.what;
        for (engine::Object* o : {cop->root, target.root, &wanted->GetObject()}) engine::Destroy(o);
        Step();
    }
}

// --- orders and resets ---

TEST_F(CopControllerTest, ResettingTheWantedStateEndsEveryHuntAndClearingTheLevelDoesItAtOnce) {
    BuildGround();
    WantedSystem* wanted = AddWantedSystem();
    Player player = AddPlayer({0, 0, -45});
    auto chaser = MakeCop({0, 0, 0}, 0.0f, player.root, Behavior(), nullptr, Pistol(), "Chaser");
    auto fighter = MakeCop({3, 0, 0}, 0.0f, player.root, Behavior(), nullptr, Pistol(), "Fighter");
    auto pursuer = MakeCop({-3, 0, 0}, 0.0f, player.root, Behavior(), nullptr, Pistol(), "Pursuer");
    auto idle = MakeCop({6, 0, 0}, 0.0f, nullptr, Behavior(), nullptr, Pistol(), "Idle");
    Step();
    // The order of the next lines matters. The chaser gets its radio order while the level is
    // Arrest, which makes it a chase; the fighter gets one after the level has risen to Eliminate,
    // which makes it a fight.
    wanted->SetPlayerLevelForDebug(WantedLevel::Arrest);
    chaser->brain->ReceiveRadioDispatch({0, 0, 10}, 20.0f);
    wanted->ForceWantedForPlayer(WantedLevel::Eliminate);
    fighter->brain->EnableWantedPursuit(nullptr);
    fighter->brain->ReceiveRadioDispatch({3, 0, 10}, 20.0f);
    pursuer->brain->EnableWantedPursuit(&player.root->GetTransform());
    Step();
    // The radio order keeps the chaser searching (no level check) until it sees the player.
    ASSERT_EQ(chaser->brain->CurrentState(), State::Chase);
    ASSERT_EQ(fighter->brain->CurrentState(), State::Combat);
    ASSERT_EQ(pursuer->brain->CurrentState(), State::Combat);

    // By hand.
    chaser->brain->ResetWantedState();
    EXPECT_EQ(chaser->brain->CurrentState(), State::Patrol);
    EXPECT_FALSE(chaser->brain->RadioActive());
    // The reset moves the remembered stimulus to the officer's own position, so no old place to
    // investigate is left behind.
    EXPECT_LT(glm::length(chaser->brain->LastStimulusPosition() - chaser->root->GetTransform().Position()), 1e-4f);
    // The officer without a target is the control. A reset with no hunt to end must leave its
    // state alone, and the state is read first because it need not be a particular one.
    const State idleBefore = idle->brain->CurrentState();
    idle->brain->ResetWantedState();
    EXPECT_EQ(idle->brain->CurrentState(), idleBefore);

    // By the wanted system, in the same frame, forced pursuit included.
    wanted->ClearWanted(player.root);
    EXPECT_EQ(fighter->brain->CurrentState(), State::Patrol);
    EXPECT_FALSE(fighter->brain->ForcePursuit());
    EXPECT_FALSE(fighter->brain->RadioActive());
    EXPECT_EQ(pursuer->brain->CurrentState(), State::Patrol);
    EXPECT_FALSE(pursuer->brain->ForcePursuit());
    // A forced pursuit restarts its chase from idle, so a flag that survived the clearing would
    // show up again within these frames.
    Step(30);
    EXPECT_NE(pursuer->brain->CurrentState(), State::Chase);
}

TEST_F(CopControllerTest, ForcedPursuitKeepsHuntingThroughIdleAndAcrossAnUnwantedTarget) {
    BuildGround();
    AddWantedSystem();
    Player player = AddPlayer({0, 0, -45});
    engine::Object* decoy = Create("Decoy");
    decoy->GetTransform().SetPosition({20, 0, 0});
    auto cop = MakeCop({0, 0, 0}, 0.0f, decoy);
    Step();
    // Naming a target replaces the decoy the officer was made with. No wanted level exists in this
    // test, so the hunt rests on the forced pursuit alone.
    cop->brain->EnableWantedPursuit(&player.root->GetTransform());
    EXPECT_EQ(cop->brain->Target(), &player.root->GetTransform());
    EXPECT_TRUE(cop->brain->ProtectFromZoneDespawn());
    EXPECT_EQ(cop->brain->CurrentState(), State::Chase);
    // Unseen for longer than the memory: it drops to Idle and is back on the chase that frame.
    for (int f = 0; f < 60 * 6; ++f) {
        Step();
        // Checked after each of 360 frames, well past the 2.5 s memory. The drop to Idle happens
        // inside a step and is undone before it ends, so it must never be visible here.
        ASSERT_EQ(cop->brain->CurrentState(), State::Chase) << "frame " << f;
    }
    EXPECT_GT(coptest::CopScene::CountLines(*cop, "Arrest"), 1);
    // Six seconds at 3.8 m/s allow almost 23 m, so this asks for less than half of it while still
    // ruling out a walk towards the decoy.
    EXPECT_LT(cop->root->GetTransform().Position().z, -10.0f) << "closing in on the player";
}

TEST_F(CopControllerTest, ChaseShoutsRepeatWithinTheirIntervalAndAMaximumOfZeroShoutsOnce) {
    BuildGround();
    struct Case {
        const char* what;
        float lo, hi;
        int shouts;  // in 5.5 s of chase
    };
    // The shout on entering the chase counts as the first. One per second adds those at 1, 2, 3, 4
    // and 5 s, which makes 6. With bounds 1.5 and 1.0 the interval is 1.5, so shouts fall at 0,
    // 1.5, 3 and 4.5 s, which makes 4. Stopping at 5.5 s stays clear of the next one in both rows.
    const Case cases[] = {
        {"no repeats", 1.0f, 0.0f, 1},
        {"every second", 1.0f, 1.0f, 6},
        {"reversed bounds count as the larger", 1.5f, 1.0f, 4},
    };
    for (const Case& c : cases) {
        WantedSystem* wanted = AddWantedSystem();
        Player player = AddPlayer({0, 0, 10});
        // Standing 10 m away, the officer keeps the player in view but out of arrest range, so
        // neither lost sight nor an arrest cuts the chase short.
        auto behavior = Standing();
        behavior->chaseVoiceIntervalMin = c.lo;
        behavior->chaseVoiceIntervalMax = c.hi;
        auto cop = MakeCop({0, 0, 0}, 0.0f, player.root, behavior, StandingKind());
        Step();
        wanted->SetPlayerLevelForDebug(WantedLevel::Arrest);
        StepSeconds(5.5f);
        EXPECT_EQ(cop->brain->CurrentState(), State::Chase) << c.what;
        EXPECT_EQ(coptest::CopScene::CountLines(*cop, "Arrest"), c.shouts) << c.what;
        for (engine::Object* o : {cop->root, player.root, &wanted->GetObject()}) engine::Destroy(o);
        Step();
    }
}

// --- zones, spawning and the observer registry ---

TEST_F(CopControllerTest, AChaseTakesTheOfficerOutOfItsZoneUntilAZoneTakesItBack) {
    BuildGround();
    engine::Object* zoneObject = Create("Zone");
    auto* zone = zoneObject->AddComponent<ZoneAnchor>();
    auto cop = MakeCop({0, 0, 0}, 0.0f, nullptr);
    cop->brain->SetOwnerZone(zone);
    zone->Register(cop->brain);
    Step();
    ASSERT_TRUE(zone->Owns(cop->brain));
    EXPECT_FALSE(cop->brain->ProtectFromZoneDespawn());

    // The officer has no target at all; the noise alone starts the chase, and with it the break
    // from the zone, before any frame runs.
    Raise(StimulusType::Attack, {0, 0, 3});
    EXPECT_TRUE(cop->brain->ProtectFromZoneDespawn());
    EXPECT_FALSE(zone->Owns(cop->brain));
    EXPECT_EQ(cop->brain->OwnerZone(), nullptr);
    // Emptying the zone no longer touches it.
    zone->DespawnAll();
    Step();
    EXPECT_TRUE(cop->root->ActiveInHierarchy());

    // Being given an owner again is what lifts the protection; no reset or change of state is
    // asked for first.
    cop->brain->SetOwnerZone(zone);
    EXPECT_FALSE(cop->brain->ProtectFromZoneDespawn());
    EXPECT_EQ(cop->brain->OwnerZone(), zone);

    // A new life starts calm and unprotected.
    cop->brain->EnableWantedPursuit(nullptr);
    cop->brain->OnDespawned();
    cop->brain->OnSpawned();
    EXPECT_EQ(cop->brain->CurrentState(), State::Idle);
    EXPECT_FALSE(cop->brain->ProtectFromZoneDespawn());
    EXPECT_FALSE(cop->brain->ForcePursuit());
}

TEST_F(CopControllerTest, AnOfficerBackOnItsRoundsAfterAHuntCanBeRetiredByItsZone) {
    BuildGround();
    engine::Object* zoneObject = Create("Zone");
    auto* zone = zoneObject->AddComponent<ZoneAnchor>();
    auto def = std::make_shared<ZoneDefinition>();
    def->despawnRadius = 10.0f;
    zone->definition = def;
    auto cop = MakeCop({0, 0, 0}, 0.0f, nullptr);
    cop->brain->SetOwnerZone(zone);
    zone->Register(cop->brain);
    Step();
    cop->brain->EnableWantedPursuit(nullptr);
    // Puts the officer 20 m from the zone's centre, twice the despawn radius, so distance never
    // excuses it and protection alone decides the first retirement check.
    cop->agent->Warp({20, 0, 0});
    Step(10);
    // Hunting: protected, not calm, never retired.
    EXPECT_FALSE(cop->brain->IsCalm());
    EXPECT_TRUE(cop->brain->ProtectFromZoneDespawn());
    EXPECT_EQ(zone->RetireStrays(), 0);

    cop->brain->ResetWantedState();
    Step();
    EXPECT_TRUE(cop->brain->IsCalm());
    EXPECT_FALSE(cop->brain->ProtectFromZoneDespawn());
    // The owner is still null after the reset, yet the zone retires the officer below, so the zone
    // must keep track of those that left it by some means other than this link.
    EXPECT_EQ(cop->brain->OwnerZone(), nullptr);
    // The tracked reference is taken while the officer still exists; the plain pointer in
    // cop->root could not be asked afterwards whether its object is gone.
    engine::Ref<engine::Object> officer = cop->root;
    EXPECT_EQ(zone->RetireStrays(), 1);
    Step();
    EXPECT_FALSE(officer.Get()) << "without a pool the retired officer is destroyed";
}

TEST_F(CopControllerTest, OfficersWatchForTheWantedSystemWhileEnabledAndNeedTheirTuningToSee) {
    BuildGround();
    WantedSystem* wanted = AddWantedSystem();
    Player player = AddPlayer({0, 0, 6});
    auto cop = MakeCop({0, 0, 0}, 0.0f, player.root);
    Step();
    // Bound by reference, so the later checks see the registry's live list as the officer comes
    // and goes, not a copy from this moment.
    const auto& observers = GetScene().GetOrAddSystem<WantedObserverRegistry>().Observers();
    ASSERT_EQ(observers.size(), 1u);
    // The cast turns the controller pointer into its observer interface, which is the form the
    // list stores, so the two addresses can be compared.
    EXPECT_EQ(observers[0], static_cast<IWantedObserver*>(cop->brain));
    EXPECT_FLOAT_EQ(cop->brain->ViewDistance(), 24.0f);
    EXPECT_FLOAT_EQ(cop->brain->ViewAngle(), 110.0f);
    EXPECT_TRUE(wanted->IsOffenderVisibleToAnyCop(player.root, 0.0f));

    cop->root->SetActive(false);
    // Checked without a step: leaving and joining the list happen within SetActive itself, while
    // the destruction further down is given a frame first.
    EXPECT_TRUE(observers.empty());
    cop->root->SetActive(true);
    EXPECT_EQ(observers.size(), 1u);

    // Another brain's tuning leaves the officer blind and still.
    cop->brain->Initialize(Kind(Loadout(Fists(), {Pistol()})), std::make_shared<NpcBehaviorProfile>());
    // The plain profile is not an officer's tuning, so it is not kept. With no behaviour to read
    // from, the view distance becomes zero and the wanted system no longer counts this officer as
    // a witness.
    EXPECT_EQ(cop->brain->Behavior(), nullptr);
    EXPECT_FLOAT_EQ(cop->brain->ViewDistance(), 0.0f);
    EXPECT_FALSE(wanted->IsOffenderVisibleToAnyCop(player.root, 0.0f));
    engine::Destroy(cop->root);
    Step();
    EXPECT_TRUE(observers.empty());
}

}  // namespace

namespace {

TEST_F(CopControllerTest, EveryHandOutStartsFromTheKindsOwnLoadoutAndAim) {
    BuildGround();
    auto kind = Kind(Loadout(Fists(), {Pistol()}));
    auto behavior = Behavior();
    auto cop = MakeCop({0, 0, 0}, 0.0f, nullptr, behavior, kind);
    // Lets the officer settle into a first life before the override is applied, so the later calls
    // act on one that has been in use.
    Step();
    // A pursuit life: a tier's guns and aim.
    cop->brain->SetLoadoutOverride(Loadout(Fists(), {Pistol(), Pistol()}));
    cop->brain->SetAccuracyMultiplier(0.4f);
    cop->brain->OnDespawned();
    // Taken into use again (the pool initialises every hand-out).
    cop->brain->Initialize(kind, behavior);
    cop->brain->OnSpawned();
    // A null override means that the kind's own loadout applies again, not that the officer is
    // left unarmed.
    EXPECT_EQ(cop->brain->LoadoutOverride(), nullptr);
    EXPECT_FLOAT_EQ(cop->brain->AccuracyMultiplier(), 1.0f);
}

}  // namespace
