// Officers and the population zone that spawned them: one that leaves for a chase still counts
// against the zone until it is back or retired.
#include "CopTestSupport.h"
#include "game/NPC/Pedestrians/PedestrianController.h"
#include "game/NPC/Pedestrians/PedestrianSystem.h"
#include "game/NPC/Pedestrians/PedestrianZoneRegistry.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"

using namespace game;
using coptest::Vec3;

namespace {

class CopZoneTest : public coptest::CopScene {
protected:
    void SetUp() override {
        CopScene::SetUp();
        PedestrianZoneRegistry::ResetDomainState();
    }
    void TearDown() override {
        CopScene::TearDown();
        PedestrianZoneRegistry::ResetDomainState();
    }

    // A zone of one resident whose table would spawn a plain walker, were a place free.
    ZoneAnchor* AddZone(Vec3 at) {
        static const engine::Template& walker = engine::TemplateRegistry::Register("ZoneWalker", [](engine::Scene& s) {
            engine::Object* o = s.CreateObject("ZoneWalker");
            o->AddComponent<engine::NavMeshAgent>();
            o->AddComponent<Health>();
            o->AddComponent<PedestrianController>();
            return o;
        });
        auto kind = std::make_shared<NpcProfile>();
        kind->name = "ZoneWalker";
        kind->prefab = &walker;
        kind->behaviorProfile = std::make_shared<PedestrianBehaviorProfile>();
        auto def = std::make_shared<ZoneDefinition>();
        def->maxPopulation = 1;
        def->spawnRadius = 10.0f;
        def->despawnRadius = 80.0f;
        def->spawnTable = {{kind, 1}};
        engine::Object* o = Create("Zone");
        o->GetTransform().SetPosition(at);
        auto* zone = o->AddComponent<ZoneAnchor>();
        zone->definition = def;
        return zone;
    }
    PedestrianSystem* AddSystem(engine::Object* player) {
        auto* s = Create("PedestrianSystem")->AddComponent<PedestrianSystem>();
        s->player = engine::Ref<engine::Object>(player);
        s->SetSeed(3);
        return s;
    }
    // The officer as the zone's resident.
    void Enlist(Cop& cop, ZoneAnchor& zone) {
        cop.brain->SetOwnerZone(&zone);
        zone.Register(cop.brain);
    }
};

TEST_F(CopZoneTest, AnOfficerOutOnAChaseStillCountsUntilItIsBackAndIsNotReplaced) {
    BuildGround(200.0f);
    Player player = AddPlayer({0, 0, -30});
    ZoneAnchor* zone = AddZone({0, 0, 0});
    PedestrianSystem* system = AddSystem(player.root);
    auto cop = MakeCop({0, 0, 5}, 0.0f, player.root);
    Enlist(*cop, *zone);
    Step();

    cop->brain->EnableWantedPursuit(nullptr);
    StepSeconds(4.0f);  // two zone visits while it hunts
    EXPECT_FALSE(zone->Owns(cop->brain));
    EXPECT_EQ(zone->PopulationCount(), 1);
    EXPECT_EQ(system->SpawnedTotal(), 0) << "the zone refilled behind the chasing officer";

    // The hunt over, the next visit takes it back: it walks the zone again, and still nobody new.
    cop->brain->ResetWantedState();
    StepSeconds(1.6f);
    EXPECT_TRUE(zone->Owns(cop->brain));
    EXPECT_EQ(cop->brain->OwnerZone(), zone);
    EXPECT_EQ(zone->PopulationCount(), 1);
    EXPECT_EQ(system->SpawnedTotal(), 0);
}

TEST_F(CopZoneTest, AStrayOfAZoneBeyondTheDespawnRadiusIsRetiredWithinOneZoneInterval) {
    BuildGround(300.0f);
    Player player = AddPlayer({0, 0, -30});
    ZoneAnchor* zone = AddZone({0, 0, 0});
    AddSystem(player.root);
    auto cop = MakeCop({0, 0, 5}, 0.0f, nullptr);
    Enlist(*cop, *zone);
    Step();
    cop->brain->EnableWantedPursuit(nullptr);
    Step();
    cop->brain->ResetWantedState();
    // The chase ended 100 m from home; the player is as far the other way, beyond the
    // zone's despawn radius and 200 m from the officer.
    cop->agent->Warp({0, 0, 100});
    player.root->GetTransform().SetPosition({0, 0, -100});
    Step();
    ASSERT_TRUE(cop->brain->IsCalm());
    ASSERT_FALSE(cop->brain->ProtectFromZoneDespawn());

    engine::Ref<engine::Object> officer = cop->root;
    StepSeconds(1.6f);
    EXPECT_FALSE(officer.Get()) << "the stray of an emptied zone was never retired";
    EXPECT_EQ(zone->PopulationCount(), 0);
}

}  // namespace
