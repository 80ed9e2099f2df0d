// Traffic zones and spawning on the real engine with the World's traffic cars: a zone keeps its
// population, empties beyond its despawn radius and refills on return (a car the player sits
// in survives), waypoints cool down after a spawn, never spawn in the player's near view, never
// next to a car or on a person, wedged cars are retired out of sight, spawned cars are painted
// and a template without a driver is thrown away.
#include <memory>
#include <set>
#include <string>

#include "content/Player/PlayerBuilder.h"
#include "content/UI/WorldHud.h"
#include "content/Vehicles/DrivableCar.h"
#include "content/Vehicles/TrafficContent.h"
#include "content/World/GameLayers.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/Core/PlayerIntent.h"
#include "game/Vehicles/Traffic/TrafficDriver.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "game/Vehicles/Traffic/TrafficPath.h"
#include "game/Vehicles/Traffic/TrafficSystem.h"
#include "game/Vehicles/Traffic/TrafficZoneAnchor.h"
#include "game/Vehicles/Traffic/TrafficZoneDefinition.h"
#include "game/Vehicles/Traffic/TrafficZoneRegistry.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "game/Vehicles/VehiclePaintTarget.h"
#include "TrafficFixture.h"

namespace {

using engine::Vec3;
using game::TrafficNode;
using game::TrafficPath;
using game::TrafficSystem;
using game::TrafficZoneAnchor;
using L = content::GameLayers;

// Each test calls system->UpdateZone by hand instead of waiting for the frame loop, so it decides
// when the zone is visited. The test and the zone hold the same definition object, so changing
// maxPopulation or spawnTable inside a test takes effect on the next visit.
class TrafficZoneTest : public testing_support::TrafficFixture {
protected:
    void SetUp() override {
        TrafficFixture::SetUp();
        Ground(-100, -200, 2, 3);
        viewer = Create("Viewer");
        // Twelve waypoints on a ring of lanes far enough apart for twelve cars.
        engine::Object* r = Create("Route");
        route = r->AddComponent<TrafficPath>();
        for (int i = 0; i < 12; ++i) {
            engine::Object* o = Create(("N" + std::to_string(i)).c_str(), &r->GetTransform());
            // Integer division picks the row before the float multiply. The waypoints sit at x
            // -20, 0 and 20 and z -40, -15, 10 and 35: number 0 is at (-20, -40), number 7 at (0,
            // 10).
            o->GetTransform().SetPosition({(i % 3) * 20.0f - 20.0f, 0, (i / 3) * 25.0f - 40.0f});
            route->nodes.emplace_back(o->AddComponent<TrafficNode>());
        }
        // Links need all twelve nodes to exist, hence the second loop. Adding 3 stays in the same
        // column, so each lane is its own loop: 0, 3, 6, 9 and back to 0. A car on the last row
        // therefore faces back towards the first.
        for (size_t i = 0; i < 12; ++i) route->nodes[i]->next = {{route->nodes[(i + 3) % 12], 1}};
        auto def = std::make_shared<game::TrafficZoneDefinition>();
        def->maxPopulation = 12;
        def->spawnClearance = 6;
        def->spawnTable = content::CityTrafficZoneDefinition()->spawnTable;
        // With a single paint the expected material is known, whatever the random pick.
        def->paintMaterials = {engine::Material::Create(engine::ShaderKind::Lit, engine::Color::Green, "Green")};
        definition = def;
        engine::Object* z = Create("Zone");
        zone = z->AddComponent<TrafficZoneAnchor>();
        zone->definition = definition;
        zone->paths.emplace_back(route);
        system = Create("Traffic")->AddComponent<TrafficSystem>();
        system->player = viewer;
        // One attempt per waypoint, so a single visit can try for the whole population.
        system->maxSpawnAttemptsPerUpdate = 12;
        // A fixed seed keeps the random picks the same from run to run.
        system->SetSeed(99);
        // Standing far off to the side: nothing of the route is near his view.
        PlaceViewer({0, 0, 100}, 0);
    }
    // Yaw is in degrees: 0 looks along +z, 180 along -z.
    void PlaceViewer(Vec3 at, float yaw) { viewer->GetTransform().SetPositionAndRotation(at, engine::Euler(0, yaw, 0)); }
    // Runs the zone's visits until it is full or `visits` ran out.
    void Fill(int visits = 300) {
        // No game time passes between these visits, so waypoint cooldowns have to be cleared by
        // hand. Syncing the transforms lets the next visit's clearance query see the cars just
        // placed. The loop may run out of visits before the zone is full, so callers check
        // ActiveCount themselves.
        for (int i = 0; i < visits && zone->ActiveCount() < definition->maxPopulation; ++i) {
            system->nodeCooldowns.clear();
            system->UpdateZone(*zone);
            engine::Physics::SyncTransforms();
        }
    }
    // Counts drivers in the scene, not entries in the zone's list, so a car dropped from the list
    // but left standing still shows. Destruction is deferred, so cars already marked for it are
    // skipped.
    int LiveCars() {
        int n = 0;
        for (game::TrafficDriver* d : GetScene().FindObjectsOfType<game::TrafficDriver>()) n += d->GetObject().IsDestroyRequested() ? 0 : 1;
        return n;
    }

