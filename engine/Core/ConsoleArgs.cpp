/*
 * Turns one argument word into a bounded number, or nullopt when it does not fit.
 */
#include "engine/Core/ConsoleArgs.h"

#include <charconv>
#include <cmath>

#include "engine/Core/NumberText.h"

namespace engine {

std::optional<float> ParseConsoleFloat(std::string_view word, float min, float max) {
    if (word.empty() || word.front() == '+') return std::nullopt;
    float v = 0.0f;
    // The finite test has to come before the bounds: NaN compares false with both and would pass
    // them.
    if (ParseNumber(word, v) != NumberParse::Ok || !std::isfinite(v)) return std::nullopt;
    if (v < min || v > max) return std::nullopt;
    return v;
}

std::optional<long long> ParseConsoleInt(std::string_view word, long long min, long long max) {
    long long v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, 10);
    // An end short of the word means trailing characters, as in "5x"; ec reports overflow.
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    if (v < min || v > max) return std::nullopt;
    return v;
}

}  // namespace engine
