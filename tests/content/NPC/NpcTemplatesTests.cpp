/*
 * These tests check the table of NPC kinds and the console command that spawns them. They first
 * build each kind alone and compare its parts, brain, profile and weapon with what the table says.
 * Then they run the spawn command with good and bad input, and up to its limit, reading back the
 * console's answer, the number of NPCs in the scene and the state dump. One test sets a living
 * officer beside a dead one to see which of them hears a shot. The scenes are bare, so a test that
 * needs ground or a player makes them before it spawns anything.
 */
#include <cmath>
#include <string>

#include "NpcContentFixture.h"
#include "content/NPC/NpcTemplates.h"
#include "content/NPC/NpcWeapons.h"
#include "content/Player/PlayerBuilder.h"
#include "content/World/GameLayers.h"
#include "engine/Core/Console.h"
#include "engine/Core/StateDump.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Physics.h"
#include "game/Core/Damage/Health.h"
#include "game/Effects/BloodDropSpawner.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Cops/CopProfile.h"
#include "game/NPC/Gangsters/GangsterController.h"
#include "game/NPC/Gangsters/GangsterProfile.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/NpcWeaponInventory.h"
#include "game/Core/StimulusBus.h"
#include "game/Weapons/RangedWeapon.h"
#include "game/Weapons/WeaponView.h"
#include "game/World/Surface.h"

using namespace content;
using engine::Vec3;

