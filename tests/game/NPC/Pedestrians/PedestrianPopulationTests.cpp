// The pool, zone visits and the pedestrian's flight, on a small flat navmesh.
#include <gtest/gtest.h>

#include "PedestrianTestScene.h"
#include "engine/Core/Log.h"
#include "engine/Core/Routine.h"
#include "engine/Core/SceneManager.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Rendering/Camera.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/SpawnVisibilityUtility.h"
#include "game/Systems/PopulationScale.h"
#include "game/Systems/Wanted/WantedSystem.h"

namespace {

using namespace pedtest;
using game::PedestrianController;

class PedestrianPoolTest : public PedestrianScene {};

bool g_oldLifeRoutineFired = false;
engine::Routine OldLifeRemoval() {
    co_await engine::WaitForSeconds(0.5f);
    g_oldLifeRoutineFired = true;
}

TEST_F(PedestrianPoolTest, AReleasedNpcComesBackFullyReset) {
    BuildGround();
    game::PedestrianPool* pool = AddPool();
    Step();
    auto kind = MakeKind("PoolPed");
    game::INpcBrain* first = pool->Get(kind, {2, 0, 2});
    ASSERT_NE(first, nullptr);
    PedestrianController* ped = AsPed(first);
    ASSERT_NE(ped, nullptr);
    Step();
    // A lease numbers one life of a pooled NPC: non-zero while it is out, 0 once it is back, and
    // different on the next Get(). The pointer stays the same, so the lease is what tells the two
    // lives apart.
    const std::uint64_t lease = pool->LeaseOf(first);
    EXPECT_NE(lease, 0u);

    // Frighten and wound it, and leave a removal pending in this life.
    ped->Flee({0, 0, 0});
    // Takes 60 of 100, so the NPC lives on, and the 100 found after reuse shows that the wound did
    // not carry over.
    ped->GetObject().GetComponent<game::Health>()->ApplyDamage(60);
    g_oldLifeRoutineFired = false;
    ped->StartRoutine(OldLifeRemoval());
    game::StimulusBus::Raise(game::StimulusEvent(game::StimulusType::Gunshot, {1, 0, 1}, 30, nullptr));
    ASSERT_EQ(ped->CurrentState(), PedestrianController::State::Flee);

    pool->Release(first);
    pool->Release(first);  // a second release is ignored
    // Had it gone in twice, two later Get() calls could hand the same NPC to two owners.
    EXPECT_EQ(pool->PooledCount(kind.get()), 1);
    EXPECT_FALSE(ped->GetObject().ActiveSelf());
    EXPECT_EQ(pool->LeaseOf(first), 0u);

    game::INpcBrain* again = pool->Get(kind, {-3, 0, 4});
    EXPECT_EQ(again, first);
    EXPECT_EQ(pool->PooledCount(kind.get()), 0);
    EXPECT_EQ(pool->CreatedCount(), 1);
    EXPECT_NE(pool->LeaseOf(again), lease);
    EXPECT_TRUE(ped->GetObject().ActiveInHierarchy());
    EXPECT_EQ(ped->CurrentState(), PedestrianController::State::Idle);
    EXPECT_FLOAT_EQ(ped->GetObject().GetComponent<game::Health>()->CurrentHealth(), 100.0f);
    EXPECT_EQ(ped->Profile(), kind.get());
    // Twice the routine's 0.5 s, so a removal left from the first life would have fired by now, on
    // an NPC already in its second.
    StepSeconds(1.0f);
    EXPECT_FALSE(g_oldLifeRoutineFired);
}

TEST_F(PedestrianPoolTest, AKilledPooledPedestrianGoesBackToThePoolAfterItsDelay) {
    BuildGround();
    game::PedestrianPool* pool = AddPool();
    Step();
    auto kind = MakeKind("MortalPed");
    // The kind's template with NPC health on top, as the game's pedestrians have.
    const engine::Template& t = engine::TemplateRegistry::Register("MortalPedHealth", [](engine::Scene& s) {
        engine::Object* o = s.CreateObject("MortalPed");
        o->AddComponent<engine::NavMeshAgent>();
        o->AddComponent<game::Health>();
        o->AddComponent<game::NpcHealth>()->deathDespawnDelay = 0.5f;
        o->AddComponent<game::PedestrianController>();
        return o;
    });
    kind->prefab = &t;
    game::INpcBrain* brain = pool->Get(kind, {2, 0, 2});
    ASSERT_NE(brain, nullptr);
    // A Ref turns empty if the object is destroyed, so it can tell a recycled body from a deleted
    // one; a raw pointer could not.
    engine::Ref<engine::Object> body(&AsPed(brain)->GetObject());
    Step();
    game::DamageInfo kill;
    kill.amount = 1000;
    body->GetComponent<game::NpcHealth>()->ApplyDamage(kill);
    StepSeconds(1.0f);
    ASSERT_TRUE(body);  // recycled, not destroyed
    EXPECT_EQ(pool->PooledCount(kind.get()), 1);
    EXPECT_FALSE(body->ActiveSelf());
    // Its next life starts alive.
    EXPECT_EQ(pool->Get(kind, {-2, 0, 3}), brain);
    EXPECT_FALSE(body->GetComponent<game::NpcHealth>()->IsDead());
}

TEST_F(PedestrianPoolTest, ATemplateWithoutABrainLeavesNothingBehindAndWarnsOnce) {
    game::PedestrianPool* pool = AddPool();
    Step();
    // With false the kind's template has no brain. Get() must then return null and remove the
    // object it had made, and the second try must add no further warning.
    auto kind = MakeKind("NoBrain", false);
    engine::LogCapture log;
    EXPECT_EQ(pool->Get(kind, {0, 0, 0}), nullptr);
    EXPECT_EQ(pool->Get(kind, {0, 0, 0}), nullptr);
    Step();
    EXPECT_EQ(GetScene().FindObject("NoBrain"), nullptr);
    EXPECT_EQ(log.CountContaining("No INpcBrain found on prefab 'NoBrain'"), 1);
    EXPECT_EQ(pool->Get(nullptr, {0, 0, 0}), nullptr);
}

TEST_F(PedestrianPoolTest, ASecondPoolRemovesItself) {
    game::PedestrianPool* first = AddPool();
    // The first pool has to be in place before the second arrives, since the one already there is
    // the one that stays.
    Step();
    Create("Pool2")->AddComponent<game::PedestrianPool>();
    Step();
    EXPECT_EQ(game::PedestrianPool::Instance(), first);
    EXPECT_EQ(GetScene().FindObject("Pool2"), nullptr);
}

TEST_F(PedestrianPoolTest, ReloadingTheSceneGivesAWorkingPool) {
    auto kind = MakeKind("PoolTests.Walker");
    engine::SceneManager::Register("PoolTests.World", [](engine::Scene& s) {
        s.CreateObject("Pool")->AddComponent<game::PedestrianPool>();
    });
    // Load 0 replaces the test's own scene, which has no pool; loads 1 and 2 replace one that
    // does. If the old pool still counted then, the new one would take itself for a second and go
    // away.
    for (int load = 0; load < 3; ++load) {
        // The next scene is built while this one still holds its pool.
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("PoolTests.World"));
        Step();
        game::PedestrianPool* pool = game::PedestrianPool::Instance();
        ASSERT_NE(pool, nullptr) << "load " << load;
        EXPECT_EQ(pool, engine::SceneManager::Active().FindObjectOfType<game::PedestrianPool>()) << "load " << load;
        EXPECT_NE(pool->Get(kind, Vec3(0)), nullptr);
    }
}

