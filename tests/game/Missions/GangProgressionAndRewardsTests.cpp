// The gang spawn progression (tier goals, which kills count, the tier's loadout for zone gang
// members, a drawn goal kept through a save) and the combat rewards (by trigger and faction, and
// the faction of a destroyed car).
#include <gtest/gtest.h>

#include "FactionTestSupport.h"
#include "engine/Core/Random.h"
#include "game/Missions/GangsterSpawnProgressionProfile.h"
#include "game/Missions/MissionCombatRewardProfile.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/NPC/Pedestrians/ZoneDefinition.h"
#include "game/Vehicles/VehicleFactionMarker.h"

namespace factiontest {
namespace {

using game::GangsterSpawnProgressionSystem;
using game::MissionCombatRewardSystem;
using game::MissionCombatRewardTrigger;
using game::NpcFaction;

// Checks two static systems that react to kills: one counts the player's gang kills on a tracked
// zone and moves through tiers of weapons, the other pays him by a list of rules. Most tests skip
// the fighting and hand a made-up damage record, with its source, faction and place, straight to
// the system; one test kills a real gang member to check the path from the death to the count.
// Both systems do nothing useful until a profile is set, so each test or its fixture sets one
// first. Their state outlives a single test, so the base scene resets it before and after.
game::GangsterSpawnTierDefinition Tier(int lo, int hi, game::NpcLoadoutProfilePtr loadout = nullptr) {
    game::GangsterSpawnTierDefinition t;
    t.loadout = std::move(loadout);
    t.additionalGangsterKillsMin = lo;
    t.additionalGangsterKillsMax = hi;
    return t;
}

class ProgressionTest : public FactionScene {
protected:
    // Places the tracked zone at the origin and a zone with another definition 200 m away. The
    // generator gets a fixed seed before it is handed to the progression, so the goals drawn are
    // the same on each run.
    void SetUp() override {
        FactionScene::SetUp();
        AddWantedSystem();
        player = AddPlayer({0, 0, 0});
        other = Create("SomeoneElse");
        turf = std::make_shared<game::ZoneDefinition>();
        elsewhere = std::make_shared<game::ZoneDefinition>();
        turfZone = AddZone("TurfZone", {0, 0, 0}, turf);
        otherZone = AddZone("OtherZone", {200, 0, 0}, elsewhere);
        Step();
        random.Seed(5);
        GangsterSpawnProgressionSystem::SetRandom(&random);
    }
    // A zone is recognised by its definition and not by its name: the anchor given turf shares
    // that object with the profile's tracked zone, the other anchor does not.
    game::ZoneAnchor* AddZone(const char* name, Vec3 at, std::shared_ptr<const game::ZoneDefinition> def) {
        engine::Object* o = Create(name);
        o->GetTransform().SetPosition(at);
        auto* z = o->AddComponent<game::ZoneAnchor>();
        z->definition = std::move(def);
        return z;
    }
    // Builds a profile that tracks turf and leaves the other settings at their defaults, among
    // them the rule that a kill must happen inside the tracked zone.
    std::shared_ptr<game::GangsterSpawnProgressionProfile> Profile(std::vector<game::GangsterSpawnTierDefinition> tiers) {
        auto p = std::make_shared<game::GangsterSpawnProgressionProfile>();
        p->trackedZoneDefinition = turf;
        p->tiers = std::move(tiers);
        return p;
    }
    // The source is what the systems look at to decide whose kill it was; the tests that need a
    // real death raise the amount themselves.
    game::DamageInfo By(engine::Object* who) {
        game::DamageInfo d;
        d.amount = 100.0f;
        d.source = who;
        return d;
    }
    // Reports a death without any NPC being there. No killer given means the player, and the
    // result tells whether the kill was counted.
    bool KillAt(Vec3 at, engine::Object* killer = nullptr, NpcFaction victim = NpcFaction::Gang) {
        return GangsterSpawnProgressionSystem::TryHandleNpcKilled(By(killer ? killer : player.root), victim, at);
    }

