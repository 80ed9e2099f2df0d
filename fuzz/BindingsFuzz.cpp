// The key bindings as stored in the settings ("Bind.<action>" = "Key:F,,Pad:South") and as the
// console's `bind` command takes them. Input lines are "Action=list" (stored values) or
// "bind arg arg ..." (console commands). Whatever is stored, the loaded map never gives one
// input to two actions in use at the same time, and it saves and loads back as it was.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Platform/SettingsStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/Systems/ActionMap.h"

namespace {
using game::ActionMap;
using game::PlayerAction;
using game::PlayerActionCount;

// Used in failure messages: one line per action, with "-" for an empty slot so that slot positions
// stay visible.
std::string Describe(const ActionMap& map) {
    std::string out;
    for (int i = 0; i < PlayerActionCount; ++i) {
        const auto a = static_cast<PlayerAction>(i);
        out += std::string(ActionMap::Name(a)) + ":";
        for (const auto& b : map.Bindings(a)) out += " " + (b.Empty() ? std::string("-") : b.Name());
        out += "\n";
    }
    return out;
}

// Looks for a clash in two steps: the inner loop compares each pair of slots within an action
// once, and UserOf is then asked about the other actions.
void CheckNoClash(const ActionMap& map) {
    for (int a = 0; a < PlayerActionCount; ++a) {
        const auto pa = static_cast<PlayerAction>(a);
        const auto& slots = map.Bindings(pa);
        for (int s = 0; s < ActionMap::MaxSlots; ++s) {
            const auto& x = slots[static_cast<size_t>(s)];
            if (x.Empty()) continue;
            // A binding parses back from its name.
            auto back = game::InputBinding::Parse(x.Name());
            FUZZ_CHECK(back && *back == x, x.Name());
            for (int t = s + 1; t < ActionMap::MaxSlots; ++t) {
                FUZZ_CHECK(!(slots[static_cast<size_t>(t)] == x), "twice in one action\n" + Describe(map));
            }
            FUZZ_CHECK(!map.UserOf(x, pa), "shared binding " + x.Name() + "\n" + Describe(map));
        }
    }
}

// The sensitivity is compared exactly, so it must survive the file without rounding. A NaN would
// count as different, since it never equals itself.
bool SameBindings(const ActionMap& a, const ActionMap& b) {
    for (int i = 0; i < PlayerActionCount; ++i) {
        const auto action = static_cast<PlayerAction>(i);
        if (a.Bindings(action) != b.Bindings(action)) return false;
    }
    return a.LookSensitivity() == b.LookSensitivity();
}
}  // namespace

// Stored lines go into the settings first, whatever their place in the input, and the commands run
// in order on the map loaded from them. The result is then saved and read back from disk.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const fs::path file = fuzz::ScratchDir() / "bindings.json";
    std::error_code ec;
    // Each input starts without the file of the one before, so a failure can be repeated from its
    // input alone. The error code absorbs the case of no file.
    fs::remove(file, ec);
    engine::SettingsStore::SetInstanceForTests(std::make_unique<engine::SettingsStore>(file));
    engine::SettingsStore& store = engine::SettingsStore::Instance();

    std::vector<std::vector<std::string>> commands;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(lines, line);) {
        // Tests for the prefix before looking for "=", so a command may contain that sign. "bind
        // Jump F" gives the arguments "Jump" and "F".
        if (line.rfind("bind", 0) == 0) {
            std::istringstream words(line.substr(4));
            std::vector<std::string> args;
            for (std::string w; words >> w;) args.push_back(w);
            commands.push_back(std::move(args));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
        if (name == "GamepadLookSensitivity") {
            // The text is stored first and replaced only if it starts with a number in range.
            // Otherwise std::stof throws and Load meets text under a key meant for a number.
            store.SetString(name, value);
            try {
                store.SetFloat(name, std::stof(value));
            } catch (...) {
            }
        } else {
            store.SetString(std::string(ActionMap::BindingKeyPrefix) + name, value);
        }
    }

    ActionMap map;
    map.Load(store);
    CheckNoClash(map);
    for (const auto& args : commands) {
        (void)map.BindCommand(args);
        // Checked after every command, refused ones included, so a failure points to the command
        // that caused it.
        CheckNoClash(map);
    }

    FUZZ_CHECK(map.Save(store), "save failed");
    engine::SettingsStore reread(file);
    ActionMap back;
    back.Load(reread);
    // FUZZ_CHECK evaluates its detail only when the condition fails, so front() is never called on
    // an empty list.
    FUZZ_CHECK(back.Errors().empty(), back.Errors().front());
    FUZZ_CHECK(SameBindings(map, back), "saved\n" + Describe(map) + "loaded\n" + Describe(back));
    engine::SettingsStore::ResetInstanceForTests();
    return 0;
}