TEST_F(PedestrianPoolTest, AReleasedNpcLeavesItsWantedLevelBehind) {
    auto kind = MakeKind("PoolTests.Offender");
    auto* wanted = Create("WantedSystem")->AddComponent<game::WantedSystem>();
    auto profile = std::make_shared<game::WantedProfile>();
    profile->rules = {{game::CrimeType::Gunshot, game::WantedLevel::Arrest}};
    wanted->profile = profile;
    game::PedestrianPool* pool = AddPool();
    Step();
    game::INpcBrain* brain = pool->Get(kind, Vec3(0));
    ASSERT_NE(brain, nullptr);
    engine::Object& npc = dynamic_cast<engine::Component*>(brain)->GetObject();
    game::WantedSystem::ReportCrime(game::CrimeEvent(game::CrimeType::Gunshot, &npc, nullptr, Vec3(0)));
    ASSERT_EQ(wanted->GetWantedLevelFor(&npc), game::WantedLevel::Arrest);

    pool->Release(brain);
    game::INpcBrain* again = pool->Get(kind, Vec3(3, 0, 0));
    ASSERT_EQ(again, brain) << "the same object in a new life";
    // The wanted level is asked for by object, and the object is the same as before. Unless the
    // release clears the entry, a new pedestrian would be wanted for the last one's shot.
    EXPECT_EQ(wanted->GetWantedLevelFor(&npc), game::WantedLevel::None);
    EXPECT_EQ(wanted->TrackedOffenderCount(), 0u);
}

