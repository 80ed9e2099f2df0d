// The city's pedestrian kinds and AddPedestrians on a scene with zones.
#include <gtest/gtest.h>

#include "content/NPC/Pedestrians/PedestrianContent.h"
#include "engine/Animation/Animator.h"
#include "engine/Core/Object.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Template.h"
#include "game/NPC/NpcProfile.h"
#include "game/NPC/Pedestrians/PedestrianAnimator.h"
#include "game/NPC/Pedestrians/PedestrianController.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/NPC/Pedestrians/PedestrianSystem.h"
#include "game/NPC/Pedestrians/PedestrianZoneRegistry.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "support/SceneFixture.h"

namespace {

// Resets the zone registry around each test. The registry is static and outlives the scene, so
// zones left by one test could otherwise show up in the next one's dump.
class PedestrianContentTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        game::PedestrianZoneRegistry::ResetDomainState();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        game::PedestrianZoneRegistry::ResetDomainState();
    }
};

TEST_F(PedestrianContentTest, KindsBuildPedestriansWithABrainAgentAndAnimator) {
    const auto& kinds = content::PedestrianProfiles();
    ASSERT_FALSE(kinds.empty());
    for (const auto& k : kinds) {
        ASSERT_NE(k->prefab, nullptr);
        engine::Object* o = engine::Instantiate(*k->prefab, {0, 0, 0}, engine::Quat(1, 0, 0, 0));
        ASSERT_NE(o, nullptr);
        // FindBrain hands back a general brain, and the cast then demands that it is a pedestrian
        // one. A prefab with another kind of brain fails here.
        EXPECT_NE(dynamic_cast<game::PedestrianController*>(game::PedestrianPool::FindBrain(*o)), nullptr);
        EXPECT_NE(o->GetComponentInChildren<game::PedestrianAnimator>(), nullptr);
        EXPECT_NE(o->GetComponentInChildren<engine::Animator>(), nullptr);
        EXPECT_GT(k->runSpeed, k->walkSpeed);
    }
}

TEST_F(PedestrianContentTest, AddPedestriansFillsEmptyTablesOnceAndReportsTheZones) {
    engine::Object* a = Create("Block_0_0_Zone");
    auto* empty = a->AddComponent<game::ZoneAnchor>();
    // This zone has a definition with an empty spawn table, which is the case AddPedestrians has
    // to fill.
    empty->definition = std::make_shared<game::ZoneDefinition>();
    engine::Object* b = Create("Block_0_1_Zone");
    auto* own = b->AddComponent<game::ZoneAnchor>();
    auto def = std::make_shared<game::ZoneDefinition>();
    // This zone brings one entry of its own, so its table must come through unchanged with a size
    // of 1.
    def->spawnTable.push_back({content::PedestrianProfiles()[0], 2});
    own->definition = def;

    // The second call must add nothing. If it did, there would be two pools or systems, or the
    // filled table would hold each kind twice.
    content::AddPedestrians(GetScene());
    content::AddPedestrians(GetScene());
    Step();
    EXPECT_EQ(GetScene().FindObjectsOfType<game::PedestrianPool>().size(), 1u);
    EXPECT_EQ(GetScene().FindObjectsOfType<game::PedestrianSystem>().size(), 1u);
    // One entry for each profile: with five profiles the table has 5 entries after both calls, not
    // 10.
    EXPECT_EQ(empty->definition->spawnTable.size(), content::PedestrianProfiles().size());
    EXPECT_EQ(own->definition->spawnTable.size(), 1u);

    engine::DumpValue dump = engine::StateDump::Collect();
    const engine::DumpValue::Object* root = dump.AsObject();
    ASSERT_NE(root, nullptr);
    auto peds = root->find("pedestrians");
    // The iterator is checked before it is used, so a dump without this section ends the test
    // instead of reading past the map.
    ASSERT_NE(peds, root->end());
    const auto* obj = peds->second.AsObject();
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->count("zones"));
    EXPECT_TRUE(obj->count("pool"));
    EXPECT_TRUE(obj->count("live"));
    const auto* zones = obj->at("zones").AsObject();
    ASSERT_NE(zones, nullptr);
    // Zones are listed under the name of the object that carries the anchor.
    EXPECT_TRUE(zones->count("Block_0_0_Zone"));
}

}  // namespace
