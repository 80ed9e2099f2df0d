// Numbers read and written without the standard library's floating-point charconv: the same
// results the game had with it, and shortest text that reads back exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "engine/Core/ConsoleArgs.h"
#include "engine/Core/NumberText.h"
#include "engine/Core/Random.h"

using engine::NumberParse;
using engine::ParseNumber;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

// What a word reads as, for doubles and floats, and what a console command takes from it.
struct ParseCase {
    const char* word;
    NumberParse asDouble;
    double doubleValue;  // when Ok (NaN: any NaN)
    // Kept apart from asDouble because the ranges differ: 1e39 is a fine double but too large for
    // a float.
    NumberParse asFloat;
    // Empty when the command refuses the word. That includes inf and nan, which ParseNumber itself
    // accepts.
    std::optional<float> console;  // ParseConsoleFloat over the whole float range
};

// Plain == would call NaN different from itself and -0 equal to 0, so NaN is matched by kind and
// zeros by their sign bit.
bool SameNumber(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

TEST(NumberText, ScriptAndConsoleWordsReadAsBefore) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const NumberParse Ok = NumberParse::Ok, Bad = NumberParse::Invalid, Range = NumberParse::OutOfRange;
    const ParseCase cases[] = {
        {"1e-1", Ok, 0.1, Ok, 0.1f},
        {"-0", Ok, -0.0, Ok, -0.0f},
        {"1e39", Ok, 1e39, Range, std::nullopt},
        {"x", Bad, 0, Bad, std::nullopt},
        {"inf", Ok, Inf, Ok, std::nullopt},
        {"nan", Ok, nan, Ok, std::nullopt},
        {"-Infinity", Ok, -Inf, Ok, std::nullopt},
        {"2", Ok, 2.0, Ok, 2.0f},
        {".5", Ok, 0.5, Ok, 0.5f},
        {"5.", Ok, 5.0, Ok, 5.0f},
        {"0e999", Ok, 0.0, Ok, 0.0f},
        {"1e400", Range, 0, Range, std::nullopt},
        {"1e-400", Range, 0, Range, std::nullopt},
        {"1e-46", Ok, 1e-46, Range, std::nullopt},  // a float reads it as zero
        {"1.5e-45", Ok, 1.5e-45, Ok, 1.5e-45f},     // the smallest float, not zero
        {"+1", Bad, 0, Bad, std::nullopt},
        {" 1", Bad, 0, Bad, std::nullopt},
        {"1 ", Bad, 0, Bad, std::nullopt},
        {"1e", Bad, 0, Bad, std::nullopt},
        {"0x10", Bad, 0, Bad, std::nullopt},
        {"1,5", Bad, 0, Bad, std::nullopt},
        {"-", Bad, 0, Bad, std::nullopt},
        {"", Bad, 0, Bad, std::nullopt},
    };
    for (const ParseCase& c : cases) {
        // No row reads as 7, so a refused word that still wrote to its output would show up. The
        // zeros in the refused rows are fillers and are not compared.
        double d = 7.0;
        EXPECT_EQ(ParseNumber(c.word, d), c.asDouble) << c.word;
        if (c.asDouble == Ok) {
            EXPECT_TRUE(SameNumber(d, c.doubleValue)) << c.word << " read as " << d;
        } else {
            EXPECT_EQ(d, 7.0) << c.word << ": a refused word leaves the value alone";
        }
        float f = 7.0f;
        EXPECT_EQ(ParseNumber(c.word, f), c.asFloat) << c.word;
        if (c.asFloat == Ok) {
            // The expected float is the table's double narrowed, so 1.5e-45 becomes the smallest
            // subnormal float and must not read as zero.
            EXPECT_TRUE(SameNumber(f, static_cast<float>(c.doubleValue))) << c.word;
        }
        // The bounds lie just inside the largest float, about 3.4028e38, so an infinity falls
        // outside them.
        std::optional<float> console = engine::ParseConsoleFloat(c.word, -3.4e38f, 3.4e38f);
        // Has to be an ASSERT: the comparison below dereferences both optionals and relies on them
        // being filled together.
        ASSERT_EQ(console.has_value(), c.console.has_value()) << c.word;
        if (console) {
            EXPECT_TRUE(SameNumber(*console, *c.console)) << c.word;
        }
    }
}

