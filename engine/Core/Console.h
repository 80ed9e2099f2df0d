#pragma once
// The developer console: named commands registered by systems, run from the in-game console,
// from scripts and from `--exec`. A command gets its arguments split on spaces (double quotes
// group words) and returns the text it prints. Unknown commands answer with a clear message.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Console {
public:
    using Handler = std::function<std::string(const std::vector<std::string>& args)>;

    // Registering a name again replaces the command. Returns an id for Unregister.
    static int Register(std::string name, std::string help, Handler handler);
    static void Unregister(int id);
    static bool Has(std::string_view name);

    // Runs one command line ("teleport 10 0 5"); several may be separated by ';'.
    // The output is logged as "[Console] ..." and returned.
    static std::string Execute(std::string_view line);
    static std::vector<std::string> Split(std::string_view line);
    static std::vector<std::string> History();

    // Drops every command except the built-in ones (tests).
    static void Reset();
};

}  // namespace engine
