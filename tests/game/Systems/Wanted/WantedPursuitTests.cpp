// Pursuit officers on foot: where they spawn, how often and how many, what they are given, when
// they go, radio dispatch to the player's crimes, and the officer escaping a burning police car.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "WantedFixture.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Navigation/NavMeshSource.h"
#include "engine/Navigation/NavMeshSurface.h"
#include "game/NPC/Cops/CopBehaviorProfile.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Cops/CopProfile.h"
#include "game/NPC/NpcLoadoutProfile.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/NPC/Pedestrians/SpawnVisibilityUtility.h"
#include "game/Systems/Pursuit/WantedPursuit.h"
#include "game/UI/HUDController.h"
#include "engine/Audio/AudioClip.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiImage.h"

using namespace game;
using namespace wanted_test;
using engine::Vec3;

namespace {

// Narrowed to float so that it can be compared directly with the float times the officer handles
// and the director keep.
float Now() {
    return static_cast<float>(engine::Time::GameTime());
}

// Distance over the ground from the origin, where the player stands in these tests. Dropping y
// keeps the height of a spawn point out of the ring checks.
float Horizontal(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// Degrees between the horizontal parts of two directions.
float HorizontalAngle(const Vec3& a, const Vec3& b) {
    // The Vec2 holds x and z, so height differences never count. Both inputs need a horizontal
    // part: a purely vertical vector would normalize to NaN, and an EXPECT_LE on the resulting
    // angle would then fail.
    engine::Vec2 x{a.x, a.z}, y{b.x, b.z};
    float c = glm::dot(glm::normalize(x), glm::normalize(y));
    // Rounding can push the dot product of two parallel unit vectors slightly past 1, where acos
    // returns NaN; the clamp turns that into an angle of 0 or 180.
    return glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
}

// A small officer template: a navigation agent and the officer brain, nothing else.
const engine::Template& CopTemplate() {
    // Runs again for each SetUp and each MakeSceneCop, so the same name is registered many times
    // in one test program and the lambda must depend on nothing but the scene it is given.
    return engine::TemplateRegistry::Register("PursuitTests.Cop", [](engine::Scene& s) {
        engine::Object* o = s.CreateObject("PursuitCop");
        o->AddComponent<engine::NavMeshAgent>();
        o->AddComponent<CopController>();
        return o;
    });
}

// The profile stores the address of the template, not a copy, so the template has to outlive it.
// The behaviour profile is a new one with default values on each call.
std::shared_ptr<CopProfile> MakeCopProfile(const engine::Template& tmpl) {
    auto p = std::make_shared<CopProfile>();
    p->prefab = &tmpl;
    p->behaviorProfile = std::make_shared<CopBehaviorProfile>();
    return p;
}

// Puts a WantedPursuit director on the wanted system's own object and lets tests steer it through
// the live profile, the player's level and the frame stepping. No navmesh is built here: a test
// that expects officers calls BuildGround first, and one that wants to see spawning fail leaves it
// out. Tracked officers come either from the director's cooldown or at once from EscapeCop; those
// made by MakeSceneCop stay outside its handles.
class PursuitFixture : public WantedFixture {
protected:
    void SetUp() override {
        // Has to run first, since the lines below already use the profile and the wanted system.
        WantedFixture::SetUp();
        WantedProfile& p = Profile();
        // Levels stay where the tests put them.
        p.eliminateToArrestDelay = 1e6f;
        // A million seconds is more than eleven days of game time, while the longest test here
        // steps about a minute. The hidden-search test sets the other delay back to 1 s to get its
        // drop to Arrest.
        p.arrestToNoneDelay = 1e6f;
        copProfile = MakeCopProfile(CopTemplate());
        p.pursuitSpawn.enabled = true;
        p.pursuitSpawn.copProfile = copProfile;
        pursuit = wanted->GetObject().AddComponent<WantedPursuit>();
        // A fixed seed, so the spawn points drawn in the loops below repeat from run to run and a
        // failing one can be looked at again.
        pursuit->SeedPursuit(11);
    }

    // The box is centred at y = -0.1 and is 0.2 thick, which puts the walkable top at y = 0, the
    // height the spawn point test expects. The closing Step runs one frame before the caller asks
    // for points on the surface.
    void BuildGround(float size = 120.0f) {
        Create("Ground")->AddComponent<engine::NavMeshSource>()->SetBox({0, -0.1f, 0}, {size, 0.2f, size}, 0);
        auto* surface = Create("Nav")->AddComponent<engine::NavMeshSurface>();
        surface->settings.tileSize = 16.0f;
        surface->settings.threads = 2;
        Step();
    }
    // A reference into the live profile, not a copy: tests change a setting between steps and the
    // director works with the new value from then on.
    PursuitSpawnSettings& Spawn() { return Profile().pursuitSpawn; }
    // Dereferences the criteria pointer, so it can be used only while the settings have criteria;
    // the defaults bring some.
    WantedPursuitDespawnCriteria& Criteria() { return *Profile().pursuitSpawn.despawnCriteria; }
    // Drops the returned flag, which says whether the level changed. Tests that care about it call
    // the wanted system directly.
    void SetLevel(WantedLevel level) { wanted->SetPlayerLevelForDebug(level); }

    // An officer already in the scene (not a pursuit officer), facing along +x.
    CopController* MakeSceneCop(const Vec3& pos) {
        engine::Object* o = engine::Instantiate(CopTemplate(), pos, engine::Euler(0, 90, 0));
        auto* cop = o->GetComponent<CopController>();
        // The director did not make this officer, so the test does the set-up itself: profile and
        // behaviour first, then the spawn notice, so that the brain starts its life with its
        // tuning already in place.
        cop->Initialize(copProfile, copProfile->behaviorProfile);
        cop->OnSpawned();
        return cop;
    }
    // Keeps the officer where the test puts it, whatever its brain wants.
    static void Pin(CopController* cop, const Vec3& pos) {
        // Detached before the move, so that the agent no longer writes its own position over the
        // one set here. The brain keeps running, which leaves sight and the director's timers at
        // work on a motionless officer.
        cop->GetComponent<engine::NavMeshAgent>()->SetUpdatePosition(false);
        cop->GetTransform().SetPosition(pos);
    }
    // The quick way to a tracked officer, with no wait for the cooldown. It needs a navmesh near
    // the point and a level above Arrest; otherwise the expectation fails and null comes back.
    // Each success also counts as a spawn and so restarts the normal cooldown.
    CopController* EscapeCop(const Vec3& at = Vec3(0, 0, -3)) {
        CopController* cop = nullptr;
        EXPECT_TRUE(pursuit->TrySpawnVehicleEscapeCop(at, cop));
        return cop;
    }
    // Counts handles, not living officers. A handle whose officer is gone is dropped when the
    // director next runs, so tests step a frame before reading this after a removal.
    size_t Handles() const { return pursuit->PursuitCops().size(); }

    // One profile for the director's officers, for MakeSceneCop and for the direct pool request in
    // the handle test, which counts on asking for the same kind to get the released officer back.
    std::shared_ptr<CopProfile> copProfile;
    WantedPursuit* pursuit = nullptr;
};

// ---- tuning as read ----

TEST(PursuitSettings, OutOfRangeAndNonFiniteValuesReadClamped) {
    // The fields keep what was written and the accessors correct it on reading. A finite value
    // outside the range moves to the nearest limit, so -3 reads as 0 and a distance of 0 as 0.1.
    // NAN and INFINITY have no nearest limit and give the default instead: 6 for the sample
    // radius, 120 for the visible angle.
    PursuitSpawnSettings ps;
    ps.spawnCooldown = -3;
    ps.spawnDistance = 0;
    ps.spawnRadius = -1;
    ps.sampleRadius = NAN;
    ps.behindAngle = -10;
    ps.spawnAttempts = 0;
    ps.minVisibleSpawnDistance = -2;
    ps.visibleAngle = INFINITY;
    EXPECT_FLOAT_EQ(ps.SpawnCooldown(), 0.0f);
    EXPECT_FLOAT_EQ(ps.SpawnDistance(), 0.1f);
    EXPECT_FLOAT_EQ(ps.SpawnRadius(), 0.0f);
    EXPECT_FLOAT_EQ(ps.SampleRadius(), 6.0f);
    EXPECT_FLOAT_EQ(ps.BehindAngle(), 0.0f);
    EXPECT_EQ(ps.SpawnAttempts(), 1);
    EXPECT_FLOAT_EQ(ps.MinVisibleSpawnDistance(), 0.0f);
    EXPECT_FLOAT_EQ(ps.VisibleAngle(), 120.0f);
    ps.spawnAttempts = 1000000;
    EXPECT_EQ(ps.SpawnAttempts(), PursuitSpawnSettings::MaxSpawnAttempts) << "one frame's worth of searching";

    RadioDispatchSettings rd;
    rd.dispatchCooldown = -1;
    // Unlike the spawn settings above, a broken radius does not fall back to a working default: it
    // reads as 0, so nobody is in reach and the radio stays silent.
    rd.dispatchRadius = NAN;
    EXPECT_FLOAT_EQ(rd.DispatchCooldown(), 0.0f);
    EXPECT_FLOAT_EQ(rd.DispatchRadius(), 0.0f) << "non-finite radius disables dispatch";

    WantedProfile p;
    EliminateTierSettings first, second, arrest;
    first.level = second.level = WantedLevel::Eliminate2;
    first.maxActive = 1;
    second.maxActive = 2;
    arrest.level = WantedLevel::Arrest;
    // The Arrest entry stands in the list, and in front, so a plain search by level would find it.
    // The look-up has to refuse levels below Eliminate by itself, and for a level with two entries
    // the order in the list decides: maxActive 1, not 2.
    p.eliminateTiers = {arrest, first, second};
    ASSERT_NE(p.GetTier(WantedLevel::Eliminate2), nullptr);
    EXPECT_EQ(p.GetTier(WantedLevel::Eliminate2)->maxActive, 1) << "the first entry for the level";
    EXPECT_EQ(p.GetTier(WantedLevel::Arrest), nullptr) << "no tier below Eliminate";
    // No entry was given for this level. The null result is what sends the director back to its
    // default limit and cooldown.
    EXPECT_EQ(p.GetTier(WantedLevel::Eliminate), nullptr);
}

// ---- the despawn test ----

struct DespawnCase {
    const char* name;
    // False passes a null criteria pointer instead of an object with defaults.
    bool criteria;
    // A plain function pointer, so the lambdas in the rows cannot capture anything. Null leaves
    // the default criteria untouched.
    void (*tweak)(WantedPursuitDespawnCriteria&);
    // The level handed to the rule, not the one the wanted system holds: the test body has cleared
    // the player in every row, also in those that say Eliminate.
    WantedLevel level;
    float age;        // seconds since the spawn
    float sinceSeen;  // seconds since the officer last saw the player
    // The two timers are given as already accumulated seconds. The rule only compares them;
    // counting them up over frames is checked in FarOfficersGoAfterTheirTimers.
    float farTimer;
    float vehicleTimer;
    float distance;
    bool go;
};

class DespawnTable : public PursuitFixture, public ::testing::WithParamInterface<DespawnCase> {};

// Calls the rule directly with made-up numbers. The handle has no officer in it, so the decision
// has to come from the times, timers, level and distance alone.
TEST_P(DespawnTable, FirstMatchingRuleDecides) {
    const DespawnCase& c = GetParam();
    // The player was cleared just now: a clear delay has not passed yet.
    SetLevel(WantedLevel::Eliminate);
    wanted->ClearWanted(player);
    WantedPursuitDespawnCriteria criteria;
    if (c.tweak) c.tweak(criteria);
    // Read once, so that both ages below are measured from the same moment. Ages of up to 1000 s
    // put the spawn before time zero, which does no harm because only differences are used.
    const float now = Now();
    PursuitCopHandle h;
    h.spawnTime = now - c.age;
    h.lastSeenTime = now - c.sinceSeen;
    h.maxDistanceTimer = c.farTimer;
    h.vehicleDistanceTimer = c.vehicleTimer;
    EXPECT_EQ(pursuit->ShouldDespawnPursuit(h, c.criteria ? &criteria : nullptr, c.level, c.distance, player),
              c.go);
}

using DC = WantedPursuitDespawnCriteria;
constexpr WantedLevel E = WantedLevel::Eliminate;
constexpr WantedLevel N = WantedLevel::None;

// Most limits are tried from both sides, and reaching one is enough: 60 s goes and 59.9 stays, 35
// m without sight goes and 34 stays, a far timer of 5 goes and 4.9 stays. A limit of 0 switches
// its rule off. The row where the clear delay runs uses 500 and 100 throughout, values that would
// trip the other rules, to show that a pending clear holds them all back. With the clear rule off,
// an age of 61 s still retires through the maximum time.
INSTANTIATE_TEST_SUITE_P(
    Cases, DespawnTable,
    ::testing::Values(DespawnCase{"NoCriteriaNeverGoes", false, nullptr, N, 500, 500, 100, 100, 500, false},
                      DespawnCase{"ClearedGoesAtOnce", true, nullptr, N, 3, 0, 0, 0, 1, true},
                      DespawnCase{"ClearedWaitsForTheDelay", true,
                                  [](DC& c) { c.despawnAfterWantedClearedDelay = 5; }, N, 3, 0, 0, 0, 1,
                                  false},
                      DespawnCase{"WhileTheClearDelayRunsNoOtherRuleApplies", true,
                                  [](DC& c) { c.despawnAfterWantedClearedDelay = 5; }, N, 500, 500, 100, 100,
                                  500, false},
                      DespawnCase{"ClearNotConfiguredFallsThroughToTheOtherRules", true,
                                  [](DC& c) { c.despawnWhenWantedCleared = false; }, N, 61, 0, 0, 0, 1, true},
                      DespawnCase{"ClearNotConfiguredAndNothingElse", true,
                                  [](DC& c) { c.despawnWhenWantedCleared = false; }, N, 3, 0, 0, 0, 1, false},
                      DespawnCase{"FreshCloseOfficerStays", true, nullptr, E, 3, 0, 0, 0, 5, false},
                      DespawnCase{"MaxPursuitTimeReached", true, nullptr, E, 60, 0, 0, 0, 1, true},
                      DespawnCase{"JustBelowMaxPursuitTime", true, nullptr, E, 59.9f, 0, 0, 0, 1, false},
                      DespawnCase{"MaxPursuitTimeDisabled", true, [](DC& c) { c.maxPursuitTime = 0; }, E,
                                  1000, 0, 0, 0, 1, false},
                      DespawnCase{"FarForTheWholeDuration", true, nullptr, E, 10, 0, 5, 0, 85, true},
                      DespawnCase{"FarNotLongEnough", true, nullptr, E, 10, 0, 4.9f, 0, 85, false},
                      DespawnCase{"FarDurationDisabled", true, [](DC& c) { c.maxDistanceDuration = 0; }, E,
                                  10, 0, 50, 0, 85, false},
                      DespawnCase{"LostSightAndFarEnough", true, nullptr, E, 20, 8, 0, 0, 35, true},
                      DespawnCase{"LostSightButClose", true, nullptr, E, 20, 8, 0, 0, 34, false},
                      DespawnCase{"FarButSeenRecently", true, nullptr, E, 20, 7.5f, 0, 0, 70, false},
                      DespawnCase{"LostSightDistanceDisabled", true, [](DC& c) { c.lostSightDistance = 0; },
                                  E, 20, 50, 0, 0, 70, false},
                      DespawnCase{"LeftBehindByADrivingPlayer", true, nullptr, E, 10, 0, 0, 3, 95, true},
                      DespawnCase{"NotLeftBehindLongEnough", true, nullptr, E, 10, 0, 0, 2.9f, 95, false},
                      DespawnCase{"NonFiniteLimitsReadAsDefaults", true,
                                  [](DC& c) { c.maxPursuitTime = NAN; }, E, 60, 0, 0, 0, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PursuitFixture, ClearDelayWithoutAClearTimeRetiresAtOnce) {
    // The player was never wanted, so there is no clear to wait for.
    WantedPursuitDespawnCriteria criteria;
    criteria.despawnAfterWantedClearedDelay = 5;
    PursuitCopHandle h;
    // Both ages are zero and the distance is 1 m, so no other rule can be the one that answers
    // true.
    h.spawnTime = h.lastSeenTime = Now();
    EXPECT_TRUE(pursuit->ShouldDespawnPursuit(h, &criteria, WantedLevel::None, 1, player));
    // Without a player there is no clear time to look up either, and the answer has to be the
    // same.
    EXPECT_TRUE(pursuit->ShouldDespawnPursuit(h, &criteria, WantedLevel::None, 1, nullptr));
}

// ---- spawn points ----

TEST_F(PursuitFixture, SpawnPointsLieBehindThePlayerOnTheNavmesh) {
    BuildGround();
    player->GetTransform().SetRotation(engine::Euler(0, 90, 0));  // facing +x: behind is -x
    // Without scatter the distance is exactly the default 15 m, and the 0.3 m allowed below covers
    // the shift onto the navmesh. The player stands at the origin, so the point itself serves as
    // the offset from him.
    Spawn().spawnRadius = 0;
    for (int i = 0; i < 50; ++i) {
        Vec3 p;
        ASSERT_TRUE(pursuit->TryFindPursuitSpawnPoint(player, Spawn(), p));
        EXPECT_NEAR(Horizontal(p), 15.0f, 0.3f);
        // Points may lie up to 45 degrees to either side of straight back; the extra half degree
        // allows for the move onto the navmesh.
        EXPECT_LE(HorizontalAngle(p, Vec3(-1, 0, 0)), 45.5f) << p.x << " " << p.z;
        EXPECT_NEAR(p.y, 0.0f, 0.3f);
    }
    // The scatter widens the ring but keeps it behind.
    Spawn().spawnRadius = 4;
    for (int i = 0; i < 50; ++i) {
        Vec3 p;
        ASSERT_TRUE(pursuit->TryFindPursuitSpawnPoint(player, Spawn(), p));
        EXPECT_LE(std::abs(Horizontal(p) - 15.0f), 4.3f);
        // Weaker than the angle check above, because the scatter also pushes sideways. At the 45
        // degree edge x is about -10.6, and 4 m of scatter towards the front still leaves about
        // -6.6.
        EXPECT_LT(p.x, 0.0f);
    }
}

TEST_F(PursuitFixture, PlayerLookingStraightUpGetsOfficersBehindTheWorldForward) {
    BuildGround();
    // Pitched fully up, the forward has no horizontal part to reverse. The yaw of 90 must not
    // count, so the expected side is -z, behind the world forward, and not -x as in the test
    // above.
    player->GetTransform().SetRotation(engine::Euler(-90, 90, 0));
    Spawn().spawnRadius = 0;
    for (int i = 0; i < 30; ++i) {
        Vec3 p;
        ASSERT_TRUE(pursuit->TryFindPursuitSpawnPoint(player, Spawn(), p));
        EXPECT_LE(HorizontalAngle(p, Vec3(0, 0, -1)), 45.5f) << p.x << " " << p.z;
    }
}

TEST_F(PursuitFixture, SpawnPointsThePlayerWouldSeeAreRejected) {
    BuildGround();
    // Candidates all around and near enough to be seen: a forward one is in view.
    Spawn().spawnDistance = 3;
    Spawn().spawnRadius = 0;
    // Opens the whole circle, so that some candidates fall in front of the player.
    Spawn().behindAngle = 360;
    // One candidate per call. With more, a rejected point would be replaced by another within the
    // same call and the first loop could not show what the raw draws look like.
    Spawn().spawnAttempts = 1;
    // Asks the same utility again from outside, with 120 degrees as the angle. Candidates 3 m away
    // are well inside the 6 m given here, so mainly the direction decides.
    auto visible = [&](const Vec3& p) {
        return SpawnVisibilityUtility::IsVisibleFrom(p, player->GetTransform(), 6.0f, 120.0f);
    };
    // The control run: it proves that the draws do contain visible points, without which the
    // filtered loop would pass with nothing to reject.
    int seenWithoutFilter = 0;
    Spawn().avoidVisibleSpawn = false;
    for (int i = 0; i < 60; ++i) {
        Vec3 p;
        if (pursuit->TryFindPursuitSpawnPoint(player, Spawn(), p) && visible(p)) ++seenWithoutFilter;
    }
    ASSERT_GT(seenWithoutFilter, 0) << "the case must offer visible points";
    Spawn().avoidVisibleSpawn = true;
    int found = 0;
    for (int i = 0; i < 60; ++i) {
        Vec3 p;
        // With a single attempt, a visible candidate makes the call fail. That is the filter at
        // work, not an error, so the loop goes on; the count after it makes sure that some calls
        // did succeed.
        if (!pursuit->TryFindPursuitSpawnPoint(player, Spawn(), p)) continue;
        ++found;
        EXPECT_FALSE(visible(p)) << p.x << " " << p.z;
    }
    EXPECT_GT(found, 0);
}

TEST_F(PursuitFixture, NoNavmeshNoSpawnPointAndTheCooldownKeepsRunning) {
    SetLevel(WantedLevel::Eliminate);
    Vec3 p;
    EXPECT_FALSE(pursuit->TryFindPursuitSpawnPoint(player, Spawn(), p));
    // Longer than the default cooldown of 8 s, so the director has become due and has looked for a
    // point in vain.
    StepSeconds(9);
    EXPECT_EQ(Handles(), 0u);
    // Still at its starting value: a search that finds no point does not restart the cooldown, so
    // the director may try again on the next frame. A spawn that fails later, at the officer
    // itself, does restart it, as the brainless officer test shows.
    EXPECT_FLOAT_EQ(pursuit->LastPursuitSpawnTime(), 0.0f);
}

// ---- spawning: levels, tiers, cooldown, limit ----

struct SpawnCase {
    const char* name;
    WantedLevel level;
    WantedLevel minLevel;
    bool watcher;  // an officer keeps the player in sight (so he is not hiding)
    // Empty means that no tier applies and defaultMax with the default cooldown of 8 s is in
    // force.
    std::vector<EliminateTierSettings> tiers;
    int defaultMax;
    float seconds;
    int expectedSpawns;
    float expectedGap;  // cooldown between spawns
};

class SpawnTable : public PursuitFixture, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnTable, CooldownAndLimitFollowTheTier) {
    const SpawnCase& c = GetParam();
    BuildGround();
    Spawn().minWantedLevel = c.minLevel;
    Spawn().defaultMaxActive = c.defaultMax;
    Profile().eliminateTiers = c.tiers;
    // The watcher is a fixture officer, not one of the director's, so it is missing from the
    // handle count checked below.
    if (c.watcher) MakeOfficer(Vec3(0, 0, 10), Vec3(0));
    SetLevel(c.level);
    // The director shows only the time of its latest spawn, so the list is built by sampling that
    // value each frame and noting changes; 0 means none yet. Two spawns in one frame would be
    // noted once, but the separate handle count would then disagree.
    std::vector<float> spawns;
    const int frames = static_cast<int>(c.seconds / FrameTime);
    for (int i = 0; i < frames; ++i) {
        Step();
        float t = pursuit->LastPursuitSpawnTime();
        if (t > 0 && (spawns.empty() || spawns.back() != t)) spawns.push_back(t);
    }
    ASSERT_EQ(static_cast<int>(spawns.size()), c.expectedSpawns);
    EXPECT_EQ(static_cast<int>(Handles()), c.expectedSpawns);
    for (size_t i = 0; i < spawns.size(); ++i) {
        // The first gap is measured from time 0, where the last spawn time starts. The first
        // officer therefore comes one full cooldown into the game, not at the moment the level is
        // set.
        float previous = i == 0 ? 0.0f : spawns[i - 1];
        EXPECT_GE(spawns[i] - previous, c.expectedGap - 1e-3f) << "spawn " << i;
        EXPECT_LE(spawns[i] - previous, c.expectedGap + 2 * FrameTime) << "spawn " << i;
    }
    for (const PursuitCopHandle& h : pursuit->PursuitCops()) {
        CopController* cop = h.cop.Get();
        ASSERT_NE(cop, nullptr);
        EXPECT_TRUE(cop->ForcePursuit());
        EXPECT_EQ(cop->Target(), &player->GetTransform());
    }
}

// A negative limit or cooldown keeps the default value, and a maxActive of 0 means no limit at
// all.
EliminateTierSettings Tier(WantedLevel level, int maxActive, float cooldown) {
    EliminateTierSettings t;
    t.level = level;
    t.maxActive = maxActive;
    t.spawnCooldown = cooldown;
    return t;
}

// The run times are chosen so that the counts tell the rules apart. With limit 3 and a 1 s
// cooldown, spawns come at 1, 2 and 3 s, and the rest of the 6 s shows the limit holding. Without
// a limit and 2 s apart, 13 s give spawns at 2, 4, 6, 8, 10 and 12 s, six in all and well past the
// default of 2. The tier of another level would allow five officers, so getting two proves it was
// passed over. At Arrest, the watcher alone makes the difference between none and two.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpawnTable,
    ::testing::Values(
        SpawnCase{"DefaultsTwoOfficersEightSecondsApart", E, E, false, {}, 2, 20, 2, 8},
        SpawnCase{"TierForTheLevelReplacesLimitAndCooldown",
                  WantedLevel::Eliminate2,
                  E,
                  false,
                  {Tier(E, 1, 8), Tier(WantedLevel::Eliminate2, 3, 1)},
                  2,
                  6,
                  3,
                  1},
        SpawnCase{"TierOfAnotherLevelIsIgnored",
                  WantedLevel::Eliminate3,
                  E,
                  false,
                  {Tier(WantedLevel::Eliminate2, 5, 1)},
                  2,
                  20,
                  2,
                  8},
        SpawnCase{"TierWithoutLimit", E, E, false, {Tier(E, 0, 2)}, 2, 13, 6, 2},
        SpawnCase{"TierKeepsTheDefaultsWhenNegative", E, E, false, {Tier(E, -1, -1)}, 2, 20, 2, 8},
        SpawnCase{"BelowTheLowestLevel", WantedLevel::Arrest, E, false, {}, 2, 20, 0, 8},
        SpawnCase{"ArrestWhileHidden", WantedLevel::Arrest, WantedLevel::Arrest, false, {}, 2, 20, 0, 8},
        SpawnCase{"ArrestWhileSeen", WantedLevel::Arrest, WantedLevel::Arrest, true, {}, 2, 20, 2, 8},
        SpawnCase{"NeverWhileNotWanted", N, N, true, {}, 2, 20, 0, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// Each wait of 9 s is longer than the 8 s cooldown, so a spawn was due in every stage and it is
// the setting under test that prevents it.
TEST_F(PursuitFixture, NothingSpawnsWhenDisabledOrWithoutAnOfficerKind) {
    BuildGround();
    SetLevel(WantedLevel::Eliminate);
    Spawn().enabled = false;
    StepSeconds(9);
    EXPECT_EQ(Handles(), 0u);
    Spawn().enabled = true;
    Spawn().copProfile = nullptr;
    StepSeconds(9);
    EXPECT_EQ(Handles(), 0u);
    // A separate profile, so that taking the template away does not change the one the fixture
    // shares.
    auto noTemplate = MakeCopProfile(CopTemplate());
    noTemplate->prefab = nullptr;
    Spawn().copProfile = noTemplate;
    StepSeconds(9);
    EXPECT_EQ(Handles(), 0u);
}

// ---- the level set from the console ----

TEST_F(PursuitFixture, TheSameLevelAgainKeepsTheChaseAndRisesWorkAsCrimesDo) {
    BuildGround();
    Spawn().spawnCooldown = 1;
    Spawn().defaultMaxActive = 2;
    // 400 samples at 8000 per second last 0.05 s, so the first blip is long over when the sound is
    // checked again after the second rise.
    Profile().wantedLevelUpSfx = engine::AudioClip::FromSamples("Blip", 1, 8000, std::vector<float>(400, 0.5f));
    std::vector<WantedLevel> events;
    wanted->WantedLevelChanged.Subscribe([&](engine::Object*, WantedLevel l) { events.push_back(l); });
    // The audio source may be null, so it is tested before it is asked anything.
    auto playing = [&] { return wanted->WantedAudio() && wanted->WantedAudio()->IsPlaying(); };

    EXPECT_TRUE(wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate));
    EXPECT_TRUE(playing()) << "the level-up sound, as for a crime";
    StepSeconds(2.5f);  // spawns at 1 and 2 s: the cap
    ASSERT_EQ(Handles(), 2u);
    // Refs instead of raw pointers: they read as false once their officer is destroyed, so the
    // checks below can notice a lost one.
    std::vector<engine::Ref<CopController>> cops;
    for (const auto& h : pursuit->PursuitCops()) cops.push_back(h.cop);

    // False reports that nothing changed. If the call cleared the level and raised it again, the
    // clear would end the chases and add events, which the next checks would catch.
    EXPECT_FALSE(wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate));
    EXPECT_EQ(Level(), WantedLevel::Eliminate);
    EXPECT_EQ(events, (std::vector<WantedLevel>{WantedLevel::Eliminate})) << "no clear, no second rise";
    StepSeconds(2.0f);
    EXPECT_EQ(Handles(), 2u) << "none lost, none double-counted";
    for (auto& c : cops) {
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->ForcePursuit()) << "still hunting";
    }

    // A rise keeps the hunters and is told like a crime's; a drop keeps them too.
    Step(12);
    EXPECT_TRUE(wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate3));
    EXPECT_EQ(Level(), WantedLevel::Eliminate3) << "exactly the level asked, whatever the heat";
    EXPECT_TRUE(playing());
    EXPECT_TRUE(wanted->SetPlayerLevelForDebug(WantedLevel::Arrest));
    EXPECT_EQ(events, (std::vector<WantedLevel>{WantedLevel::Eliminate, WantedLevel::Eliminate3, WantedLevel::Arrest}));
    for (auto& c : cops) EXPECT_TRUE(c && c->ForcePursuit());

    // None clears and ends the chase; None again changes nothing.
    EXPECT_TRUE(wanted->SetPlayerLevelForDebug(WantedLevel::None));
    // Also passes if an officer is already gone; what matters is that none is left hunting.
    for (auto& c : cops) EXPECT_FALSE(c && c->ForcePursuit());
    EXPECT_FALSE(wanted->SetPlayerLevelForDebug(WantedLevel::None));
    // Eliminate, Eliminate3, Arrest and None: one event for each real change and none for the two
    // repeated calls.
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(PursuitFixture, ALevelSetFromNoneSpawnsPursuitAndShowsTheStars) {
    BuildGround();
    Spawn().spawnCooldown = 1;
    auto* hudObj = Create("HUD");
    auto* hud = hudObj->AddComponent<HUDController>();
    // Both sprites are made here because the star check tells lit from unlit by comparing which
    // sprite an image holds, not by colour.
    hud->Wanted().wantedActiveSprite = engine::Sprite::Create(engine::Texture2D::Create(2, 2, engine::Color::White));
    hud->Wanted().wantedInactiveSprite = engine::Sprite::Create(engine::Texture2D::Create(2, 2, engine::Color::Black));
    for (int i = 0; i < 4; ++i) {
        hud->Wanted().wantedStarImages[static_cast<size_t>(i)] =
            engine::CreateUiObject(("WantedStar" + std::to_string(i + 1)).c_str(), &hudObj->GetTransform())
                .GetObject()
                .AddComponent<engine::UiImage>();
    }
    EXPECT_TRUE(wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate2));
    int lit = 0;
    // All four stars have to be shown, the unlit one too; only the sprite says whether a star
    // counts.
    for (auto& star : hud->Wanted().wantedStarImages) {
        EXPECT_TRUE(star->GetObject().ActiveSelf());
        lit += star->sprite == hud->Wanted().wantedActiveSprite ? 1 : 0;
    }
    EXPECT_EQ(lit, 3) << "the arrest star and two eliminate stars";
    // Room for the spawn due at 1 s but not for the next at 2 s, hence exactly one officer.
    StepSeconds(1.5f);
    EXPECT_EQ(Handles(), 1u) << "pursuit spawns as for a crime";
}

// ---- retiring ----

TEST_F(PursuitFixture, ClearingRetiresEveryPursuerOnceOldEnough) {
    BuildGround();
    Spawn().spawnCooldown = 1;
    Spawn().defaultMaxActive = 3;
    SetLevel(WantedLevel::Eliminate);
    // After this the ages are about 2.5, 1.5 and 0.5 s, and officers are kept until they are 2 s
    // old. The clear therefore takes one at once, the 0.55 s step brings the second just past 2 s,
    // and one more second does the same for the third.
    StepSeconds(3.5f);  // spawns at 1, 2 and 3 s
    ASSERT_EQ(Handles(), 3u);
    std::vector<engine::Ref<CopController>> cops;
    for (const auto& h : pursuit->PursuitCops()) cops.push_back(h.cop);
    wanted->ClearWanted(player);
    // Checked before any step: the chase ends inside the clear itself, while removing the officers
    // is left to the director's next frame.
    for (auto& c : cops) EXPECT_FALSE(c->ForcePursuit()) << "the clear ends every chase";
    Step();
    // The officer of 1 s is old enough; those of 2 and 3 s are younger than minAliveTime.
    EXPECT_EQ(Handles(), 2u);
    EXPECT_FALSE(cops[0]) << "gone in the frame of the clear";
    StepSeconds(0.55f);  // the second reaches 2 s
    EXPECT_EQ(Handles(), 1u);
    EXPECT_FALSE(cops[1]);
    StepSeconds(1.0f);
    EXPECT_EQ(Handles(), 0u);
    EXPECT_FALSE(cops[2]);
}

TEST_F(PursuitFixture, ClearDelayKeepsPursuersForThatLong) {
    BuildGround();
    Criteria().despawnAfterWantedClearedDelay = 3;
    SetLevel(WantedLevel::Eliminate);
    EscapeCop();
    EscapeCop(Vec3(2, 0, -3));
    // Takes both officers past the minimum age of 2 s, so that afterwards only the 3 s delay can
    // be keeping them: they are there after 2.9 s and gone after 3.1.
    StepSeconds(2.5f);
    wanted->ClearWanted(player);
    StepSeconds(2.9f);
    EXPECT_EQ(Handles(), 2u);
    StepSeconds(0.2f);
    EXPECT_EQ(Handles(), 0u);
}

TEST_F(PursuitFixture, EveryPursuerGoesSixtySecondsAfterItsSpawn) {
    BuildGround();
    // The player stays at Eliminate, below this minimum, so the timed spawning never starts. The
    // escape call does not go by this setting and still works, which leaves a known set of
    // officers for the test.
    Spawn().minWantedLevel = WantedLevel::Eliminate3;  // only the escape officer below
    SetLevel(WantedLevel::Eliminate);
    engine::Ref<CopController> cop = EscapeCop();
    // The total is 59.8 s here and 60.1 after the next wait, on either side of the default maximum
    // pursuit time.
    StepSeconds(59.8f);
    EXPECT_TRUE(cop) << "hunting the player from close by all along";
    EXPECT_EQ(Handles(), 1u);
    StepSeconds(0.3f);
    EXPECT_FALSE(cop);
    EXPECT_EQ(Handles(), 0u);
}

TEST_F(PursuitFixture, FarOfficersGoAfterTheirTimers) {
    // Wider ground than in the other tests, because officers are pinned as far as 95 m out.
    BuildGround(240);
    Spawn().minWantedLevel = WantedLevel::Eliminate3;
    SetLevel(WantedLevel::Eliminate);
    // Zero switches the lost-sight rule off. Otherwise it could retire these distant officers
    // first and hide which timer did the work.
    Criteria().lostSightDuration = 0;  // only the distance timers
    engine::Ref<CopController> far = EscapeCop();
    engine::Ref<CopController> behindCar = EscapeCop(Vec3(0, 0, 3));
    StepSeconds(2.0f);  // past minAliveTime
    // The timer for being too far starts to fill from here: 4.8 s later the officer is still
    // there, at 5.1 s he is gone.
    Pin(far.Get(), Vec3(85, 0, 0));
    Pin(behindCar.Get(), Vec3(0, 0, 79));  // within maxDistance, beyond nothing yet
    StepSeconds(4.8f);
    EXPECT_TRUE(far);
    StepSeconds(0.3f);
    EXPECT_FALSE(far) << "85 m away for 5 s";
    // A driving player leaves an officer behind at 95 m after 3 s; on foot he does not.
    Criteria().maxDistance = 0;
    // The plain distance rule was switched off just above because 95 m would trip it too: the 4 s
    // on foot and 2.9 s of driving add up to 6.9, more than its 5 s.
    Pin(behindCar.Get(), Vec3(0, 0, 95));
    StepSeconds(4.0f);
    EXPECT_TRUE(behindCar) << "the player is on foot";
    // The time on foot must not count towards being left behind. The 3 s start only with driving,
    // so the officer is still there after 2.9 s and gone after 3.1.
    playerState->SetMode(PlayerMode::Driving);
    StepSeconds(2.9f);
    EXPECT_TRUE(behindCar);
    StepSeconds(0.2f);
    EXPECT_FALSE(behindCar);
}

TEST_F(PursuitFixture, LostOfficersGoOnlyWhenFarEnough) {
    BuildGround();
    Spawn().minWantedLevel = WantedLevel::Eliminate3;
    SetLevel(WantedLevel::Eliminate);
    engine::Ref<CopController> near = EscapeCop();
    engine::Ref<CopController> distant = EscapeCop(Vec3(0, 0, 3));
    // Beyond their view distance from the start, so neither ever sees the player.
    Pin(near.Get(), Vec3(30, 0, 0));
    // 36 m and 30 m lie on either side of the 35 m limit of the lost-sight rule, and both are too
    // near for the 80 m rule to interfere.
    Pin(distant.Get(), Vec3(-36, 0, 0));
    // The time without sight runs from the spawn when an officer has never seen the player: 7.5 s
    // is too short, 8.5 s is enough.
    StepSeconds(7.5f);
    EXPECT_TRUE(distant) << "not yet 8 s without sight";
    StepSeconds(1.0f);
    EXPECT_FALSE(distant);
    StepSeconds(10.0f);
    EXPECT_TRUE(near) << "lost sight but nearer than 35 m";
}

TEST_F(PursuitFixture, HiddenAtArrestOfficersSearchTheLastSightingOncePerSecond) {
    BuildGround();
    // Undoes the fixture's freeze for this one step down. With nobody seeing the player, the level
    // falls to Arrest after about a second.
    Profile().eliminateToArrestDelay = 1.0f;
    SetLevel(WantedLevel::Eliminate);  // seen at the origin
    CopController* cop = EscapeCop();
    Pin(cop, Vec3(0, 0, -30));  // too far to see the player, near enough to stay
    std::vector<float> orders;
    for (int i = 0; i < static_cast<int>(6.0f / FrameTime); ++i) {
        Step();
        // at() throws if the handle has been retired, so losing the officer fails the test at this
        // point instead of reading past the end.
        float t = pursuit->PursuitCops().at(0).lastDispatchTime;
        if (t > 0 && (orders.empty() || orders.back() != t)) orders.push_back(t);
    }
    ASSERT_EQ(Level(), WantedLevel::Arrest);
    // About five seconds are left after the drop, so three orders are a cautious minimum that
    // still gives two gaps to measure.
    ASSERT_GE(orders.size(), 3u);
    for (size_t i = 1; i < orders.size(); ++i) EXPECT_NEAR(orders[i] - orders[i - 1], 1.0f, 2 * FrameTime);
    EXPECT_TRUE(cop->RadioActive());
    EXPECT_NEAR(glm::length(cop->RadioDispatchPosition()), 0.0f, 1e-4f) << "where the player was last seen";
}

TEST_F(PursuitFixture, HandlesEndWhenTheOfficerIsRemovedOrReusedElsewhere) {
    BuildGround();
    auto* pool = Create("Pool")->AddComponent<PedestrianPool>();
    SetLevel(WantedLevel::Eliminate);
    CopController* destroyed = EscapeCop();
    CopController* reused = EscapeCop(Vec3(2, 0, -3));
    ASSERT_EQ(Handles(), 2u);
    engine::Destroy(&destroyed->GetObject());
    // Released and handed out again by another spawner: the same object, a new life.
    pool->Release(reused);
    // The handle's reference still leads to a living object here, so a null check alone would keep
    // it. The director has to notice that the officer has begun another life and let go of him.
    INpcBrain* again = pool->Get(copProfile, Vec3(0, 0, 5));
    // The pool returns the brain interface, so the officer is cast to the same type before the
    // addresses are compared.
    ASSERT_EQ(again, static_cast<INpcBrain*>(reused));
    Step();
    EXPECT_EQ(Handles(), 0u);
}

// ---- what the officers are given ----

TEST_F(PursuitFixture, PooledOfficersAlwaysGetTheTiersLoadoutAndAccuracy) {
    BuildGround();
    auto* pool = Create("Pool")->AddComponent<PedestrianPool>();
    auto shotgun = std::make_shared<NpcLoadoutProfile>();
    shotgun->name = "Shotgun";
    // The two -1 values leave limit and cooldown at their defaults, so this tier changes only the
    // equipment and the aim.
    EliminateTierSettings t2 = Tier(WantedLevel::Eliminate2, -1, -1);
    t2.loadoutOverride = shotgun;
    t2.accuracyMultiplier = 0.5f;
    Profile().eliminateTiers = {t2};

    SetLevel(WantedLevel::Eliminate2);
    CopController* first = EscapeCop();
    EXPECT_EQ(first->LoadoutOverride(), shotgun);
    EXPECT_FLOAT_EQ(first->AccuracyMultiplier(), 0.5f);
    // With a pool in the scene, retiring puts the officer back there instead of destroying him,
    // which sets up the reuse below.
    pursuit->DespawnPursuitCop(first);
    ASSERT_TRUE(pool->IsPooled(first));

    // No tier for Eliminate: the reused officer gets no override and full accuracy.
    SetLevel(WantedLevel::Eliminate);
    CopController* second = EscapeCop();
    ASSERT_EQ(second, first) << "the pool hands the same officer out again";
    // Whatever the first life left on the officer would show here. Both values must be written on
    // every spawn, also when no tier applies, or the shotgun and the halved accuracy would carry
    // over.
    EXPECT_EQ(second->LoadoutOverride(), nullptr);
    EXPECT_FLOAT_EQ(second->AccuracyMultiplier(), 1.0f);
    EXPECT_EQ(pool->LiveCount(), 1);
}

TEST_F(PursuitFixture, AnObjectWithoutAnOfficerBrainIsRemovedAndWarnedAboutOnce) {
    BuildGround();
    // Has a navigation agent but no brain, so the object can be created and placed and fails only
    // when the director looks for its officer. There is no pool in this scene; the next test
    // covers the pooled path.
    const engine::Template& brainless =
        engine::TemplateRegistry::Register("PursuitTests.Brainless", [](engine::Scene& s) {
            engine::Object* o = s.CreateObject("Brainless");
            o->AddComponent<engine::NavMeshAgent>();
            return o;
        });
    Spawn().copProfile = MakeCopProfile(brainless);
    engine::LogCapture log;
    SetLevel(WantedLevel::Eliminate);
    StepSeconds(8.1f);
    const float firstTry = pursuit->LastPursuitSpawnTime();
    EXPECT_NEAR(firstTry, 8.0f, 2 * FrameTime) << "the failed spawn restarts the cooldown";
    Step();
    EXPECT_EQ(GetScene().FindObject("Brainless", true), nullptr) << "nothing left in the world";
    // About 15.6 s in, still short of the second try due at 16 s. The extra second below goes past
    // it and the time moves on.
    StepSeconds(7.5f);
    EXPECT_FLOAT_EQ(pursuit->LastPursuitSpawnTime(), firstTry) << "no retry every frame";
    StepSeconds(1.0f);
    EXPECT_GT(pursuit->LastPursuitSpawnTime(), firstTry);
    // Two spawns have failed by now, yet the warning appears once.
    EXPECT_EQ(log.CountContaining("no officer brain"), 1);
    EXPECT_EQ(Handles(), 0u);
}

TEST_F(PursuitFixture, APooledObjectWithAnotherBrainGoesBackToThePool) {
    BuildGround();
    auto* pool = Create("Pool")->AddComponent<PedestrianPool>();
    const engine::Template& other =
        engine::TemplateRegistry::Register("PursuitTests.NotACop", [](engine::Scene& s) {
            // This object does have a brain, just not an officer's, so the pool can manage it
            // while the director still has no use for it.
            engine::Object* o = s.CreateObject("NotACop");
            o->AddComponent<TestBrain>();
            return o;
        });
    Spawn().copProfile = MakeCopProfile(other);
    engine::LogCapture log;
    SetLevel(WantedLevel::Eliminate);
    StepSeconds(8.1f);
    // Two tries, at about 8 and 16 s. The first creates the object and releases it, and the second
    // takes the same one out again, so the created count stays at 1.
    StepSeconds(8.1f);
    EXPECT_EQ(pool->LiveCount(), 0);
    EXPECT_EQ(pool->PooledCount(), 1) << "released, and the same object tried again";
    EXPECT_EQ(pool->CreatedCount(), 1);
    EXPECT_EQ(log.CountContaining("no officer brain"), 1);
    EXPECT_EQ(Handles(), 0u);
}

// ---- the escape officer ----

TEST_F(PursuitFixture, EscapeOfficerOnlyAboveArrest) {
    BuildGround();
    // A limit of one makes the second escape officer below the one that exceeds it.
    Spawn().defaultMaxActive = 1;
    CopController* cop = nullptr;
    SetLevel(WantedLevel::Arrest);
    // At Arrest the call refuses although the ground is there, and it leaves the out parameter
    // null.
    EXPECT_FALSE(pursuit->TrySpawnVehicleEscapeCop(Vec3(0, 0, -3), cop));
    EXPECT_EQ(cop, nullptr);
    SetLevel(WantedLevel::Eliminate);
    EXPECT_FALSE(pursuit->TrySpawnVehicleEscapeCop(Vec3(500, 0, 500), cop)) << "no navmesh there";
    ASSERT_TRUE(pursuit->TrySpawnVehicleEscapeCop(Vec3(0.3f, 0, -3), cop));
    ASSERT_NE(cop, nullptr);
    EXPECT_TRUE(cop->ForcePursuit());
    // An escape counts as a spawn for the cooldown, so a regular officer does not follow straight
    // after it.
    EXPECT_FLOAT_EQ(pursuit->LastPursuitSpawnTime(), Now());
    // Past the limit all the same; normal spawning stays at the limit.
    EXPECT_TRUE(pursuit->TrySpawnVehicleEscapeCop(Vec3(2, 0, -3), cop));
    // Longer than the cooldown, so a regular spawn has come due. The two officers already exceed
    // the limit of one and no third appears.
    StepSeconds(9);
    EXPECT_EQ(Handles(), 2u);
}

// Callers that only know the wanted system reach the director through it, while it is enabled.
TEST_F(PursuitFixture, TheWantedSystemHandsTheEscapeOfficerToItsDirector) {
    BuildGround();
    SetLevel(WantedLevel::Eliminate);
    CopController* cop = nullptr;
    ASSERT_TRUE(wanted->TrySpawnVehicleEscapeCop(Vec3(0.3f, 0, -3), cop));
    ASSERT_NE(cop, nullptr);
    EXPECT_EQ(Handles(), 1u) << "the director tracks the officer it spawned";
    EXPECT_EQ(wanted->LivePursuitCopCount(), 1);
    EXPECT_FLOAT_EQ(wanted->LastPursuitSpawnTime(), Now());

    pursuit->SetEnabled(false);
    EXPECT_FALSE(wanted->TrySpawnVehicleEscapeCop(Vec3(2, 0, -3), cop));
    // The variable still held the first officer, so this shows that a refused call clears it and
    // callers cannot mistake an old officer for a new one.
    EXPECT_EQ(cop, nullptr);
    EXPECT_EQ(wanted->LivePursuitCopCount(), 0) << "no director, no pursuit figures";
    pursuit->SetEnabled(true);
    EXPECT_TRUE(wanted->TrySpawnVehicleEscapeCop(Vec3(2, 0, -3), cop));
    // The first officer's handle outlived the time the director was disabled, so the new one makes
    // two.
    EXPECT_EQ(Handles(), 2u);
}

// ---- radio dispatch ----

TEST_F(PursuitFixture, RadioSendsTheNearestIdleOfficersWithinTheRadius) {
    RadioDispatchSettings& rd = Profile().radioDispatch;
    rd.enabled = true;
    rd.copsToDispatch = 3;
    rd.dispatchRadius = 25;
    rd.dispatchCooldown = 5;
    rd.dispatchDuration = 8;
    CopController* at5 = MakeSceneCop(Vec3(5, 0, 0));
    CopController* chasing = MakeSceneCop(Vec3(0, 0, 10));
    CopController* at20 = MakeSceneCop(Vec3(0, 0, -20));
    CopController* at30 = MakeSceneCop(Vec3(-30, 0, 0));
    CopController* at50 = MakeSceneCop(Vec3(50, 0, 0));
    StepSeconds(6);  // past the cooldown from the start
    // Puts him in a chase before the crime. At 10 m he is nearer than the officer at 20 m, so
    // being passed over can only be due to the chase.
    chasing->EnableWantedPursuit(&player->GetTransform());
    ASSERT_TRUE(chasing->IsChasingPlayer());

    // Raises the player to Arrest only. The kill that follows takes him above it, and that is what
    // sets off the radio.
    Crime(CrimeType::Gunshot);  // Arrest: no dispatch
    EXPECT_FALSE(at5->RadioActive());
    Crime(CrimeType::NpcKill);
    EXPECT_TRUE(at5->RadioActive());
    EXPECT_TRUE(at20->RadioActive());
    EXPECT_FALSE(chasing->RadioActive()) << "already chasing";
    EXPECT_FALSE(at30->RadioActive()) << "outside the radius, though fewer than three were sent";
    EXPECT_FALSE(at50->RadioActive());
    EXPECT_FLOAT_EQ(pursuit->LastRadioDispatchTime(), Now());
    EXPECT_EQ(at20->RadioDispatchPosition(), player->GetTransform().Position());

    // Within the cooldown nobody else is sent.
    CopController* late = MakeSceneCop(Vec3(3, 0, 0));
    Step();
    Crime(CrimeType::NpcKill);
    EXPECT_FALSE(late->RadioActive());
}

TEST_F(PursuitFixture, RadioIgnoresNpcOffendersAndStopsAtTheCount) {
    RadioDispatchSettings& rd = Profile().radioDispatch;
    rd.enabled = true;
    rd.copsToDispatch = 1;
    rd.dispatchRadius = 40;
    // The nearer officer is listed and created second, so taking the first one found would send
    // the wrong man.
    std::vector<CopController*> cops{MakeSceneCop(Vec3(8, 0, 0)), MakeSceneCop(Vec3(4, 0, 0))};
    engine::Object* npc = MakeNpc("Npc", NpcFaction::Gang, Vec3(6, 0, 0));
    Step();
    // The crime belongs to the NPC, so the radio stays silent even though officers stand within
    // reach.
    Crime(CrimeType::NpcKill, npc);
    EXPECT_FALSE(cops[0]->RadioActive());
    EXPECT_FALSE(cops[1]->RadioActive());
    // No crime is reported here: a forced level sets off the dispatch as well, because the rise of
    // the player's level is enough.
    wanted->ForceWantedForPlayer(WantedLevel::Eliminate);
    EXPECT_FALSE(cops[0]->RadioActive());
    EXPECT_TRUE(cops[1]->RadioActive()) << "the nearest one only";
}

// ---- offenders, instance and dump ----

TEST_F(PursuitFixture, NpcOffendersNeitherResetOfficersNorLeaveStateBehind) {
    std::vector<std::pair<engine::Object*, WantedLevel>> events;
    wanted->WantedLevelChanged.Subscribe(
        [&](engine::Object* o, WantedLevel l) { events.emplace_back(o, l); });
    // Would be reset by a clear of the player, so his count shows whether clearing an NPC reaches
    // officers by mistake.
    TestOfficer* chaser = MakeOfficer(Vec3(0, 0, -10));
    chaser->chasing = true;
    for (int i = 0; i < 20; ++i) {
        engine::Object* npc = MakeNpc("Npc", NpcFaction::Gang);
        ASSERT_EQ(Level(npc), WantedLevel::None) << "a new object starts clean";
        Crime(CrimeType::NpcKill, npc);
        ASSERT_EQ(Level(npc), WantedLevel::Eliminate);
        // Every second NPC is cleared before it is destroyed: 20 rises and 10 clears make the 30
        // events expected below. The others vanish while wanted, which must remove their entry
        // without a further event.
        if (i % 2) wanted->ClearWanted(npc);
        engine::Destroy(npc);
        Step();
    }
    Step();  // the last one went at the end of the previous frame
    EXPECT_EQ(chaser->resets, 0) << "only the player's clear resets chasing officers";
    EXPECT_EQ(wanted->TrackedOffenderCount(), 0u);
    EXPECT_EQ(events.size(), 30u) << "levels of NPC offenders are announced too";
    EXPECT_EQ(Level(), WantedLevel::None);
}

TEST_F(PursuitFixture, ReloadingTheSceneGivesAWorkingWantedSystem) {
    engine::SceneManager::Register("PursuitTests.World", [](engine::Scene& s) {
        auto p = std::make_shared<WantedProfile>();
        p->rules = {{CrimeType::Gunshot, WantedLevel::Arrest}};
        s.CreateObject("WantedSystem")->AddComponent<WantedSystem>()->profile = p;
        s.CreateObject("Player")->AddComponent<PlayerState>();
    });
    // The first load replaces the fixture's scene and the second replaces one that came from the
    // same builder. Each time the instance has to be the system of the new scene. The fixture's
    // own pointers belong to the old scene, so the loop asks Instance() again.
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("PursuitTests.World"));
        Step();
        WantedSystem* w = WantedSystem::Instance();
        ASSERT_NE(w, nullptr) << "load " << load;
        EXPECT_EQ(w, GetScene().FindObjectOfType<WantedSystem>());
        engine::Object* p = w->Player();
        ASSERT_NE(p, nullptr);
        WantedSystem::ReportCrime(CrimeEvent(CrimeType::Gunshot, p, nullptr, Vec3(0)));
        EXPECT_EQ(w->GetWantedLevelFor(p), WantedLevel::Arrest) << "load " << load;
    }
    // Through the end-of-frame load as well.
    ASSERT_TRUE(engine::SceneManager::LoadScene("PursuitTests.World"));
    // This load waits for the end of the frame, so the first step brings the new scene in and the
    // second runs it.
    Step(2);
    ASSERT_NE(WantedSystem::Instance(), nullptr);
    EXPECT_EQ(WantedSystem::Instance(), GetScene().FindObjectOfType<WantedSystem>());
}

TEST_F(PursuitFixture, DumpShowsPursuitOfficers) {
    BuildGround();
    SetLevel(WantedLevel::Eliminate);
    EscapeCop();
    engine::DumpValue root = engine::StateDump::Collect();
    const engine::DumpValue::Object* w = root["wanted"].AsObject();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(*w->at("pursuitOfficers").AsNumber(), 1.0);
    // The dump holds doubles while the clock value passed through a float, so a small tolerance is
    // needed.
    EXPECT_NEAR(*w->at("lastPursuitSpawnTime").AsNumber(), Now(), 1e-4);
}

}  // namespace
