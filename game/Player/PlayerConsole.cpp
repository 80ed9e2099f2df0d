/*
 * Gives the developer console commands that damage, heal, armor, pay, kill or arrest one player. A
 * handler resolves its reference to the player, checks the arguments, calls PlayerState and
 * answers with a line of text, usually the resulting vitals. Bad input is answered with a message
 * and changes nothing. The ids from registration are kept per player, so unregistering has to be
 * given the same player object.
 */
#include "game/Player/PlayerConsole.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Core/Console.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/Wanted/WantedSystem.h"

namespace game {
namespace {

// Built on first use, so it does not depend on the initialisation order of other statics. The
// player's address serves purely as a lookup key and is not followed.
std::map<const PlayerState*, std::vector<int>>& Registered() {
    static std::map<const PlayerState*, std::vector<int>> r;
    return r;
}

std::optional<float> ParseAmount(const std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(args[0].c_str(), &end);
    // The whole argument must be one number. Text without digits leaves end at the start, "12abc"
    // leaves it on the a, and "1e50" sets errno because it overflows a float. The words inf and
    // nan do parse, which is why the finite test is there. Negative amounts pass.
    if (errno != 0 || end == args[0].c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<DamageType> ParseType(const std::string& s) {
    static const std::pair<const char*, DamageType> names[] = {{"bullet", DamageType::Bullet},
                                                               {"melee", DamageType::Melee},
                                                               {"collision", DamageType::Collision},
                                                               {"explosion", DamageType::Explosion},
                                                               {"fall", DamageType::Fall}};
    std::string lower;
    // tolower is undefined for negative values other than EOF, and a plain char may be negative
    // for non-ASCII input, hence the cast to unsigned char.
    for (char c : s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& [n, t] : names) {
        if (lower == n) return t;
    }
    return std::nullopt;
}

std::string Vitals(const PlayerState& p) {
    return engine::Str("health {} armor {} money ${} mode {}", p.Health(), p.Armor(), p.Dollars(), PlayerModeName(p.Mode()));
}

}  // namespace

void RegisterPlayerConsoleCommands(PlayerState& player) {
    // The handlers capture this reference by value and resolve it on each call, so they can answer
    // when no player is left instead of using a stale address.
    engine::Ref<PlayerState> ref(&player);
    auto& ids = Registered()[&player];
    ids.push_back(engine::Console::Register(
        "damage", "damage <amount> [bullet|melee|collision|explosion|fall]: hurt the player",
        [ref](const std::vector<std::string>& a) -> std::string {
            PlayerState* p = ref.Get();
            if (!p) return "no player";
            auto amount = ParseAmount(a);
            if (!amount) return "damage takes an amount";
            DamageInfo info;
            info.amount = *amount;
            info.type = DamageType::Bullet;
            if (a.size() > 1) {
                auto t = ParseType(a[1]);
                // An unknown type is refused before any damage is done; it does not fall back to
                // the bullet type used when the argument is left out.
                if (!t) return "unknown damage type '" + a[1] + "'";
                info.type = *t;
            }
            info.hitPoint = p->GetTransform().Position();
            p->ApplyDamage(info);
            return Vitals(*p);
        }));
    ids.push_back(engine::Console::Register("heal", "heal <n>: heal the player",
                                            [ref](const std::vector<std::string>& a) -> std::string {
                                                PlayerState* p = ref.Get();
                                                auto amount = ParseAmount(a);
                                                if (!p || !amount) return "heal takes an amount";
                                                p->Heal(*amount);
                                                return Vitals(*p);
                                            }));
    ids.push_back(engine::Console::Register("armor", "armor <n>: add armor",
                                            [ref](const std::vector<std::string>& a) -> std::string {
                                                PlayerState* p = ref.Get();
                                                auto amount = ParseAmount(a);
                                                if (!p || !amount) return "armor takes an amount";
                                                p->AddArmor(*amount);
                                                return Vitals(*p);
                                            }));
    ids.push_back(engine::Console::Register(
        "money", "money <n>: add (or with a minus sign spend) dollars", [ref](const std::vector<std::string>& a) -> std::string {
            PlayerState* p = ref.Get();
            if (!p) return "no player";
            // Without an argument the command only reports the current vitals.
            if (a.empty()) return Vitals(*p);
            char* end = nullptr;
            errno = 0;
            long long v = std::strtoll(a[0].c_str(), &end, 10);
            // Text beyond the range of long long sets errno and is refused here, while smaller
            // numbers that exceed an int are limited below.
            if (errno != 0 || *end != '\0' || end == a[0].c_str()) return "money takes a whole number";
            // The lower bound is one above the smallest int so that negating it still fits. An
            // input of -5000000000 becomes -2147483647 and is spent as 2147483647.
            v = std::clamp<long long>(v, -2147483647LL, 2147483647LL);
            if (v >= 0) {
                p->AddMoney(static_cast<int>(v));
            } else if (!p->TrySpendMoney(static_cast<int>(-v))) {
                // The spend was refused, and the vitals show how much money there is.
                return "not enough money; " + Vitals(*p);
            }
            return Vitals(*p);
        }));
    ids.push_back(engine::Console::Register(
        "kill", "kill: the player dies (the death sequence plays)", [ref](const std::vector<std::string>&) -> std::string {
            PlayerState* p = ref.Get();
            if (!p) return "no player";
            // Both tests are needed: an arrested player can still be alive while his recovery
            // runs, and a second death must not start on top of it.
            if (!p->IsAlive() || p->IsRecoveryFlowActive()) return "the player is already dead or arrested";
            // A lethal hit from behind, so the body falls forwards (in front of the death camera)
            // and the vitals read as dead; while the player is briefly immune after a recovery he
            // dies without it.
            DamageInfo lethal;
            // One point more than health and armor together, so armor cannot absorb the hit. With
            // 100 health and 50 armor the amount is 151.
            lethal.amount = p->Health() + p->Armor() + 1.0f;
            lethal.hitPoint = p->GetTransform().Position() + engine::Vec3(0.0f, 1.2f, 0.0f);
            lethal.hitNormal = p->GetTransform().Forward();
            lethal.impulse = 40.0f;
            p->ApplyDamage(lethal);
            if (p->IsAlive()) p->Die();
            return Vitals(*p);
        }));
    ids.push_back(engine::Console::Register(
        "arrest", "arrest: the police arrest the player (released at the police arrest point)",
        [ref](const std::vector<std::string>&) -> std::string {
            PlayerState* p = ref.Get();
            if (!p) return "no player";
            if (!p->IsAlive() || p->IsRecoveryFlowActive()) return "the player is already dead or arrested";
            engine::Scene& scene = p->GetScene();
            engine::Object* point = scene.FindObject("PoliceArrestPoint");
            // The second name is tried only when the first is not in the scene. If neither exists,
            // the null pointer is passed on to ArrestAt and the reply names no release point.
            if (!point) point = scene.FindObject("ArrestPoint");
            p->ArrestAt(point);
            // As after a completed arrest, the wanted system clears the level right away.
            if (WantedSystem* w = WantedSystem::Instance()) w->ClearWanted(&p->GetObject());
            return point ? "arrested; released at " + point->Name() : "arrested; released on the spot";
        }));
}

void UnregisterPlayerConsoleCommands(PlayerState& player) {
    auto it = Registered().find(&player);
    // A player without registered commands is ignored, so a second call does nothing.
    if (it == Registered().end()) return;
    // The ids live in the map entry, so the commands are removed before the entry is erased.
    for (int id : it->second) engine::Console::Unregister(id);
    Registered().erase(it);
}

}  // namespace game