class ZoneVisitTest : public PedestrianScene {
protected:
    // A zone with room for max people and a single kind in its table. With max 0 the visits spawn
    // nobody, which lets a test call TryFindSpawnPoint() in an empty zone.
    std::shared_ptr<game::ZoneDefinition> Def(int max) {
        auto d = std::make_shared<game::ZoneDefinition>();
        d->maxPopulation = max;
        d->spawnRadius = 15;
        d->despawnRadius = 80;
        d->spawnTable = {{MakeKind("ZonePed"), 1}};
        return d;
    }
};

TEST_F(ZoneVisitTest, AZoneFillsToItsCapAndEmptiesPastTheDespawnRadius) {
    BuildGround();
    game::PedestrianPool* pool = AddPool();
    // 30 m from the zone's centre: outside its spawn radius of 15 but inside the despawn radius of
    // 80, so the zone fills and is not emptied again.
    engine::Object* player = AddPlayer({0, 0, -30});
    game::PedestrianSystem* system = AddSystem(player);
    game::ZoneAnchor* zone = AddZone({0, 0, 0}, Def(6));
    Step();
    EXPECT_EQ(zone->ActiveCount(), 6);
    for (const auto& r : zone->active) EXPECT_EQ(AsPed(r.Get())->OwnerZone(), zone);

    // Full: later visits spawn nothing; a dead body still counts.
    zone->active.front()->Initialize(nullptr, nullptr);  // stands in for a body awaiting removal
    // The body that just lost its profile keeps its place in active, so a cap of 6 leaves no room
    // for a replacement. 3.2 s is twice the 1.6 s the tests allow for a visit, so more than one
    // gets the chance to overfill the zone.
    StepSeconds(3.2f);
    EXPECT_EQ(zone->ActiveCount(), 6);
    EXPECT_EQ(system->SpawnedTotal(), 6);

    // Exactly at the radius the zone stays; 0.1 m past it the next visit empties it.
    player->GetTransform().SetPosition({0, 0, -80});
    StepSeconds(1.6f);
    EXPECT_EQ(zone->ActiveCount(), 6);
    player->GetTransform().SetPosition({0, 0, -80.1f});
    StepSeconds(1.6f);
    EXPECT_EQ(zone->ActiveCount(), 0);
    EXPECT_EQ(pool->PooledCount(), 5);  // the profile-less body is destroyed, not pooled
}

