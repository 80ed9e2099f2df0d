/*
 * Converts a saved game between its records in memory and JSON text, and stamps the current time
 * as text. On the way in, the text is parsed once into a tree, and small readers pull members out
 * of it, each turning a bad member into an absent value so that one damaged field does not lose
 * the whole save. On the way out, an insertion-ordered tree is filled in file order and then
 * printed. Nothing is shared between calls, and the records own their data, so the tree can go
 * once reading ends.
 */
#include "game/Systems/Save/SaveGameData.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/Core/NumberText.h"

namespace game {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
constexpr std::int32_t IntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t IntMax = std::numeric_limits<std::int32_t>::max();

// Looks a member up without throwing or inserting. Null stands for both a non-object parent and a
// missing name, and the readers below accept null, so calls can be nested without checks between
// them. The pointer refers into the parsed tree and is valid only while that tree lives. A JSON
// null member is found and returned; the readers' type tests then reject it.
const Json* Member(const Json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// A whole number in value (5 and 5.0; not 5.5, not a boolean or a string), clamped into lo..hi.
std::optional<std::int32_t> ReadInt(const Json* v, std::int32_t lo = IntMin, std::int32_t hi = IntMax) {
    if (!v) return std::nullopt;
    // Tested before the signed case because the library's integer test is also true for unsigned
    // values. Read as signed, a value above the 64-bit signed maximum would turn negative and
    // clamp to the wrong end. 3000000000 takes this branch and becomes 2147483647.
    if (v->is_number_unsigned()) {
        const std::uint64_t u = v->get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(hi) ? hi : std::max(lo, static_cast<std::int32_t>(u));
    }
    if (v->is_number_integer()) {
        const std::int64_t i = v->get<std::int64_t>();
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(i, lo, hi));
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // Infinity has to be rejected on its own, since truncating it gives the same value back.
        // 5.5 truncates to 5 and is refused, while 5.0 goes on.
        if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
        // The bounds are compared as doubles before the cast, because converting a double outside
        // the integer's range is undefined behaviour. 1e12 returns the upper bound here.
        if (d <= static_cast<double>(lo)) return lo;
        if (d >= static_cast<double>(hi)) return hi;
        return static_cast<std::int32_t>(d);
    }
    return std::nullopt;
}

// A number that is finite as the float the game holds.
std::optional<float> ReadFloat(const Json* v) {
    // Integers pass too, so a health written as 100 reads as 100.0.
    if (!v || !v->is_number()) return std::nullopt;
    const float f = static_cast<float>(v->get<double>());
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::optional<std::string> ReadString(const Json* v) {
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

// True for the empty string as well, as no character contradicts it. Only ASCII white space
// counts.
bool IsBlank(const std::string& s) {
    for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
    }
    return true;
}

// Unusable entries are dropped one by one and the rest keep their order, duplicates included. With
// skipBlank, ["a", 7, " ", "b"] gives a and b. A missing or non-array value gives an empty list.
std::vector<std::string> ReadStrings(const Json* v, bool skipBlank) {
    std::vector<std::string> out;
    if (!v || !v->is_array()) return out;
    for (const Json& e : *v) {
        if (!e.is_string()) continue;
        std::string s = e.get<std::string>();
        if (skipBlank && IsBlank(s)) continue;
        out.push_back(std::move(s));
    }
    return out;
}

// All or nothing: one unreadable coordinate makes the whole vector absent, so a position is never
// half applied.
std::optional<SaveVector3> ReadVector(const Json* v) {
    if (!v || !v->is_object()) return std::nullopt;
    auto x = ReadFloat(Member(*v, "x")), y = ReadFloat(Member(*v, "y")), z = ReadFloat(Member(*v, "z"));
    if (!x || !y || !z) return std::nullopt;
    return SaveVector3{*x, *y, *z};
}

std::optional<SaveQuaternion> ReadQuaternion(const Json* v) {
    if (!v || !v->is_object()) return std::nullopt;
    auto x = ReadFloat(Member(*v, "x")), y = ReadFloat(Member(*v, "y")), z = ReadFloat(Member(*v, "z")),
         w = ReadFloat(Member(*v, "w"));
    if (!x || !y || !z || !w) return std::nullopt;
    // A zero or huge rotation passes the finiteness test; only a usable direction is applied.
    const double n = std::sqrt(double(*x) * *x + double(*y) * *y + double(*z) * *z + double(*w) * *w);
    // The length is summed in double because a component of 1e30 squared would overflow a float. A
    // rotation of (0, 0, 0, 2) has length 2 and is returned as (0, 0, 0, 1).
    if (!std::isfinite(n) || n < 1e-6) return std::nullopt;
    return SaveQuaternion{float(*x / n), float(*y / n), float(*z / n), float(*w / n)};
}

// Needs no failure result: every member is optional, so an empty object gives a player with
// nothing to apply.
SavePlayerData ReadPlayer(const Json& p) {
    SavePlayerData out;
    out.position = ReadVector(Member(p, "position"));
    out.rotation = ReadQuaternion(Member(p, "rotation"));
    out.dollars = ReadInt(Member(p, "dollars"));
    out.health = ReadFloat(Member(p, "health"));
    out.armor = ReadFloat(Member(p, "armor"));
    out.faction = ReadInt(Member(p, "faction"));
    out.currentWeaponId = ReadString(Member(p, "currentWeaponId"));
    if (const Json* list = Member(p, "weapons"); list && list->is_array()) {
        for (const Json& w : *list) {
            if (!w.is_object()) continue;
            auto id = ReadString(Member(w, "weaponId"));
            if (!id) continue;
            // A weapon needs a string id but not its ammo: a missing count stays absent, while a
            // negative one is raised to 0.
            out.weapons.push_back({std::move(*id), ReadInt(Member(w, "ammoInMag"), 0), ReadInt(Member(w, "ammoReserve"), 0)});
        }
    }
    return out;
}

std::optional<SaveGangsterSpawnProgressionData> ReadProgression(const Json* v) {
    if (!v || !v->is_object()) return std::nullopt;
    SaveGangsterSpawnProgressionData out;
    // Unlike the player's members, these fall back to fixed values, so a present object always
    // yields a full record. The kill count and tier index are at least 0; the next goal is at
    // least -1, which is also its value when absent.
    out.gangsterKillsInTrackedZone = ReadInt(Member(*v, "gangsterKillsInTrackedZone"), 0).value_or(0);
    out.currentTierIndex = ReadInt(Member(*v, "currentTierIndex"), 0).value_or(0);
    out.nextTierGoal = ReadInt(Member(*v, "nextTierGoal"), -1).value_or(-1);
    if (const Json* goals = Member(*v, "rolledTierGoals"); goals && goals->is_array()) {
        for (const Json& g : *goals) {
            // An unreadable goal is left out rather than replaced, so the goals after it move up
            // one index.
            if (auto i = ReadInt(&g)) out.rolledTierGoals.push_back(*i);
        }
    }
    return out;
}

template <class T>
OrderedJson OrNull(const std::optional<T>& v) {
    return v ? OrderedJson(*v) : OrderedJson(nullptr);
}

// The float as the double with the fewest digits that reads back as the same float, so the file
// says 0.1 rather than 0.10000000149011612. Non-finite values become null.
OrderedJson Number(float f) {
    if (!std::isfinite(f)) return nullptr;
    // The engine's own shortest form: the browser's standard library has no float to_chars.
    double d = 0;
    // If the short text does not parse back, the plain widening is used: it has more digits but is
    // exactly the same value.
    if (engine::ParseNumber(engine::ShortestNumberText(f, true), d) != engine::NumberParse::Ok) {
        return static_cast<double>(f);
    }
    return d;
}

// An object of named numbers, in the order given.
OrderedJson WriteNumbers(std::initializer_list<std::pair<const char*, float>> members) {
    OrderedJson j = OrderedJson::object();
    for (const auto& [name, value] : members) j[name] = Number(value);
    return j;
}

OrderedJson WriteVector(const SaveVector3& v) { return WriteNumbers({{"x", v.x}, {"y", v.y}, {"z", v.z}}); }

OrderedJson WriteQuaternion(const SaveQuaternion& q) {
    return WriteNumbers({{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}});
}

}  // namespace

namespace SaveGameJson {

// Builds the tree in the order the members must appear, since the ordered JSON type prints them as
// inserted; moving an assignment moves the member in the file.
std::string Write(const SaveGameData& data) {
    OrderedJson root = OrderedJson::object();
    root["version"] = data.version;
    root["savedAtUtc"] = data.savedAtUtc;
    root["sceneName"] = data.sceneName;
    if (data.player) {
        const SavePlayerData& p = *data.player;
        OrderedJson player = OrderedJson::object();
        player["position"] = p.position ? WriteVector(*p.position) : OrderedJson(nullptr);
        player["rotation"] = p.rotation ? WriteQuaternion(*p.rotation) : OrderedJson(nullptr);
        player["dollars"] = OrNull(p.dollars);
        player["health"] = p.health ? Number(*p.health) : OrderedJson(nullptr);
        player["armor"] = p.armor ? Number(*p.armor) : OrderedJson(nullptr);
        player["faction"] = OrNull(p.faction);
        // An absent weapon id is written as an empty string, and absent ammo below as 0, so both
        // read back as present values.
        player["currentWeaponId"] = p.currentWeaponId.value_or("");
        OrderedJson weapons = OrderedJson::array();
        for (const SaveWeaponState& w : p.weapons) {
            OrderedJson e = OrderedJson::object();
            e["weaponId"] = w.weaponId;
            e["ammoInMag"] = w.ammoInMag.value_or(0);
            e["ammoReserve"] = w.ammoReserve.value_or(0);
            weapons.push_back(std::move(e));
        }
        player["weapons"] = std::move(weapons);
        root["player"] = std::move(player);
    } else {
        // Read refuses a file with a null player, so data written without one cannot be loaded
        // again.
        root["player"] = nullptr;
    }
    OrderedJson garage = OrderedJson::object();
    garage["vehicleIds"] = data.garage.vehicleIds;
    root["garage"] = std::move(garage);
    // Without mission data this stays an empty object, which reads back as a mission record with
    // no progression and no ids.
    OrderedJson missions = OrderedJson::object();
    if (data.missions) {
        if (const auto& g = data.missions->gangsterSpawnProgression) {
            OrderedJson progression = OrderedJson::object();
            progression["gangsterKillsInTrackedZone"] = g->gangsterKillsInTrackedZone;
            progression["currentTierIndex"] = g->currentTierIndex;
            progression["nextTierGoal"] = g->nextTierGoal;
            progression["rolledTierGoals"] = g->rolledTierGoals;
            missions["gangsterSpawnProgression"] = std::move(progression);
        } else {
            missions["gangsterSpawnProgression"] = nullptr;
        }
        missions["guidanceConsumedIds"] = data.missions->guidanceConsumedIds;
    }
    root["missions"] = std::move(missions);
    // Texts that are not valid UTF-8 are written with replacement characters rather than failing.
    return root.dump(2, ' ', false, OrderedJson::error_handler_t::replace) + "\n";
}

// Only the three failures below reject a file; any other problem costs just the member concerned.
// The reason text is left untouched on success.
std::optional<SaveGameData> Read(std::string_view text, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return std::nullopt;
    };
    // With exceptions turned off, a syntax error gives a discarded value, which has to be tested
    // before anything else is read from the root.
    Json root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return fail("it is not JSON (empty or cut short?)");
    if (!root.is_object()) return fail("it is not a JSON object");
    const Json* player = Member(root, "player");
    if (!player || !player->is_object()) return fail("it has no player object");
    SaveGameData out;
    // A missing or unreadable version counts as the current one; no version is rejected here.
    out.version = ReadInt(Member(root, "version")).value_or(SaveGameData::CurrentVersion);
    out.savedAtUtc = ReadString(Member(root, "savedAtUtc")).value_or("");
    out.sceneName = ReadString(Member(root, "sceneName")).value_or("");
    out.player = ReadPlayer(*player);
    // A garage that is not an object needs no test of its own: the member lookup returns null and
    // the id list comes out empty.
    if (const Json* garage = Member(root, "garage")) out.garage.vehicleIds = ReadStrings(Member(*garage, "vehicleIds"), true);
    if (const Json* missions = Member(root, "missions"); missions && missions->is_object()) {
        SaveMissionData m;
        m.gangsterSpawnProgression = ReadProgression(Member(*missions, "gangsterSpawnProgression"));
        m.guidanceConsumedIds = ReadStrings(Member(*missions, "guidanceConsumedIds"), true);
        out.missions = std::move(m);
    }
    return out;
}

std::string UtcNowIso8601() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Ticks of 100 ns within the second: the seven fractional digits.
    const auto ticks = duration_cast<nanoseconds>(now.time_since_epoch()).count() % 1000000000 / 100;
    std::tm utc{};
    // Fills the caller's own structure instead of the static one that plain gmtime shares between
    // calls.
    gmtime_r(&seconds, &utc);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long long>(ticks < 0 ? 0 : ticks));
    return buf;
}

}  // namespace SaveGameJson

}  // namespace game
