/*
 * These tests run NPCs in the full city and check what becomes of them over many frames, not just
 * right after a call. One kills an NPC of three kinds and watches the body through a nearby
 * gunshot, one fires at the police station and counts its officers, and one takes a gangster from
 * calm through combat to death and removal. Noises reach the NPCs through the stimulus bus, either
 * raised directly or by firing the player's pistol. Each test first brings the world to a known
 * calm state, then provokes it and steps on while checking.
 */
#include <string>

#include "content/NPC/NpcTemplates.h"
#include "content/Weapons/PlayerWeapons.h"
#include "content/Weapons/WeaponDefinitions.h"
#include "engine/Core/Console.h"
#include "engine/Core/SceneManager.h"
#include "content/NPC/NpcStateDump.h"
#include "content/NPC/Pedestrians/PedestrianContent.h"
#include "engine/Animation/Animator.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "game/NPC/Gangsters/GangsterController.h"
#include "game/NPC/NpcDroppedWeapon.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/NpcRagdollController.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/Core/StimulusBus.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Weapons/RangedWeapon.h"
#include "support/WorldFixture.h"

using namespace game;
using engine::Vec3;

namespace {

// Adds a ready-made killing hit to the world fixture. The amount is far above what an ordinary hit
// deals, and the test still asserts the death before it relies on it.
class NpcInWorld : public testing_support::WorldFixture {
protected:
    // A lethal pistol hit from the front, as the player's gun deals it.
    static DamageInfo LethalShot(const engine::Object& npc) {
        DamageInfo shot;
        shot.amount = 1000.0f;
        shot.type = DamageType::Bullet;
        shot.hitPoint = npc.GetTransform().Position() + Vec3(0, 1.2f, 0);
        shot.hitNormal = {0, 0, 1};
        shot.impulse = 6.0f;
        return shot;
    }
};

// Every kind of NPC: killed, its body falls limp and lies where it fell and it thinks no more,
// though a gunshot goes off beside it and the crowd around runs from it.
TEST_F(NpcInWorld, TheDeadLieWhereTheyFellThroughTheNextGunshot) {
    engine::Scene& scene = engine::SceneManager::Active();
    auto* player = scene.FindObjectOfType<PlayerState>();
    ASSERT_NE(player, nullptr);
    // Seven metres in front of the player. Horizontal takes the vertical part out of the view
    // direction, so looking up or down does not lift the spot off the player's height.
    const Vec3 ahead = player->GetTransform().Position() +
                       engine::Horizontal(player->GetTransform().Forward()) * 7.0f;
    for (const char* kind : {"pedestrian", "cop", "gangster"}) {
        SCOPED_TRACE(kind);
        engine::Object* npc = nullptr;
        if (std::string(kind) == "pedestrian") {
            // Pedestrians are taken from the pool, which hands out the brain's interface and not
            // the object. The cast to Component below leads from that interface to the object that
            // carries it.
            INpcBrain* brain = PedestrianPool::Instance()->Get(content::PedestrianProfiles().front(), ahead);
            ASSERT_NE(brain, nullptr);
            npc = &dynamic_cast<engine::Component*>(brain)->GetObject();
        } else {
            npc = content::SpawnNpc(*content::FindNpcKind(kind), ahead, 180.0f);
        }
        ASSERT_NE(npc, nullptr);
        // A few frames let the new NPC settle before the place where it stands is noted.
        Step(3);
        auto* health = npc->GetComponent<NpcHealth>();
        auto* animator = npc->GetComponentInChildren<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        auto* ragdoll = npc->GetComponent<game::NpcRagdollController>();
        ASSERT_NE(ragdoll, nullptr);
        // The ragdoll moves the bones while the root may stay where it was, so the hips show where
        // the body really lies.
        engine::Object* hips = npc->FindChild("Model/mixamorig:Hips");
        ASSERT_NE(hips, nullptr);
        const Vec3 stoodAt = npc->GetTransform().Position();
        health->ApplyDamage(LethalShot(*npc));
        ASSERT_TRUE(health->IsDead());
        Step();
        // Taken one step after the death, so that a shift in the dying frame itself does not count
        // as drift.
        const Vec3 fell = npc->GetTransform().Position();
        // Whatever the brain's state is called at this point, it must stay the same. The test
        // compares names and does not need to know which state a kind of brain dies in.
        const std::string brainState = content::NpcBrainStateName(*npc);
        // Two metres from the body and with a reach of 30, so a brain that still listened would
        // surely hear it.
        StimulusBus::Raise(StimulusEvent(StimulusType::Gunshot, fell + Vec3(2, 0, 0), 30.0f, nullptr));
        float drift = 0.0f;
        for (int f = 0; f < 120; ++f) {
            Step();
            // Keeps the greatest distance in the 120 frames, so a body that moves off and comes
            // back is caught as well. The limit below is one millimetre.
            drift = std::max(drift, glm::length(npc->GetTransform().Position() - fell));
            ASSERT_TRUE(ragdoll->IsRagdoll()) << "frame " << f;
            ASSERT_FALSE(ragdoll->IsRecovering()) << "frame " << f;
            ASSERT_EQ(content::NpcBrainStateName(*npc), brainState) << "frame " << f;
            ASSERT_STREQ(content::NpcStateName(*npc), "Dead");
        }
        EXPECT_LT(drift, 1e-3f);
        // The body lies on the ground by the spot, not standing and not flung away.
        const Vec3 lies = hips->GetTransform().Position();
        EXPECT_LT(lies.y - stoodAt.y, 0.45f);
        EXPECT_LT(glm::length(engine::Horizontal(lies - stoodAt)), 2.0f);
        // A reaction to the shot could show in the animation alone, so the flags for fleeing and
        // moving are checked besides the position.
        EXPECT_FALSE(animator->GetBool("IsFleeing"));
        EXPECT_FALSE(animator->GetBool("IsMoving"));
    }
}

// The station's watch: a shot in front of it sends its officers after the player, and the
// zone does not fill up again behind them; every officer beyond it belongs to the wanted system.
TEST_F(NpcInWorld, AShotAtTheStationNeverRaisesItsOfficersAboveItsCap) {
    engine::Scene& scene = engine::SceneManager::Active();
    auto* player = scene.FindObjectOfType<PlayerState>();
    auto* station = scene.FindObject("PoliceStation_PoliceZone", true);
    ASSERT_NE(station, nullptr);
    auto* zone = station->GetComponent<ZoneAnchor>();
    ASSERT_TRUE(zone && zone->definition);
    // The cap is read from the zone's definition, so the test follows the content if the size of
    // the watch changes.
    const int cap = zone->definition->maxPopulation;
    player->GetComponent<FirstPersonController>()->Teleport({12.0f, 0.15f, -9.0f}, 90.0f);
    StepSeconds(4.0f);  // the watch fills up
    // The zone must be full before the shot; otherwise officers still arriving would blur the
    // count of those who leave.
    ASSERT_EQ(zone->ActiveCount(), cap);

    ASSERT_TRUE(content::EquipPlayerWeapons(player->GetObject()));
    auto* weapons = player->GetComponent<PlayerWeaponController>();
    weapons->AddAndEquip(content::WeaponDefinition(WeaponType::Pistol));
    Step(2);
    ASSERT_NE(weapons->CurrentRanged(), nullptr);
    // The shot comes from the player's own gun and not from a raised stimulus, so the way from the
    // trigger to the officers' ears is tested too.
    weapons->CurrentRanged()->TryFire();
    int chased = 0;
    // Runs for 900 steps, 15 seconds, and checks the cap in every frame, so even a short excess is
    // caught.
    for (int f = 0; f < 15 * 60; ++f) {
        Step();
        // Live officers the zone spawned that are still out, owned or not.
        int live = 0;
        for (const ZoneAnchor::SpawnRecord& r : zone->spawned) {
            auto* c = dynamic_cast<engine::Component*>(r.brain.Get());
            // Pooled brains are used again. A record counts only while the pool's lease for the
            // brain equals the one noted at the spawn; if the officer has gone back and been
            // handed out anew, the old record is skipped and not counted as a second live officer.
            if (!c || !c->GetObject().ActiveInHierarchy() || PedestrianPool::Instance()->LeaseOf(r.brain.Get()) != r.lease) continue;
            live += c->GetComponent<NpcHealth>()->IsDead() ? 0 : 1;
        }
        ASSERT_LE(live, cap) << "at " << f / 60.0f << " s";
        // An officer on the chase drops out of the zone's active count but can still be alive in
        // the loop above. With a cap of 3 and one still active, 2 are counted as gone; the maximum
        // keeps the peak over the run.
        chased = std::max(chased, cap - zone->ActiveCount());
    }
    EXPECT_GT(chased, 0) << "the shot sent nobody after the player";
}

TEST_F(NpcInWorld, AProvokedGangsterTurnsShootsDiesToThePlayersGunDropsItAndIsRemoved) {
    engine::Scene& scene = engine::SceneManager::Active();
    auto* player = scene.FindObjectOfType<PlayerState>();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(content::EquipPlayerWeapons(player->GetObject()));
    auto* weapons = player->GetComponent<PlayerWeaponController>();
    weapons->AddAndEquip(content::WeaponDefinition(WeaponType::Pistol));
    int hitsOnPlayer = 0;
    // Counts bullets alone, so harm of another type cannot pass for the gangster's shooting.
    player->Damaged.Subscribe(
        [&](const DamageInfo& d, float, float) { hitsOnPlayer += d.type == DamageType::Bullet; });

    const std::string answer = engine::Console::Execute("spawn gangster");
    ASSERT_NE(answer.find("spawned 1 gangster"), std::string::npos) << answer;
    // The city may have gang members of its own: the new one stands nearest the player.
    GangsterController* brain = nullptr;
    // Starts beyond any distance in the city, so the first gangster found becomes the first
    // candidate.
    float nearest = 1e9f;
    for (GangsterController* g : scene.FindObjectsOfType<GangsterController>()) {
        const float d = glm::length(g->GetTransform().Position() - player->GetTransform().Position());
        if (d < nearest) {
            nearest = d;
            brain = g;
        }
    }
    ASSERT_NE(brain, nullptr);
    auto* npcHealth = brain->GetComponent<NpcHealth>();
    ASSERT_NE(npcHealth, nullptr);
    ASSERT_TRUE(brain->Agent() && brain->Agent()->IsOnNavMesh());

    // A civilian is left alone until he makes trouble: a bullet of his striking beside the gang
    // member.
    StepSeconds(2.0f);
    EXPECT_NE(brain->CurrentState(), GangsterController::State::Combat);
    EXPECT_EQ(hitsOnPlayer, 0);
    // The impact lies about 1.4 m from the gangster, well within its reach of 4, and carries the
    // player's transform so that the anger has someone to turn on.
    StimulusBus::Raise(StimulusEvent(StimulusType::Impact, brain->GetTransform().Position() + Vec3(1, 0, 1), 4.0f,
                                     &player->GetTransform()));
    // Time for the whole answer: to turn, to aim and to hit at least once. The checks that follow
    // look at each of these.
    StepSeconds(4.0f);
    EXPECT_EQ(brain->CurrentState(), GangsterController::State::Combat);
    EXPECT_TRUE(brain->DebugCanSee()) << brain->DebugLosHitName();
    const Vec3 toPlayer =
        engine::Horizontal(player->GetTransform().Position() - brain->GetTransform().Position());
    // Both directions are flattened first, so a difference in height between the two does not
    // count towards the 10 degrees.
    EXPECT_LT(engine::Angle(engine::Horizontal(brain->GetTransform().Forward()), toPlayer), 10.0f);
    EXPECT_GT(hitsOnPlayer, 0);

    // A reference that reads null once the object is gone. The raw brain and health pointers
    // cannot tell that, so the checks on the removal go through this one.
    engine::Ref<engine::Object> npc = &brain->GetObject();
    RangedWeapon* pistol = weapons->CurrentRanged();
    ASSERT_NE(pistol, nullptr);
    // Uses the pistol's own damage and allows at most eight hits, so the test also fails if the
    // gun has become too weak to kill a gangster.
    for (int i = 0; i < 8 && !npcHealth->IsDead(); ++i) {
        DamageInfo shot;
        shot.amount = pistol->Data()->Damage();
        shot.type = DamageType::Bullet;
        shot.hitPoint = npc->GetTransform().Position() + Vec3(0, 1.2f, 0);
        shot.hitNormal = glm::normalize(-toPlayer);
        shot.source = &pistol->GetObject();
        shot.impulse = pistol->Data()->HitForce();
        npcHealth->ApplyDamage(shot);
        Step();
    }
    ASSERT_TRUE(npcHealth->IsDead());
    EXPECT_EQ(scene.FindObjectsOfType<NpcDroppedWeapon>().size(), 1u);
    // Brackets the removal: the body is still there 14.5 seconds after the death and gone one
    // second later, so the delay must lie between the two.
    StepSeconds(14.5f);
    EXPECT_TRUE(npc.Get());
    StepSeconds(1.0f);
    EXPECT_FALSE(npc.Get());
}

}  // namespace