// The population scale multiplies the zone's cap where the visit reads it: twice the people,
// then a lower scale spawns no one new until the zone is below it, and 0 empties nothing but
// fills nothing either.
TEST_F(ZoneVisitTest, ThePopulationScaleMultipliesTheZonesCap) {
    BuildGround();
    AddPool();
    engine::Object* player = AddPlayer({0, 0, -30});
    AddSystem(player);
    game::PopulationScale::Set(2.0f);
    game::ZoneAnchor* zone = AddZone({0, 0, 0}, Def(5));
    Step();
    EXPECT_EQ(zone->ActiveCount(), 10);
    game::PopulationScale::Set(0.5f);  // 2.5 rounds to 3: the 10 stay, no one new comes
    StepSeconds(1.6f);
    EXPECT_EQ(zone->ActiveCount(), 10);
    while (zone->ActiveCount() > 1) AsPed(zone->active.back().Get())->DespawnImmediate();
    // The loop ends because DespawnImmediate() takes a pedestrian out of active at once. With 1
    // left and a cap of 3, the visit adds 2.
    StepSeconds(1.6f);
    EXPECT_EQ(zone->ActiveCount(), 3);
    game::PopulationScale::Set(0.0f);
    while (zone->ActiveCount() > 0) AsPed(zone->active.back().Get())->DespawnImmediate();
    // A cap of 5 * 0 = 0 keeps the visit from filling the emptied zone.
    StepSeconds(1.6f);
    EXPECT_EQ(zone->ActiveCount(), 0);
    // The scale is static, and at 0 it would leave the zones of later tests empty.
    game::PopulationScale::ResetDomainState();
}

TEST_F(ZoneVisitTest, SpawnPointsAvoidThePlayersView) {
    BuildGround();
    AddPool();
    engine::Object* player = AddPlayer({0, 0, 0});  // facing +z, inside the zone
    game::PedestrianSystem* system = AddSystem(player);
    game::ZoneAnchor* zone = AddZone({0, 0, 0}, Def(0));
    Step();
    for (int i = 0; i < 200; ++i) {
        Vec3 p;
        if (!system->TryFindSpawnPoint(*zone, p)) continue;
        EXPECT_FALSE(game::SpawnVisibilityUtility::IsVisibleToPlayer(p, &player->GetTransform(), 20, 90));
    }
    // Points of interest only, and no group: nothing.
    auto d = Def(0);
    d->poiOnly = true;
    // With poiOnly set, the zone may not fall back on random points within its radius. The test
    // adds no group of points, so the search must fail.
    zone->definition = d;
    Vec3 p;
    EXPECT_FALSE(system->TryFindSpawnPoint(*zone, p));
}

TEST_F(ZoneVisitTest, NobodySpawnsInThePlayerOrCloseInFrontOfHim) {
    BuildGround();
    AddPool();
    // The player stands in the middle of a small zone, facing +z; his capsule is 0.4 m wide.
    engine::Object* player = AddPlayer({0, 0, 0});
    player->AddComponent<engine::CharacterController>()->radius = 0.4f;
    game::PedestrianSystem* system = AddSystem(player);
    auto def = Def(0);
    // In a zone of 7 m about three quarters of the area (36 / 49) lies within the 6 m checked
    // below, so the rule for the front is put to work often.
    def->spawnRadius = 7;
    game::ZoneAnchor* zone = AddZone({0, 0, 0}, def);
    // With the camera on the player, then with a camera that has not reached him yet.
    engine::Object* cameraObject = Create("MainCamera");
    cameraObject->SetActive(false);
    cameraObject->AddComponent<engine::Camera>();
    Step();
    for (const bool cameraAway : {false, true}) {
        SCOPED_TRACE(cameraAway ? "camera elsewhere" : "no camera");
        if (cameraAway) {
            // A yaw of 90 turns the camera towards +x, while the player is 60 m further along +z.
            // A check made from the camera alone would let people appear in front of him, so his
            // own position and facing must count as well.
            cameraObject->GetTransform().SetPositionAndRotation({0, 30, -60}, engine::Euler(0, 90, 0));
            cameraObject->SetActive(true);
        }
        int found = 0;
        for (int i = 0; i < 300; ++i) {
            Vec3 p;
            if (!system->TryFindSpawnPoint(*zone, p)) continue;
            ++found;
            const Vec3 flat = engine::Horizontal(p);
            ASSERT_GE(glm::length(flat), 0.4f + 1.0f) << "inside the player's clearance";
            if (glm::length(flat) <= 6.0f) {
                ASSERT_LT(p.z, 0.0f) << "close in front of the player";
            }
        }
        // Failed searches are skipped, so without this the checks above could pass on no points at
        // all.
        EXPECT_GT(found, 100);
    }
}

