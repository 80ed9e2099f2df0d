/*
 * Exercises console commands, the parsing of their number words, and the JSON state dump. A test
 * registers a handler, sends it whole lines through Execute or Run, and compares the text or the
 * refused flag that comes back. Console and StateDump are process-wide, so the tests begin with a
 * Reset and remove what they registered by its id. The console tests also silence the log echo and
 * must turn it back on before they end.
 */
#include <gtest/gtest.h>

#include "engine/Core/Console.h"
#include "engine/Core/ConsoleArgs.h"
#include "engine/Core/Log.h"
#include "engine/Core/StateDump.h"

using namespace engine;

TEST(ConsoleTest, RunsRegisteredCommandsWithQuotedArguments) {
    Log::SetEcho(false);
    Console::Reset();
    std::vector<std::string> got;
    // The handler holds a reference to the local vector, so it has to be unregistered before this
    // test returns.
    int id = Console::Register("say", "prints its words", [&](const std::vector<std::string>& a) {
        got = a;
        return std::string("ok");
    });
    EXPECT_EQ(Console::Execute("say hello \"big world\""), "ok");
    EXPECT_EQ(got, (std::vector<std::string>{"hello", "big world"}));
    EXPECT_NE(Console::Execute("nope").find("Unknown command 'nope'"), std::string::npos);
    // A semicolon separates commands: both run in order and their outputs are joined by a newline,
    // leaving got with the words of the last one.
    EXPECT_EQ(Console::Execute("say a; say b"), "ok\nok");
    EXPECT_EQ(got, (std::vector<std::string>{"b"}));
    Console::Unregister(id);
    EXPECT_FALSE(Console::Has("say"));
    Log::SetEcho(true);
}

TEST(ConsoleTest, AnswersSayWhetherTheCommandRanAndAGoneCommandIsStillKnown) {
    Log::SetEcho(false);
    Console::Reset();
    int value = 0;
    int id = Console::Register("set", "set <0..9>: store a digit", [&](const std::vector<std::string>& a) {
        // RefuseArguments appends a usage line, which matches the help text up to its colon;
        // Refuse gives the reason alone.
        if (a.size() != 1) return Console::RefuseArguments("set", "takes one digit");
        auto v = ParseConsoleInt(a[0], 0, 9);
        if (!v) return Console::RefuseArguments("set", "'" + a[0] + "' is not a digit");
        if (*v == value) return Console::Refuse("set", "already " + a[0]);
        value = static_cast<int>(*v);
        return "stored " + a[0];
    });
    struct Case {
        const char* line;
        const char* output;
        bool refused;
    };
    // The rows share value and depend on their order: the first stores 4, so the second is
    // refused. The later refusals leave 4 in place.
    const Case cases[] = {
        {"set 4", "stored 4", false},
        {"set 4", "set: already 4", true},  // sees what the line before did
        {"set", "set: takes one digit\nusage: set <0..9>", true},
        {"set 1 2", "set: takes one digit\nusage: set <0..9>", true},
        {"set 12", "set: '12' is not a digit\nusage: set <0..9>", true},
        {"nope", "Unknown command 'nope'. Type 'help' for the list.", true},
        {"help set", "set <0..9>: store a digit", false},
        {"help set more", "help: takes at most one command name\nusage: help [command]", true},
    };
    for (const Case& c : cases) {
        std::vector<Console::Result> r = Console::Run(c.line);
        ASSERT_EQ(r.size(), 1u) << c.line;
        EXPECT_EQ(r[0].output, c.output) << c.line;
        EXPECT_EQ(r[0].refused, c.refused) << c.line;
    }
    // Value is 4 here, so the first command stores 5, the second is refused and the last still
    // runs. The empty command between the two semicolons yields no result, hence three.
    std::vector<Console::Result> three = Console::Run("set 5; set 5;; set 6");
    ASSERT_EQ(three.size(), 3u);
    EXPECT_FALSE(three[0].refused);
    EXPECT_TRUE(three[1].refused);
    EXPECT_EQ(three[2].output, "stored 6");

    Console::Unregister(id);
    std::vector<Console::Result> gone = Console::Run("set 3");
    EXPECT_EQ(gone[0].output, "set: not available here (nothing in this scene runs it)");
    EXPECT_TRUE(gone[0].refused);
    EXPECT_EQ(Console::Execute("help").find("set"), std::string::npos);
    Console::Reset();
    Log::SetEcho(true);
}

TEST(ConsoleArgsTest, OnlyWholeFiniteNumbersWithinTheBoundsAreTaken) {
    struct FloatCase {
        const char* word;
        std::optional<float> value;
    };
    // Both bounds are inclusive: -0.5 and 1e2 (100) pass, while -1 and 101 do not.
    const FloatCase floats[] = {{"2", 2.0f},        {"-0.5", -0.5f},     {"1e2", 100.0f},       {"nan", std::nullopt},
                                {"inf", std::nullopt}, {"-1", std::nullopt}, {"101", std::nullopt}, {"5x", std::nullopt},
                                {"", std::nullopt},    {" 5", std::nullopt}, {"+5", std::nullopt},  {"1e99", std::nullopt}};
    for (const FloatCase& c : floats) EXPECT_EQ(ParseConsoleFloat(c.word, -0.5f, 100.0f), c.value) << c.word;
    struct IntCase {
        const char* word;
        std::optional<long long> value;
    };
    const IntCase ints[] = {{"250", 250},          {"-50", -50},           {"1e99", std::nullopt},
                            {"2.5", std::nullopt}, {"99999999999", std::nullopt}, {"", std::nullopt},
                            {"+3", std::nullopt},  {"- 3", std::nullopt}};
    // 99999999999 fits a long long but is refused because it exceeds the upper bound given here.
    for (const IntCase& c : ints) EXPECT_EQ(ParseConsoleInt(c.word, -2147483647, 2147483647), c.value) << c.word;
}

TEST(StateDumpTest, ProvidersFillTheTreeAndJsonIsWellFormed) {
    StateDump::Reset();
    int id = StateDump::AddProvider("t", [](DumpValue& root) {
        root["player"]["health"] = 75.5;
        root["player"]["name"] = "A \"quoted\"\n";
        root["list"].Append(1);
        root["bad"] = std::numeric_limits<double>::infinity();
    });
    std::string json = StateDump::Collect().ToJson(0);
    // Keys come out in alphabetical order, not the order written. Collect adds schema itself, and
    // infinity becomes null because JSON has no number for it.
    EXPECT_EQ(json, "{\"bad\":null,\"list\":[1],\"player\":{\"health\":75.5,\"name\":\"A \\\"quoted\\\"\\n\"},\"schema\":1}\n");
    StateDump::RemoveProvider(id);
}
