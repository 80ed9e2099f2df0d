// The app's own console commands: time scale, quit and scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppCommands.h"
#include "engine/Core/Console.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Platform/Application.h"

namespace {

// Feeds a table of console lines to the console once the app's commands are registered, and checks
// how each answer begins and whether the line was refused. The console and the time scale are
// shared by the whole process, so both are set up at the start and put back at the end. The rows
// run in order and build on each other: the bare timescale in the second row reports the 2.5 set
// by the first.
TEST(AppCommands, TimeScaleTakesOnlyFiniteValuesInItsRangeAndOtherCommandsTheirArguments) {
    engine::Log::SetEcho(false);
    engine::Console::Reset();
    app::RegisterAppCommands();
    engine::Time::SetTimeScale(1.0f);
    struct Case {
        const char* line;
        const char* answer;  // its start
        bool refused;
    };
    const Case cases[] = {
        {"timescale 2.5", "time scale 2.5", false},
        {"timescale", "time scale 2.5", false},
        {"timescale nan", "timescale: 'nan' is not a number from 0 to 100\nusage: timescale [0..100]", true},
        {"timescale -1", "timescale: '-1' is not", true},
        {"timescale inf", "timescale: 'inf' is not", true},
        {"timescale 101", "timescale: '101' is not", true},
        {"timescale 1 2", "timescale: takes one number\nusage: timescale [0..100]", true},
        {"timescale 0", "time scale 0", false},
        {"quit now", "quit: takes no arguments\nusage: quit", true},
        {"scene Nowhere", "scene: no scene 'Nowhere'; scenes: ", true},
        {"scene a b", "scene: takes one scene name\nusage: scene [name]", true},
    };
    for (const Case& c : cases) {
        std::vector<engine::Console::Result> r = engine::Console::Run(c.line);
        ASSERT_EQ(r.size(), 1u) << c.line;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix check; the scene names listed after 'scenes: ' are free to change.
        EXPECT_EQ(r[0].output.rfind(c.answer, 0), 0u) << c.line << " -> " << r[0].output;
        EXPECT_EQ(r[0].refused, c.refused) << c.line;
    }
    // The zero comes from the 'timescale 0' row, the last one to set a scale.
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    engine::Time::SetTimeScale(1.0f);
    engine::Console::Reset();
    engine::Log::SetEcho(true);
}

}  // namespace
