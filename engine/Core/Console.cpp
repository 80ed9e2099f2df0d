/*
 * Keeps a table of named commands and runs typed lines against it. Run cuts a line at its
 * semicolons, RunOne finds and calls the handler for one piece, and Execute joins the answers into
 * one text. The table, the history and the refusal flag live in one State shared by the whole
 * process. Refuse raises that flag, and RunOne lowers it before a command and reads it afterwards,
 * which is how a plain string answer comes to be marked as refused. The help command is handled
 * outside the table, so it works even when the table is empty.
 */
#include "engine/Core/Console.h"

#include <map>

#include "engine/Core/Log.h"

namespace engine {
namespace {
struct Command {
    int id;
    std::string help;
    Console::Handler handler;  // empty once its owner has unregistered it
};
struct State {
    // The transparent comparator lets find take a string_view without building a string, and the
    // sorted order is the order help prints.
    std::map<std::string, Command, std::less<>> commands;
    std::vector<std::string> history;
    // Reset leaves this counter alone, so an id handed out before a Reset cannot match a command
    // registered after it.
    int nextId = 1;
    bool refused = false;  // set by Refuse while a handler runs
};
// Built on first use, so commands can be registered during static initialization of other files.
State& S() {
    static State s;
    return s;
}
constexpr size_t MaxHistory = 100;

// "heal <n>: heal the player" gives "heal <n>"; help without ": " is returned whole. The view
// points into c.help, so use it before the entry changes.
std::string_view UsageOf(const Command& c) {
    std::string_view help = c.help;
    size_t colon = help.find(": ");
    return colon == std::string_view::npos ? help : help.substr(0, colon);
}

std::string Help(const std::vector<std::string>& args) {
    if (args.size() > 1) return Console::RefuseArguments("help", "takes at most one command name");
    if (args.size() == 1) {
        auto it = S().commands.find(args[0]);
        // An entry whose handler is gone is reported like an unknown name, in step with the list
        // below, which leaves it out.
        if (it == S().commands.end() || !it->second.handler) {
            return Console::Refuse("help", "no command '" + args[0] + "'");
        }
        return it->second.help;
    }
    std::string out = "Commands:";
    for (auto& [n, c] : S().commands) {
        if (c.handler) out += "\n  " + n + " - " + c.help;
    }
    return out;
}

std::string_view Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    // For "  ab " a is 2 and b is 3, so two characters are kept.
    return s.substr(a, b - a + 1);
}

Console::Result RunOne(std::string_view line) {
    Console::Result r;
    r.command = std::string(Trim(line));
    auto args = Console::Split(line);
    // A blank piece is neither run nor refused; Run drops it by the same test.
    if (args.empty()) return r;
    std::string name = args.front();
    args.erase(args.begin());
    S().refused = false;
    if (name == "help") {
        r.output = Help(args);
    } else if (auto it = S().commands.find(name); it == S().commands.end()) {
        r.output = "Unknown command '" + name + "'. Type 'help' for the list.";
        // Set by hand because this answer does not have the "name: reason" form that Refuse
        // builds.
        S().refused = true;
    } else if (!it->second.handler) {
        r.output = Console::Refuse(name, "not available here (nothing in this scene runs it)");
    } else {
        // The copy also keeps the running function alive if the handler registers its own name
        // again.
        Console::Handler handler = it->second.handler;  // a handler may unregister itself
        r.output = handler(args);
    }
    r.refused = S().refused;
    S().refused = false;
    return r;
}
}  // namespace

// Replacing a name gives it a new id, so the late Unregister of an earlier owner does no harm: if
// "heal" was registered as 3 and then as 4, Unregister(3) matches nothing.
int Console::Register(std::string name, std::string help, Handler handler) {
    int id = S().nextId++;
    S().commands[std::move(name)] = Command{id, std::move(help), std::move(handler)};
    return id;
}

void Console::Unregister(int id) {
    for (auto& [name, c] : S().commands) {
        // Emptying the handler rather than erasing the entry keeps the help text, so Usage still
        // answers for this name.
        if (c.id == id) c.handler = nullptr;
    }
}

bool Console::Has(std::string_view name) {
    if (name == "help") return true;
    auto it = S().commands.find(name);
    return it != S().commands.end() && it->second.handler;
}

std::string Console::Refuse(std::string_view name, std::string_view reason) {
    S().refused = true;
    return std::string(name) + ": " + std::string(reason);
}

// The usage line is looked up by name, so pass the name the command was registered under; with
// another one the answer is the reason alone.
std::string Console::RefuseArguments(std::string_view name, std::string_view reason) {
    std::string out = Refuse(name, reason);
    std::string usage = Usage(name);
    if (!usage.empty()) out += "\n" + usage;
    return out;
}

std::string Console::Usage(std::string_view name) {
    if (name == "help") return "usage: help [command]";
    auto it = S().commands.find(name);
    if (it == S().commands.end()) return {};
    return "usage: " + std::string(UsageOf(it->second));
}

// A quote toggles grouping and is itself dropped, so give "iron sword" 2 yields three words. An
// unclosed quote groups up to the end of the line.
std::vector<std::string> Console::Split(std::string_view line) {
    std::vector<std::string> out;
    std::string cur;
    // any records that a word has begun even if it has no characters, so "" counts as an empty
    // argument while repeated spaces add nothing.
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

std::vector<Console::Result> Console::Run(std::string_view line) {
    std::vector<Result> results;
    size_t start = 0;
    // start may equal the size, after a trailing ';' or for an empty line; substr accepts that and
    // gives an empty piece.
    while (start <= line.size()) {
        size_t semi = line.find(';', start);
        std::string_view part = line.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
        Result r = RunOne(part);
        if (!Split(part).empty()) {
            auto& h = S().history;
            h.push_back(r.command);
            if (h.size() > MaxHistory) h.erase(h.begin());
            Log::Info("Console", Str("> {}", r.command));
            if (!r.output.empty()) Log::Info("Console", r.output);
            // Moved last, because the history and the log above still read r.
            results.push_back(std::move(r));
        }
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    return results;
}

std::string Console::Execute(std::string_view line) {
    std::string all;
    for (const Result& r : Run(line)) {
        // Silent commands are skipped so they leave no blank lines in the joined text.
        if (r.output.empty()) continue;
        if (!all.empty()) all += '\n';
        all += r.output;
    }
    return all;
}

std::vector<std::string> Console::History() { return S().history; }

void Console::Reset() {
    S().commands.clear();
    S().history.clear();
    S().refused = false;
}

}  // namespace engine
