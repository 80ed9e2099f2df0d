/*
 * Puts a PlayerState component through hits, healing, money, factions, loaded saves, creation and
 * console commands, and checks the values it ends with and the events it raises on the way. A test
 * makes its own player in the fixture's scene and subscribes before the action whose events it
 * counts, because a handler sees nothing raised earlier. Damage and factions are table-driven, so
 * a new rule there is usually a new row. The other tests run one longer sequence on a single
 * player, where later expectations build on the state left by earlier calls.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "support/SceneFixture.h"
#include "engine/Core/Console.h"
#include "engine/Core/StateDump.h"
#include "game/Core/Damage/FallDamage.h"
#include "game/Player/PlayerState.h"

using namespace game;

namespace {

class PlayerStateTest : public testing_support::SceneFixture {
protected:
    // Returns a borrowed pointer: the component sits on a scene object and the tests never delete
    // it.
    PlayerState* MakePlayer() {
        engine::Object* o = Create("Player");
        return o->AddComponent<PlayerState>();
    }
};

// One hit on a fresh player with 100 health and 50 armor, and what must be left of both. The mode
// is checked twice: after the call, and as seen from inside the Damaged handler when that event is
// expected.
struct DamageCase {
    const char* name;
    float amount;
    float health, armor;      // afterwards
    float damagedAmount;      // -1: no Damaged event
    const char* voice;        // voice line played, or "" for none
    PlayerMode mode;
};

class PlayerDamageTable : public PlayerStateTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PlayerDamageTable, ArmorAbsorbsFirstAndDeathComesBeforeDamaged) {
    const DamageCase& c = GetParam();
    PlayerState* p = MakePlayer();
    ASSERT_FLOAT_EQ(p->Health(), 100);
    ASSERT_FLOAT_EQ(p->Armor(), 50);
    // Starts at the table's marker for no event, so a hit that must stay silent passes only if the
    // handler never overwrites it.
    float reported = -1;
    // Starts as OnFoot, so the killing row passes only if the player is already Dead when Damaged
    // is raised. Raising the event before the mode change would fail here.
    PlayerMode modeWhenRaised = PlayerMode::OnFoot;
    std::vector<std::string> voices;
    p->Damaged.Subscribe([&](const DamageInfo&, float lost, float max) {
        reported = lost;
        modeWhenRaised = p->Mode();
        EXPECT_FLOAT_EQ(max, 100);
    });
    p->VoiceEvent.Subscribe([&](const char* v) { voices.push_back(v); });
    DamageInfo info;
    info.amount = c.amount;
    info.impulse = 3;
    p->ApplyDamage(info);
    EXPECT_FLOAT_EQ(p->Health(), c.health);
    EXPECT_FLOAT_EQ(p->Armor(), c.armor);
    EXPECT_FLOAT_EQ(reported, c.damagedAmount);
    EXPECT_EQ(p->Mode(), c.mode);
    if (c.damagedAmount >= 0) {
        EXPECT_EQ(modeWhenRaised, c.mode);
    }
    // One voice line per hit, so a killing blow must not play Hurt as well as Death. This is an
    // ASSERT because the next lines index the vector.
    ASSERT_EQ(voices.size(), std::string(c.voice).empty() ? 0u : 1u);
    if (!voices.empty()) {
        EXPECT_EQ(voices[0], c.voice);
    }
    EXPECT_FLOAT_EQ(p->LastDamage().impulse, 3);  // stored even when nothing was lost
}

// Ordinary comparisons with NaN are false, so a guard written as amount <= 0 would let it through
// and spoil health for good. Damage and loading are both tested with it.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Armor is used up before health. ThroughArmor: 80 takes all 50 armor and the remaining 30 from
// health, leaving 70, and reports 80 lost. KillingBlow: 400 reports 150, the 100 health and 50
// armor that were there to lose, not the amount asked for. Zero, negative and NaN amounts change
// nothing and raise no Damaged, yet still play the Hurt line.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerDamageTable,
    ::testing::Values(DamageCase{"ArmorOnly", 30, 100, 20, 30, "Hurt", PlayerMode::OnFoot},
                      DamageCase{"ThroughArmor", 80, 70, 0, 80, "Hurt", PlayerMode::OnFoot},
                      DamageCase{"Zero", 0, 100, 50, -1, "Hurt", PlayerMode::OnFoot},
                      DamageCase{"Negative", -10, 100, 50, -1, "Hurt", PlayerMode::OnFoot},
                      DamageCase{"NotANumber", NaN, 100, 50, -1, "Hurt", PlayerMode::OnFoot},
                      DamageCase{"KillingBlow", 400, 0, 0, 150, "Death", PlayerMode::Dead}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerStateTest, DeadPlayerIgnoresDamageAndHealingButTakesArmor) {
    PlayerState* p = MakePlayer();
    DamageInfo kill;
    kill.amount = 1000;
    p->ApplyDamage(kill);
    ASSERT_EQ(p->Mode(), PlayerMode::Dead);
    int damaged = 0;
    // Subscribed after the killing blow, so the count covers just the second hit on the dead
    // player.
    p->Damaged.Subscribe([&](const DamageInfo&, float, float) { ++damaged; });
    p->ApplyDamage(kill);
    p->Heal(50);
    EXPECT_EQ(damaged, 0);
    EXPECT_FLOAT_EQ(p->Health(), 0);
    // Armor is the exception to being dead: the killing blow took it to 0 and it goes up to 20,
    // while Heal left health at 0. RestoreFull then brings the player back on foot.
    p->AddArmor(20);
    EXPECT_FLOAT_EQ(p->Armor(), 20);
    p->RestoreFull();
    EXPECT_EQ(p->Mode(), PlayerMode::OnFoot);
    EXPECT_FLOAT_EQ(p->Health(), 100);
}

TEST_F(PlayerStateTest, InvulnerabilityWindowEdges) {
    PlayerState* p = MakePlayer();
    Step();
    p->SetInvulnerableFor(0.5f);
    DamageInfo hit;
    hit.amount = 10;
    // 0.45 s is inside the 0.5 s window; the further 0.1 s below makes 0.55 s, just past it.
    StepSeconds(0.45f);
    p->ApplyDamage(hit);
    EXPECT_FLOAT_EQ(p->Armor(), 50);  // ignored: nothing stored or changed
    // An ignored hit is not even recorded, unlike a zero or negative hit on a vulnerable player,
    // which still replaces LastDamage.
    EXPECT_FLOAT_EQ(p->LastDamage().amount, 0);
    StepSeconds(0.1f);
    p->ApplyDamage(hit);
    EXPECT_FLOAT_EQ(p->Armor(), 40);
}

TEST_F(PlayerStateTest, MoneyOperations) {
    PlayerState* p = MakePlayer();
    std::vector<int> reports;
    p->MoneyChanged.Subscribe([&](int d) { reports.push_back(d); });
    // AddMoney returns the resulting balance, not the sum added; it is 0 here because the player
    // has nothing yet. Zero and negative sums are ignored without an event.
    EXPECT_EQ(p->AddMoney(0), 0);
    EXPECT_EQ(p->AddMoney(-5), 0);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(p->AddMoney(120), 120);
    // Spending nothing succeeds but raises no event, and the refused 121 leaves the 120 untouched,
    // which is why neither shows up in the reports below.
    EXPECT_TRUE(p->TrySpendMoney(0));
    EXPECT_FALSE(p->TrySpendMoney(121));
    EXPECT_EQ(p->Dollars(), 120);
    EXPECT_TRUE(p->TrySpendMoney(20));
    EXPECT_EQ(p->SetMoney(-5), 0);
    // The event carries the new balance rather than the change: 120 after the gain, 100 after
    // spending 20, 0 after the negative SetMoney is clamped.
    EXPECT_EQ(reports, (std::vector<int>{120, 100, 0}));
    // The balance saturates instead of wrapping to a negative number.
    p->SetMoney(std::numeric_limits<int>::max() - 10);
    // Only 10 below the limit, so adding 1000 stops at the maximum. A plain int addition would
    // overflow, which is undefined behavior in C++.
    EXPECT_EQ(p->AddMoney(1000), std::numeric_limits<int>::max());
    EXPECT_GE(p->Dollars(), 0);
}

TEST_F(PlayerStateTest, StartingMoneyComesFromTheConfig) {
    engine::Object* o = Create("Player");
    // The object is inactive while the component is added, so the config can be filled in before
    // activation applies it. Here -40 becomes 0; the second player gets its 500 unchanged.
    o->SetActive(false);
    auto* p = o->AddComponent<PlayerState>();
    p->moneyConfig = PlayerMoneyConfig{-40};
    o->SetActive(true);
    EXPECT_EQ(p->Dollars(), 0);
    engine::Object* o2 = Create("Player2");
    o2->SetActive(false);
    auto* p2 = o2->AddComponent<PlayerState>();
    p2->moneyConfig = PlayerMoneyConfig{500};
    o2->SetActive(true);
    EXPECT_EQ(p2->Dollars(), 500);
}

// One action on the player and the faction it must have afterwards. Load rows fill in expected as
// well, but the test does not read it for them.
struct FactionStep {
    enum Kind { Join, Load } kind;
    NpcFaction faction;
    bool expected;  // for joins
    NpcFaction after;
};

struct FactionCase {
    const char* name;
    std::vector<FactionStep> steps;
};

class FactionTable : public PlayerStateTest, public ::testing::WithParamInterface<FactionCase> {};

TEST_P(FactionTable, JoinsAndLoads) {
    PlayerState* p = MakePlayer();
    int changes = 0;
    p->FactionChanged.Subscribe([&](NpcFaction) { ++changes; });
    int expectedChanges = 0;
    for (const FactionStep& s : GetParam().steps) {
        if (s.kind == FactionStep::Join) {
            EXPECT_EQ(p->JoinFaction(s.faction), s.expected) << NpcFactionName(s.faction);
            // A bool adds 1 for an accepted join and 0 for a refused one, so a refusal that still
            // raised FactionChanged would break the final count.
            expectedChanges += s.expected;
        } else {
            // Health and armor are valid filler values here; just the faction matters to this
            // table.
            p->ApplyLoadedState(80, 10, s.faction);
            ++expectedChanges;
        }
        EXPECT_EQ(p->Faction(), s.after);
    }
    EXPECT_EQ(changes, expectedChanges);
}

using F = NpcFaction;
// Joining Police or Gang uses up the player's choice. Going back to Civilian is allowed but does
// not reopen it, so Gang, Civilian, Police ends with Police refused. Loading sets the choice from
// the loaded faction: a loaded Gang closes it, while a loaded Civilian opens it again, so Gang,
// load Civilian, Police is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, FactionTable,
    ::testing::Values(
        FactionCase{"JoinPolice", {{FactionStep::Join, F::Police, true, F::Police}}},
        FactionCase{"JoinGangThenPoliceRefused",
                    {{FactionStep::Join, F::Gang, true, F::Gang}, {FactionStep::Join, F::Police, false, F::Gang}}},
        FactionCase{"LeaveThenJoinAgainRefused",
                    {{FactionStep::Join, F::Gang, true, F::Gang},
                     {FactionStep::Join, F::Civilian, true, F::Civilian},
                     {FactionStep::Join, F::Police, false, F::Civilian}}},
        FactionCase{"LeaveAsCivilianRefused", {{FactionStep::Join, F::Civilian, false, F::Civilian}}},
        FactionCase{"SameFactionRefused",
                    {{FactionStep::Join, F::Police, true, F::Police}, {FactionStep::Join, F::Police, false, F::Police}}},
        FactionCase{"LoadGangKeepsJoinsClosed",
                    {{FactionStep::Load, F::Gang, false, F::Gang}, {FactionStep::Join, F::Civilian, true, F::Civilian},
                     {FactionStep::Join, F::Police, false, F::Civilian}}},
        FactionCase{"LoadCivilianOpensJoins",
                    {{FactionStep::Join, F::Gang, true, F::Gang}, {FactionStep::Load, F::Civilian, false, F::Civilian},
                     {FactionStep::Join, F::Police, true, F::Police}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerStateTest, LoadedStateIsClampedAndRevivesTheDead) {
    PlayerState* p = MakePlayer();
    DamageInfo kill;
    kill.amount = 1000;
    p->ApplyDamage(kill);
    // Out-of-range values are pulled to the nearest limit, 500 to 100 and -3 to 0, and a player
    // killed just before stands on foot again.
    p->ApplyLoadedState(500, -3, NpcFaction::Civilian);
    EXPECT_EQ(p->Mode(), PlayerMode::OnFoot);
    EXPECT_FLOAT_EQ(p->Health(), 100);
    EXPECT_FLOAT_EQ(p->Armor(), 0);
    // The test fixes no particular result for NaN, just that it never reaches the stored values.
    p->ApplyLoadedState(NaN, NaN, NpcFaction::Civilian);
    EXPECT_TRUE(std::isfinite(p->Health()));
    EXPECT_TRUE(std::isfinite(p->Armor()));
}

TEST_F(PlayerStateTest, CreationAddsFallDamageAndFindsTheHospital) {
    // Made before the player, which has to find it by this object name; nothing in the test
    // assigns respawnPoint.
    engine::Object* hospital = Create("HospitalRespawnPoint");
    PlayerState* p = MakePlayer();
    EXPECT_NE(p->GetComponent<FallDamage>(), nullptr);
    EXPECT_EQ(p->respawnPoint.Get(), hospital);
    EXPECT_EQ(PlayerState::GetFactionLabel(NpcFaction::Gang), "Gangster");
    EXPECT_EQ(PlayerState::GetObjectiveLabel(NpcFaction::Police), "Patrol the city");
    EXPECT_EQ(PlayerState::GetFactionLabel(NpcFaction::Civilian), "");
}

TEST_F(PlayerStateTest, ConsoleCommandsAndDumpGoThroughTheComponent) {
    PlayerState* p = MakePlayer();
    // The same armor rule reached through text: 70 takes the 50 armor and 20 health, leaving 80,
    // and the second word becomes the damage type.
    engine::Console::Execute("damage 70 fall");
    EXPECT_FLOAT_EQ(p->Armor(), 0);
    EXPECT_FLOAT_EQ(p->Health(), 80);
    EXPECT_EQ(p->LastDamage().type, DamageType::Fall);
    // Semicolons separate commands run in order. A negative sum spends money, so 250 and then -50
    // leave 200.
    engine::Console::Execute("heal 5; armor 7; money 250; money -50");
    EXPECT_FLOAT_EQ(p->Health(), 85);
    EXPECT_FLOAT_EQ(p->Armor(), 7);
    EXPECT_EQ(p->Dollars(), 200);

    // Arguments a command does not take and values it cannot use change nothing and say why.
    struct Refusal {
        const char* line;
        const char* answer;
    };
    const Refusal refusals[] = {
        {"money -999", "money: not enough money"},
        {"money 1e99", "money: '1e99' is not a whole number of dollars within 2147483647\nusage: money [n]"},
        {"money 99999999999", "money: '99999999999' is not a whole number"},
        {"money 5 6", "money: takes one whole number\nusage: money [n]"},
        {"heal 5 6", "heal: takes fewer arguments\nusage: heal <n>"},
        {"heal", "heal: needs an amount\nusage: heal <n>"},
        {"heal nan", "heal: 'nan' is not an amount from 0 to 1000000\nusage: heal <n>"},
        {"heal -5", "heal: '-5' is not an amount"},
        {"armor inf", "armor: 'inf' is not an amount"},
        {"damage lots", "damage: 'lots' is not an amount"},
        {"damage 5 fire", "damage: unknown damage type 'fire'\nusage: damage <amount>"},
        {"damage 5 fall 6", "damage: takes fewer arguments"},
        {"kill now", "kill: takes no arguments\nusage: kill"},
    };
    for (const Refusal& r : refusals) {
        std::vector<engine::Console::Result> answer = engine::Console::Run(r.line);
        ASSERT_EQ(answer.size(), 1u);
        // rfind with position 0 can match only at the very start, so this is a starts-with test.
        // That lets a row give just the beginning of a longer answer.
        EXPECT_EQ(answer[0].output.rfind(r.answer, 0), 0u) << r.line << " -> " << answer[0].output;
        EXPECT_TRUE(answer[0].refused) << r.line;
    }
    // Checked once after the whole table: had a refused line changed something, the values from
    // before the loop would no longer match.
    EXPECT_FLOAT_EQ(p->Health(), 85);
    EXPECT_FLOAT_EQ(p->Armor(), 7);
    EXPECT_EQ(p->Dollars(), 200);
    // Adding the int maximum to 200 saturates. The bare money command changes nothing and prints
    // the state, giving a second, identical line.
    EXPECT_EQ(engine::Console::Execute("money 2147483647; money"),
              "health 85 armor 7 money $2147483647 mode OnFoot\nhealth 85 armor 7 money $2147483647 mode OnFoot");
    engine::DumpValue dump = engine::StateDump::Collect();
    const auto* player = dump["player"].AsObject();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(*dump["player"]["money"].AsNumber(), 2147483647);
    EXPECT_EQ(*dump["player"]["mode"].AsString(), "OnFoot");
    EXPECT_EQ(*dump["player"]["faction"].AsString(), "Civilian");
}

}  // namespace
