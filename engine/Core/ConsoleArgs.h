#pragma once
// Reading the arguments of console commands: a value is taken only when the whole word is a
// number of the kind asked for and lies within the command's bounds. Words like "nan", "inf",
// "1e99" for a whole number, "5x", " 5" or "" give nullopt, so the command can refuse them with
// its usage line instead of using a value it cannot.
#include <optional>
#include <string_view>

namespace engine {

// A finite decimal number in [min, max] ("2", "-0.5", "1e3").
std::optional<float> ParseConsoleFloat(std::string_view word, float min, float max);
// A whole decimal number in [min, max], with an optional minus sign ("250", "-50").
std::optional<long long> ParseConsoleInt(std::string_view word, long long min, long long max);

}  // namespace engine