namespace {

class NpcTemplatesTest : public npc_content_test::NpcContentFixture {
protected:
    // The box is 1 m thick with its centre at -0.5, so its top lies at height 0, where the NPCs
    // are placed. It reaches 40 m from the origin to each side, enough room for the spawn
    // distances used here.
    void Ground() {
        engine::Object* g = Create("Ground");
        g->SetLayer(GameLayers::Ground);
        g->GetTransform().SetPosition({0, -0.5f, 0});
        g->AddComponent<engine::BoxCollider>(Vec3(80, 1, 80));
    }
    // Counts health components and does not ask who is alive, so a body still in the scene counts
    // too.
    int CountNpcs() { return static_cast<int>(GetScene().FindObjectsOfType<game::NpcHealth>().size()); }
};

TEST_F(NpcTemplatesTest, EveryKindBuildsAStandingCharacterAndTheArmedOnesHoldTheirWeapon) {
    for (const NpcKind& kind : NpcKinds()) {
        ASSERT_TRUE(kind.profile && kind.profile->prefab) << kind.name;
        // A yaw of 90 degrees faces +x, which the check on Forward below confirms.
        engine::Object* o = SpawnNpc(kind, {0, 0, 0}, 90.0f);
        ASSERT_NE(o, nullptr) << kind.name;
        EXPECT_EQ(o->Layer(), GameLayers::Character) << kind.name;
        EXPECT_NE(o->GetComponent<engine::CharacterController>(), nullptr)
            << kind.name << ": capsule on the root";
        EXPECT_NE(o->GetComponent<engine::NavMeshAgent>(), nullptr) << kind.name;
        ASSERT_NE(o->GetComponent<game::NpcHealth>(), nullptr) << kind.name;
        EXPECT_GT(o->GetComponent<game::Health>()->MaxHealth(), 0.0f);
        // Flesh to the impact system, and blood on the ground when hurt.
        ASSERT_NE(o->GetComponent<game::Surface>(), nullptr) << kind.name;
        EXPECT_EQ(o->GetComponent<game::Surface>()->data->id, "Flesh") << kind.name;
        ASSERT_NE(o->GetComponent<game::BloodDropSpawner>(), nullptr) << kind.name;
        // The blood spawner must point at the health on this same object, not at one left over
        // from the template.
        EXPECT_EQ(o->GetComponent<game::BloodDropSpawner>()->npcHealth.Get(), o->GetComponent<game::NpcHealth>());
        EXPECT_NEAR(engine::Angle(o->GetTransform().Forward(), {1, 0, 0}), 0.0f, 0.1f) << kind.name;

        auto* brain = o->GetComponent<game::NpcCombatControllerBase>();
        // Works both ways: an armed kind without a combat brain fails, and so does an unarmed kind
        // with one. Unarmed kinds are done after this, as the rest concerns brains and weapons.
        EXPECT_EQ(brain != nullptr, kind.armed) << kind.name;
        if (!brain) continue;
        EXPECT_EQ(brain->Profile(), kind.profile.get());
        // Officers think with the officer brain and carry an officer profile; gang members with
        // the gang brain and a gang profile.
        const bool officer = kind.profile->faction == game::NpcFaction::Police;
        auto* cop = o->GetComponent<game::CopController>();
        auto* gangster = o->GetComponent<game::GangsterController>();
        // Together with the next line this demands exactly one of the two brains, the one that
        // suits the faction. The casts of the profile then ask the same of its type, since a brain
        // and a profile of different kinds would not fit.
        ASSERT_EQ(cop != nullptr, officer) << kind.name;
        ASSERT_EQ(gangster != nullptr, !officer) << kind.name;
        EXPECT_EQ(dynamic_cast<const game::CopProfile*>(kind.profile.get()) != nullptr, officer) << kind.name;
        EXPECT_EQ(dynamic_cast<const game::GangsterProfile*>(kind.profile.get()) != nullptr, !officer) << kind.name;
        if (cop) {
            EXPECT_NE(cop->Behavior(), nullptr) << kind.name;
        } else {
            EXPECT_NE(gangster->Behavior(), nullptr) << kind.name;
            EXPECT_EQ(kind.profile->faction, game::NpcFaction::Gang) << kind.name;
        }
        const auto* inv = o->GetComponent<game::NpcWeaponInventory>();
        ASSERT_NE(inv, nullptr);
        // Fists come first in every armed NPC's inventory, but the weapon in use must be the
        // default of its loadout.
        EXPECT_EQ(inv->Weapons().front(), NpcWeaponDefinition(game::WeaponType::Fist)) << kind.name;
        EXPECT_EQ(inv->Current(), kind.profile->loadoutProfile->defaultWeapon) << kind.name;
        EXPECT_TRUE(brain->DebugHasWeapon()) << kind.name;
        const bool ranged = inv->Current()->isRanged;
        // Just one of the two weapon slots may be bound, and the current weapon decides which.
        EXPECT_EQ(brain->BoundRangedWeapon() != nullptr, ranged) << kind.name;
        EXPECT_EQ(brain->BoundMeleeWeapon() != nullptr, !ranged) << kind.name;
        // Held in the right hand.
        engine::Object* shown = o->GetComponent<game::WeaponView>()->CurrentInstance();
        ASSERT_NE(shown, nullptr);
        // The visible weapon must hang from the hand's holder, so that it follows the animation.
        EXPECT_EQ(shown->GetTransform().Parent()->GetObject().Name(), "WeaponHolder") << kind.name;
        // The next kind is built on the same spot, so this one is destroyed and a step run before
        // the loop goes on.
        engine::Destroy(o);
        Step();
    }
    // Two of a kind look different.
    const NpcKind* gangster = FindNpcKind("Npc.Gangster");
    ASSERT_NE(gangster, nullptr);
    // The lookup takes a name with or without the "Npc." prefix and in any case; both spellings
    // lead to the same entry, as comparing the pointers shows.
    EXPECT_EQ(gangster, FindNpcKind("GANGSTER"));
    EXPECT_NE(SpawnNpc(*gangster, {0, 0, 0}, 0)->Name(), SpawnNpc(*gangster, {2, 0, 0}, 0)->Name());
}

TEST_F(NpcTemplatesTest, TheSpawnCommandPlacesNpcsInFrontOfThePlayerFacingHim) {
    // Must run before the player is built: without one the command has no place to spawn at and
    // says so.
    EXPECT_NE(engine::Console::Execute("spawn gangster").find("no player"), std::string::npos);
    Ground();
    engine::Object* player = BuildPlayer(GetScene(), {4, 0.05f, -3}, 90.0f);  // looking along +x
    Step();

    struct Case {
        const char* line;
        int added;
        const char* answer;  // part of the console's answer
    };
    // The cases run in order in one scene and their NPCs stay. Zero, negative and non-numeric
    // counts are turned down as bad usage, while a count that is too high is cut to 20.
    const Case cases[] = {
        {"spawn", 0, "usage"},
        {"spawn dragon 2", 0, "unknown kind 'dragon'"},
        {"spawn gangster two", 0, "usage"},
        {"spawn gangster 0", 0, "usage"},
        {"spawn gangster -4", 0, "usage"},
        {"spawn cop 1 2", 0, "usage"},
        {"spawn cop", 1, "spawned 1 cop"},
        {"spawn gangster_bat 3", 3, "spawned 3 gangster_bat"},
        {"spawn civilian 999", 20, "spawned 20 civilian"},
    };
    for (const Case& c : cases) {
        const int before = CountNpcs();
        const std::string answer = engine::Console::Execute(c.line);
        EXPECT_NE(answer.find(c.answer), std::string::npos) << c.line << " -> " << answer;
        // Compares with the number just before the command, so the NPCs of earlier cases do not
        // disturb the check.
        EXPECT_EQ(CountNpcs() - before, c.added) << c.line;
    }
    const Vec3 eye = player->GetTransform().Position();
    for (game::NpcHealth* h : GetScene().FindObjectsOfType<game::NpcHealth>()) {
        const engine::Transform& t = h->GetTransform();
        const Vec3 to = t.Position() - eye;
        // The player looks along +x, so "in front" is simply a greater x. The horizontal distance
        // below gives the outer bound, so the group must stand between about 8 and 22 m away.
        EXPECT_GT(to.x, 8.0f) << "in front of the player";
        EXPECT_LT(glm::length(engine::Horizontal(to)), 22.0f);
        EXPECT_NEAR(engine::Angle(engine::Horizontal(t.Forward()), engine::Horizontal(-to)), 0.0f, 1.0f)
            << "facing him";
    }
    const engine::DumpValue dump = engine::StateDump::Collect();
    const engine::DumpValue* npcs = nullptr;
    // The pointer leads into the dump, which therefore has to stay alive as long as it is used.
    if (const auto* root = dump.AsObject(); root && root->count("npcs")) npcs = &root->at("npcs");
    ASSERT_NE(npcs, nullptr);
    // The three cases that succeed add 1 + 3 + 20 = 24. Of these the cop and the three with bats
    // are armed, which gives the 4 below; the civilians are not.
    EXPECT_EQ(*npcs->AsObject()->at("alive").AsNumber(), 24.0);
    EXPECT_EQ(*npcs->AsObject()->at("armed").AsNumber(), 4.0);
}

TEST_F(NpcTemplatesTest, AGunshotSendsALivingOfficerAfterItButADeadOneReactsToNothing) {
    Ground();
    BuildPlayer(GetScene(), {0, 0.05f, 0}, 0.0f);
    // Officers look away from the player, who is not wanted: they leave him alone.
    engine::Object* living = SpawnNpc(*FindNpcKind("cop"), {3, 0, 12}, 90.0f);
    // Mirrors the living officer, so both stand equally far from the shot and distance cannot
    // explain why one reacts and the other does not.
    engine::Object* dead = SpawnNpc(*FindNpcKind("cop"), {-3, 0, 12}, -90.0f);
    auto* alive = living->GetComponent<game::CopController>();
    auto* corpse = dead->GetComponent<game::CopController>();
    ASSERT_TRUE(alive && corpse);
    Step(5);
    EXPECT_EQ(alive->CurrentState(), game::CopController::State::Idle);

    auto* health = dead->GetComponent<game::NpcHealth>();
    // Keeps the body in the scene, since it is watched for two more seconds through plain
    // pointers.
    health->despawnOnDeath = false;
    game::DamageInfo kill;
    kill.amount = 1000.0f;
    health->ApplyDamage(kill);
    ASSERT_TRUE(corpse->IsDead());
    int shotsFromTheDead = 0;
    engine::Ref<engine::Object> deadRef = dead;
    // The crime event is shared by the whole process and this handler captures local variables by
    // reference, so it has to be cleared before the test returns. From here on only EXPECTs are
    // used, so a failed check does not skip the Clear at the end.
    game::events::Crimes().Subscribe([&](const game::CrimeEvent& r) {
        if (r.offender.Get() == deadRef.Get()) ++shotsFromTheDead;
    });
    const engine::Quat before = dead->GetTransform().Rotation();

    game::StimulusBus::Raise(game::StimulusEvent(game::StimulusType::Gunshot, {0, 1, 10}, 20.0f, nullptr));
    // Checked right after the Raise with no step between, so the officer must change state as the
    // shot is heard.
    EXPECT_EQ(alive->CurrentState(), game::CopController::State::Chase);
    StepSeconds(2.0f);
    // The dead officer keeps the state it died in; the body must also not turn, nor commit a crime
    // by shooting.
    EXPECT_EQ(corpse->CurrentState(), game::CopController::State::Idle);
    EXPECT_LT(engine::QuatAngle(before, dead->GetTransform().Rotation()), 0.01f);
    EXPECT_EQ(shotsFromTheDead, 0);
    game::events::Crimes().Clear();
}

TEST_F(NpcTemplatesTest, TheSpawnCommandKeepsAtMostTwoHundredSpawnedNpcsAlive) {
    Ground();
    BuildPlayer(GetScene(), {0, 0.05f, 0}, 0.0f);
    Step();
    // Nine full commands make 180, leaving room for 20 more.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(engine::Console::Execute("spawn civilian 20"), "spawned 20 civilian near the player");
    // Two commands on one line give two answers, joined by a line break. The first brings the
    // total to 195, so the second gets 5 of its 20 and says why.
    EXPECT_EQ(engine::Console::Execute("spawn civilian 15; spawn civilian 20"),
              "spawned 15 civilian near the player\nspawned 5 civilian near the player (200 spawned NPCs alive, the most there may be)");
    // Run is used instead of Execute because it also tells whether the command was refused, and
    // not just its text.
    std::vector<engine::Console::Result> full = engine::Console::Run("spawn cop");
    EXPECT_TRUE(full[0].refused);
    EXPECT_EQ(full[0].output, "spawn: 200 spawned NPCs are alive, the most there may be");
    EXPECT_EQ(CountNpcs(), 200);

    // One of them dies: there is room for one more.
    game::NpcHealth* victim = GetScene().FindObjectOfType<game::NpcHealth>();
    ASSERT_NE(victim, nullptr);
    game::DamageInfo kill;
    kill.amount = 1000.0f;
    // No step follows, so the place must come free with the death itself and not when the body is
    // removed. One of the three officers asked for then fits: 199 + 1 = 200.
    victim->ApplyDamage(kill);
    EXPECT_EQ(engine::Console::Execute("spawn cop 3"),
              "spawned 1 cop near the player (200 spawned NPCs alive, the most there may be)");
    engine::DumpValue dump = engine::StateDump::Collect();
    // The dump must agree with the command's own limit: the victim no longer counts and its
    // replacement does.
    EXPECT_EQ(*dump["npcs"]["consoleSpawned"].AsNumber(), 200.0);
}

}  // namespace
