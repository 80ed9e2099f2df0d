// The World's police cars on flat ground with a straight two-way road: the driver follows the
// lanes and, once its route is used up, drives at the player; with no route it aims straight at
// him; within reach it rams for good; its sightings keep the player's level from decaying (and
// for a second after losing him); it backs out when stuck. The spawner brings cars only from
// the eliminate levels, behind the player out of his view and clear of other cars, with the
// siren on and no way in; it removes them by age, distance and far-and-stuck, and all of them at
// the end of the frame in which the level is cleared.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/Player/PlayerBuilder.h"
#include "content/Vehicles/DrivableCar.h"
#include "content/Vehicles/PoliceCar.h"
#include "content/World/GameLayers.h"
#include "engine/Core/Object.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Interaction/VehicleEnterPoint.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/PopulationScale.h"
#include "game/Systems/Pursuit/PursuitTrafficNodeGraph.h"
#include "game/Systems/Pursuit/PursuitVehicleBrain.h"
#include "game/Systems/Pursuit/PursuitVehicleSystem.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/Vehicles/PoliceLightBar.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "game/Vehicles/VehicleFactionMarker.h"
#include "game/Vehicles/VehicleHorn.h"
#include "TrafficFixture.h"

namespace {

using engine::Vec3;
using game::PursuitVehicleBrain;
using game::PursuitVehicleSystem;
using game::TrafficNode;
using game::WantedLevel;
using L = content::GameLayers;

constexpr float LaneX = 1.75f;

class PoliceCarTest : public testing_support::TrafficFixture {
protected:
    void SetUp() override {
        TrafficFixture::SetUp();
        Ground(-100, -100, 2, 4);
        // A straight street along z: northbound at x = +1.75, southbound at x = -1.75, waypoints
        // every 15 m from z = -150 to 300.
        TrafficNode* prevNorth = nullptr;
        for (int i = 0; i <= 30; ++i) {
            TrafficNode* n = Node("North_" + std::to_string(i), {LaneX, 0, -150.0f + 15.0f * i});
            if (prevNorth) prevNorth->next.push_back({engine::Ref<TrafficNode>(n), 1});
            prevNorth = n;
        }
        TrafficNode* prevSouth = nullptr;
        for (int i = 30; i >= 0; --i) {
            TrafficNode* n = Node("South_" + std::to_string(i), {-LaneX, 0, -150.0f + 15.0f * i});
            if (prevSouth) prevSouth->next.push_back({engine::Ref<TrafficNode>(n), 1});
            prevSouth = n;
        }
        auto profile = std::make_shared<game::WantedProfile>();
        wanted = Create("WantedSystem")->AddComponent<game::WantedSystem>();
        wanted->profile = profile;
        player = content::BuildPlayer(GetScene(), {0, 0.05f, 0}, 0.0f);
        Step(2);
    }
    TrafficNode* Node(const std::string& name, Vec3 at) {
        engine::Object* o = Create(name.c_str());
        o->GetTransform().SetPosition(at);
        return o->AddComponent<TrafficNode>();
    }
    game::PursuitTrafficNodeGraph* Graph() {
        if (!graph) graph = Create("Graph")->AddComponent<game::PursuitTrafficNodeGraph>();
        return graph;
    }
    // A police car of the World standing at `at`, facing `yaw`, driven towards `target`.
    PursuitVehicleBrain* PoliceCar(Vec3 at, float yaw, engine::Transform& target,
                                   std::shared_ptr<const game::PursuitVehicleBrainProfile> brain = nullptr) {
        Graph();
        engine::Object* car = content::BuildPursuitPoliceCar(GetScene());
        car->GetTransform().SetPositionAndRotation(at, engine::Euler(0, yaw, 0));
        auto* b = car->GetComponent<PursuitVehicleBrain>();
        if (!brain) brain = std::make_shared<game::PursuitVehicleBrainProfile>();
        b->Initialize(content::PoliceCarSpawnProfile()->vehicleProfile, brain, &target);
        return b;
    }
    game::PlayerState& State() { return *player->GetComponent<game::PlayerState>(); }
    PursuitVehicleSystem* Spawner(std::shared_ptr<game::PursuitVehicleSpawnProfile> profile = nullptr) {
        Graph();
        State().SetInvulnerableFor(1e6f);  // rammed again and again, he must stay to be hunted
        if (!profile) profile = std::make_shared<game::PursuitVehicleSpawnProfile>(*content::PoliceCarSpawnProfile());
        auto* s = Create("PursuitVehicleSystem")->AddComponent<PursuitVehicleSystem>();
        s->profile = profile;
        s->SetSeed(11);
        return s;
    }
    // A one-way street: only the northbound lane is left.
    void RemoveSouthboundLane() {
        for (TrafficNode* n : GetScene().FindObjectsOfType<TrafficNode>(true)) {
            if (n->GetObject().Name().rfind("South_", 0) == 0) engine::Destroy(&n->GetObject());
        }
        Step();
        Graph()->Rebuild();
    }
    static float Flat(const Vec3& a, const Vec3& b) { return glm::length(engine::Horizontal(a - b)); }
    engine::Object* Wall(Vec3 at, Vec3 size) {
        engine::Object* w = Create("Wall");
        w->SetLayer(L::World);
        w->GetTransform().SetPosition(at);
        w->AddComponent<engine::BoxCollider>(size);
        return w;
    }

