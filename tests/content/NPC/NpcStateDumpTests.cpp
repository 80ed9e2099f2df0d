// The "npcs" and "pedestrians" sections of the state dump: counts per state, the NPCs near
// the player and the gang.
#include <string>

#include "NpcContentFixture.h"
#include "content/NPC/NpcTemplates.h"
#include "content/NPC/Pedestrians/PedestrianContent.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Template.h"
#include "game/NPC/INpcBrain.h"
#include "game/NPC/NpcHealth.h"
#include "game/Player/PlayerState.h"

using namespace content;
using engine::Vec3;

namespace {

class NpcStateDumpTest : public npc_content_test::NpcContentFixture {
protected:
    static const engine::DumpValue::Object& Section(const engine::DumpValue& dump, const char* name) {
        static const engine::DumpValue::Object none;
        const auto* root = dump.AsObject();
        if (!root || !root->count(name) || !root->at(name).AsObject()) return none;
        return *root->at(name).AsObject();
    }
    // A state nobody is in may be left out of the dump and then counts as 0. The "states" entry
    // itself must exist, since at() throws without it.
    static double Count(const engine::DumpValue::Object& section, const char* state) {
        const auto* states = section.at("states").AsObject();
        if (!states || !states->count(state)) return 0.0;
        return *states->at(state).AsNumber();
    }
};

TEST_F(NpcStateDumpTest, StatesAreCountedAndTheNpcsWithin60MetresListedNearestFirst) {
    // This test also reads the "pedestrians" section, which is registered here; the other test
    // reads "npcs" alone and does without it.
    RegisterPedestrianStateDump();
    engine::Object* player = Create("Player");
    player->AddComponent<game::PlayerState>();
    // A pedestrian 5 m away (shot dead), officers at 30 m (beyond earshot of the shot) and
    // 59 m, a gang member at 61 m.
    engine::Object* ped = engine::Instantiate(*PedestrianProfiles().front()->prefab, {0, 0, 5}, engine::Quat(1, 0, 0, 0));
    // The pedestrian is built straight from its prefab, without pool or spawn helper, so the test
    // itself gives the brain its profile and then tells it that it has spawned.
    auto* brain = ped->GetComponent<game::INpcBrain>();
    brain->Initialize(PedestrianProfiles().front(), PedestrianProfiles().front()->behaviorProfile);
    brain->OnSpawned();
    engine::Object* near = SpawnNpc(*FindNpcKind("cop"), {0, 0, 30}, 0.0f);
    // At 59 m this one lies just inside the 60 m limit and the gang member at 61 m just outside,
    // so a limit that is off by more than a metre shows up.
    engine::Object* edge = SpawnNpc(*FindNpcKind("cop_shotgun"), {0, 0, -59}, 0.0f);
    engine::Object* far = SpawnNpc(*FindNpcKind("gangster"), {61, 0, 0}, 0.0f);
    ASSERT_TRUE(near && edge && far);
    Step();
    game::DamageInfo shot;
    shot.amount = 1000.0f;
    // Kills the pedestrian alone; the three others must stay unprovoked for the Idle count below.
    ped->GetComponent<game::NpcHealth>()->ApplyDamage(shot);
    Step();

    const engine::DumpValue dump = engine::StateDump::Collect();
    const auto& npcs = Section(dump, "npcs");
    ASSERT_TRUE(npcs.count("states") && npcs.count("nearby"));
    EXPECT_EQ(Count(npcs, "Dead"), 1.0);
    // The gang member at 61 m is among the three, so the counts cover NPCs that the nearby list
    // leaves out.
    EXPECT_EQ(Count(npcs, "Idle"), 3.0);  // two officers and the gang member, none provoked
    const auto* list = npcs.at("nearby").AsArray();
    ASSERT_NE(list, nullptr);
    struct Expected {
        const char* kind;
        const char* state;
        engine::Object* npc;
    };
    // In order of distance: 5, 30 and 59 m. The dead pedestrian keeps its place in the list.
    const Expected expected[] = {{"pedestrian", "Dead", ped}, {"cop", "Idle", near}, {"cop_shotgun", "Idle", edge}};
    ASSERT_EQ(list->size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& o = *(*list)[i].AsObject();
        EXPECT_EQ(*o.at("kind").AsString(), expected[i].kind) << i;
        EXPECT_EQ(*o.at("state").AsString(), expected[i].state) << i;
        // Numbers in the dump are read as doubles, so the id is converted before it is compared.
        EXPECT_EQ(*o.at("id").AsNumber(), static_cast<double>(expected[i].npc->Id())) << i;
        const auto& p = *o.at("position").AsArray();
        const Vec3 at = expected[i].npc->GetTransform().Position();
        EXPECT_NEAR(*p[0].AsNumber(), at.x, 1e-4);
        EXPECT_NEAR(*p[2].AsNumber(), at.z, 1e-4);
    }

    // The pedestrians' own section counts and lists the pedestrian brains only.
    const auto& peds = Section(dump, "pedestrians");
    ASSERT_TRUE(peds.count("states") && peds.count("nearby"));
    EXPECT_EQ(Count(peds, "Dead"), 1.0);
    // The three idle NPCs counted above are officers and a gang member, so none of them may appear
    // here.
    EXPECT_EQ(Count(peds, "Idle"), 0.0);
    EXPECT_EQ(peds.at("nearby").AsArray()->size(), 1u);
}

TEST_F(NpcStateDumpTest, TheGangIsCountedByStateWithItsGunsAndItsWarOnTheOfficers) {
    engine::Object* player = Create("Player");
    // The faction is set directly on the player's state. As one of the gang he is no enemy to its
    // members, which leaves the officer as their target.
    player->AddComponent<game::PlayerState>()->faction = game::NpcFaction::Gang;
    // Two gang members and an officer within their reach, a third gang member shot dead.
    SpawnNpc(*FindNpcKind("gangster"), {0, 0, 0}, 0.0f);
    SpawnNpc(*FindNpcKind("gangster_bat"), {2, 0, 0}, 0.0f);
    engine::Object* dead = SpawnNpc(*FindNpcKind("gangster_tommy"), {-2, 0, 0}, 0.0f);
    SpawnNpc(*FindNpcKind("cop"), {0, 0, 10}, 180.0f);
    game::DamageInfo shot;
    shot.amount = 1000.0f;
    // Dies before the first step, so it has no time to join the fight and must be counted as Dead.
    dead->GetComponent<game::NpcHealth>()->ApplyDamage(shot);
    // Half a second for the two living members to notice the officer and go into Combat.
    StepSeconds(0.5f);

    const engine::DumpValue dump = engine::StateDump::Collect();
    // The gang has its own object within "npcs", with its own "states", so Count works on it as on
    // a whole section.
    const auto* gang = Section(dump, "npcs").at("gang").AsObject();
    ASSERT_NE(gang, nullptr);
    EXPECT_EQ(Count(*gang, "Dead"), 1.0);
    EXPECT_EQ(Count(*gang, "Combat"), 2.0);
    // Three were spawned and one is dead. The tommy gun of the dead one does not count below
    // either, which leaves one member with a gun and one with a bat.
    EXPECT_EQ(*gang->at("alive").AsNumber(), 2.0);
    EXPECT_EQ(*gang->at("withGuns").AsNumber(), 1.0);  // the bat is no gun
    EXPECT_EQ(*gang->at("targetingOfficers").AsNumber(), 2.0);
    // They were placed by hand and not by a zone, so none belongs to one.
    EXPECT_EQ(*gang->at("inZone").AsNumber(), 0.0);
}

}  // namespace
