// The save game on a headless first-person player: what a save writes, how a load is read,
// checked and applied at the player's first frame, damaged and foreign files, the atomic write's
// failures, and the save point's prices, refunds and refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "../../Player/MovementFixture.h"
#include "engine/Platform/DataDirectory.h"
#include "engine/Platform/FileSystem.h"
#include "game/Interaction/GuidanceProgressSystem.h"
#include "game/Interaction/SavePointInteractable.h"
#include "game/Missions/GangsterSpawnProgressionSystem.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Systems/Save/SaveGameData.h"
#include "game/Systems/Save/SaveGameService.h"
#include "game/Systems/SaveGameGateway.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "game/Weapons/WeaponData.h"
#include "support/GameDomainReset.h"

namespace {

// Numbers past the 32-bit range are expected to stop at its ends: 1e20, 5000000000 and
// 18446744073709551615 all read as 2147483647, neither wrapping round nor being left out.
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
using engine::FileSystem;
using engine::Vec3;
using game::NpcFaction;
using game::SaveGameConfig;
using game::SaveGameData;
using game::SaveGameService;
using game::WeaponData;
using game::WeaponDataPtr;
using game::WeaponType;

// The id doubles as the display name. A melee weapon gets zero for all three ammunition figures
// whatever magazine is passed, while a ranged one starts with 24 rounds in reserve and may hold
// 96.
std::shared_ptr<WeaponData> Weapon(const char* id, WeaponType type, bool ranged, int magazine = 8) {
    auto d = std::make_shared<WeaponData>();
    d->id = id;
    d->displayName = id;
    d->weaponType = type;
    d->isRanged = ranged;
    d->magazineSize = ranged ? magazine : 0;
    d->startingReserve = ranged ? 24 : 0;
    d->maxReserve = ranged ? 96 : 0;
    return d;
}

// A save written by hand, as another program might: the members the game needs, in the game's
// own order, with whatever player members the case puts in.
std::string FileWithPlayer(const std::string& playerMembers) {
    // The members are pasted in as they come, so the caller writes valid, comma-separated JSON
    // without a trailing comma. Two tests edit this text and depend on its layout: the version
    // digit is at offset 12, and "[]}}" occurs once, at the very end, because the garage's empty
    // list is followed by "},".
    return R"({"version": 1, "savedAtUtc": "2024-05-01T12:00:00.0000000Z", "sceneName": "World", "player": {)" +
           playerMembers + R"(}, "garage": {"vehicleIds": []}, "missions": {"guidanceConsumedIds": []}})";
}

// Gives each test its own data folder, an installed save gateway, a catalog of four weapons and a
// record of the notices raised. A save goes from the live player state and inventory to the file.
// A load takes two steps: the file is parsed into a pending load held by the service, then a
// player consumes it, either in his first frames after Spawn or at once through Load. The service,
// the bus and the failpoint are static, so SetUp and TearDown both have to put them back.
class SaveGame : public testing_support::MovementFixture {
protected:
    void SetUp() override {
        MovementFixture::SetUp();
        static std::atomic<int> counter{0};
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for the tests within one program, as in harbor-save-4711-0 and harbor-save-4711-1.
        dir = std::filesystem::temp_directory_path() /
              ("harbor-save-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so a folder from an earlier run may still be there. A save left
        // in it would break the tests that expect none.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Must come before the first save or load, or the files would go to the real data folder.
        engine::DataDirectory::SetOverride(dir);
        // A load left pending by an earlier test would otherwise be applied to the first player
        // spawned here.
        SaveGameService::ResetRuntimeState();
        SaveGameService::InstallGateway();
        // The handler captures this fixture, so the handle is kept and TearDown has to unsubscribe
        // it before the fixture is gone.
        notices = game::UserNotificationBus::Raised.Subscribe(
            [this](const game::UserNotificationRequest& r) { messages.push_back(r.Message); });
        fists = Weapon("Fist", WeaponType::Fist, false);
        bat = Weapon("Bat", WeaponType::Bat, false);
        pistol = Weapon("Pistol", WeaponType::Pistol, true);
        shotgun = Weapon("Shotgun", WeaponType::Shotgun, true, 6);
        auto c = std::make_shared<SaveGameConfig>();
        // Order matters where two entries share an id, because the first one is used. The catalog
        // holds the same objects as the fixture's fields, which lets tests compare inventory
        // entries by pointer.
        c->weaponCatalog = {fists, bat, pistol, shotgun};
        config = c;
        Ground();
    }
    void TearDown() override {
        // A failed assertion can leave a test before it switches its failpoint off. Left on, it
        // would make the saves of later tests fail.
        FileSystem::SetFailpointForTests(FileSystem::Failpoint::None);
        game::UserNotificationBus::Raised.Unsubscribe(notices);
        // The scene goes while the save service and the data folder are still in place. The folder
        // itself is deleted last, once the override no longer points to it.
        MovementFixture::TearDown();
        SaveGameService::ResetRuntimeState();
        testing_support::ResetGameDomainState();
        engine::DataDirectory::SetOverride({});
        std::filesystem::remove_all(dir);
    }

    // The player as the game builds him: capsule, camera rig, state and inventory.
    game::PlayerState* Spawn(Vec3 at = {0, 0.1f, 0}, float yaw = 0) {
        // State and inventory are added while the player is being built, and the fists are set
        // before any frame runs. The two frames afterwards start the components and also consume a
        // pending load, so when Spawn returns a prepared file has already been applied.
        MakePlayer(at, yaw, [this](game::FirstPersonController& c) {
            state = c.GetObject().AddComponent<game::PlayerState>();
            inventory = c.GetObject().AddComponent<game::PlayerWeaponInventory>();
            inventory->fistData = fists;
        });
        Frame(2);
        return state;
    }
    void Despawn() {
        // The frame lets the destruction take effect. All three pointers are then cleared because
        // they refer to components of the destroyed object, and Spawn sets them again.
        engine::Destroy(&state->GetObject());
        Frame();
        state = nullptr;
        inventory = nullptr;
        controller = nullptr;
    }
    std::filesystem::path File() const { return dir / SaveGameConfig::DefaultFileName; }
    // Binary mode keeps line ends and a byte order mark exactly as given. The stream is a
    // temporary that closes at the end of the statement, so the text is in the file before the
    // next call reads it.
    void Put(const std::string& text) const { std::ofstream(File(), std::ios::binary | std::ios::trunc) << text; }
    std::string Get() const {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Save() {
        std::string error;
        return SaveGameService::TrySave(state, inventory, config.get(), error);
    }
    // Reads the file and applies it to the player there now, as his first frame would.
    void Load() {
        // No new player is spawned, so one player can take several files in turn. A failed
        // assertion here leaves Load alone and the calling test carries on.
        std::string error;
        ASSERT_TRUE(SaveGameService::TryPrepareLoad(config, error)) << error;
        ASSERT_TRUE(SaveGameService::TryConsumePendingLoad(state, inventory, nullptr));
    }
    // Degrees about the y axis, with zero facing along +z.
    float Yaw() const { return engine::QuatToEuler(state->GetTransform().Rotation()).y; }
    // The runtime state is used without a null check, so the weapon must be in the inventory.
    // Tests check the count or the entries first.
    int Mag(const WeaponDataPtr& w) const { return inventory->GetRuntimeState(w.get())->ammoInMag; }
    int Reserve(const WeaponDataPtr& w) const { return inventory->GetRuntimeState(w.get())->ammoReserve; }

    std::filesystem::path dir;
    game::SaveGameConfigPtr config;
    std::shared_ptr<WeaponData> fists, bat, pistol, shotgun;
    // The scene owns these components. The pointers are good from Spawn until Despawn or the end
    // of the test.
    game::PlayerState* state = nullptr;
    game::PlayerWeaponInventory* inventory = nullptr;
    // Messages in the order they were raised, so a test can check their sequence as well as their
    // text.
    std::vector<std::string> messages;
    int notices = 0;
};

// Takes one player through the whole round trip. Each value is set away from what a fresh player
// has, so a member that was not saved or not applied shows up as a difference.
TEST_F(SaveGame, ASaveWritesTheMembersInOrderAndTheNextRunPutsThePlayerBackAsHeWas) {
    Spawn({2, 0.1f, 3}, 0);
    // Far from the origin, where the second player will be spawned, and turned away from his yaw
    // of zero.
    controller->Teleport({12.5f, 0.1f, -7.25f}, 135.0f);
    state->SetMoney(1234);
    state->ApplyLoadedState(61.5f, 12.0f, NpcFaction::Gang);
    // The fists already hold slot 0, so the pistol lands in slot 1 and the shotgun in slot 2. The
    // load has to keep that order.
    inventory->AddWithoutEquip(pistol);
    inventory->AddWithoutEquip(shotgun);
    // Neither the full magazine of 8 nor the starting reserve of 24, so counts merely refilled on
    // load would be noticed.
    inventory->SetRuntimeState(pistol, 5, 17);
    inventory->SetCurrent(pistol);
    game::GuidanceProgressSystem::Consume("new_player_guidance_start");
    Frame(3);
    // Measured after the frames, since the capsule may settle a little away from the point it was
    // teleported to.
    const Vec3 savedAt = state->GetTransform().Position();
    ASSERT_TRUE(Save());
    EXPECT_EQ(SaveGameService::LastResult(), "Saved");

    // Pretty-printed, one object, the members in the file's order.
    const std::string text = Get();
    size_t at = 0;
    // Each search starts where the previous member was found, so a member that is present but out
    // of place fails. The ammunition counts 5 and 17, for example, must come after the pistol's id
    // and cannot be matched in the fists' entry before it.
    for (const char* member : {"\"version\": 1", "\"savedAtUtc\"", "\"sceneName\"", "\"player\"", "\"position\"",
                               "\"rotation\"", "\"dollars\": 1234", "\"health\": 61.5", "\"armor\": 12",
                               "\"faction\": 1", "\"currentWeaponId\": \"Pistol\"", "\"weapons\"",
                               "\"weaponId\": \"Fist\"", "\"weaponId\": \"Pistol\"", "\"ammoInMag\": 5",
                               "\"ammoReserve\": 17", "\"weaponId\": \"Shotgun\"", "\"garage\"", "\"vehicleIds\": []",
                               "\"missions\"", "\"gangsterSpawnProgression\"", "\"guidanceConsumedIds\"",
                               "\"new_player_guidance_start\""}) {
        const size_t found = text.find(member, at);
        ASSERT_NE(found, std::string::npos) << member << " after " << at << " in\n" << text;
        at = found;
    }
    EXPECT_NE(text.find('\n'), std::string::npos);
    // Floats are written with the fewest digits that read back as them (a turned rotation's
    // components included), never as the double's long expansion.
    const std::regex number(R"([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)");
    // This also picks up the pieces of the time stamp. Its longest is the seconds, and a value
    // such as 59.1234567 has nine digits and just fits the limit.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
        std::string digits;
        // Counts significant digits: leading zeros, the sign and the point are skipped and the
        // exponent ends the count. 0.70710677 gives 8. The same float written out as a double,
        // 0.70710676908493042, would give 17. Nine digits are enough to bring back any 32-bit
        // float.
        for (char c : it->str()) {
            if (c == 'e' || c == 'E') break;
            if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits.push_back(c);
        }
        EXPECT_LE(digits.size(), 9u) << it->str() << " in\n" << text;
    }
    std::optional<SaveGameData> read = game::SaveGameJson::Read(text);
    ASSERT_TRUE(read && read->player);
    const std::string& stamp = read->savedAtUtc;
    // Date and time take 19 characters, so the point sits at index 19; seven decimals and the Z
    // bring the length to 28.
    ASSERT_EQ(stamp.size(), 28u) << stamp;  // 2024-05-01T12:00:00.0000000Z
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[19], '.');
    EXPECT_EQ(stamp.back(), 'Z');