    game::WantedSystem* wanted = nullptr;
    engine::Object* player = nullptr;
    game::PursuitTrafficNodeGraph* graph = nullptr;
};

// ---- the driver ----

TEST_F(PoliceCarTest, FollowsTheLaneAndDrivesAtThePlayerOnceTheRouteIsUsedUp) {
    // The player stands 40 m off the end of the northbound lane: the route ends at its last
    // waypoint, and the car must go on to him rather than stop there and back out, again and
    // again. The World's driving tuning.
    engine::Object* target = Create("Target");
    target->GetTransform().SetPosition({40, 0, 300});
    const auto driving = content::PoliceCarSpawnProfile()->brainProfile;
    PursuitVehicleBrain* b = PoliceCar({LaneX, 0.3f, 165}, 0, target->GetTransform(), driving);
    float worstOffLane = 0;
    int longestRoute = 0;
    for (int i = 0; i < 60 * 25 && b->CurrentState() == PursuitVehicleBrain::State::Chase; ++i) {
        Step();
        const Vec3 p = b->GetTransform().Position();
        if (p.z < 285) worstOffLane = std::max(worstOffLane, std::abs(p.x - LaneX));
        longestRoute = std::max(longestRoute, b->DebugPathCount());
    }
    EXPECT_EQ(b->CurrentState(), PursuitVehicleBrain::State::Destroy) << "never got within reach of the player";
    EXPECT_GE(longestRoute, 9) << "the lane to the end, waypoint by waypoint";
    EXPECT_LT(worstOffLane, 1.0f) << "kept to its lane while the route lasted";
    EXPECT_EQ(b->BackOuts(), 0) << "stopped at the last waypoint and was judged stuck";

    // A car standing on that last waypoint aims at the player, not at the waypoint under it.
    PursuitVehicleBrain* waiting = PoliceCar({LaneX, 0.3f, 299}, 0, target->GetTransform(), driving);
    waiting->controller->SetDrivingEnabled(false);
    StepSeconds(0.6f);
    ASSERT_EQ(waiting->DebugPathCount(), 1);
    EXPECT_LT(Flat(waiting->DebugDesiredPoint(), target->GetTransform().Position()), 0.01f);
}

TEST_F(PoliceCarTest, PoliceCarsCarryThePoliceMarkerAndTellWhomTheyHunt) {
    PursuitVehicleBrain* pursuer = PoliceCar({LaneX, 0, -40}, 0.0f, player->GetTransform());
    const game::IVehiclePursuer* seen = pursuer->GetObject().GetComponent<game::IVehiclePursuer>();
    ASSERT_NE(seen, nullptr);
    Step();
    EXPECT_EQ(seen->PursuitTarget(), pursuer->HasActiveTarget() ? pursuer->Target() : nullptr);
    EXPECT_EQ(game::VehicleFactionMarker::ResolveVehicleFaction(&pursuer->GetObject()), game::NpcFaction::Police);
    const struct {
        content::CarModel model;
        game::NpcFaction faction;
    } parked[] = {{content::CarModel::Police, game::NpcFaction::Police}, {content::CarModel::Sedan, game::NpcFaction::Civilian}};
    for (const auto& p : parked) {
        engine::Object* car = content::BuildDrivableCar(GetScene(), p.model, engine::Color::White, {10, 0, 0}, 0.0f);
        const auto* marker = car->GetComponent<game::VehicleFactionMarker>();
        EXPECT_EQ(marker ? marker->faction : game::NpcFaction::Civilian, p.faction);
    }
}

TEST_F(PoliceCarTest, WithoutARouteAimsStraightAtThePlayer) {
    // The car faces north on the northbound lane, the player is behind it: the lane never
    // leads back (a link in the wrong direction), and no waypoint is near him.
    engine::Object* target = Create("Target");
    target->GetTransform().SetPosition({60, 0, -100});
    PursuitVehicleBrain* b = PoliceCar({LaneX, 0.3f, 100}, 0, target->GetTransform());
    RemoveSouthboundLane();
    StepSeconds(0.6f);
    EXPECT_EQ(b->DebugPathCount(), 0);
    EXPECT_LT(Flat(b->DebugDesiredPoint(), target->GetTransform().Position()), 0.01f);
    EXPECT_EQ(b->CurrentState(), PursuitVehicleBrain::State::Chase);
}

TEST_F(PoliceCarTest, WithinReachRamsThePlayersCarForGood) {
    // The player sits in a sedan on the lane ahead.
    game::VehicleController_Wheel* sedan =
        content::BuildDrivableCar(GetScene(), content::CarModel::Sedan, engine::Color::Red, {LaneX, 0, 60}, 0)
            ->GetComponent<game::VehicleController_Wheel>();
    engine::Object* seat = Create("Seated", &sedan->GetTransform());
    seat->GetTransform().SetLocalPosition({-0.4f, 0.3f, 0.3f});
    PursuitVehicleBrain* b = PoliceCar({LaneX, 0.3f, 10}, 0, seat->GetTransform());
    for (int i = 0; i < 60 * 12 && b->Rams() == 0; ++i) Step();
    EXPECT_EQ(b->CurrentState(), PursuitVehicleBrain::State::Destroy);
    ASSERT_GE(b->Rams(), 1) << "never struck the player's car";
    // He gets away 100 m: the car keeps ramming, straight at him.
    sedan->GetTransform().SetPosition({LaneX + 80, 0.05f, 120});
    StepSeconds(0.5f);
    EXPECT_EQ(b->CurrentState(), PursuitVehicleBrain::State::Destroy);
    EXPECT_LT(Flat(b->DebugDesiredPoint(), seat->GetTransform().Position()), 0.5f);
}

TEST_F(PoliceCarTest, SightingsKeepTheLevelFromDecayingAndHoldASecondAfterLosingHim) {
    wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate);
    PursuitVehicleBrain* b = PoliceCar({LaneX, 0.3f, -25}, 0, player->GetTransform());
    b->controller->SetDrivingEnabled(false);  // it watches from where it stands
    StepSeconds(3.0f);
    EXPECT_TRUE(b->DebugCanSeeTarget());
    EXPECT_TRUE(b->DebugReportedSight());
    EXPECT_FALSE(wanted->IsDecayActive(player)) << "a police car in view keeps him from hiding";
    // A wall between them: the reports go on for a second, then the level starts to decay.
    Wall({0, 2, -12}, {20, 4, 1});
    StepSeconds(0.3f);
    EXPECT_FALSE(b->DebugCanSeeTarget());
    EXPECT_TRUE(b->DebugReportedSight()) << "within the hold time";
    StepSeconds(0.5f);
    EXPECT_FALSE(wanted->IsDecayActive(player));
    StepSeconds(1.5f);
    EXPECT_FALSE(b->DebugReportedSight());
    EXPECT_TRUE(wanted->IsDecayActive(player));
    EXPECT_EQ(wanted->GetWantedLevelFor(player), WantedLevel::Eliminate);
}

