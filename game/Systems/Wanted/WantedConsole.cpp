/*
 * Gives the console two commands for the player's wanted level and adds a "wanted" section to the
 * state dump. OnEnable registers all three and keeps their handles, and OnDisable uses those
 * handles to remove them. The callbacks capture this component, so they must not outlive it.
 */
#include "game/Systems/Wanted/WantedConsole.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/Core/Console.h"
#include "engine/Core/ConsoleArgs.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/StateDump.h"
#include "game/Systems/Wanted/WantedSystem.h"

namespace game {

void WantedConsole::OnEnable() {
    WantedSystem* w = GetComponent<WantedSystem>();
    // Without a WantedSystem on the same object nothing is registered, and OnDisable then finds no
    // handles to remove.
    if (!w) return;
    wanted_ = w;
    consoleWanted_ = engine::Console::Register("wanted", "wanted [0..4]: show or set the player's wanted level",
                                               [this](const std::vector<std::string>& args) -> std::string {
        // Fetched anew on each call, because the system may be gone by the time the command is
        // typed.
        WantedSystem* w = wanted_.Get();
        if (args.size() > 1) return engine::Console::RefuseArguments("wanted", "takes one level");
        // An empty level has two meanings, told apart by args: no argument asks to show the level,
        // while a failed parse, such as "5", is refused below.
        auto level = args.empty() ? std::optional<long long>() : engine::ParseConsoleInt(args[0], 0, 4);
        if (!args.empty() && !level) {
            return engine::Console::RefuseArguments("wanted", "'" + args[0] + "' is not a level from 0 (None) to 4 (Eliminate3)");
        }
        if (!w || !w->Player()) return engine::Console::Refuse("wanted", "no player in this scene");
        const bool changed = level && w->SetPlayerLevelForDebug(static_cast<WantedLevel>(*level));
        // The level is read back from the system rather than echoed. Typing "wanted 2" when the
        // set call reports no change adds "(unchanged)".
        return engine::Str("wanted level {}{}", WantedLevelName(w->GetWantedLevelFor(w->Player())),
                           level && !changed ? " (unchanged)" : "");
    });
    consoleClear_ = engine::Console::Register("clearwanted", "clearwanted: clear the player's wanted level",
                                              [this](const std::vector<std::string>& args) -> std::string {
        WantedSystem* w = wanted_.Get();
        if (!args.empty()) return engine::Console::RefuseArguments("clearwanted", "takes no arguments");
        if (!w || !w->Player()) return engine::Console::Refuse("clearwanted", "no player in this scene");
        w->ClearWanted(w->Player());
        return "wanted level None";
    });
    dumpProvider_ = engine::StateDump::AddProvider("wanted", [this](engine::DumpValue& root) {
        WantedSystem* w = wanted_.Get();
        if (!w) return;
        auto& d = root["wanted"];
        engine::Object* p = w->Player();
        d["level"] = WantedLevelName(w->GetWantedLevelFor(p));
        d["heat"] = w->GetEliminateHeat(p);
        d["arrestProgress"] = w->GetArrestProgress(p);
        d["offenders"] = static_cast<unsigned long>(w->TrackedOffenderCount());
        d["observers"] = static_cast<unsigned long>(w->ObserverCount());
        d["pursuitOfficers"] = w->LivePursuitCopCount();
        d["lastPursuitSpawnTime"] = w->LastPursuitSpawnTime();
    });
}

void WantedConsole::OnDisable() {
    if (consoleWanted_) engine::Console::Unregister(consoleWanted_);
    if (consoleClear_) engine::Console::Unregister(consoleClear_);
    if (dumpProvider_) engine::StateDump::RemoveProvider(dumpProvider_);
    // Zero marks a handle as unused, so a second OnDisable removes nothing twice.
    consoleWanted_ = consoleClear_ = dumpProvider_ = 0;
}

}  // namespace game