    engine::Random random;
    Player player;
    engine::Object* other = nullptr;
    std::shared_ptr<game::ZoneDefinition> turf, elsewhere;
    game::ZoneAnchor* turfZone = nullptr;
    game::ZoneAnchor* otherZone = nullptr;
};

// Goals are running totals of kills, not kills per tier: tier 1 needs 3 and tier 2 needs 3 + 5 =
// 8. A tier past the end has no goal and gives -1.
TEST_F(ProgressionTest, TierGoalsAddUpAndTheKillsPassThemInOrder) {
    GangsterSpawnProgressionSystem::SetProfile(Profile({Tier(0, 0), Tier(3, 3), Tier(5, 5)}));
    EXPECT_EQ(GangsterSpawnProgressionSystem::GetOrCreateGoalForTier(1), 3);
    EXPECT_EQ(GangsterSpawnProgressionSystem::GetOrCreateGoalForTier(2), 8);
    EXPECT_EQ(GangsterSpawnProgressionSystem::GetOrCreateGoalForTier(3), -1);
    // The tier index expected after each kill, with the first kill at index 0. The third kill
    // reaches the goal of 3 and the eighth the goal of 8.
    const int tierAfter[] = {0, 0, 1, 1, 1, 1, 1, 2};
    for (int kill = 1; kill <= 8; ++kill) {
        ASSERT_TRUE(KillAt({5, 0, 5}));
        EXPECT_EQ(GangsterSpawnProgressionSystem::CurrentTierIndex(), tierAfter[kill - 1]) << kill;
    }
    EXPECT_EQ(GangsterSpawnProgressionSystem::NextTierGoal(), -1);
    EXPECT_EQ(GangsterSpawnProgressionSystem::KillCount(), 8);
}

TEST_F(ProgressionTest, ReversedOrNegativeBoundsAndGoalsPassedTogether) {
    // Max below min counts as min; a negative min as 0, so tier 2 is reached with tier 1.
    GangsterSpawnProgressionSystem::SetProfile(Profile({Tier(0, 0), Tier(2, 1), Tier(-4, -9), Tier(1, 1)}));
    // Only the goal of the next tier is drawn when the profile is set, so the list holds one
    // entry: bounds 2 and 1 give 2.
    EXPECT_EQ(GangsterSpawnProgressionSystem::RolledTierGoals(), (std::vector<int>{2}));
    KillAt({0, 0, 0});
    KillAt({0, 0, 0});
    // Tier 2 adds 0 to the goal of 2, so the second kill passes both tiers at once and the index
    // goes from 0 to 2. Tier 3 then asks for 2 + 1 = 3.
    EXPECT_EQ(GangsterSpawnProgressionSystem::CurrentTierIndex(), 2);
    EXPECT_EQ(GangsterSpawnProgressionSystem::NextTierGoal(), 3);
}

TEST_F(ProgressionTest, OnlyThePlayersGangKillsInsideTheTerritoryCount) {
    GangsterSpawnProgressionSystem::SetProfile(Profile({Tier(0, 0), Tier(5, 5)}));
    // Each row after the first two breaks one condition: the distance, the kind of zone, the
    // killer or the victim's faction. The height row is 50 m up and 30 m to the side, over 58 m in
    // a straight line, and still counts because only the horizontal distance matters.
    const struct {
        const char* what;
        Vec3 at;
        bool byPlayer;
        NpcFaction victim;
        bool counts;
    } cases[] = {
        {"inside", {20, 0, 27}, true, NpcFaction::Gang, true},          // 33.8 m horizontally
        {"height ignored", {0, 50, 30}, true, NpcFaction::Gang, true},
        {"36 m away", {36, 0, 0}, true, NpcFaction::Gang, false},
        {"near another kind of zone", {200, 0, 0}, true, NpcFaction::Gang, false},
        {"someone else's kill", {1, 0, 1}, false, NpcFaction::Gang, false},
        {"an officer", {1, 0, 1}, true, NpcFaction::Police, false},
        {"a civilian", {1, 0, 1}, true, NpcFaction::Civilian, false},
    };
    // The count is compared after every row, so a kill that is turned down must also leave the
    // earlier total as it was.
    int expected = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(KillAt(c.at, c.byPlayer ? player.root : other, c.victim), c.counts) << c.what;
        expected += c.counts ? 1 : 0;
        EXPECT_EQ(GangsterSpawnProgressionSystem::KillCount(), expected) << c.what;
    }
    // Without the territory rule every gang kill of the player counts.
    auto open = Profile({Tier(0, 0), Tier(5, 5)});
    // Lifts only the condition on the place. A kill some 700 m from the turf now counts, while one
    // by somebody else still does not.
    open->requireKillInsideTrackedZone = false;
    GangsterSpawnProgressionSystem::SetProfile(open);
    EXPECT_TRUE(KillAt({500, 0, 500}));
    EXPECT_FALSE(KillAt({500, 0, 500}, other));
}

TEST_F(ProgressionTest, ZoneGangMembersGetTheTiersLoadoutOnlyOnTheTurf) {
    // Two separate loadout objects, since the checks below compare which object was handed out and
    // not the weapons in it.
    auto pistols = Loadout(Fists(), {Pistol()});
    auto heavy = Loadout(Fists(), {Pistol(), Pistol()});
    // Tier 0 has a loadout too, so a progression that failed to advance would show up as pistols
    // instead of heavy.
    GangsterSpawnProgressionSystem::SetProfile(Profile({Tier(0, 0, pistols), Tier(1, 1, heavy)}));
    KillAt({0, 0, 0});
    ASSERT_EQ(GangsterSpawnProgressionSystem::CurrentTierIndex(), 1);

    // All three stand within a few metres of the turf's centre. The zone passed to the call
    // decides, not the position, so offTurf gets nothing because it is handed over with the other
    // zone.
    auto onTurf = MakeGangster({2, 0, 2}, 0.0f);
    auto offTurf = MakeGangster({4, 0, 2}, 0.0f);
    auto officer = StandingCop({6, 0, 2}, nullptr);
    GangsterSpawnProgressionSystem::ApplyGangsterSpawnLoadout(*turfZone, *onTurf->brain);
    GangsterSpawnProgressionSystem::ApplyGangsterSpawnLoadout(*otherZone, *offTurf->brain);
    GangsterSpawnProgressionSystem::ApplyGangsterSpawnLoadout(*turfZone, *officer->brain);
    EXPECT_EQ(onTurf->brain->LoadoutOverride(), heavy);
    EXPECT_EQ(offTurf->brain->LoadoutOverride(), nullptr);
    EXPECT_EQ(officer->brain->LoadoutOverride(), nullptr);  // not a gang member

    // A pooled gang member taken again by a zone forgets an earlier life's weapons.
    GangsterSpawnProgressionSystem::SetProfile(nullptr);
    // Without a profile the call still does something: it clears the override to null instead of
    // leaving the heavy loadout in place.
    GangsterSpawnProgressionSystem::ApplyGangsterSpawnLoadout(*turfZone, *onTurf->brain);
    EXPECT_EQ(onTurf->brain->LoadoutOverride(), nullptr);
}

TEST_F(ProgressionTest, ADrawnGoalSurvivesSavingAndAFreshStartDrawsAgain) {
    // The wide range from 2 to 40 makes it unlikely that two draws agree by chance, which the
    // comparisons below depend on.
    GangsterSpawnProgressionSystem::SetProfile(Profile({Tier(0, 0), Tier(2, 40), Tier(2, 40)}));
    KillAt({0, 0, 0});
    game::SaveGangsterSpawnProgressionData saved;
    GangsterSpawnProgressionSystem::FillSaveData(saved);
    // Two tiers still need a goal, but only the next one has been drawn, so only one is saved. One
    // kill cannot reach it, as the lowest possible goal is 2.
    ASSERT_EQ(saved.rolledTierGoals.size(), 1u);
    EXPECT_EQ(saved.gangsterKillsInTrackedZone, 1);
    EXPECT_EQ(saved.nextTierGoal, saved.rolledTierGoals[0]);

    std::vector<int> fresh;
    // Sets a new profile six times and keeps each first goal. The check fails only if all six are
    // equal, so single repeats do no harm.
    for (int i = 0; i < 6; ++i) {
        GangsterSpawnProgressionSystem::SetProfile(Profile({Tier(0, 0), Tier(2, 40), Tier(2, 40)}));
        fresh.push_back(GangsterSpawnProgressionSystem::NextTierGoal());
    }
    EXPECT_NE(std::count(fresh.begin(), fresh.end(), fresh.front()), 6) << "a fresh game draws its goals again";

    // The progression now holds the goal of the last fresh profile. Restoring has to replace it
    // with the saved one, and asking for tier 1 afterwards must return that number instead of
    // drawing a new one.
    GangsterSpawnProgressionSystem::RestoreFromSave(&saved);
    EXPECT_EQ(GangsterSpawnProgressionSystem::KillCount(), 1);
    EXPECT_EQ(GangsterSpawnProgressionSystem::NextTierGoal(), saved.rolledTierGoals[0]);
    EXPECT_EQ(GangsterSpawnProgressionSystem::GetOrCreateGoalForTier(1), saved.rolledTierGoals[0]);

    // A damaged record (a tier past the end, negative counts) is clamped; none resets.
    game::SaveGangsterSpawnProgressionData bad;
    // Traced through the three tiers of the current profile: -3 kills become 0, tier 9 becomes the
    // last index, 2, and with no tier after it the next goal is -1.
    bad.gangsterKillsInTrackedZone = -3;
    bad.currentTierIndex = 9;
    GangsterSpawnProgressionSystem::RestoreFromSave(&bad);
    EXPECT_EQ(GangsterSpawnProgressionSystem::KillCount(), 0);
    EXPECT_EQ(GangsterSpawnProgressionSystem::CurrentTierIndex(), 2);
    EXPECT_EQ(GangsterSpawnProgressionSystem::NextTierGoal(), -1);
    GangsterSpawnProgressionSystem::RestoreFromSave(nullptr);
    EXPECT_EQ(GangsterSpawnProgressionSystem::CurrentTierIndex(), 0);
    EXPECT_EQ(GangsterSpawnProgressionSystem::KillCount(), 0);
}

TEST_F(ProgressionTest, KillsReachTheProgressionFromTheDeathAndProfilesFromTheWantedSystem) {
    // Both systems must be listening before the event below is raised, because that event is how
    // they receive their profiles here; SetProfile is not called in this test.
    GangsterSpawnProgressionSystem::Listen();
    MissionCombatRewardSystem::Listen();
    auto wantedProfile = std::make_shared<game::WantedProfile>();
    wantedProfile->gangsterSpawnProgressionProfile = Profile({Tier(0, 0), Tier(1, 1)});
    auto rewards = std::make_shared<game::MissionCombatRewardProfile>();
    wantedProfile->combatRewardProfile = rewards;
    // A second scene's wanted system hands its profiles over at creation.
    game::MissionProfileHandOff handOff{rewards, wantedProfile->gangsterSpawnProgressionProfile};
    game::events::MissionProfiles().Raise(handOff);
    EXPECT_EQ(MissionCombatRewardSystem::GetProfile(), rewards.get());
    ASSERT_TRUE(GangsterSpawnProgressionSystem::IsActive());

    // A real gang member on the turf, killed through his health and not through KillAt. The damage
    // is raised to 10000 so that one hit kills; the death then has to reach the progression by
    // itself and meet the goal of 1.
    auto g = MakeGangster({3, 0, 3}, 0.0f);
    game::DamageInfo lethal = By(player.root);
    lethal.amount = 10000.0f;
    g->health->ApplyDamage(lethal);
    EXPECT_EQ(GangsterSpawnProgressionSystem::KillCount(), 1);
    EXPECT_EQ(GangsterSpawnProgressionSystem::CurrentTierIndex(), 1);
}

// All the reward tests share one rule list. The player's faction is left for each case to set,
// since a rule matches on the trigger, his faction and the target's faction together.
class RewardTest : public FactionScene {
protected:
    void SetUp() override {
        FactionScene::SetUp();
        AddWantedSystem();
        player = AddPlayer({0, 0, 0});
        other = Create("SomeoneElse");
        Step();
        auto p = std::make_shared<game::MissionCombatRewardProfile>();
        // An empty message leaves the text to the reward system, as with "Gangster neutralized"; a
        // filled one, such as "Pig down", replaces it.
        auto rule = [](MissionCombatRewardTrigger t, NpcFaction pf, NpcFaction tf, int dollars, bool notify,
                       std::string message = {}) {
            game::MissionCombatRewardRule r;
            r.trigger = t;
            r.playerFaction = pf;
            r.targetFaction = tf;
            r.dollars = dollars;
            r.raiseNotification = notify;
            r.notificationMessageOverride = std::move(message);
            return r;
        };
        // The order matters, because the first rule that matches wins: a police player who kills a
        // gang member gets 50, never the 999 of the rule below it. The rule with 0 dollars and no
        // note is still a match, so its event counts as handled.
        p->rules = {
            rule(MissionCombatRewardTrigger::NpcKilled, NpcFaction::Police, NpcFaction::Gang, 50, true),
            rule(MissionCombatRewardTrigger::NpcKilled, NpcFaction::Police, NpcFaction::Gang, 999, true),  // shadowed
            rule(MissionCombatRewardTrigger::VehicleDestroyed, NpcFaction::Police, NpcFaction::Gang, 150, true),
            rule(MissionCombatRewardTrigger::NpcKilled, NpcFaction::Gang, NpcFaction::Police, 75, true, "Pig down"),
            rule(MissionCombatRewardTrigger::VehicleDestroyed, NpcFaction::Gang, NpcFaction::Police, 0, false),
            // Never reached: a Gang player killing a gang member is no faction kill.
            rule(MissionCombatRewardTrigger::NpcKilled, NpcFaction::Gang, NpcFaction::Gang, 40, true),
        };
        MissionCombatRewardSystem::SetProfile(p);
    }
    Player player;
    engine::Object* other = nullptr;
};

TEST_F(RewardTest, RewardsByTriggerAndFaction) {
    // Handled and paid are separate columns because they can differ: a gang player who destroys a
    // police car is handled with 0 dollars and no message, while a police player who destroys one
    // is not handled at all.
    const struct {
        MissionCombatRewardTrigger trigger;
        NpcFaction player;
        NpcFaction victim;
        bool byPlayer;
        bool handled;
        int dollars;
        const char* message;  // null: none
    } cases[] = {
        {MissionCombatRewardTrigger::NpcKilled, NpcFaction::Police, NpcFaction::Gang, true, true, 50, "Gangster neutralized"},
        {MissionCombatRewardTrigger::VehicleDestroyed, NpcFaction::Police, NpcFaction::Gang, true, true, 150, "Gang vehicle destroyed"},
        {MissionCombatRewardTrigger::NpcKilled, NpcFaction::Gang, NpcFaction::Police, true, true, 75, "Pig down"},
        {MissionCombatRewardTrigger::VehicleDestroyed, NpcFaction::Gang, NpcFaction::Police, true, true, 0, nullptr},
        {MissionCombatRewardTrigger::VehicleDestroyed, NpcFaction::Police, NpcFaction::Police, true, false, 0, nullptr},
        {MissionCombatRewardTrigger::NpcKilled, NpcFaction::Gang, NpcFaction::Gang, true, false, 0, nullptr},
        {MissionCombatRewardTrigger::NpcKilled, NpcFaction::Civilian, NpcFaction::Gang, true, false, 0, nullptr},
        {MissionCombatRewardTrigger::NpcKilled, NpcFaction::Police, NpcFaction::Civilian, true, false, 0, nullptr},
        {MissionCombatRewardTrigger::NpcKilled, NpcFaction::Police, NpcFaction::Gang, false, false, 0, nullptr},
    };
    for (const auto& c : cases) {
        // Writes the field directly, since JoinFaction accepts one faction per life and the cases
        // switch back and forth.
        player.state->faction = c.player;
        // Starting from 0 makes the balance after the call equal to the reward, and clearing the
        // notes lets them be counted exactly.
        player.state->SetMoney(0);
        notes.clear();
        game::DamageInfo info;
        info.source = c.byPlayer ? player.root : other;
        EXPECT_EQ(MissionCombatRewardSystem::TryHandle(c.trigger, info, c.victim), c.handled) << notes.size();
        EXPECT_EQ(player.state->Dollars(), c.dollars);
        EXPECT_EQ(Noted("+$"), c.dollars > 0);
        if (c.message) {
            EXPECT_TRUE(Noted(c.message)) << c.message;
        }
        // The money and the message are separate notes: a reward of 50 with its text gives two,
        // the handled case without either gives none.
        EXPECT_EQ(notes.size(), (c.dollars > 0 ? 1u : 0u) + (c.message ? 1u : 0u));
    }
}

TEST_F(RewardTest, ACarsFactionIsItsMarkersElseItsNamesWords) {
    // Names are compared word by word and without regard to case, with a new word at a space, an
    // underscore or a capital as in PoliceCar. Copper, Gangway and Scope merely contain a faction
    // word and stay civilian. When both factions are named, as in "Gang cop car", the police win.
    const struct {
        const char* name;
        NpcFaction faction;
    } names[] = {
        {"PoliceCar", NpcFaction::Police}, {"POLICE_Van", NpcFaction::Police}, {"cop_car_2", NpcFaction::Police},
        {"Gang Cruiser", NpcFaction::Gang}, {"Gang cop car", NpcFaction::Police}, {"Sedan", NpcFaction::Civilian},
        {"Copper Coupe", NpcFaction::Civilian}, {"Gangway Van", NpcFaction::Civilian}, {"Scope", NpcFaction::Civilian},
    };
    for (const auto& n : names) {
        engine::Object* car = Create(n.name);
        EXPECT_EQ(MissionCombatRewardSystem::ResolveVehicleFaction(car), n.faction) << n.name;
    }
    // A marker on the car or a parent wins over any name.
    engine::Object* root = Create("PoliceCar_Parked");
    // The marker contradicts the name on purpose: by its words this car would be the police's.
    root->AddComponent<game::VehicleFactionMarker>()->faction = NpcFaction::Gang;
    // The child's own name says nothing about a faction, so its answer can come only from the
    // marker on its parent.
    engine::Object* body = Create("Body", &root->GetTransform());
    EXPECT_EQ(MissionCombatRewardSystem::ResolveVehicleFaction(root), NpcFaction::Gang);
    EXPECT_EQ(MissionCombatRewardSystem::ResolveVehicleFaction(body), NpcFaction::Gang);
    // A missing car is answered with Civilian, the same as a name without any faction word.
    EXPECT_EQ(MissionCombatRewardSystem::ResolveVehicleFaction(nullptr), NpcFaction::Civilian);
}

}  // namespace
}  // namespace factiontest