TEST_F(PoliceCarTest, StuckAgainstAWallBacksOutBriefly) {
    Wall({LaneX, 1, 14}, {6, 2, 1});
    engine::Object* target = Create("Target");
    target->GetTransform().SetPosition({LaneX, 0, 90});
    PursuitVehicleBrain* b = PoliceCar({LaneX, 0.3f, 10}, 0, target->GetTransform());
    int framesBacking = 0, longestBacking = 0, run = 0;
    bool reversedWhileBacking = false;
    for (int i = 0; i < 60 * 10; ++i) {
        Step();
        if (b->IsBackingOut()) {
            ++framesBacking, ++run;
            longestBacking = std::max(longestBacking, run);
            reversedWhileBacking = reversedWhileBacking || b->controller->Throttle() < 0;
        } else {
            run = 0;
        }
    }
    EXPECT_GE(b->BackOuts(), 1) << "never backed out";
    EXPECT_TRUE(reversedWhileBacking);
    EXPECT_LE(longestBacking, 66) << "a back-out lasts at most a second";
    EXPECT_LT(b->GetTransform().Position().z, 14.0f) << "through the wall";
}

TEST_F(PoliceCarTest, ADeadPlayerStopsEveryCarWithTheBrakeOn) {
    PursuitVehicleBrain* b = PoliceCar({LaneX, 0.3f, -60}, 0, player->GetTransform());
    StepSeconds(2.0f);
    ASSERT_GT(b->controller->SpeedKmh(), 5.0f);
    State().Die();
    StepSeconds(4.0f);
    EXPECT_FALSE(b->HasActiveTarget());
    EXPECT_TRUE(b->controller->IsBraking());
    EXPECT_LT(b->controller->SpeedKmh(), 1.0f);
}

