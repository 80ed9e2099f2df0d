/*
 * Checks the command console and the state dump through static calls whose registrations outlive a
 * single call. Each test therefore resets that state first and finally removes its own entry by
 * the id it was given; the console command also captures a local by reference.
 */
#include <gtest/gtest.h>

#include "engine/Core/Console.h"
#include "engine/Core/Log.h"
#include "engine/Core/StateDump.h"

using namespace engine;

TEST(ConsoleTest, RunsRegisteredCommandsWithQuotedArguments) {
    Log::SetEcho(false);
    Console::Reset();
    std::vector<std::string> got;
    int id = Console::Register("say", "prints its words", [&](const std::vector<std::string>& a) {
        got = a;
        return std::string("ok");
    });
    EXPECT_EQ(Console::Execute("say hello \"big world\""), "ok");
    EXPECT_EQ(got, (std::vector<std::string>{"hello", "big world"}));
    EXPECT_NE(Console::Execute("nope").find("Unknown command 'nope'"), std::string::npos);
    // A semicolon separates commands, and their results are joined by newlines.
    EXPECT_EQ(Console::Execute("say a; say b"), "ok\nok");
    EXPECT_EQ(got, (std::vector<std::string>{"b"}));
    Console::Unregister(id);
    EXPECT_FALSE(Console::Has("say"));
    Log::SetEcho(true);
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
    // Keys come out sorted, not in insertion order. Infinity has no JSON form and becomes null,
    // and the schema entry is added by the dump itself.
    EXPECT_EQ(json, "{\"bad\":null,\"list\":[1],\"player\":{\"health\":75.5,\"name\":\"A \\\"quoted\\\"\\n\"},\"schema\":1}\n");
    StateDump::RemoveProvider(id);
}