TEST_F(ZoneVisitTest, WanderingPedestriansKeepClearOfThePlayerAndStepAsideFromHim) {
    BuildGround();
    game::PedestrianPool* pool = AddPool();
    engine::Object* player = AddPlayer({0, 0, 0});
    AddSystem(player);
    Step();
    auto kind = MakeKind("NearPed");
    // The lambda is called on the spot to fill the profile. Short walks and pauses of 0.1 to 0.3 s
    // give many destinations that could fall on the player.
    kind->behaviorProfile = [] {
        auto b = std::make_shared<game::PedestrianBehaviorProfile>();
        b->wanderRadius = 3.0f;  // short walks around the player
        b->idleTimeRange = {0.1f, 0.3f};
        return b;
    }();
    std::vector<PedestrianController*> crowd;
    // Two rows of four with the player between them: i = 0 gives x = -2.25, z = -1.5 and i = 7
    // gives x = 2.25, z = 1.5.
    for (int i = 0; i < 8; ++i) crowd.push_back(AsPed(pool->Get(kind, {float(i % 4) * 1.5f - 2.25f, 0, float(i / 4) * 3 - 1.5f})));
    // One stands right against him.
    PedestrianController* pressed = AsPed(pool->Get(kind, {0.5f, 0, 0}));
    Step();
    const float clearance = 0.35f + 1.0f;  // the default capsule radius and the clearance
    for (int f = 0; f < 20 * 60; ++f) {
        Step();
        for (PedestrianController* p : crowd) {
            auto* agent = p->GetObject().GetComponent<engine::NavMeshAgent>();
            // In another state, or without a path, the agent's destination is not the end of a
            // walk and is left out of the check.
            if (p->CurrentState() != PedestrianController::State::Wander || !agent->HasPath()) continue;
            ASSERT_GE(glm::length(engine::Horizontal(agent->Destination())), clearance) << "frame " << f;
        }
    }
    // It started 0.5 m from him, inside the clearance of 1.35 m, so it has to have moved away
    // although he stood still.
    EXPECT_GE(glm::length(engine::Horizontal(pressed->GetTransform().Position())), clearance);
}

TEST_F(ZoneVisitTest, ResidentsThatLeftTheirZoneAreRetiredWhenFarAndUnprotected) {
    BuildGround(200);
    game::PedestrianPool* pool = AddPool();
    engine::Object* player = AddPlayer({0, 0, -30});
    AddSystem(player);
    auto def = Def(2);
    def->despawnRadius = 40;
    game::ZoneAnchor* zone = AddZone({0, 0, 0}, def);
    Step();
    ASSERT_EQ(zone->ActiveCount(), 2);
    // Both leave the zone (as armed residents do for a fight) and end up far away.
    game::INpcBrain* a = zone->active[0].Get();
    game::INpcBrain* b = zone->active[1].Get();
    for (game::INpcBrain* x : {a, b}) {
        AsPed(x)->SetOwnerZone(nullptr);
        AsPed(x)->GetObject().SetActive(false);  // keep the crowd from walking them back
        AsPed(x)->GetTransform().SetPosition({0, 0, 60});
        AsPed(x)->GetObject().SetActive(true);
    }
    // At z = 50 the player is 10 m from the strays at z = 60, inside the radius of 40, so they
    // stay. Once he is back at z = -30 they are 90 m away and both go.
    player->GetTransform().SetPosition({0, 0, 50});
    // Without an owner they no longer count for the cap, yet the zone has to remember them, or it
    // could not retire them later.
    EXPECT_EQ(zone->ActiveCount(), 0);
    // Not while the player is close to them (a fight in progress).
    EXPECT_EQ(zone->RetireStrays(&player->GetTransform(), 40), 0);
    player->GetTransform().SetPosition({0, 0, -30});
    EXPECT_EQ(zone->RetireStrays(&player->GetTransform(), 40), 2);
    EXPECT_TRUE(pool->IsPooled(a));
    EXPECT_TRUE(pool->IsPooled(b));
    // A stray handed out again by someone else (a pursuit, a hire) is no longer the zone's.
    game::INpcBrain* reused = pool->Get(zone->definition->spawnTable[0].profile, {0, 0, 70});
    ASSERT_NE(reused, nullptr);
    // The NPC handed out is a or b in a new life, as both had gone back to the pool. The zone must
    // have let go of it: no player is passed, so distance cannot be what holds it back.
    EXPECT_EQ(zone->RetireStrays(), 0);
    EXPECT_FALSE(pool->IsPooled(reused));
}