// ---- the spawner ----

TEST_F(PoliceCarTest, SpawnsFromEliminateBehindThePlayerOutOfViewWithSirenAndNoWayIn) {
    PursuitVehicleSystem* s = Spawner();
    wanted->SetPlayerLevelForDebug(WantedLevel::Arrest);
    StepSeconds(2.0f);
    EXPECT_EQ(s->LiveCount(), 0) << "no police car at Arrest";

    wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate);
    StepSeconds(0.25f);
    ASSERT_EQ(s->LiveCount(), 1);
    PursuitVehicleBrain* b = s->ActiveVehicles()[0].brain.Get();
    ASSERT_NE(b, nullptr);
    const Vec3 at = b->GetTransform().Position();
    const Vec3 me = player->GetTransform().Position();
    EXPECT_LT(at.z - me.z, 0.0f) << "behind the player, who looks along +z";
    EXPECT_GT(glm::length(at - me), 10.0f);
    EXPECT_TRUE(graph->GetClosestNode(at, 1.0f)) << "on a waypoint";
    EXPECT_TRUE(b->GetObject().GetComponentsInChildren<game::VehicleEnterPoint>(true).empty()) << "police cars cannot be entered";
    EXPECT_EQ(b->GetObject().FindChild("EntryBoxes"), nullptr);
    const auto* horn = b->GetObject().GetComponentInChildren<game::VehicleHorn>(true);
    ASSERT_NE(horn, nullptr);
    EXPECT_TRUE(horn->IsSirenActive());
    const auto* bar = b->GetObject().GetComponentInChildren<game::PoliceLightBar>(true);
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->RedLit(), bar->BlueLit()) << "the halves flash in turn";
    EXPECT_EQ(b->Target(), &player->GetTransform());

    // One every 8 s, never more than three.
    StepSeconds(7.0f);
    EXPECT_EQ(s->SpawnedTotal(), 1);
    StepSeconds(20.0f);
    EXPECT_EQ(s->SpawnedTotal(), 3);
    EXPECT_EQ(s->LiveCount(), 3);
}

TEST_F(PoliceCarTest, ThePopulationScaleScalesHowManyCarsMayBeOut) {
    struct Case {
        float scale;
        int cars;
    } cases[] = {{0.0f, 0}, {2.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        game::PopulationScale::Set(c.scale);
        auto profile = std::make_shared<game::PursuitVehicleSpawnProfile>(*content::PoliceCarSpawnProfile());
        profile->maxActive = 1;
        profile->spawnCooldown = 0.5f;
        PursuitVehicleSystem* s = Spawner(profile);
        wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate);
        StepSeconds(4.0f);
        EXPECT_EQ(s->LiveCount(), c.cars);
        wanted->SetPlayerLevelForDebug(WantedLevel::None);
        Step(2);
        engine::Destroy(&s->GetObject());
        Step();
    }
    game::PopulationScale::ResetDomainState();
}

TEST_F(PoliceCarTest, SpawnWaypointsAreClearOfCarsAndOutOfTheNearView) {
    PursuitVehicleSystem* s = Spawner();
    // Parked cars on every other waypoint behind the player, and the player turned round so
    // that the road behind him is the near part of his view for half the tries.
    std::vector<Vec3> parked;
    for (int i = 0; i < 10; i += 2) {
        const Vec3 p(LaneX, 0, -15.0f - 15.0f * i);
        content::BuildDrivableCar(GetScene(), content::CarModel::Van, engine::Color::Blue, p, 0);
        parked.push_back(p);
    }
    Step(2);
    int found = 0;
    for (int k = 0; k < 40; ++k) {
        player->GetTransform().SetRotation(engine::Euler(0, k % 2 ? 0.0f : 150.0f, 0));
        Vec3 at, heading;
        if (!s->TryFindSpawnNode(at, heading)) continue;
        ++found;
        for (const Vec3& p : parked) EXPECT_GT(Flat(at, p), 6.0f) << "a waypoint next to a parked car";
        const Vec3 to = engine::Horizontal(at - player->GetTransform().Position());
        const Vec3 fwd = engine::Horizontal(player->GetTransform().Forward());
        const bool near = glm::length(to) < 30.0f;
        const bool inView = glm::dot(glm::normalize(to), glm::normalize(fwd)) > std::cos(80.0f * engine::Deg2Rad);
        EXPECT_FALSE(near && inView) << "appears in plain view";
        EXPECT_NEAR(glm::length(heading), 1.0f, 1e-3f);
    }
    EXPECT_GT(found, 10);
}

