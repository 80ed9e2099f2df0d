/*
 * Binds the developer console to one player. RegisterPlayerConsoleCommands passes each handler
 * through Add, which wraps it so the player is looked up again on every run, and keeps the
 * returned ids in Registered under the player's address. UnregisterPlayerConsoleCommands uses
 * those ids to take the commands away again. A handler checks its arguments first, then the
 * player's state, and only then acts, so a refused command changes nothing; the reply is either a
 * refusal or the resulting state.
 */
#include "game/Player/PlayerConsole.h"

#include <functional>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Core/Console.h"
#include "engine/Core/ConsoleArgs.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "game/Player/PlayerState.h"
#include "game/Core/IWantedLevels.h"

namespace game {
namespace {

// The ids of the registered commands, grouped by player. The pointer serves only as a key and is
// not dereferenced through the map. Being a function-local static, the map is built on first use,
// whatever the order of static initialisation.
std::map<const PlayerState*, std::vector<int>>& Registered() {
    static std::map<const PlayerState*, std::vector<int>> r;
    return r;
}

// The refusal text in Amount spells this limit out in digits, so the two have to change together.
constexpr float MaxAmount = 1000000.0f;
// The largest 32-bit int. The money command accepts the same limit with a minus sign, so the
// negated value still fits an int; -2147483648 would not, and is refused.
constexpr long long MaxDollars = 2147483647LL;

// Matches the whole word without regard to case, so "Fall" and "FALL" both give DamageType::Fall,
// while a shortened "expl" gives nullopt.
std::optional<DamageType> ParseType(const std::string& s) {
    static const std::pair<const char*, DamageType> names[] = {{"bullet", DamageType::Bullet},
                                                               {"melee", DamageType::Melee},
                                                               {"collision", DamageType::Collision},
                                                               {"explosion", DamageType::Explosion},
                                                               {"fall", DamageType::Fall}};
    std::string lower;
    // std::tolower is undefined for negative values other than EOF, which a plain char may hold,
    // hence the cast to unsigned char.
    for (char c : s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& [n, t] : names) {
        if (lower == n) return t;
    }
    return std::nullopt;
}

std::string Vitals(const PlayerState& p) {
    return engine::Str("health {} armor {} money ${} mode {}", p.Health(), p.Armor(), p.Dollars(), PlayerModeName(p.Mode()));
}

// Why the player cannot be acted on now, or "" when he can.
std::string Unavailable(const PlayerState& p) {
    // Death is tested first, so a player who is both dead and in the recovery flow is reported as
    // dead.
    if (!p.IsAlive()) return "not while dead";
    if (p.IsRecoveryFlowActive()) return "not while arrested";
    return {};
}

// The amount of heal, armor and damage: one finite number from 0 to MaxAmount.
std::optional<float> Amount(const char* name, const std::vector<std::string>& a, size_t maxArgs, std::string& refusal) {
    // On failure the result is empty and refusal holds the reply to return; on success refusal is
    // left alone. Only a[0] is parsed here, so a command that allows a second argument must check
    // that one itself.
    if (a.empty() || a.size() > maxArgs) {
        refusal = engine::Console::RefuseArguments(name, a.empty() ? "needs an amount" : "takes fewer arguments");
        return std::nullopt;
    }
    auto v = engine::ParseConsoleFloat(a[0], 0.0f, MaxAmount);
    if (!v) refusal = engine::Console::RefuseArguments(name, "'" + a[0] + "' is not an amount from 0 to 1000000");
    return v;
}

using PlayerCommand = std::function<std::string(PlayerState&, const std::vector<std::string>&)>;

// A command on the player that stays registered while the player exists.
int Add(engine::Ref<PlayerState> ref, const char* name, const char* help, PlayerCommand run) {
    // The reference is captured rather than a plain pointer, so a command run after the player is
    // gone gets a refusal. The name is captured as a bare pointer and must outlive the
    // registration, which the string literals passed below do.
    return engine::Console::Register(name, help, [ref, name, run](const std::vector<std::string>& a) -> std::string {
        PlayerState* p = ref.Get();
        if (!p) return engine::Console::Refuse(name, "no player in this scene");
        return run(*p, a);
    });
}

}  // namespace

void RegisterPlayerConsoleCommands(PlayerState& player) {
    engine::Ref<PlayerState> ref(&player);
    // Creates the entry on first use. References into a std::map stay valid when other entries are
    // added, so ids can be used throughout the function.
    auto& ids = Registered()[&player];
    ids.push_back(Add(ref, "damage", "damage <amount> [bullet|melee|collision|explosion|fall]: hurt the player",
                      [](PlayerState& p, const std::vector<std::string>& a) -> std::string {
                          std::string refusal;
                          auto amount = Amount("damage", a, 2, refusal);
                          if (!amount) return refusal;
                          DamageInfo info;
                          info.amount = *amount;
                          // The type when none is given: "damage 25" is a bullet hit of 25,
                          // "damage 25 fall" a fall of 25.
                          info.type = DamageType::Bullet;
                          if (a.size() > 1) {
                              auto t = ParseType(a[1]);
                              if (!t) return engine::Console::RefuseArguments("damage", "unknown damage type '" + a[1] + "'");
                              info.type = *t;
                          }
                          // Only death refuses here, as in heal and armor; unlike faction, kill
                          // and arrest, these three also run during the recovery flow.
                          if (!p.IsAlive()) return engine::Console::Refuse("damage", "not while dead");
                          info.hitPoint = p.GetTransform().Position();
                          p.ApplyDamage(info);
                          return Vitals(p);
                      }));
    // With no return type written, the lambda's returns must all have one type, std::string;
    // returning a string literal directly would not compile beside the others.
    ids.push_back(Add(ref, "heal", "heal <n>: heal the player", [](PlayerState& p, const std::vector<std::string>& a) {
        std::string refusal;
        auto amount = Amount("heal", a, 1, refusal);
        if (!amount) return refusal;
        if (!p.IsAlive()) return engine::Console::Refuse("heal", "not while dead");
        p.Heal(*amount);
        return Vitals(p);
    }));
    ids.push_back(Add(ref, "armor", "armor <n>: add armor", [](PlayerState& p, const std::vector<std::string>& a) {
        std::string refusal;
        auto amount = Amount("armor", a, 1, refusal);
        if (!amount) return refusal;
        if (!p.IsAlive()) return engine::Console::Refuse("armor", "not while dead");
        p.AddArmor(*amount);
        return Vitals(p);
    }));
    ids.push_back(Add(ref, "money", "money [n]: add (or with a minus sign spend) dollars; without n show them",
                      [](PlayerState& p, const std::vector<std::string>& a) -> std::string {
                          // Showing or changing money does not depend on the player being alive.
                          if (a.empty()) return Vitals(p);
                          if (a.size() > 1) return engine::Console::RefuseArguments("money", "takes one whole number");
                          auto v = engine::ParseConsoleInt(a[0], -MaxDollars, MaxDollars);
                          if (!v) {
                              return engine::Console::RefuseArguments("money", "'" + a[0] + "' is not a whole number of dollars within " +
                                                                                   std::to_string(MaxDollars));
                          }
                          // The sign picks the operation: "money 50" adds 50, "money -50" tries to
                          // spend 50, and 0 goes through AddMoney.
                          if (*v >= 0) {
                              p.AddMoney(static_cast<int>(*v));
                          } else if (!p.TrySpendMoney(static_cast<int>(-*v))) {
                              return engine::Console::Refuse("money", "not enough money; " + Vitals(p));
                          }
                          return Vitals(p);
                      }));
    ids.push_back(Add(ref, "faction", "faction [civilian|gang|police]: show the player's faction, or join one (the join rules apply)",
                      [](PlayerState& p, const std::vector<std::string>& a) -> std::string {
                          if (a.empty()) return NpcFactionName(p.Faction());
                          if (a.size() > 1) return engine::Console::RefuseArguments("faction", "takes one faction");
                          std::string lower;
                          for (char c : a[0]) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                          // Stays Civilian only when the word is "civilian"; any other unmatched
                          // word is refused below.
                          NpcFaction wanted = NpcFaction::Civilian;
                          if (lower == "gang") wanted = NpcFaction::Gang;
                          else if (lower == "police") wanted = NpcFaction::Police;
                          else if (lower != "civilian")
                              return engine::Console::RefuseArguments("faction", "unknown faction '" + a[0] + "'");
                          if (std::string why = Unavailable(p); !why.empty()) return engine::Console::Refuse("faction", why);
                          // Asking for the current faction succeeds without calling JoinFaction,
                          // so the join rules are not consulted.
                          if (p.Faction() == wanted) return NpcFactionName(wanted);
                          if (!p.JoinFaction(wanted)) {
                              // JoinFaction reports only failure, so the reason is worked out
                              // afterwards: if joining is still available, a refusal by the police
                              // is put down to being wanted; otherwise the one join per life is
                              // named.
                              return engine::Console::Refuse("faction", wanted == NpcFaction::Police && p.FactionJoinAvailable()
                                                                            ? "the police take nobody who is wanted"
                                                                            : "a faction can be joined only once per life");
                          }
                          return NpcFactionName(p.Faction());
                      }));
    ids.push_back(Add(ref, "kill", "kill: the player dies (the death sequence plays)",
                      [](PlayerState& p, const std::vector<std::string>& a) -> std::string {
                          if (!a.empty()) return engine::Console::RefuseArguments("kill", "takes no arguments");
                          if (std::string why = Unavailable(p); !why.empty()) return engine::Console::Refuse("kill", why);
                          // A lethal hit from behind, so the body falls forwards (in front of the
                          // death camera) and the vitals read as dead; while the player is briefly
                          // immune after a recovery he dies without it.
                          DamageInfo lethal;
                          // One more than health and armor together: with health 80 and armor 50
                          // the hit is 131.
                          lethal.amount = p.Health() + p.Armor() + 1.0f;
                          lethal.hitPoint = p.GetTransform().Position() + engine::Vec3(0.0f, 1.2f, 0.0f);
                          lethal.hitNormal = p.GetTransform().Forward();
                          lethal.impulse = 40.0f;
                          p.ApplyDamage(lethal);
                          // Die runs only if the hit left the player alive, so a death already
                          // begun by ApplyDamage is not started twice.
                          if (p.IsAlive()) p.Die();
                          return Vitals(p);
                      }));
    ids.push_back(Add(ref, "arrest", "arrest: the police arrest the player (released where the wanted system releases him)",
                      [](PlayerState& p, const std::vector<std::string>& a) -> std::string {
                          if (!a.empty()) return engine::Console::RefuseArguments("arrest", "takes no arguments");
                          if (std::string why = Unavailable(p); !why.empty()) {
                              // Unavailable has just two reasons, so a player who is alive here
                              // must be in the recovery flow.
                              return engine::Console::Refuse("arrest", p.IsAlive() ? "already arrested" : why);
                          }
                          // The same road as an arrest the police complete: the wanted system's
                          // release point, its arrest event and the level cleared.
                          engine::Object* point = nullptr;
                          if (IWantedLevels* w = IWantedLevels::Current()) {
                              // Fetched before ArrestTarget, so the reply names the release point
                              // as it stood before the arrest changed anything.
                              point = w->PlayerArrestPoint();
                              w->ArrestTarget(&p.GetObject());
                          } else {
                              point = IWantedLevels::FindArrestPoint(p.GetScene());
                              // The point may be null when the scene has none; the reply then says
                              // the release was on the spot.
                              p.ArrestAt(point);
                          }
                          if (!point) return "arrested; released on the spot";
                          const engine::Vec3 at = point->GetTransform().Position();
                          return engine::Str("arrested; released at {} ({} {} {})", point->Name(), at.x, at.y, at.z);
                      }));
}

void UnregisterPlayerConsoleCommands(PlayerState& player) {
    // find is used because operator[] would create an entry. A player with no commands registered,
    // or a second call, does nothing.
    auto it = Registered().find(&player);
    if (it == Registered().end()) return;
    // The ids live inside the map entry, so they are used up before the entry is erased.
    for (int id : it->second) engine::Console::Unregister(id);
    Registered().erase(it);
}

}  // namespace game
