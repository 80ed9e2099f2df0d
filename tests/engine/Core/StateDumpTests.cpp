// The state dump's JSON: numbers as written, strings escaped, the providers' tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "engine/Core/NumberText.h"
#include "engine/Core/Random.h"
#include "engine/Core/StateDump.h"

using engine::DumpValue;

namespace {

// The constructor argument's type matters: integers, floats and doubles are written by different
// rules, so the cases spell it out with suffixes and casts.
struct NumberCase {
    DumpValue value;
    const char* json;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase. Failures then show the expected JSON instead of raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.json; }

class DumpNumbers : public ::testing::TestWithParam<NumberCase> {};

// An indent of 0 puts the value on one line, and ToJson ends it with a newline.
TEST_P(DumpNumbers, AreWrittenExactly) {
    EXPECT_EQ(GetParam().value.ToJson(0), std::string(GetParam().json) + "\n");
}

// 9007199254740993 is 2^53 + 1, which would turn into ...992 if integers passed through a double.
// 1234.5678f is stored as about 1234.567749, so its closest eight-digit text ends in 77.
INSTANTIATE_TEST_SUITE_P(
    Cases, DumpNumbers,
    ::testing::Values(NumberCase{DumpValue(std::uint64_t{1000000000000001}), "1000000000000001"},
                      NumberCase{DumpValue(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
                      NumberCase{DumpValue(std::numeric_limits<long long>::min()), "-9223372036854775808"},
                      NumberCase{DumpValue(9007199254740993LL), "9007199254740993"},  // not a double
                      NumberCase{DumpValue(-42), "-42"},
                      NumberCase{DumpValue(1e15), "1000000000000000"},
                      NumberCase{DumpValue(2.5f), "2.5"},
                      NumberCase{DumpValue(-0.125), "-0.125"},
                      // Fractions with every digit they need, as the float or double given.
                      NumberCase{DumpValue(123456.789), "123456.789"},
                      NumberCase{DumpValue(1.0 / 3.0), "0.3333333333333333"},
                      NumberCase{DumpValue(0.1f), "0.1"},
                      NumberCase{DumpValue(1234.5678f), "1234.5677"},
                      NumberCase{DumpValue(1e-7), "1e-07"},
                      NumberCase{DumpValue(1e300), "1e+300"},
                      NumberCase{DumpValue(std::numeric_limits<double>::infinity()), "null"},
                      NumberCase{DumpValue(std::numeric_limits<double>::quiet_NaN()), "null"}));

TEST(DumpValueTest, IntegersReadBackExactlyAndAsDoubles) {
    DumpValue big(std::uint64_t{18446744073709551615ull});
    ASSERT_TRUE(big.AsUnsigned());
    EXPECT_EQ(*big.AsUnsigned(), 18446744073709551615ull);
    EXPECT_FALSE(big.AsInteger()) << "beyond a signed integer";
    ASSERT_NE(big.AsNumber(), nullptr);
    // The largest 64-bit value is not a double; both sides round to 2^64, so they agree although
    // the integer itself is kept exactly.
    EXPECT_DOUBLE_EQ(*big.AsNumber(), 18446744073709551615.0);
    DumpValue negative(-3);
    EXPECT_EQ(*negative.AsInteger(), -3);
    EXPECT_FALSE(negative.AsUnsigned());
    EXPECT_FALSE(DumpValue(3.0).AsInteger()) << "a double stays a double";
}

TEST(DumpValueTest, FractionsReadBackAsTheSameValue) {
    engine::Random random(77);
    for (int i = 0; i < 5000; ++i) {
        // Dividing a signed 32-bit whole number by 1 to 100000 gives both signs, many magnitudes
        // and mostly long fractions.
        const double v = (static_cast<double>(random.NextU32()) - 2147483648.0) / (1.0 + random.NextU32() % 100000);
        std::string json = DumpValue(v).ToJson(0);
        // ParseNumber takes whole words only and would refuse the trailing newline.
        json.pop_back();  // the newline
        double back = 0.0;
        ASSERT_EQ(engine::ParseNumber(json, back), engine::NumberParse::Ok) << json;
        EXPECT_EQ(back, v) << json;
    }
}

// Texts and names from outside may hold any bytes; the JSON holds valid UTF-8 only.
TEST(DumpValueTest, MalformedUtf8IsWrittenAsReplacementCharacters) {
    struct Case {
        const char* text;
        const char* json;
    };
    // Each bad byte gets its own replacement, so the three-byte surrogate gives three, and reading
    // resumes at the next byte. The literal "a\xFF" is split from "b" because b is a hex digit and
    // would be taken into the escape.
    const Case cases[] = {
        {"Привет €", "\"Привет €\""},
        {"a\xFF" "b", "\"a\\ufffdb\""},
        {"\xC0\xAF", "\"\\ufffd\\ufffd\""},        // overlong '/'
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate
        {"\xD0", "\"\\ufffd\""},                  // cut short at the end
        {"\xD0\"", "\"\\ufffd\\\"\""},          // cut short by a quote, which stays escaped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DumpValue(std::string(c.text)).ToJson(0), std::string(c.json) + "\n") << c.json;
        // Names are written on a path of their own in the tree, so the same bytes are tried as a
        // key too.
        DumpValue object;
        object[c.text] = 1;
        EXPECT_EQ(object.ToJson(0), "{" + std::string(c.json) + ":1}\n") << "as a name: " << c.json;
    }
}

TEST(DumpValueTest, NestedTreeAndEscapedStrings) {
    // An empty value becomes an object on its first [] and a list on its first Append.
    DumpValue root;
    root["a"]["seed"] = std::uint64_t{1000000000000001};
    root["a"]["name"] = "line\n\"q\"\x01";
    root["list"].Append(1);
    root["list"].Append(true);
    EXPECT_EQ(root.ToJson(0),
              "{\"a\":{\"name\":\"line\\n\\\"q\\\"\\u0001\",\"seed\":1000000000000001},\"list\":[1,true]}\n");
}

}  // namespace
