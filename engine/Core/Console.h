#pragma once
// The developer console: named commands registered by systems, run from the in-game console,
// from scripts and from `--exec`. A command gets its arguments split on spaces (double quotes
// group words) and returns the text it prints. Unknown commands answer with a clear message.
//
// Every answer says what happened. A command that cannot do what it was asked returns
// Refuse (it cannot run now: "give: not while dead") or RefuseArguments (arguments it does not
// take or values it cannot use, followed by its usage line); the answer is then marked as
// refused. A command whose owner has gone (its component disabled or its scene unloaded) stays
// known by name and answers that it is not available here, never "Unknown command". Commands
// on one line run in order, each seeing what the ones before it did.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Console {
public:
    using Handler = std::function<std::string(const std::vector<std::string>& args)>;

    // Registering a name again replaces the command. Returns an id for Unregister. The help
    // text is "usage: what it does" ("heal <n>: heal the player"); the part before the first
    // ": " is the usage line.
    static int Register(std::string name, std::string help, Handler handler);
    // The command stays known (its name answers "not available here") until registered again.
    static void Unregister(int id);
    // A command that can run now.
    static bool Has(std::string_view name);

    // What a command answers when it cannot run now: "name: reason".
    static std::string Refuse(std::string_view name, std::string_view reason);
    // What it answers to arguments it does not take: "name: reason" and its usage line.
    static std::string RefuseArguments(std::string_view name, std::string_view reason);
    // "usage: <usage line>" of a registered command ("" when unknown).
    static std::string Usage(std::string_view name);

    // One command of a line and its answer.
    struct Result {
        std::string command;  // as typed, without the ';' and the spaces around it
        std::string output;
        bool refused = false;  // unknown, not available, or refused by the command
    };
    // Runs one command line; several commands may be separated by ';'. Each is logged as
    // "[Console] > ..." with its output.
    static std::vector<Result> Run(std::string_view line);
    // Run, with the outputs joined by line breaks.
    static std::string Execute(std::string_view line);
    static std::vector<std::string> Split(std::string_view line);
    static std::vector<std::string> History();

    // Drops every command except the built-in ones (tests).
    static void Reset();
};

}  // namespace engine