// A float is stored widened to double, which is exact. The flag single says which type the text
// must read back as: 0.1f needs only 0.1 as a float, but 0.10000000149011612 as a double.
struct TextCase {
    double value;
    bool single;
    const char* text;
};

TEST(NumberText, ShortestTextOfKnownValues) {
    // The rows on either side of a switch in notation pin it down: 1e-6 and 1e20 are written out
    // in full, 1e-7 and 1e21 with an exponent.
    const TextCase cases[] = {
        {0.1, false, "0.1"},
        {0.1f, true, "0.1"},
        {0.1f, false, "0.10000000149011612"},  // a float's value, read as a double
        {1.0 / 3.0, false, "0.3333333333333333"},
        {2.0f / 3.0f, true, "0.6666667"},
        {123456.789, false, "123456.789"},
        {-0.0, false, "-0"},
        {0.0, true, "0"},
        {1e-6, false, "0.000001"},
        {1e-7, false, "1e-07"},
        {1e20, false, "100000000000000000000"},
        {1e21, false, "1e+21"},
        {5e-324, false, "5e-324"},
        {std::numeric_limits<double>::max(), false, "1.7976931348623157e+308"},
        {std::numeric_limits<float>::max(), true, "3.4028235e+38"},
        {-Inf, false, "-inf"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(engine::ShortestNumberText(c.value, c.single), c.text) << c.text;
}

// Any finite value: the text reads back as the same value, and one digit fewer would not.
TEST(NumberText, EveryValueReadsBackFromItsShortestText) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    engine::Random random(20261231);
    for (int i = 0; i < 20000; ++i) {
        const bool single = i % 2 == 1;
        double v;
        if (single) {
            // Random bit patterns reach the whole range of exponents, subnormals included, which a
            // uniform draw between two limits would hardly touch. The bytes are copied with memcpy
            // because reading them through a cast pointer would be undefined.
            std::uint32_t bits = random.NextU32();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            v = f;
        } else {
            std::uint64_t bits = (std::uint64_t{random.NextU32()} << 32) | random.NextU32();
            std::memcpy(&v, &bits, sizeof v);
        }
        // Some patterns are infinities or NaN, which have no digits to shorten.
        if (!std::isfinite(v)) continue;
        std::string text = engine::ShortestNumberText(v, single);
        std::string digits;
        int point = 0;
        // Only the number of digits is used below; it tells how long the shortest form is.
        engine::ShortestDigits(v, single, digits, point);
        if (single) {
            float back = 0.0f;
            ASSERT_EQ(ParseNumber(text, back), NumberParse::Ok) << text;
            ASSERT_EQ(back, static_cast<float>(v)) << text;
        } else {
            double back = 0.0;
            ASSERT_EQ(ParseNumber(text, back), NumberParse::Ok) << text;
            ASSERT_EQ(back, v) << text;
        }
        // A single digit cannot be shortened, and the precision computed below would be negative.
        if (digits.size() > 1) {
            char shorter[64];
            // The e format prints one digit before the point and the precision after it, so size
            // minus 2 gives one significant digit fewer. For 1.25, with three digits, the
            // precision is 1 and the text has two digits. The sign does not affect the count, so
            // it is dropped.
            std::snprintf(shorter, sizeof shorter, "%.*e", static_cast<int>(digits.size()) - 2, std::fabs(v));
            double back = 0.0;
            ASSERT_EQ(ParseNumber(shorter, back), NumberParse::Ok) << shorter;
            // A float is compared after narrowing, since a shorter text counts as good if it lands
            // on the same float, even when the doubles differ.
            const bool same = single ? static_cast<float>(back) == static_cast<float>(std::fabs(v)) : back == std::fabs(v);
            EXPECT_FALSE(same) << text << " has a shorter form " << shorter;
        }
    }
}

}  // namespace
