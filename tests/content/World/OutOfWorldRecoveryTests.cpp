// Falling out of the real city: the player is put back on the navigation mesh unhurt, NPCs go
// back to their pool, loose bodies are removed; what stays within the margin is left alone.
#include <cmath>

#include "support/WorldFixture.h"

#include "engine/Core/StateDump.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Rigidbody.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/PedestrianController.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Scene/OutOfWorldRecovery.h"

using engine::Vec3;

namespace {

class OutOfWorldTest : public testing_support::WorldFixture {
protected:
    game::OutOfWorldRecovery& Recovery() {
        game::OutOfWorldRecovery* r = game::OutOfWorldRecovery::Instance();
        EXPECT_NE(r, nullptr);
        return *r;
    }
    game::PlayerState& Player() { return *GetScene().FindObjectOfType<game::PlayerState>(); }
    game::FirstPersonController& Controller() { return *GetScene().FindObjectOfType<game::FirstPersonController>(); }
    // Reads one counter from a freshly collected state dump, under world, recoveredFalls, so a
    // test can check that the dumped figure agrees with what Recovered() returns.
    double DumpFigure(const char* member) {
        engine::DumpValue dump = engine::StateDump::Collect();
        const engine::DumpValue& falls = dump.AsObject()->at("world").AsObject()->at("recoveredFalls");
        return *falls.AsObject()->at(member).AsNumber();
    }
    // Gravity is off because the tests compare heights after a wait: at 9.81 m/s², half a second
    // of free fall is about 1.2 m, enough to carry a body placed 1 m above the limit past it.
    engine::Object* Body(const char* name, const Vec3& at) {
        engine::Object* o = Create(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<engine::BoxCollider>(Vec3(0.5f));
        o->AddComponent<engine::Rigidbody>()->SetUseGravity(false);  // stays at its height
        return o;
    }
};

TEST_F(OutOfWorldTest, APlayerFarBelowTheCityLandsOnTheNavmeshUnhurt) {
    game::PlayerState& player = Player();
    // Position and health are read before the first teleport, as the baseline for the checks after
    // the recovery.
    const Vec3 start = player.GetTransform().Position();
    const float health = player.Health();
    // High in the air first, so a fall of 40 m is under way when he drops out of the world.
    Controller().Teleport(start + Vec3(0, 40, 0), 0.0f);
    Step(2);
    // Only the height changes, x and z stay those of the start, so the nearest navmesh point
    // should lie close to where he began.
    Controller().Teleport(Vec3(start.x, -200.0f, start.z), 0.0f);
    StepSeconds(0.5f);

    const Vec3 back = player.GetTransform().Position();
    EXPECT_GT(back.y, -1.0f);
    EXPECT_LT(std::hypot(back.x - start.x, back.z - start.z), 10.0f) << "the nearest point, not anywhere";
    engine::NavMeshHit hit;
    EXPECT_TRUE(engine::NavMesh::SamplePosition(back, hit, 1.5f, engine::NavMesh::AllAreas)) << "on the navmesh";
    // Damage would come with the landing, so health is compared only after he has had time to
    // settle on the ground.
    StepSeconds(2.0f);
    EXPECT_FLOAT_EQ(player.Health(), health) << "no fall damage on landing";
    EXPECT_TRUE(Controller().IsGrounded());
    // Exactly one: a single fall must not be counted again on later frames.
    EXPECT_EQ(Recovery().Recovered().player, 1);
    EXPECT_EQ(DumpFigure("player"), 1.0);
}

TEST_F(OutOfWorldTest, FallenNpcsGoBackToThePoolAndLooseBodiesAreRemoved) {
    StepSeconds(4.0f);  // the zones around the player fill
    std::vector<game::NpcHealth*> npcs = GetScene().FindObjectsOfType<game::NpcHealth>();
    // Fatal on failure, since the first two entries are indexed next.
    ASSERT_GE(npcs.size(), 2u);
    game::NpcHealth* fallen = npcs[0];
    game::NpcHealth* standing = npcs[1];
    auto* brain = fallen->GetComponent<game::PedestrianController>();
    ASSERT_NE(brain, nullptr);
    // Off its agent, as a limp body is, and through the ground.
    fallen->GetComponent<engine::NavMeshAgent>()->SetEnabled(false);
    fallen->GetTransform().SetPosition(fallen->GetTransform().Position() + Vec3(0, -200, 0));

    const float limit = Recovery().LimitHeight();
    // With the limit at -50, the crates below sit at -51 and -49, one on each side of it.
    EXPECT_FLOAT_EQ(limit, -50.0f);
    // Held by Ref, which tests false once its object is destroyed; a raw pointer would dangle
    // after the removal.
    engine::Ref<engine::Object> deep = Body("DeepCrate", {0, limit - 1.0f, 0});
    engine::Ref<engine::Object> shallow = Body("ShallowCrate", {0, limit + 1.0f, 0});
    StepSeconds(0.5f);

    // The raw NPC pointers are still usable here because a recovered pedestrian is deactivated and
    // pooled, not destroyed like the crate.
    EXPECT_TRUE(game::PedestrianPool::Instance()->IsPooled(brain)) << "back in the pool, waiting";
    EXPECT_FALSE(fallen->GetObject().ActiveInHierarchy());
    EXPECT_EQ(brain->OwnerZone(), nullptr) << "its zone no longer counts it";
    // The untouched NPC is the control: recovery must take only the one that fell.
    EXPECT_TRUE(standing->GetObject().ActiveInHierarchy());
    EXPECT_FALSE(deep);
    EXPECT_TRUE(shallow) << "within the margin below the floor";
    EXPECT_EQ(Recovery().Recovered().npcs, 1);
    EXPECT_EQ(Recovery().Recovered().bodies, 1);
    EXPECT_EQ(DumpFigure("npcs"), 1.0);
    EXPECT_EQ(DumpFigure("bodies"), 1.0);
    EXPECT_EQ(Recovery().Recovered().player, 0);
}

}  // namespace