    // A new run: nothing in memory but the file, prepared in the menu, applied at the first frame.
    Despawn();
    // The consumed ids are static and outlive the player. Without this reset the later check would
    // pass even if the file had not restored them.
    game::GuidanceProgressSystem::ResetRuntimeState();
    std::string error;
    // Goes through the gateway that SetUp installed instead of calling the service directly, so
    // the installation is tested as well.
    ASSERT_TRUE(game::SaveGameGateway::Current().TryPrepareLoad(config, error)) << error;
    // The answer comes from the pending load before any player exists, and ids are compared with
    // their case.
    EXPECT_TRUE(game::SaveGameGateway::Current().IsGuidanceConsumedInPendingLoad("new_player_guidance_start"));
    EXPECT_FALSE(game::SaveGameGateway::Current().IsGuidanceConsumedInPendingLoad("New_Player_Guidance_Start"));
    Spawn({0, 0.1f, 0}, 0);
    EXPECT_FALSE(SaveGameService::HasPendingLoad()) << "applied once";
    Frame(30);  // the camera's own frames must not turn him back
    const Vec3 p = state->GetTransform().Position();
    EXPECT_NEAR(p.x, savedAt.x, 0.05f);
    EXPECT_NEAR(p.z, savedAt.z, 0.05f);
    EXPECT_NEAR(Yaw(), 135.0f, 0.5f);
    // The camera is checked apart from the body, because the two could disagree. Yaw zero faces
    // +z, hence atan2 of x over z, and 57.2958 turns radians into degrees.
    const engine::Vec3 look = camera->GetTransform().Rotation() * engine::Vec3(0, 0, 1);
    EXPECT_NEAR(std::atan2(look.x, look.z) * 57.2958f, 135.0f, 1.0f) << "the camera faces the way he saved";
    EXPECT_EQ(state->Dollars(), 1234);
    EXPECT_FLOAT_EQ(state->Health(), 61.5f);
    EXPECT_FLOAT_EQ(state->Armor(), 12.0f);
    EXPECT_EQ(state->Faction(), NpcFaction::Gang);
    ASSERT_EQ(inventory->Count(), 3);
    // Equal pointers, not merely equal ids: the saved id has been resolved to the catalog's own
    // definition.
    EXPECT_EQ(inventory->Get(1), pistol);
    EXPECT_EQ(inventory->Get(2), shotgun);
    EXPECT_EQ(inventory->Current(), pistol);
    EXPECT_EQ(Mag(pistol), 5);
    EXPECT_EQ(Reserve(pistol), 17);
    EXPECT_TRUE(game::GuidanceProgressSystem::IsConsumed("new_player_guidance_start"));
    EXPECT_FALSE(SaveGameService::TryConsumePendingLoad(state, inventory, nullptr)) << "nothing is left to apply";
}

TEST_F(SaveGame, OnlyAMissingFileIsNoSaveEveryUnreadableOneIsCorrupted) {
    const std::string valid = FileWithPlayer(R"("dollars": 300)");
    // An empty error text means the load must succeed. A byte order mark and an unknown version
    // number are both accepted. The padded case exceeds the size limit because its x characters
    // alone fill 1,048,576 bytes and the JSON around them comes on top.
    const struct {
        const char* name;
        std::string text;  // empty name: no file at all
        const char* error;
    } cases[] = {
        {"", "", "No save found"},
        {"empty", "", "Save is corrupted"},
        {"truncated", valid.substr(0, valid.size() / 2), "Save is corrupted"},
        {"an array", "[]", "Save is corrupted"},
        {"null player", R"({"version": 1, "player": null})", "Save is corrupted"},
        {"number player", R"({"player": 5})", "Save is corrupted"},
        {"no player", R"({"version": 1, "missions": {}})", "Save is corrupted"},
        {"not JSON", "last_save", "Save is corrupted"},
        {"bigger than 1 MiB", FileWithPlayer(R"("pad": ")" + std::string(1u << 20, 'x') + "\""), "Save is corrupted"},
        {"with a byte order mark", "\xEF\xBB\xBF" + valid, ""},
        {"version 7", FileWithPlayer(R"("dollars": 300)").replace(12, 1, "7"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the previous case would otherwise stand in for the missing one.
        std::filesystem::remove(File());
        if (*c.name) Put(c.text);
        std::string error;
        const bool ok = SaveGameService::TryPrepareLoad(config, error);
        EXPECT_EQ(ok, *c.error == '\0');
        if (!ok) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(SaveGameService::HasPendingLoad(), ok);
        // HasSave tells whether a file exists, not whether it can be read, so it is true for the
        // corrupted ones too.
        EXPECT_EQ(SaveGameService::HasSave(config.get()), *c.name != '\0');
        // A pending load carried into the next case would make its HasPendingLoad check wrong.
        SaveGameService::ClearPendingLoad();
    }
}

TEST_F(SaveGame, EveryMemberIsTypeCheckedClampedOrLeftOut) {
    using P = game::SavePlayerData;
    // A refused member comes back as an empty optional, while the player and the rest of the file
    // are still read. 5.0 counts as a whole number and 5.5 does not. 1e39 is a valid double but
    // lies beyond the largest float, about 3.4e38, so it is refused, and one bad or missing
    // coordinate drops the whole position.
    const struct {
        const char* members;
        std::function<void(const P&)> check;
    } cases[] = {
        {R"("dollars": 5.0, "faction": 2.0)", [](const P& p) { EXPECT_EQ(p.dollars, 5); EXPECT_EQ(p.faction, 2); }},
        {R"("dollars": 5.5, "faction": 0.5)", [](const P& p) { EXPECT_FALSE(p.dollars); EXPECT_FALSE(p.faction); }},
        {R"("dollars": 1e20)", [](const P& p) { EXPECT_EQ(p.dollars, Max); }},
        {R"("dollars": 5000000000)", [](const P& p) { EXPECT_EQ(p.dollars, Max); }},
        {R"("dollars": 18446744073709551615)", [](const P& p) { EXPECT_EQ(p.dollars, Max); }},
        {R"("dollars": -5e9)", [](const P& p) { EXPECT_EQ(p.dollars, std::numeric_limits<std::int32_t>::min()); }},
        {R"("dollars": "100", "health": "50", "armor": true)",
         [](const P& p) { EXPECT_FALSE(p.dollars); EXPECT_FALSE(p.health); EXPECT_FALSE(p.armor); }},
        {R"("faction": true)", [](const P& p) { EXPECT_FALSE(p.faction); }},
        {R"("health": null, "armor": 1e39)", [](const P& p) { EXPECT_FALSE(p.health); EXPECT_FALSE(p.armor); }},
        {R"("position": {"x": 1, "y": 2, "z": 1e39})", [](const P& p) { EXPECT_FALSE(p.position); }},
        {R"("position": {"x": 1, "y": 2})", [](const P& p) { EXPECT_FALSE(p.position); }},
        {R"("position": {"x": 1, "y": null, "z": 3})", [](const P& p) { EXPECT_FALSE(p.position); }},
        {R"("rotation": {"x": 0, "y": 0, "z": 0, "w": 0})", [](const P& p) { EXPECT_FALSE(p.rotation); }},
        {R"("rotation": {"x": 0, "y": 1e-7, "z": 0, "w": 1e-7})", [](const P& p) { EXPECT_FALSE(p.rotation); }},
        {R"("rotation": {"x": 0, "y": 3e30, "z": 0, "w": 3e30})",
         [](const P& p) {
             // Each component fits in a float, but the square of 3e30 is 9e60 and does not, so the
             // length cannot be worked out in float. The result is scaled to unit length, 0.7071
             // for both. The two rotations before this case are refused because their length is
             // zero or nearly so.
             ASSERT_TRUE(p.rotation);
             EXPECT_NEAR(p.rotation->y, 0.7071f, 1e-4f);
             EXPECT_NEAR(p.rotation->w, 0.7071f, 1e-4f);
         }},
        {R"("currentWeaponId": 3, "weapons": [5, {"weaponId": 7}, {"weaponId": "Pistol", "ammoInMag": "x",
            "ammoReserve": 5e9}, {"weaponId": "Shotgun", "ammoInMag": -4}])",
         [](const P& p) {
             // Of the four entries, the bare 5 and the one with a numeric id are dropped. The
             // pistol keeps its place without a magazine count, since "x" is not a number; its
             // reserve of 5e9 stops at the maximum, and the shotgun's -4 is raised to 0.
             EXPECT_FALSE(p.currentWeaponId);
             ASSERT_EQ(p.weapons.size(), 2u);
             EXPECT_FALSE(p.weapons[0].ammoInMag);
             EXPECT_EQ(p.weapons[0].ammoReserve, Max);
             EXPECT_EQ(p.weapons[1].ammoInMag, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        std::optional<SaveGameData> data = game::SaveGameJson::Read(FileWithPlayer(c.members));
        // Stops before the check, which uses the player without testing for it.
        ASSERT_TRUE(data && data->player);
        c.check(*data->player);
    }
}

TEST_F(SaveGame, LoadedValuesAreAppliedWithinTheGamesRules) {
    // Each case starts from health 100, armor 50, Civilian and $250, so a member that is refused
    // or absent shows up as that value. A health of 0 or -10 is not applied and 100 stays. A debt
    // of 7 becomes 0 dollars, and faction 5, past the last one, becomes Police.
    const struct {
        const char* members;
        float health, armor;
        NpcFaction faction;
        int dollars;
    } cases[] = {
        {R"("health": 40, "armor": 20, "faction": 5, "dollars": -7)", 40, 20, NpcFaction::Police, 0},
        {R"("health": 40, "armor": 500, "faction": -3, "dollars": 1e20)", 40, 50, NpcFaction::Civilian, 2147483647},
        {R"("health": 0, "faction": 1)", 100, 50, NpcFaction::Gang, 250},
        {R"("health": -10, "faction": "Gang")", 100, 50, NpcFaction::Civilian, 250},
        {R"("health": null, "armor": null)", 100, 50, NpcFaction::Civilian, 250},
        {R"("health": 1e39)", 100, 50, NpcFaction::Civilian, 250},
        {R"("health": 900)", 100, 50, NpcFaction::Civilian, 250},
    };
    Spawn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        // All cases share one player. Without this reset the health of 40 from the first case
        // would still be there when a later file leaves health out.
        state->ApplyLoadedState(100, 50, NpcFaction::Civilian);
        state->SetMoney(250);
        Put(FileWithPlayer(c.members));
        Load();
        EXPECT_FLOAT_EQ(state->Health(), c.health);
        EXPECT_FLOAT_EQ(state->Armor(), c.armor);
        EXPECT_EQ(state->Faction(), c.faction);
        EXPECT_EQ(state->Dollars(), c.dollars);
        EXPECT_EQ(state->Mode(), game::PlayerMode::OnFoot);
    }

    // A dead player is brought back on his feet by the load.
    state->Die();
    ASSERT_EQ(state->Mode(), game::PlayerMode::Dead);
    Put(FileWithPlayer(R"("health": 30)"));
    Load();
    EXPECT_EQ(state->Mode(), game::PlayerMode::OnFoot);
    EXPECT_FLOAT_EQ(state->Health(), 30.0f);
}

TEST_F(SaveGame, AFileFromAnotherWriterLoads) {
    // Members in another order, other white space, integers written as 5.0, a garage and a
    // version it does not know, no savedAtUtc.
    Put("{\r\n\t\"missions\" : { \"guidanceConsumedIds\" : [ \"docks_guide\" , \"\" ] },\r\n"
        "\t\"player\" : {\"weapons\":[{\"ammoReserve\":30.0,\"ammoInMag\":4.0,\"weaponId\":\"Shotgun\"}],"
        "\"currentWeaponId\":\"Shotgun\",\"faction\":2.0,\"armor\":5,\"health\":75.25,\"dollars\":900.0,"
        "\"rotation\":{\"w\":0.7071068,\"z\":0,\"y\":0.7071068,\"x\":0},\"position\":{\"z\":-4,\"y\":0.1,\"x\":6}},"
        "\"sceneName\":\"World\",\"version\":2.0,\"garage\":{\"vehicleIds\":[\"Sedan\"]}}");
    Spawn();
    Load();
    // Lets the controller and the camera run, so that a position or heading they overwrite would
    // be seen.
    Frame(5);
    EXPECT_NEAR(state->GetTransform().Position().x, 6.0f, 0.05f);
    EXPECT_NEAR(state->GetTransform().Position().z, -4.0f, 0.05f);
    // A quaternion with y and w both 0.7071068 is a quarter turn about the vertical axis.
    EXPECT_NEAR(Yaw(), 90.0f, 0.5f);
    EXPECT_EQ(state->Dollars(), 900);
    EXPECT_FLOAT_EQ(state->Health(), 75.25f);
    EXPECT_EQ(state->Faction(), NpcFaction::Police);
    EXPECT_EQ(inventory->Current(), shotgun);
    EXPECT_EQ(Mag(shotgun), 4);
    EXPECT_EQ(Reserve(shotgun), 30);
    // The whole set is compared: the blank id in the file was dropped and nothing else was added.
    EXPECT_EQ(game::GuidanceProgressSystem::ConsumedIds(), std::set<std::string>{"docks_guide"});
}

TEST_F(SaveGame, TheInventoryComesBackFromTheWeaponsTheLoaderKnows) {
    // A second definition named like the catalog's pistol: the catalog's wins, as the first.
    auto otherPistol = Weapon("Pistol", WeaponType::Pistol, true);
    // A copy, so the catalog already handed out is not changed under whoever holds it. Load passes
    // the config member on, which is why that is replaced as well.
    auto c = std::make_shared<SaveGameConfig>(*config);
    c->weaponCatalog.push_back(otherPistol);
    config = c;
    Spawn();
    inventory->AddWithoutEquip(bat);
    // Only the first and last entries can be matched. The fists' 3 rounds become 0 because they
    // have no magazine, and the pistol's 500 and 100000 come down to its limits. The shotgun is in
    // the catalog but not in this list, so it cannot be made current.
    Put(FileWithPlayer(R"("currentWeaponId": "Shotgun", "weapons": [{"weaponId": "Fist", "ammoInMag": 3},
        {"weaponId": "RayGun", "ammoInMag": 1, "ammoReserve": 1}, {"weaponId": "", "ammoInMag": 1},
        {"weaponId": "pistol", "ammoInMag": 1}, {"weaponId": "Pistol", "ammoInMag": 500, "ammoReserve": 100000}])"));
    Load();
    // The bat owned before the load is gone; unknown, blank and wrongly cased ids are skipped.
    ASSERT_EQ(inventory->Count(), 2);
    EXPECT_EQ(inventory->Get(0), fists);
    EXPECT_EQ(inventory->Get(1), pistol);
    // Looked up by pointer, since both pistols have the same id.
    EXPECT_FALSE(inventory->Has(otherPistol.get()));
    EXPECT_EQ(Mag(pistol), pistol->MagazineSize()) << "counts are brought into range";
    EXPECT_EQ(Reserve(pistol), pistol->ReserveCap());
    EXPECT_EQ(Mag(fists), 0);
    EXPECT_EQ(inventory->Current(), fists) << "the saved weapon is not in the inventory";
}

TEST_F(SaveGame, AFailedWriteIsSaveFailedAndLeavesTheOldFileAsItWas) {
    Spawn();
    state->SetMoney(111);
    ASSERT_TRUE(Save());
    const std::string old = Get();
    // Differs from the 111 in the file, so a write that got through would change the text.
    state->SetMoney(999);
    // The first two stop the write before the new file takes the old one's place. The third comes
    // after the rename, when the new text may already be in the file, but the save still has to be
    // reported as failed.
    for (auto failpoint : {FileSystem::Failpoint::ShortWrite, FileSystem::Failpoint::BeforeRename,
                           FileSystem::Failpoint::FolderSync}) {
        SCOPED_TRACE(static_cast<int>(failpoint));
        FileSystem::SetFailpointForTests(failpoint);
        std::string error;
        EXPECT_FALSE(SaveGameService::TrySave(state, inventory, config.get(), error));
        EXPECT_EQ(error, "Save failed");
        EXPECT_EQ(SaveGameService::LastResult(), "SaveFailed");
        // Up to the rename the old file stays; a folder that cannot be synced may keep either.
        if (failpoint != FileSystem::Failpoint::FolderSync) {
            EXPECT_EQ(Get(), old);
        }
        FileSystem::SetFailpointForTests(FileSystem::Failpoint::None);
        // The one entry allowed is the save itself; a temporary file that was not cleaned up would
        // make it two.
        int entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
        EXPECT_EQ(entries, 1) << "no temporary file is left behind";
    }
    // Without a state or an inventory there is nothing to write, and this is reported as an
    // ordinary failure.
    std::string error;
    EXPECT_FALSE(SaveGameService::TrySave(nullptr, inventory, config.get(), error));
    EXPECT_EQ(error, "Save failed");
    EXPECT_FALSE(SaveGameService::TrySave(state, nullptr, config.get(), error));
    // A folder where the file belongs is not replaced.
    std::filesystem::remove(File());
    std::filesystem::create_directory(File());
    EXPECT_FALSE(SaveGameService::TrySave(state, inventory, config.get(), error));
    EXPECT_TRUE(std::filesystem::is_directory(File()));
}

TEST_F(SaveGame, TheFileNameIsAPlainNameInTheDataFolder) {
    // Spaces and tabs at the ends are trimmed first. A name that is then empty, or has a slash,
    // two dots in a row or letters outside ASCII, gives way to the default. "a..json" is refused
    // too, although it would not leave the folder.
    const struct {
        const char* configured;
        const char* used;
    } cases[] = {
        {"slot_2.json", "slot_2.json"}, {"  slot-3.json\t", "slot-3.json"}, {"", "last_save.json"},
        {"   ", "last_save.json"},      {"../escape.json", "last_save.json"}, {"a/b.json", "last_save.json"},
        {"..", "last_save.json"},       {"a..json", "last_save.json"},        {"сейв.json", "last_save.json"},
        {"~/x.json", "last_save.json"},
    };
    for (const auto& c : cases) {
        SaveGameConfig cfg;
        cfg.fileName = c.configured;
        EXPECT_EQ(SaveGameService::GetSaveFilePath(&cfg), dir / c.used) << c.configured;
    }
    EXPECT_EQ(SaveGameService::GetSaveFilePath(nullptr), dir / "last_save.json");
}

TEST_F(SaveGame, DeletingTheSaveDropsThePreparedLoad) {
    std::string text = FileWithPlayer(R"("dollars": 10)");
    // Fills the empty list at the end of the text. The four characters replaced include both
    // closing braces, so the new text has to bring them back.
    text.replace(text.find("[]}}"), 4, R"(["new_player_guidance_start"]}})");
    Put(text);
    std::string error;
    ASSERT_TRUE(SaveGameService::TryPrepareLoad(config, error));
    ASSERT_TRUE(SaveGameService::IsGuidanceConsumedInPendingLoad("new_player_guidance_start"));
    // A blank id counts as not consumed, even with a load pending.
    EXPECT_FALSE(SaveGameService::IsGuidanceConsumedInPendingLoad(""));
    ASSERT_TRUE(SaveGameService::TryDeleteSave(config.get(), error));
    EXPECT_FALSE(SaveGameService::HasPendingLoad());
    EXPECT_FALSE(SaveGameService::IsGuidanceConsumedInPendingLoad("new_player_guidance_start"));
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_FALSE(SaveGameService::TryDeleteSave(config.get(), error));
    EXPECT_EQ(error, "No save found");
    // A player who comes into the world now starts a new game.
    Spawn();
    // Zero, not the 10 dollars of the deleted file, so nothing of the prepared load was kept.
    EXPECT_EQ(state->Dollars(), 0);
}

TEST_F(SaveGame, TheGangsProgressionWithItsDrawnTierGoalsSurvivesSaveAndLoad) {
    auto profile = std::make_shared<game::GangsterSpawnProgressionProfile>();
    // Lets kills count without a tracked zone, which this scene does not set up.
    profile->requireKillInsideTrackedZone = false;
    profile->tiers = {{"Street", nullptr, 0, 0}, {"Armed", nullptr, 3, 40}, {"Heavy", nullptr, 5, 60}};
    using Gang = game::GangsterSpawnProgressionSystem;
    Gang::SetProfile(profile);
    // The goal is drawn, so the test knows no more than its lower bound of 3 and keeps the value
    // to compare after the load.
    const int goal = Gang::GetOrCreateGoalForTier(1);
    ASSERT_GE(goal, 3);
    game::SaveGangsterSpawnProgressionData now;
    // Filling the record, changing the kills to 2 and restoring it sets the count without staging
    // any kills, and carries the drawn goals along.
    Gang::FillSaveData(now);
    now.gangsterKillsInTrackedZone = 2;
    Gang::RestoreFromSave(&now);
    // A copy, because the system's own list is started afresh when the profile is set again below.
    const std::vector<int> drawn = Gang::RolledTierGoals();
    ASSERT_FALSE(drawn.empty());
    Spawn();
    ASSERT_TRUE(Save());
    EXPECT_NE(Get().find("\"gangsterKillsInTrackedZone\": 2"), std::string::npos) << Get();

    // The next World: its wanted system hands the profile over again, which starts afresh...
    Despawn();
    // Has to come before the spawn: setting the profile brings the kills to zero and would wipe
    // out what the load restores.
    Gang::SetProfile(profile);
    ASSERT_EQ(Gang::KillCount(), 0);
    // ...and the load brings the kills and the goals drawn before back.
    std::string error;
    ASSERT_TRUE(SaveGameService::TryPrepareLoad(config, error)) << error;
    Spawn();
    EXPECT_EQ(Gang::KillCount(), 2);
    EXPECT_EQ(Gang::RolledTierGoals(), drawn);
    EXPECT_EQ(Gang::NextTierGoal(), goal);
    // Asking for the tier again must return the restored goal. A new draw would change what the
    // player has to reach after each load.
    EXPECT_EQ(Gang::GetOrCreateGoalForTier(1), goal) << "not drawn again";

    // A save without the record starts the progression again.
    Put(FileWithPlayer(R"("dollars": 1)"));
    Load();
    EXPECT_EQ(Gang::KillCount(), 0);
    Gang::ResetDomainState();
}

// Adds a spawned player and a save point in the same scene. UsePoint runs one purchase at a given
// price and leaves just that purchase's notices in messages.
class SavePoint : public SaveGame {
protected:
    void SetUp() override {
        SaveGame::SetUp();
        Spawn();
        point = Create("SavePoint")->AddComponent<game::SavePointInteractable>();
    }
    void UsePoint(int price) {
        // A fresh copy for each use keeps the weapon catalog and file name but confines the price
        // to this call.
        auto c = std::make_shared<SaveGameConfig>(*config);
        c->savePrice = price;
        point->saveConfig = c;
        messages.clear();
        point->Interact(state->GetObject());
    }
    game::SavePointInteractable* point = nullptr;
};

TEST_F(SavePoint, ChargesItsPriceGivesItBackWhenTheSaveFailsAndRefusesTheWantedForFree) {
    // Free: saved at once.
    UsePoint(0);
    EXPECT_EQ(messages, std::vector<std::string>{"Game saved"});
    ASSERT_TRUE(std::filesystem::exists(File()));
    // Otherwise the next check, that nothing was written, would find this file.
    std::filesystem::remove(File());

    // Short of the price: nothing taken, nothing written.
    state->SetMoney(400);
    UsePoint(500);
    // The amount shown is the shortfall: 400 less 500 is -100.
    EXPECT_EQ(messages, std::vector<std::string>{"Not enough cash (-$100)"});
    EXPECT_EQ(state->Dollars(), 400);
    EXPECT_FALSE(std::filesystem::exists(File()));

    // Paid: the money goes before the save, so the file holds the balance after it.
    state->SetMoney(900);
    UsePoint(500);
    // The charge is announced before the save, and 900 less 500 leaves the 400 that the file must
    // hold.
    EXPECT_EQ(messages, (std::vector<std::string>{"-$500", "Game saved"}));
    EXPECT_EQ(state->Dollars(), 400);
    EXPECT_NE(Get().find("\"dollars\": 400"), std::string::npos);

    // A paid save that fails gives the money back.
    FileSystem::SetFailpointForTests(FileSystem::Failpoint::BeforeRename);
    state->SetMoney(900);
    UsePoint(500);
    // No "-$500" appears here, so the charge is announced after the save has succeeded, although
    // the money is taken before it.
    EXPECT_EQ(messages, std::vector<std::string>{"Save failed"});
    EXPECT_EQ(state->Dollars(), 900);
    FileSystem::SetFailpointForTests(FileSystem::Failpoint::None);

    // Wanted: refused before any charge.
    engine::Object* system = Create("WantedSystem");
    // Kept inactive so that the profile is set before the component wakes.
    system->SetActive(false);
    auto* wanted = system->AddComponent<game::WantedSystem>();
    wanted->profile = std::make_shared<game::WantedProfile>();
    system->SetActive(true);
    Frame();
    // Shows that the wanted level set next is what causes the refusal, and not one he already had.
    ASSERT_EQ(wanted->GetWantedLevelFor(&state->GetObject()), game::WantedLevel::None);
    wanted->ForceWantedForPlayer(game::WantedLevel::Arrest);
    ASSERT_EQ(wanted->GetWantedLevelFor(&state->GetObject()), game::WantedLevel::Arrest);
    std::filesystem::remove(File());
    UsePoint(500);
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot save while wanted"});
    EXPECT_EQ(state->Dollars(), 900);
    EXPECT_FALSE(std::filesystem::exists(File()));

    // Someone who is not the player cannot save.
    messages.clear();
    // The object has no player components, so there is no state or inventory to save.
    point->Interact(*Create("Stranger"));
    EXPECT_EQ(messages, std::vector<std::string>{"Save failed"});
}

TEST_F(SavePoint, ThePromptShowsTheLabelAndThePriceWhenThereIsOne) {
    // The label is trimmed, and a blank one becomes "Save Game". The price is added in brackets,
    // with commas between thousands, when it is above zero and set to be shown, so -5 counts as
    // free.
    const struct {
        const char* label;
        int price;
        bool showPrice;
        const char* prompt;
    } cases[] = {
        {"Save Game", 0, true, "Save Game"},      {"Save Game", 1500, true, "Save Game ($1,500)"},
        {"Save Game", 1500, false, "Save Game"},  {"  Diary  ", 0, true, "Diary"},
        {" ", 20, true, "Save Game ($20)"},       {"Save Game", -5, true, "Save Game"},
    };
    for (const auto& c : cases) {
        auto cfg = std::make_shared<SaveGameConfig>();
        cfg->promptLabel = c.label;
        cfg->savePrice = c.price;
        cfg->showPriceInPrompt = c.showPrice;
        point->saveConfig = cfg;
        EXPECT_EQ(point->GetPrompt(), c.prompt) << c.label << " " << c.price;
    }
    // With no config the point falls back to its own prompt text.
    point->saveConfig = nullptr;
    point->prompt = "Checkpoint";
    EXPECT_EQ(point->GetPrompt(), "Checkpoint");
}

}  // namespace
