/*
 * Runs text commands through a table of named handlers and returns what they print. Execute cuts
 * the line at semicolons; RunOne splits each piece into words, finds the handler by the first and
 * passes it the rest. The commands, the history and the id counter live in one shared static
 * state.
 */
#include "engine/Core/Console.h"

#include <map>

#include "engine/Core/Log.h"

namespace engine {
namespace {
struct Command {
    int id;
    std::string help;
    Console::Handler handler;
};
struct State {
    std::map<std::string, Command, std::less<>> commands;
    std::vector<std::string> history;
    int nextId = 1;
};
// Built on first use, so commands can be registered during static initialisation.
State& S() {
    static State s;
    return s;
}
constexpr size_t MaxHistory = 100;

std::string RunOne(std::string_view line) {
    auto args = Console::Split(line);
    if (args.empty()) return {};
    std::string name = args.front();
    args.erase(args.begin());
    // Checked before the table, so a registered command of this name cannot replace it.
    if (name == "help") {
        std::string out = "Commands:";
        for (auto& [n, c] : S().commands) out += "\n  " + n + " - " + c.help;
        return out;
    }
    auto it = S().commands.find(name);
    if (it == S().commands.end()) return "Unknown command '" + name + "'. Type 'help' for the list.";
    Console::Handler handler = it->second.handler;  // a handler may unregister itself
    return handler(args);
}
}  // namespace

int Console::Register(std::string name, std::string help, Handler handler) {
    int id = S().nextId++;
    // A repeated name replaces the earlier command. The old id then matches nothing, so
    // unregistering it leaves the new command in place.
    S().commands[std::move(name)] = Command{id, std::move(help), std::move(handler)};
    return id;
}

void Console::Unregister(int id) {
    std::erase_if(S().commands, [id](const auto& p) { return p.second.id == id; });
}

bool Console::Has(std::string_view name) { return name == "help" || S().commands.count(name) > 0; }

std::vector<std::string> Console::Split(std::string_view line) {
    std::vector<std::string> out;
    std::string cur;
    // Records that a word has begun, even an empty one: say "a b" "" gives say, a b and an empty
    // argument.
    bool quoted = false, any = false;
    for (char ch : line) {
        if (ch == '"') {
            quoted = !quoted;
            any = true;
        } else if ((ch == ' ' || ch == '\t') && !quoted) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += ch;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

std::string Console::Execute(std::string_view line) {
    std::string all;
    size_t start = 0;
    // Equality is allowed so that an empty line or a trailing semicolon yields one last empty
    // piece, which does nothing.
    while (start <= line.size()) {
        size_t semi = line.find(';', start);
        std::string_view part = line.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
        std::string out = RunOne(part);
        if (!Split(part).empty()) {
            auto& h = S().history;
            // Added after the handler has run, so a handler reading the history does not find its
            // own line.
            h.emplace_back(part);
            if (h.size() > MaxHistory) h.erase(h.begin());
            Log::Info("Console", Str("> {}", part));
            if (!out.empty()) Log::Info("Console", out);
        }
        if (!out.empty()) {
            if (!all.empty()) all += '\n';
            all += out;
        }
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    return all;
}

std::vector<std::string> Console::History() { return S().history; }

// The id counter is kept, so ids from before a reset do not match later commands.
void Console::Reset() {
    S().commands.clear();
    S().history.clear();
}

}  // namespace engine