class FleeTest : public PedestrianScene {};

TEST_F(FleeTest, AStimulusInRangeSendsThePedestrianToAReachablePointAway) {
    BuildGround();
    game::PedestrianPool* pool = AddPool();
    Step();
    auto kind = MakeKind("FleePed");
    PedestrianController* ped = AsPed(pool->Get(kind, {0, 0, 0}));
    ASSERT_NE(ped, nullptr);
    Step();
    const Vec3 threat{-5, 0, 0};
    bool planned = false;
    const Vec3 dest = ped->FindFleeDestination(threat, planned);
    EXPECT_TRUE(planned);
    EXPECT_GT(glm::length(dest - threat), 5.0f + 5.0f);
    engine::NavMeshPath path;
    ASSERT_TRUE(engine::NavMesh::CalculatePath(ped->GetTransform().Position(), dest, -1, path));
    // Complete means the path reaches the point; a partial one would stop short and leave the
    // pedestrian at a dead end.
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::Complete);

    // Out of range: ignored. In range: flee from the stimulus.
    game::StimulusBus::Raise(game::StimulusEvent(game::StimulusType::Impact, {0, 0, 30}, 5, nullptr));
    EXPECT_EQ(ped->CurrentState(), PedestrianController::State::Idle);
    // The threat is 5 m away and the range is 5, so a distance equal to the range still counts.
    // The impact before it was 30 m away with the same range.
    game::StimulusBus::Raise(game::StimulusEvent(game::StimulusType::Explosion, threat, 5, nullptr));
    EXPECT_EQ(ped->CurrentState(), PedestrianController::State::Flee);
    StepSeconds(2.0f);
    EXPECT_GT(glm::length(ped->GetTransform().Position() - threat), 7.0f);
    // The flight ends in Idle.
    StepSeconds(7.0f);
    EXPECT_EQ(ped->CurrentState(), PedestrianController::State::Idle);
}

TEST_F(FleeTest, EveryCandidatePartialFallsBackToTheStraightAwayPoint) {
    // The pedestrian stands on a walled-in patch; every candidate lies outside the walls.
    Create("Ground")->AddComponent<engine::NavMeshSource>()->SetBox({0, -0.1f, 0}, {60, 0.2f, 60}, 0);
    const int wall = engine::NavMesh::NotWalkableArea;
    // Four boxes 1 m thick, centred 3 m out, leave a patch from -2.5 to 2.5 on both axes. At 7 m
    // long they reach out to 3.5 m and so close the corners.
    Create("W1")->AddComponent<engine::NavMeshSource>()->SetBox({0, 1, 3}, {7, 2, 1}, wall);
    Create("W2")->AddComponent<engine::NavMeshSource>()->SetBox({0, 1, -3}, {7, 2, 1}, wall);
    Create("W3")->AddComponent<engine::NavMeshSource>()->SetBox({3, 1, 0}, {1, 2, 7}, wall);
    Create("W4")->AddComponent<engine::NavMeshSource>()->SetBox({-3, 1, 0}, {1, 2, 7}, wall);
    auto* surface = Create("Nav")->AddComponent<engine::NavMeshSurface>();
    surface->settings.tileSize = 16.0f;
    Step();
    game::PedestrianPool* pool = AddPool();
    Step();
    PedestrianController* ped = AsPed(pool->Get(MakeKind("PenPed"), {0, 0, 0}));
    ASSERT_NE(ped, nullptr);
    Step();
    bool planned = false;
    const Vec3 dest = ped->FindFleeDestination({-1, 0, 0}, planned);
    // A search whose candidates all fail still counts as carried out.
    EXPECT_TRUE(planned);
    EXPECT_TRUE(engine::IsFinite(dest));
    // Straight away from the threat (+x), about fleeDistance out.
    EXPECT_GT(dest.x, 8.0f);
    // With the threat at x = -1 the point lies past x = 8, beyond the wall at x = 3: the fallback
    // gives a direction to run in, not a place that can be reached.
    EXPECT_LT(std::abs(dest.z), 9.5f);
}

