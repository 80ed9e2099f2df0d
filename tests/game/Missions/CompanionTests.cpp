// Hired companions: they follow their owner at their distances, fight the owner's enemies near
// him, turn on an owner who shoots them (never once dead), and are retired when left behind.
#include <gtest/gtest.h>

#include "FactionTestSupport.h"
#include "engine/Physics/BoxCollider.h"
#include "game/Core/IVehicleFaction.h"
#include "game/Vehicles/VehicleFactionMarker.h"

namespace factiontest {
namespace {

using game::NpcFaction;

// A flat ground with the player at its centre, so the coordinates used in the tests double as
// distances from the owner until he is moved.
class CompanionTest : public FactionScene {
protected:
    void SetUp() override {
        FactionScene::SetUp();
        BuildGround(120.0f);
        AddWantedSystem();
        player = AddPlayer({0, 0, 0});
        // Lets the player and the wanted system start before a test hires anyone.
        Step();
    }
    // A companion of the faction hired for the player (who joins it first).
    template <typename Controller>
    Controller* Hire(NpcFaction faction, game::FactionHireConfigPtr config = nullptr) {
        // Joining is skipped when he is already a member, so a test can hire several companions
        // one after another.
        if (player.state->Faction() != faction) {
            EXPECT_TRUE(player.state->JoinFaction(faction));
        }
        if (!config) config = HireConfig(faction);
        bool spawned = false;
        EXPECT_TRUE(game::FactionCompanionRuntime::TryHire(*player.state, config, faction, &spawned));
        auto list = Companions<Controller>(player.state);
        // The last in the list is taken for the one just hired; tests that hire several depend on
        // that order. Null means that nobody was hired, which is why callers check the result
        // first.
        return list.empty() ? nullptr : list.back();
    }
    // Moves him at once, without walking, so a companion suddenly finds itself at the new
    // distance.
    void MovePlayer(Vec3 to) { player.root->GetTransform().SetPosition(to); }
    Player player;
};

TEST_F(CompanionTest, ACompanionKeepsUpAndStopsNearItsOwner) {
    auto* cop = Hire<game::CopController>(NpcFaction::Police);
    ASSERT_NE(cop, nullptr);
    engine::NavMeshAgent* agent = cop->GetComponent<engine::NavMeshAgent>();
    // Far off: it runs after him.
    MovePlayer({0, 0, 14});
    // Short enough that the companion is still well behind, so its running speed can be read
    // before it slows down near him.
    StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(agent->Speed(), HiredCopKind()->RunSpeed());
    StepSeconds(12.0f);
    const float d = HorizontalDistance(cop->GetTransform().Position(), player.root->GetTransform().Position());
    EXPECT_LE(d, 2.5f);
    EXPECT_EQ(cop->CurrentState(), game::CopController::State::CompanionFollow);
    // Within the stop distance it stands still.
    MovePlayer(cop->GetTransform().Position() + Vec3(0.6f, 0, 0));
    // At 0.6 m the companion is close enough to stay put, and the agent itself is stopped instead
    // of walking to a point next to him.
    StepSeconds(0.5f);
    EXPECT_TRUE(agent->IsStopped());
}

TEST_F(CompanionTest, ACivilianOwnersCompanionOnlyFollows) {
    auto* gangster = Hire<game::GangsterController>(NpcFaction::Gang);
    ASSERT_NE(gangster, nullptr);
    auto officer = StandingCop({0, 0, 8}, nullptr);
    // Changing sides does not end the hire, but a civilian owner has no enemies to fight. The
    // officer stands 8 m off, near enough for a gang member's companion to attack, so distance is
    // not what holds this one back.
    ASSERT_TRUE(player.state->JoinFaction(NpcFaction::Civilian));
    StepSeconds(1.0f);
    EXPECT_EQ(gangster->Companion().Enemy(), nullptr);
    EXPECT_EQ(gangster->CurrentState(), game::GangsterController::State::CompanionFollow);
}

TEST_F(CompanionTest, ACopCompanionFightsGangMembersNearItsOwnerAndNoOneElse) {
    auto* cop = Hire<game::CopController>(NpcFaction::Police);
    ASSERT_NE(cop, nullptr);
    // The two others each miss one condition: this cop is near but no gang member, and the far
    // gangster is one but too distant. Neither may be picked.
    auto bystander = StandingCop({-5, 0, 0}, nullptr, "OtherCop");
    auto far = MakeGangster({0, 0, 40}, 180.0f, StandingBehavior(), nullptr, "FarGangster");
    StepSeconds(0.5f);
    EXPECT_EQ(cop->Companion().Enemy(), nullptr);  // 40 m: outside the defend radius

    // At (6, 6) he is about 8.5 m from the owner, well inside the radius.
    auto near = MakeGangster({6, 0, 6}, 180.0f, StandingBehavior(), nullptr, "NearGangster");
    StepSeconds(3.0f);
    ASSERT_NE(cop->Companion().Enemy(), nullptr);
    EXPECT_EQ(&cop->Companion().Enemy()->GetObject(), near->root);
    EXPECT_EQ(cop->CurrentState(), game::CopController::State::Combat);
    // Lost health shows that the companion really hits its enemy and has not merely entered the
    // combat state.
    EXPECT_LT(near->health->CurrentHealth(), near->health->MaxHealth());

    Kill(*near->health);
    // A dead enemy is dropped within half a second, and the companion goes back to following
    // without being told.
    StepSeconds(0.5f);
    EXPECT_EQ(cop->CurrentState(), game::CopController::State::CompanionFollow);
}

TEST_F(CompanionTest, AGangCompanionFightsOfficersNearItsOwner) {
    auto* gangster = Hire<game::GangsterController>(NpcFaction::Gang);
    ASSERT_NE(gangster, nullptr);
    // About 7.1 m from the owner. The companion picks the officer by itself; nobody has fired at
    // the player.
    auto officer = StandingCop({5, 0, 5}, nullptr);
    StepSeconds(3.0f);
    ASSERT_NE(gangster->Companion().Enemy(), nullptr);
    EXPECT_EQ(&gangster->Companion().Enemy()->GetObject(), officer->root);
    EXPECT_LT(officer->health->CurrentHealth(), officer->health->MaxHealth());
}

TEST_F(CompanionTest, AnEnemyIsHeldUpToOnePointThreeFiveDefendRadii) {
    auto* cop = Hire<game::CopController>(NpcFaction::Police);
    ASSERT_NE(cop, nullptr);
    auto g = MakeGangster({0, 0, 15}, 180.0f, StandingBehavior());
    // The mode is driven directly instead of by stepping the scene, so nobody moves between the
    // search and the checks.
    game::NpcCompanionMode& mode = const_cast<game::NpcCompanionMode&>(cop->Companion());
    mode.FindEnemy(cop->GetTransform());
    ASSERT_NE(mode.Enemy(), nullptr);
    // The limit of 27 m is 1.35 times a radius of 20 m. The gangster is picked at 15 m, inside the
    // radius, and is then still held at 27.0 but not at 27.2. The margin keeps an enemy at the
    // edge from being dropped and picked again in turn.
    const struct { float z; bool valid; } cases[] = {{26.9f, true}, {27.0f, true}, {27.2f, false}};
    for (const auto& c : cases) {
        g->root->GetTransform().SetPosition({0, 0, c.z});
        EXPECT_EQ(mode.IsEnemyValid(), c.valid) << c.z;
    }
}

// A pursuit car's brain as far as companions see it: whom it chases.
class ChasingCar : public engine::Component, public game::IVehiclePursuer {
public:
    // Null is how a car reports that it is chasing nobody.
    engine::Transform* PursuitTarget() const override { return target.Get() ? &target->GetTransform() : nullptr; }
    engine::Ref<engine::Object> target;
};

TEST_F(CompanionTest, APoliceCarIsFoughtOnlyWhileItHuntsTheOwner) {
    auto config = HireConfig(NpcFaction::Gang);
    // Set before the hire, as this test needs a companion that looks at vehicles as well as at
    // people.
    config->attackHostileVehicles = true;
    auto* gangster = Hire<game::GangsterController>(NpcFaction::Gang, config);
    ASSERT_NE(gangster, nullptr);
    engine::Object* car = Create("PoliceCar");
    car->GetTransform().SetPosition({0, 0, 10});
    // The box is 1.5 high and raised by half of that, so the car stands on the ground.
    car->AddComponent<engine::BoxCollider>(Vec3(2.0f, 1.5f, 4.5f), Vec3(0, 0.75f, 0));
    car->AddComponent<game::VehicleFactionMarker>()->faction = NpcFaction::Police;
    auto* brain = car->AddComponent<ChasingCar>();
    game::NpcCompanionMode& mode = const_cast<game::NpcCompanionMode&>(gangster->Companion());

    mode.FindEnemy(gangster->GetTransform());
    // The car is 10 m away and of the hostile faction, and still not picked: what it is doing
    // decides.
    EXPECT_EQ(mode.Enemy(), nullptr) << "a police car that chases nobody";
    brain->target = player.root;
    mode.FindEnemy(gangster->GetTransform());
    ASSERT_NE(mode.Enemy(), nullptr);
    EXPECT_TRUE(mode.EnemyIsVehicle());
    EXPECT_EQ(&mode.Enemy()->GetObject(), car);
    brain->target.Reset();
    // The check asks the car again each time it is made, so an enemy already held is dropped as
    // soon as the hunt ends, without a new search.
    EXPECT_FALSE(mode.IsEnemyValid());

    // Without the pursuit rule any police car near the owner will do; a civilian car never.
    config->requireVehiclePursuitThreat = false;
    // The flag was changed on the config the companion was hired with. The pointer is shared and
    // read at each search, so the change works without a new hire.
    mode.FindEnemy(gangster->GetTransform());
    EXPECT_TRUE(mode.IsEnemyValid());
    car->GetComponent<game::VehicleFactionMarker>()->faction = NpcFaction::Civilian;
    // The faction is read afresh too: repainting the marker is enough to end the fight, even with
    // the pursuit rule off.
    EXPECT_FALSE(mode.IsEnemyValid());
}

TEST_F(CompanionTest, ShotByItsOwnerItTurnsOnHimButNotOnceDead) {
    auto config = HireConfig(NpcFaction::Police);
    config->betrayOnOwnerDamage = true;
    // This one gets a config of its own with betrayal left unset; the other two share the config
    // that turns it on. The same shot therefore separates the settings, not the companions.
    auto* loyal = Hire<game::CopController>(NpcFaction::Police, HireConfig(NpcFaction::Police));
    auto* touchy = Hire<game::CopController>(NpcFaction::Police, config);
    auto* doomed = Hire<game::CopController>(NpcFaction::Police, config);
    ASSERT_TRUE(loyal && touchy && doomed);
    game::DamageInfo shot;
    shot.amount = 1.0f;
    shot.type = game::DamageType::Bullet;
    // The owner as the source is what makes this hit a betrayal matter.
    shot.source = player.root;

    loyal->GetComponent<game::NpcHealth>()->ApplyDamage(shot);
    EXPECT_TRUE(loyal->IsPlayerCompanion());

    touchy->GetComponent<game::NpcHealth>()->ApplyDamage(shot);
    EXPECT_FALSE(touchy->IsPlayerCompanion());
    // Pursuit is forced because the player is still in the police, whom a cop would not otherwise
    // hunt.
    EXPECT_TRUE(touchy->ForcePursuit());
    // It hunts him whatever his faction and level (its own hit's noise may make it a chase).
    EXPECT_TRUE(touchy->IsChasingPlayer());
    EXPECT_EQ(touchy->Target(), &player.root->GetTransform());

    game::DamageInfo lethal = shot;
    // Far more than any health here, so this cop dies from the very hit that would have turned it.
    // It must end up dead and not as a pursuer.
    lethal.amount = 10000.0f;
    doomed->GetComponent<game::NpcHealth>()->ApplyDamage(lethal);
    EXPECT_FALSE(doomed->ForcePursuit());
    EXPECT_FALSE(doomed->IgnoresPlayerFaction());
}

TEST_F(CompanionTest, CompanionsLeftFarBehindOrBetrayedAndUnseenAreRetired) {
    auto config = HireConfig(NpcFaction::Gang);
    config->betrayOnOwnerDamage = true;
    auto* left = Hire<game::GangsterController>(NpcFaction::Gang);
    auto* betrayed = Hire<game::GangsterController>(NpcFaction::Gang, config);
    ASSERT_TRUE(left && betrayed);
    game::FactionCompanionRuntime& runtime = game::FactionCompanionRuntime::For(GetScene());
    ASSERT_EQ(runtime.TrackedCompanions().size(), 2u);
    // References are held because retiring may destroy the objects, after which the plain
    // controller pointers must not be used.
    engine::Ref<engine::Object> leftObject = &left->GetObject();
    engine::Ref<engine::Object> betrayedObject = &betrayed->GetObject();

    // Betrayed, standing in front of him (he faces +z): kept while he sees it.
    betrayed->BreakCompanionAndTurnHostile(player.state);
    // Stops the agent from moving the object, so each companion stays where the test puts it
    // instead of running after the player.
    betrayed->GetComponent<engine::NavMeshAgent>()->SetUpdatePosition(false);
    betrayed->GetTransform().SetPosition({0, 0, 10});
    left->GetComponent<engine::NavMeshAgent>()->SetUpdatePosition(false);
    // The loyal one waits 20 m behind him, unseen for the whole 31 s. It is kept, so being out of
    // sight counts against the betrayed one alone.
    left->GetTransform().SetPosition({0, 0, -20});
    StepSeconds(31.0f);
    EXPECT_TRUE(betrayedObject.IsSet() && betrayedObject->ActiveInHierarchy());
    EXPECT_TRUE(leftObject.IsSet() && leftObject->ActiveInHierarchy());

    // Behind him for 30 s: retired; the loyal one 121 m off: retired too.
    betrayed->GetTransform().SetPosition({0, 0, -10});
    left->GetTransform().SetPosition({0, 0, 121});
    // The loyal companion goes on distance within a second, with no long wait. The betrayed one
    // has been unseen for just that second and has to be there still.
    StepSeconds(1.0f);
    // Retired may mean destroyed, about to be destroyed or merely switched off; the check accepts
    // each of these.
    EXPECT_FALSE(leftObject.IsSet() && leftObject->ActiveInHierarchy() && !leftObject->IsDestroyRequested());
    EXPECT_TRUE(betrayedObject.IsSet() && betrayedObject->ActiveInHierarchy());
    // Together with the second above this makes 31 s out of sight, just past the 30 s allowed.
    StepSeconds(30.0f);
    EXPECT_FALSE(betrayedObject.IsSet() && betrayedObject->ActiveInHierarchy() && !betrayedObject->IsDestroyRequested());
    // Both ways of retiring go through the same count.
    EXPECT_EQ(runtime.RetiredCount(), 2);
}

}  // namespace
}  // namespace factiontest