    engine::Object* viewer = nullptr;
    TrafficPath* route = nullptr;
    std::shared_ptr<game::TrafficZoneDefinition> definition;
    TrafficZoneAnchor* zone = nullptr;
    TrafficSystem* system = nullptr;
};

TEST_F(TrafficZoneTest, ZoneEmptiesBeyondItsDespawnRadiusAndRefillsOnReturn) {
    Fill();
    ASSERT_EQ(zone->ActiveCount(), 12);
    EXPECT_EQ(LiveCars(), 12);
    // Every car stands on its own waypoint of the route, facing the way the route goes, painted.
    std::set<const TrafficNode*> used;
    // Each car is matched to its nearest waypoint. Twelve cars giving twelve different nodes in
    // the set means that no two share one.
    for (const auto& d : zone->active) {
        const Vec3 p = d->GetTransform().Position();
        const TrafficNode* at = route->GetClosestNode(p);
        used.insert(at);
        EXPECT_LT(glm::length(engine::Horizontal(p - at->GetTransform().Position())), 0.5f);
        const Vec3 along = glm::normalize(engine::Horizontal(at->next[0].node->GetTransform().Position() - p));
        // A dot product above 0.99 allows about 8 degrees between the car's nose and the line to
        // the next waypoint.
        EXPECT_GT(glm::dot(d->GetTransform().Forward(), along), 0.99f);
        auto* paint = d->GetObject().GetComponent<game::VehiclePaintTarget>();
        ASSERT_TRUE(paint && !paint->targets.empty());
        EXPECT_EQ(paint->targets[0].renderer->SharedMaterial(), definition->paintMaterials[0]);
    }
    EXPECT_EQ(used.size(), 12u) << "one car per waypoint";

    PlaceViewer({0, 0, 100}, 0);  // 100 m from the zone: nothing changes
    system->UpdateZone(*zone);
    EXPECT_EQ(zone->ActiveCount(), 12);
    // The despawn radius must lie between 100 and 130 m for both checks to hold. One visit has to
    // empty the whole zone, and coming back to 110 m is enough to fill it again.
    PlaceViewer({0, 0, 130}, 0);
    system->UpdateZone(*zone);
    Step(1);
    EXPECT_EQ(zone->ActiveCount(), 0);
    EXPECT_EQ(LiveCars(), 0);
    PlaceViewer({0, 0, 110}, 0);
    Fill();
    EXPECT_EQ(zone->ActiveCount(), 12);

    // The frame loop visits the zone at its own interval, not every frame.
    const float next = zone->NextUpdateTime();
    Step(1);
    // The next visit may stay where it was or move on, but not back, and it may lie at most one
    // interval ahead. The extra millisecond absorbs float rounding.
    EXPECT_GE(zone->NextUpdateTime(), next);
    EXPECT_LE(zone->NextUpdateTime() - engine::Time::GameTime(), definition->updateInterval + 1e-3f);
}

TEST_F(TrafficZoneTest, CarThePlayerDrivesSurvivesItsZonesDespawn) {
    content::BuildWorldHud(GetScene());
    engine::Object* player = content::BuildPlayer(GetScene(), {0, 0.05f, 100}, 0.0f);
    definition->maxPopulation = 3;
    Fill();
    ASSERT_EQ(zone->ActiveCount(), 3);
    // The pointer is taken before anyone gets in, because entering removes this driver from the
    // active list and index 0 would then be another car.
    game::TrafficDriver* taken = zone->active[0].Get();
    auto* car = taken->GetObject().GetComponent<game::VehicleController_Wheel>();
    ASSERT_TRUE(car->TryEnter(player));
    EXPECT_EQ(zone->ActiveCount(), 2) << "the taken car left its zone";
    // The traffic system measures from the viewer, not from the player in the car, so moving the
    // viewer alone triggers the despawn.
    PlaceViewer({0, 0, 200}, 0);
    system->UpdateZone(*zone);
    Step(2);
    EXPECT_EQ(zone->ActiveCount(), 0);
    // The one driver left belongs to the taken car: the other two went with the zone.
    EXPECT_EQ(LiveCars(), 1);
    EXPECT_FALSE(car->GetObject().IsDestroyRequested());
    EXPECT_TRUE(car->IsOccupied());
}

TEST_F(TrafficZoneTest, WaypointCoolsDownAfterASpawn) {
    definition->maxPopulation = 1;
    // One waypoint only.
    route->nodes.resize(1);
    system->UpdateZone(*zone);
    ASSERT_EQ(zone->ActiveCount(), 1);
    // The car is destroyed behind the zone's back, so the zone has to drop the dead entry itself.
    // Fill is no use in this test, since it would wipe the cooldown.
    engine::Destroy(&zone->active[0]->GetObject());
    Step(1);
    StepSeconds(1.5f);
    system->UpdateZone(*zone);
    EXPECT_EQ(zone->ActiveCount(), 0) << "still within the 2 s cooldown";
    // The cooldown counts from the spawn, not from the car's removal. One frame and 1.5 s are
    // still inside 2 s; another 0.6 s brings the total past 2.1 s.
    StepSeconds(0.6f);
    system->UpdateZone(*zone);
    EXPECT_EQ(zone->ActiveCount(), 1);
}

TEST_F(TrafficZoneTest, NoSpawnWithinTheNearViewOrBesideACarOrOnAPerson) {
    definition->maxPopulation = 1;
    route->nodes.resize(1);
    const Vec3 node = route->nodes[0]->GetTransform().Position();
    struct Case {
        const char* what;
        Vec3 viewerOffset;  // from the waypoint
        float yaw;
        bool spawns;
    };
    // Distance and gaze both matter: 15 m ahead is refused, 25 m ahead is allowed, and 15 m is
    // allowed again once he looks the other way.
    for (const Case& k : {Case{"15 m in plain view", {0, 0, -15}, 0, false}, Case{"25 m in plain view", {0, 0, -25}, 0, true},
                          Case{"15 m behind his back", {0, 0, -15}, 180, true}}) {
        PlaceViewer(node + k.viewerOffset, k.yaw);
        // An earlier case may have used the only waypoint, and its cooldown would hide the result
        // of this one.
        system->nodeCooldowns.clear();
        system->UpdateZone(*zone);
        EXPECT_EQ(zone->ActiveCount(), k.spawns ? 1 : 0) << k.what;
        zone->DespawnAll();
        // The despawned car must be gone from the scene, or it would block the waypoint for the
        // next case.
        Step(1);
    }
    PlaceViewer({0, 0, 100}, 0);
    // A parked car, then a person, within the clearance.
    engine::Object* parked = content::BuildDrivableCar(GetScene(), content::CarModel::Van, engine::Color::Blue, node + Vec3(4, 0, 0), 0);
    Step(1);
    system->nodeCooldowns.clear();
    EXPECT_FALSE(system->FindSpawnNode(*route, 6).Usable());
    // The blocked flag separates a waypoint refused because something stands there from a route
    // with no candidate at all.
    EXPECT_TRUE(system->FindSpawnNode(*route, 6).blocked);
    engine::Destroy(parked);
    Step(1);
    engine::Object* person = Create("Pedestrian");
    person->SetLayer(L::Character);
    person->GetTransform().SetPosition(node + Vec3(0, 0, 3));
    // A capsule 1.8 m tall centred at 0.9 m stands with its feet on the ground.
    person->AddComponent<engine::CapsuleCollider>(0.3f, 1.8f, engine::CapsuleCollider::Y, Vec3(0, 0.9f, 0));
    Step(1);
    system->UpdateZone(*zone);
    EXPECT_EQ(zone->ActiveCount(), 0) << "a car never appears on someone";
    engine::Destroy(person);
    Step(1);
    // Nothing but the person has changed, so the spawn now shows that the person was what held it
    // back.
    system->UpdateZone(*zone);
    EXPECT_EQ(zone->ActiveCount(), 1);
}

TEST_F(TrafficZoneTest, ZoneBlockedEverywhereSpawnsNothingAndTriesAgainLater) {
    definition->maxPopulation = 2;
    // A car 3 m beside each waypoint puts the whole route inside the 6 m clearance.
    for (const auto& n : route->nodes) {
        content::BuildDrivableCar(GetScene(), content::CarModel::Sedan, engine::Color::Red,
                                  n->GetTransform().Position() + Vec3(3, 0, 0), 0);
    }
    Step(1);
    for (int i = 0; i < 3; ++i) {
        system->UpdateZone(*zone);
        EXPECT_EQ(zone->ActiveCount(), 0);
    }
    // A rejected candidate spoils the attempt even when a later one would do.
    route->nodes.push_back(route->nodes[0]);
    EXPECT_FALSE(system->FindSpawnNode(*route, 6).Usable());
}

TEST_F(TrafficZoneTest, TemplateWithoutADriverIsThrownAwayAndWedgedCarsAreRetiredOutOfSight) {
    // Builds a car that can be driven but carries no TrafficDriver.
    const engine::Template& bare = engine::TemplateRegistry::Register("BareCar", [](engine::Scene& s) {
        return content::BuildDrivableCar(s, content::CarModel::Sedan, engine::Color::Red, Vec3(0.0f), 0.0f);
    });
    definition->spawnTable = {{&bare, 1}};
    definition->maxPopulation = 1;
    system->UpdateZone(*zone);
    Step(1);
    EXPECT_EQ(zone->ActiveCount(), 0);
    // Staying out of the zone's list is not enough: the rejected car itself must be destroyed.
    EXPECT_TRUE(GetScene().FindObjectsOfType<game::VehicleController_Wheel>().empty());

    definition->spawnTable = content::CityTrafficZoneDefinition()->spawnTable;
    system->UpdateZone(*zone);
    ASSERT_EQ(zone->ActiveCount(), 1);
    game::TrafficDriver* d = zone->active[0].Get();
    // Wedged against a wall right in front of it.
    engine::Object* wall = Create("Wall");
    // Raised by 1 m, the 2 m high wall stands on the ground. Its centre is 4 m ahead and it is 1 m
    // thick, so the near face is 3.5 m from the car's origin.
    wall->GetTransform().SetPosition(d->GetTransform().Position() + d->GetTransform().Forward() * 4.0f + Vec3(0, 1, 0));
    wall->GetTransform().SetRotation(d->GetTransform().Rotation());
    wall->AddComponent<engine::BoxCollider>(Vec3(8, 2, 1));
    // In plain view nearby it stays.
    PlaceViewer(d->GetTransform().Position() - d->GetTransform().Forward() * 12.0f, 0);
    // Widens the near view so that a viewer 12 m away is well inside it.
    system->minVisibleSpawnDistance = 40;
    StepSeconds(16.0f);
    // Checks that the car really is past the retirement limit, so that being seen is the only
    // reason left to keep it.
    ASSERT_GT(d->StuckSeconds(), system->retireStuckSeconds);
    system->UpdateZone(*zone);
    EXPECT_TRUE(zone->Owns(d));
    // The same spot behind the car, but looking the other way: only the gaze differs from the
    // check above.
    PlaceViewer(d->GetTransform().Position() - d->GetTransform().Forward() * 12.0f, 180);
    system->UpdateZone(*zone);
    EXPECT_FALSE(zone->Owns(d));
    EXPECT_EQ(system->RetiredStuckTotal(), 1);
}

}  // namespace