TEST_F(FleeTest, AFleeStormStaysWithinThePathBudgetAndCatchesUpLater) {
    BuildGround();
    game::PedestrianPool* pool = AddPool();
    Step();
    auto kind = MakeKind("StormPed");
    std::vector<PedestrianController*> crowd;
    for (int i = 0; i < 20; ++i) crowd.push_back(AsPed(pool->Get(kind, {float(i % 5) * 3 - 6, 0, float(i / 5) * 3 - 6})));
    Step();
    // At 14 plans for a full search, 28 pays for two. The pedestrians share this budget, and the
    // shot reaches the whole crowd within one frame.
    game::PedestrianController::SetPathBudgetPerFrame(28);  // two full searches per frame
    game::StimulusBus::Raise(game::StimulusEvent(game::StimulusType::Gunshot, {0, 0, 0}, 40, nullptr));
    EXPECT_LE(PedestrianController::PathPlansThisFrame(), 28);
    int pending = 0;
    for (auto* p : crowd) {
        EXPECT_EQ(p->CurrentState(), PedestrianController::State::Flee);
        pending += p->FleePlanPending() ? 1 : 0;
    }
    // Two searches leave 18 of the 20 waiting; the bound of 17 gives one to spare. The waiting
    // ones are already in Flee, so the budget delays the route and not the reaction.
    EXPECT_GE(pending, 17);
    // 30 frames at two searches each are more than enough for the 18 still waiting.
    StepSeconds(0.5f);
    for (auto* p : crowd) EXPECT_FALSE(p->FleePlanPending());
}

// By default a shot in a crowd is planned one full search a frame, so no frame pays for more
// than one; everyone runs at once and all have their planned way out within a second.
TEST_F(FleeTest, AShotInACrowdIsPlannedOneSearchAFrame) {
    BuildGround();
    game::PedestrianPool* pool = AddPool();
    Step();
    auto kind = MakeKind("CrowdPed");
    std::vector<PedestrianController*> crowd;
    for (int i = 0; i < 30; ++i) crowd.push_back(AsPed(pool->Get(kind, {float(i % 6) * 2 - 5, 0, float(i / 6) * 2 - 5})));
    Step();
    game::StimulusBus::Raise(game::StimulusEvent(game::StimulusType::Gunshot, {0, 0, 0}, 40, nullptr));
    int pending = 0;
    for (auto* p : crowd) {
        EXPECT_EQ(p->CurrentState(), PedestrianController::State::Flee);
        pending += p->FleePlanPending() ? 1 : 0;
    }
    EXPECT_EQ(pending, 29) << "one full search in the frame of the shot";
    int frames = 0;
    // The limit of 60 frames makes a plan that never comes end in a failure and not in an endless
    // loop. With 29 waiting and one search a frame, about 29 frames are needed.
    for (; frames < 60 && pending > 0; ++frames) {
        Step();
        EXPECT_LE(PedestrianController::PathPlansThisFrame(), PedestrianController::PathBudgetPerFrame());
        pending = 0;
        for (auto* p : crowd) pending += p->FleePlanPending() ? 1 : 0;
    }
    EXPECT_EQ(pending, 0) << "still waiting after " << frames << " frames";
    EXPECT_GE(frames, 20) << "the plans were not spread";
}

}  // namespace

