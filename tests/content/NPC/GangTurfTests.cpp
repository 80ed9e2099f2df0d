// The gang on its turf in the real city: the turf's zones spawn armed gang members, who take on
// the officers that come in while the player belongs to the gang, and go for a civilian player
// who opens fire among them.
#include <set>
#include <string>

#include "content/NPC/NpcTemplates.h"
#include "content/NPC/Pedestrians/GangTurf.h"
#include "content/World/CityBuilder.h"
#include "content/World/CityLayout.h"
#include "engine/Core/Console.h"
#include "engine/Core/SceneManager.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Gangsters/GangsterController.h"
#include "game/NPC/Gangsters/GangsterProfile.h"
#include "game/NPC/NpcHealth.h"
#include "game/Core/StimulusBus.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "support/WorldFixture.h"

using namespace game;
using engine::Vec3;

namespace {

// The helpers look their objects up in the active scene at the moment of the call and keep nothing
// between calls. That matters because gang members spawn and die while the tests step the world.
class GangTurf : public testing_support::WorldFixture {
protected:
    PlayerState* Player() { return engine::SceneManager::Active().FindObjectOfType<PlayerState>(); }
    // Returns null when there is no city root as well as when the root has no layout yet, so a
    // caller has to check before use. The pointer is borrowed from the root, which goes on holding
    // the layout.
    static const content::CityLayout* City() {
        const content::CityRoot* root = content::CityRoot::Find();
        return root && root->layout ? root->layout.get() : nullptr;
    }
    // The player at the hangout's sign-up spot.
    void GoToHangout() {
        // The ASSERT macros return from the function they stand in, which is why this helper
        // returns void. A missing city, spot or controller ends the helper and records the
        // failure, but the calling test itself goes on.
        const content::CityLayout* city = City();
        ASSERT_NE(city, nullptr);
        const content::NamedPoint* spot = city->FindPoint("GangJoinPoint");
        ASSERT_NE(spot, nullptr);
        auto* fps = engine::SceneManager::Active().FindObjectOfType<FirstPersonController>();
        ASSERT_NE(fps, nullptr);
        fps->Teleport(spot->position + Vec3(0, 0.05f, 0), 0.0f);
    }
    // The list is a snapshot of those alive now. A step may kill or add members, so loops that
    // step the world ask for a fresh list instead of reusing an old one.
    std::vector<GangsterController*> LivingGang() {
        std::vector<GangsterController*> out;
        for (GangsterController* g : engine::SceneManager::Active().FindObjectsOfType<GangsterController>())
            if (g->IsAlive()) out.push_back(g);
        return out;
    }
};

TEST_F(GangTurf, OnlyTheTurfZonesSpawnGangMembers) {
    const content::CityLayout* city = City();
    ASSERT_NE(city, nullptr);
    const std::vector<std::string> names = content::GangZoneNames(*city);
    ASSERT_FALSE(names.empty());
    // A set makes the lookup by zone name below direct.
    const std::set<std::string> turf(names.begin(), names.end());
    int armed = 0;
    for (ZoneAnchor* zone : engine::SceneManager::Active().FindObjectsOfType<ZoneAnchor>(true)) {
        ASSERT_TRUE(zone->definition);
        const bool onTurf = turf.count(zone->GetObject().Name()) > 0;
        armed += onTurf ? 1 : 0;
        for (const ZoneDefinition::SpawnEntry& e : zone->definition->spawnTable) {
            // The cast gives null for a profile of any other type. Comparing it with onTurf checks
            // both directions: a civilian entry in a turf zone fails, and so does a gang entry in
            // a zone elsewhere.
            const bool gang = dynamic_cast<const GangsterProfile*>(e.profile.get()) != nullptr;
            EXPECT_EQ(gang, onTurf) << zone->GetObject().Name() << " spawns " << e.profile->name;
        }
    }
    // Catches turf names without a zone in the scene: with five names and four matching zones
    // armed is 4 and this fails, though the spawn tables that were found are all right.
    EXPECT_EQ(armed, static_cast<int>(names.size()));
}

TEST_F(GangTurf, ArmedGangMembersFillTheTurfAndFightOfficersWhoComeIn) {
    PlayerState* player = Player();
    ASSERT_NE(player, nullptr);
    // He joins before he goes to the hangout, so the gang that spawns around him meets a member
    // and its fight is with the officers.
    ASSERT_TRUE(player->JoinFaction(NpcFaction::Gang));
    GoToHangout();
    // The zones spawn as the world runs, so the turf needs some seconds with the player nearby
    // before it is counted.
    StepSeconds(8.0f);
    const std::vector<GangsterController*> gang = LivingGang();
    ASSERT_GE(gang.size(), 4u) << "the turf stayed empty";
    int withWeapon = 0;
    for (const GangsterController* g : gang) withWeapon += g->DebugHasWeapon() ? 1 : 0;
    EXPECT_EQ(withWeapon, static_cast<int>(gang.size()));
    // Officers come in (pursuit officers may already be on their way: the gang is always wanted).
    const std::string answer = engine::Console::Execute("spawn cop 3");
    ASSERT_NE(answer.find("spawned"), std::string::npos) << answer;
    // The officers' health is summed before the fight as the mark to compare with; the sum takes
    // in officers who were there before the command.
    float policeHealth = 0;
    for (const CopController* c : engine::SceneManager::Active().FindObjectsOfType<CopController>())
        policeHealth += c->GetComponent<NpcHealth>()->CurrentHealth();
    int fighting = 0;
    // Waits up to 480 steps, 8 seconds at 60 steps a second, and stops at the first frame in which
    // someone fights.
    for (int i = 0; i < 8 * 60 && fighting == 0; ++i) {
        Step();
        for (const GangsterController* g : LivingGang()) {
            // A gang member may have no target, so the pointer is tested first. The officer is
            // looked for in the parents too, since the target transform may sit below the
            // officer's root.
            const engine::Transform* t = g->Target();
            fighting += t && t->GetObject().GetComponentInParent<CopController>() &&
                        g->CurrentState() == GangsterController::State::Combat;
        }
    }
    EXPECT_GT(fighting, 0) << "nobody took on the officers";
    // Being in Combat is not yet a hit; these seconds leave time for shots to land before the
    // health is summed again.
    StepSeconds(4.0f);
    float after = 0;
    for (const CopController* c : engine::SceneManager::Active().FindObjectsOfType<CopController>())
        after += c->GetComponent<NpcHealth>()->CurrentHealth();
    EXPECT_LT(after, policeHealth) << "the officers took no hits";
}

TEST_F(GangTurf, ACivilianWhoOpensFireOnTheTurfIsAttacked) {
    // Unlike the test above, the player joins no faction here, so he comes to the turf as a
    // civilian.
    PlayerState* player = Player();
    ASSERT_NE(player, nullptr);
    GoToHangout();
    StepSeconds(8.0f);
    ASSERT_FALSE(LivingGang().empty());
    const float before = player->Health();
    // Nobody may be fighting yet, or the Combat states counted after the shot would prove nothing
    // about it.
    for (const GangsterController* g : LivingGang()) EXPECT_NE(g->CurrentState(), GangsterController::State::Combat);
    // A shot fired at the hangout: every gang member within earshot turns on him.
    StimulusBus::Raise(StimulusEvent(StimulusType::Gunshot, player->GetTransform().Position(), 30.0f,
                                     &player->GetTransform()));
    // There is no step between raising the shot and this count, so the gang has to react within
    // the Raise call itself.
    int fighting = 0;
    for (const GangsterController* g : LivingGang()) fighting += g->CurrentState() == GangsterController::State::Combat;
    EXPECT_GT(fighting, 0);
    StepSeconds(6.0f);
    EXPECT_LT(player->Health(), before) << "nobody hit him";
}

}  // namespace