TEST_F(PoliceCarTest, ClearingTheLevelRemovesEveryCarAtTheEndOfThatFrame) {
    auto profile = std::make_shared<game::PursuitVehicleSpawnProfile>(*content::PoliceCarSpawnProfile());
    profile->spawnCooldown = 0.1f;
    PursuitVehicleSystem* s = Spawner(profile);
    wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate2);
    StepSeconds(1.5f);
    ASSERT_EQ(s->LiveCount(), 3);
    std::vector<engine::Ref<engine::Object>> cars;
    for (const auto& h : s->ActiveVehicles()) cars.emplace_back(&h.brain->GetObject());
    // The clearing arrives while the level's listeners run: nothing goes inside that delivery.
    int goneDuringDelivery = 0;
    wanted->WantedLevelChanged.Subscribe([&](engine::Object*, WantedLevel level) {
        if (level != WantedLevel::None) return;
        for (const auto& c : cars) goneDuringDelivery += !c || c->IsDestroyRequested();
    });
    wanted->ClearWanted(player);
    EXPECT_EQ(goneDuringDelivery, 0);
    EXPECT_TRUE(s->ClearPending());
    Step();
    for (const auto& c : cars) EXPECT_FALSE(c) << "still there after the frame";
    EXPECT_EQ(s->LiveCount(), 0);
    EXPECT_EQ(s->RemovedTotal(PursuitVehicleSystem::RemovalReason::Cleared), 3);
    StepSeconds(1.0f);
    EXPECT_EQ(s->SpawnedTotal(), 3) << "none comes back without a level";
}

TEST_F(PoliceCarTest, CarsGoByDistanceByStandingFarAndByAge) {
    // The player stays wanted however long he is out of sight.
    auto wantedProfile = std::make_shared<game::WantedProfile>();
    wantedProfile->eliminateToArrestDelay = 1000;
    wanted->profile = wantedProfile;
    auto profile = std::make_shared<game::PursuitVehicleSpawnProfile>(*content::PoliceCarSpawnProfile());
    profile->maxAliveTime = 40;
    PursuitVehicleSystem* s = Spawner(profile);
    wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate);
    StepSeconds(0.25f);
    ASSERT_EQ(s->LiveCount(), 1);
    profile->maxActive = 1;  // one car at a time: each row parks the live one and watches it go
    // Each row parks the car at a distance, hidden behind a wall, and times its removal from
    // its spawn (age rules) or from the parking (the far-and-stuck timer).
    struct Row {
        float distance;
        PursuitVehicleSystem::RemovalReason reason;
        bool fromSpawn;
        float earliest, latest;
    };
    const Row rows[] = {{150, PursuitVehicleSystem::RemovalReason::Distance, true, 5.8f, 6.6f},
                        {80, PursuitVehicleSystem::RemovalReason::Stuck, false, 24.8f, 26.2f},
                        {50, PursuitVehicleSystem::RemovalReason::Age, true, 39.8f, 40.6f}};
    for (const Row& r : rows) {
        if (s->LiveCount() == 0) {
            StepSeconds(8.5f);  // the cooldown, then a new car
            ASSERT_EQ(s->LiveCount(), 1) << r.distance;
        }
        PursuitVehicleBrain* b = s->ActiveVehicles()[0].brain.Get();
        const float origin = r.fromSpawn ? s->ActiveVehicles()[0].spawnTime : engine::Time::GameTime();
        b->controller->SetDrivingEnabled(false);
        b->GetTransform().SetPosition({20, 0.1f, -r.distance});
        b->controller->Body()->SetVelocity(Vec3(0.0f));
        b->controller->Body()->SetAngularVelocity(Vec3(0.0f));
        Wall({10, 2, -r.distance * 0.5f}, {30, 4, 1});  // out of his sight
        const int before = s->RemovedTotal(r.reason);
        float goneAt = -1;
        for (int i = 0; i < 60 * 45 && goneAt < 0; ++i) {
            Step();
            if (s->RemovedTotal(r.reason) > before) goneAt = engine::Time::GameTime() - origin;
        }
        EXPECT_GE(goneAt, r.earliest) << r.distance;
        EXPECT_LE(goneAt, r.latest) << r.distance;
    }
}

}  // namespace