namespace {

using namespace pedtest;

class PopulationRunTest : public PedestrianScene {};

TEST_F(PopulationRunTest, ARandomWalkAcrossZonesKeepsEveryZoneWithinItsCap) {
    BuildGround(200);
    game::PedestrianPool* pool = AddPool();
    engine::Object* player = AddPlayer({0, 0, 0});
    AddSystem(player);
    auto kind = MakeKind("RunPed");
    std::vector<game::ZoneAnchor*> zones;
    // Neighbouring centres are 100 m apart and the spawn radius is 20, so the spawn areas do not
    // overlap, while the despawn radius of 70 lets the player be near two zones at once.
    const Vec3 centres[] = {{-50, 0, -50}, {50, 0, -50}, {-50, 0, 50}, {50, 0, 50}};
    for (const Vec3& c : centres) {
        auto d = std::make_shared<game::ZoneDefinition>();
        d->maxPopulation = 5;
        d->spawnRadius = 20;
        d->despawnRadius = 70;
        d->spawnTable = {{kind, 1}};
        zones.push_back(AddZone(c, d));
    }
    engine::Random rng(5);
    Vec3 target{0, 0, 0};
    int maxLive = 0;
    for (int frame = 0; frame < 90 * 30; ++frame) {  // 90 s at 30 frames a second
        Vec3 p = player->GetTransform().Position();
        if (glm::length(target - p) < 1.0f) target = {rng.Range(-90.0f, 90.0f), 0, rng.Range(-90.0f, 90.0f)};
        // The small x offset keeps normalize() from dividing by zero if the player stands exactly
        // on the target. 6 / 30 moves him 0.2 m a frame, which matches the step of 1/30 s below.
        p += glm::normalize(target - p + Vec3(1e-4f, 0, 0)) * (6.0f / 30.0f);  // a running player
        player->GetTransform().SetPosition(p);
        // 300 frames are 10 s, so the shots come at 0, 10 and so on up to 80 s, nine in all.
        // Pedestrians in flight must still count for their zone.
        if (frame % 300 == 0)  // shots now and then
            game::StimulusBus::Raise(game::StimulusEvent(game::StimulusType::Gunshot, p, 30, nullptr));
        Step(1, 1.0f / 30.0f);
        for (game::ZoneAnchor* z : zones) ASSERT_LE(z->ActiveCount(), 5);
        maxLive = std::max(maxLive, pool->LiveCount());
    }
    // Four zones with a cap of 5 make 20. The second check makes sure that someone was spawned, as
    // an empty run would keep the caps too.
    EXPECT_LE(maxLive, 20);
    EXPECT_GT(maxLive, 0);
}

}  // namespace

namespace {

using namespace pedtest;

class ZoneMembershipTest : public PedestrianScene {};

TEST_F(ZoneMembershipTest, ReleasedOrRemovedPedestriansLeaveTheirZone) {
    BuildGround();
    game::PedestrianPool* pool = AddPool();
    engine::Object* player = AddPlayer({0, 0, -30});
    AddSystem(player);
    auto d = std::make_shared<game::ZoneDefinition>();
    d->maxPopulation = 3;
    d->spawnRadius = 15;
    d->spawnTable = {{MakeKind("MemberPed"), 1}};
    game::ZoneAnchor* zone = AddZone({0, 0, 0}, d);
    Step();
    ASSERT_EQ(zone->ActiveCount(), 3);
    // Fetched before anything is removed, because a removal shortens active and shifts the
    // indices.
    game::PedestrianController* a = AsPed(zone->active[0].Get());
    game::PedestrianController* b = AsPed(zone->active[1].Get());
    game::PedestrianController* c = AsPed(zone->active[2].Get());
    pool->Release(a);           // released by someone else
    b->DespawnImmediate();      // a body removed
    engine::Destroy(&c->GetObject());  // destroyed outright
    Step();
    EXPECT_EQ(zone->ActiveCount(), 0);
    // c is destroyed by now, but a lives on in the pool. If it still pointed to the zone, its next
    // life elsewhere would begin with the wrong owner.
    EXPECT_EQ(a->OwnerZone(), nullptr);
    // The next visit refills from the pool.
    StepSeconds(1.6f);
    EXPECT_EQ(zone->ActiveCount(), 3);
    // a and b come back from the pool, while c has to be replaced: 3 + 1 = 4 made in all.
    EXPECT_EQ(pool->CreatedCount(), 4);
}

}  // namespace
