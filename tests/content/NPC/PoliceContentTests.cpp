// The police in the content: the officer zones of the city and the "police" state dump.
#include <set>
#include <string>

#include "NpcContentFixture.h"
#include "content/NPC/NpcTemplates.h"
#include "content/NPC/Pedestrians/PolicePatrols.h"
#include "content/World/CityLayout.h"
#include "content/World/GameLayers.h"
#include "engine/Core/Console.h"
#include "engine/Core/StateDump.h"
#include "engine/Physics/Physics.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Cops/CopProfile.h"
#include "game/NPC/NpcHealth.h"
#include "game/Core/StimulusBus.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Weapons/RangedWeapon.h"

using namespace content;
using engine::Vec3;

namespace {

class PoliceContentTest : public npc_content_test::NpcContentFixture {
protected:
    // Generates the layout at the first call and keeps it for the tests that follow. It is handed
    // out as const, so no test can change it for another.
    static const CityLayout& City() {
        static const CityLayout city = CityLayout::Generate();
        return city;
    }
};

TEST_F(PoliceContentTest, TheCityHasABeatEveryFewBlocksAwayFromTheGangAndAStationWatch) {
    const CityLayout& city = City();
    const std::vector<PolicePatrolPlan> plans = PlanPolicePatrols(city);
    int officers = 0, stations = 0;
    std::set<std::string> names;
    for (const PolicePatrolPlan& p : plans) {
        // insert reports false in second when the name is already there, so two beats with one
        // name fail here.
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        officers += p.maxPopulation;
        if (p.station) {
            ++stations;
            ASSERT_NE(city.FindPoint("ArrestPoint"), nullptr);
            // The station's zone must be centred on the arrest point to within a centimetre.
            EXPECT_LT(glm::length(p.centre - city.FindPoint("ArrestPoint")->position), 0.01f);
            EXPECT_EQ(p.maxPopulation, 3);
            // The station has a watch of three and no sidewalk beat, so the rules for ordinary
            // beats do not apply to it.
            continue;
        }
        EXPECT_EQ(p.maxPopulation, 1) << p.name;
        // On a sidewalk of a block that is not gang turf.
        for (const CityBlock& b : city.blocks) {
            // The layout's rectangles lie flat, so the centre's x and z are used. A block's outer
            // area includes its sidewalk and the lot lies inside that, so being in outer but not
            // in lot means standing on the sidewalk.
            if (!b.outer.Contains({p.centre.x, p.centre.z})) continue;
            EXPECT_FALSE(b.gangTurf) << p.name;
            EXPECT_FALSE(b.lot.Contains({p.centre.x, p.centre.z})) << p.name << " stands in the lot";
        }
    }
    EXPECT_EQ(stations, 1);
    // About one officer for every three blocks, and a few more at the station.
    EXPECT_GE(officers, static_cast<int>(city.blocks.size()) / 4);
    // Both bounds use whole-number division and the sum includes the station's three. With 40
    // blocks, for example, the city needs 10 to 20 officers.
    EXPECT_LE(officers, static_cast<int>(city.blocks.size()) / 2);
}

TEST_F(PoliceContentTest, PoliceZonesSpawnOfficerKindsOnlyAndAreAddedOnce) {
    // The first call has to add zones and the second none. The count below then confirms that the
    // scene holds one zone for each plan, with no doubles.
    EXPECT_GT(AddPolicePatrols(GetScene(), City()), 0);
    EXPECT_EQ(AddPolicePatrols(GetScene(), City()), 0);
    const auto zones = GetScene().FindObjectsOfType<game::ZoneAnchor>(true);
    EXPECT_EQ(zones.size(), PlanPolicePatrols(City()).size());
    for (const game::ZoneAnchor* z : zones) {
        ASSERT_TRUE(z->definition);
        // An empty table would let the loop below pass without checking anything.
        ASSERT_FALSE(z->definition->spawnTable.empty());
        for (const auto& e : z->definition->spawnTable) {
            // Asks for both the profile's type and its faction, so an officer profile marked with
            // another faction fails as well.
            EXPECT_NE(dynamic_cast<const game::CopProfile*>(e.profile.get()), nullptr) << z->GetObject().Name();
            EXPECT_EQ(e.profile->faction, game::NpcFaction::Police);
        }
    }
}

TEST_F(PoliceContentTest, TheDumpListsLiveOfficersWithTheirState) {
    engine::Object* a = SpawnNpc(*FindNpcKind("cop"), {0, 0, 0}, 0.0f);
    engine::Object* b = SpawnNpc(*FindNpcKind("cop_shotgun"), {4, 0, 0}, 0.0f);
    ASSERT_TRUE(a && b);
    Step();
    // The pursuit only needs a transform to follow, so the first officer serves as the target and
    // no player has to be built. The dump is taken without another step, so the change must show
    // at once.
    b->GetComponent<game::CopController>()->EnableWantedPursuit(&a->GetTransform());
    const engine::DumpValue dump = engine::StateDump::Collect();
    const auto* root = dump.AsObject();
    ASSERT_TRUE(root && root->count("police"));
    const auto* police = root->at("police").AsObject();
    ASSERT_NE(police, nullptr);
    EXPECT_EQ(*police->at("count").AsNumber(), 2.0);
    // The second officer alone was sent on a pursuit, so one of the two is chasing.
    EXPECT_EQ(*police->at("chasing").AsNumber(), 1.0);
    const auto* list = police->at("officers").AsArray();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 2u);
    int forced = 0;
    for (const engine::DumpValue& o : *list) {
        const auto* fields = o.AsObject();
        ASSERT_NE(fields, nullptr);
        ASSERT_EQ(fields->at("position").AsArray()->size(), 3u);
        const std::string state = *fields->at("state").AsString();
        const bool pursuing = *fields->at("forcePursuit").AsBool();
        forced += pursuing;
        // State and flag must agree for each officer. The test does not rely on the order of the
        // list, and the count of forced pursuits below makes sure that exactly one entry was the
        // chasing one.
        EXPECT_EQ(state, pursuing ? "Chase" : "Idle");
    }
    EXPECT_EQ(forced, 1);
}

}  // namespace
