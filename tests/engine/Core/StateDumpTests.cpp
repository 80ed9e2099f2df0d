// The state dump's JSON: numbers as written, strings escaped, the providers' tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "engine/Core/StateDump.h"

using engine::DumpValue;

namespace {

struct NumberCase {
    DumpValue value;
    const char* json;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.json; }

class DumpNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DumpNumbers, AreWrittenExactly) {
    EXPECT_EQ(GetParam().value.ToJson(0), std::string(GetParam().json) + "\n");
}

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
                      NumberCase{DumpValue(std::numeric_limits<double>::infinity()), "null"},
                      NumberCase{DumpValue(std::numeric_limits<double>::quiet_NaN()), "null"}));

TEST(DumpValueTest, IntegersReadBackExactlyAndAsDoubles) {
    DumpValue big(std::uint64_t{18446744073709551615ull});
    ASSERT_TRUE(big.AsUnsigned());
    EXPECT_EQ(*big.AsUnsigned(), 18446744073709551615ull);
    EXPECT_FALSE(big.AsInteger()) << "beyond a signed integer";
    ASSERT_NE(big.AsNumber(), nullptr);
    EXPECT_DOUBLE_EQ(*big.AsNumber(), 18446744073709551615.0);
    DumpValue negative(-3);
    EXPECT_EQ(*negative.AsInteger(), -3);
    EXPECT_FALSE(negative.AsUnsigned());
    EXPECT_FALSE(DumpValue(3.0).AsInteger()) << "a double stays a double";
}

TEST(DumpValueTest, NestedTreeAndEscapedStrings) {
    DumpValue root;
    root["a"]["seed"] = std::uint64_t{1000000000000001};
    root["a"]["name"] = "line\n\"q\"\x01";
    root["list"].Append(1);
    root["list"].Append(true);
    EXPECT_EQ(root.ToJson(0),
              "{\"a\":{\"name\":\"line\\n\\\"q\\\"\\u0001\",\"seed\":1000000000000001},\"list\":[1,true]}\n");
}

}  // namespace
