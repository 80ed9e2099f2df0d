/*
 * Checks how text templates are filled with arguments. Three tables of template, arguments and
 * expected text share one parameterised test that calls the static formatter directly: number
 * formats, composite templates and malformed input. The remaining tests go through the public
 * Format and Translate calls and look at the log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/Core/Log.h"
#include "game/Localization/LocalizationService.h"

using game::FormatArg;
using game::LocalizationService;

namespace {

// One row of a table. The arguments are held as a vector of FormatArg, so a single row can mix
// numbers and strings.
struct FormatCase {
    const char* text;
    std::vector<FormatArg> args;
    const char* expected;
};

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, FillsPlaceholdersInTheInvariantCulture) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(LocalizationService::FormatArgs(c.text, c.args), c.expected) << c.text;
}

// Some rows guard edge cases. The smallest 64-bit integer has no positive counterpart in its type,
// so it cannot simply be negated before grouping. 2.675 is stored slightly below its decimal value
// yet must give 2.68, and -0.001 at two digits loses its sign. 0.1f must read as 0.1, not as the
// longer digits of its value widened to double. The X9 row expects the plain number.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatTable,
    ::testing::Values(
        FormatCase{"{0}", {42}, "42"},
        FormatCase{"{0:N0}", {1234567}, "1,234,567"},
        FormatCase{"{0:N0}", {999}, "999"},
        FormatCase{"{0:N0}", {0}, "0"},
        FormatCase{"{0:N0}", {-1234}, "-1,234"},
        FormatCase{"{0:N0}", {std::numeric_limits<std::int64_t>::min()}, "-9,223,372,036,854,775,808"},
        FormatCase{"{0:N}", {1234}, "1,234.00"},
        FormatCase{"{0:N2}", {1234.5}, "1,234.50"},
        // Halves round away from zero, on the digits the number reads as.
        FormatCase{"{0:N0}", {2.5}, "3"},
        FormatCase{"{0:N0}", {-2.5}, "-3"},
        FormatCase{"{0:F1}", {1.15}, "1.2"},
        FormatCase{"{0:F2}", {2.675}, "2.68"},
        FormatCase{"{0:N0}", {999999.5}, "1,000,000"},
        FormatCase{"{0:F2}", {-0.001}, "0.00"},
        FormatCase{"{0:F3}", {0.0001}, "0.000"},
        FormatCase{"{0:D3}", {7}, "007"},
        FormatCase{"{0:D3}", {-7}, "-007"},
        FormatCase{"{0}", {0.1f}, "0.1"},
        FormatCase{"{0}", {0.5}, "0.5"},
        FormatCase{"{0}", {1000000.0}, "1000000"},
        FormatCase{"{0}", {1e20}, "1E+20"},
        FormatCase{"{0}", {std::nan("")}, "NaN"},
        FormatCase{"{0:0.0}", {3.14159}, "3.1"},
        FormatCase{"{0:#,0}", {1234}, "1,234"},
        FormatCase{"{0:X9}", {12}, "12"}));

// Arguments are picked by index, not by order of appearance, and may repeat. A width pads with
// spaces: 42 in {0,5} gets three in front, and a negative width puts them behind. Doubled braces
// yield literal ones.
INSTANTIATE_TEST_SUITE_P(
    Composite, FormatTable,
    ::testing::Values(
        FormatCase{"+${0:N0}", {1234}, "+$1,234"},
        FormatCase{"Not enough cash (-${0:N0})", {40}, "Not enough cash (-$40)"},
        FormatCase{"{0}/{1}", {12, 48}, "12/48"},
        FormatCase{"{1:N0} of {0}", {"cash", 5000}, "5,000 of cash"},
        FormatCase{"{0} km/h", {87}, "87 km/h"},
        FormatCase{"[{0,5}]", {42}, "[   42]"},
        FormatCase{"[{0,-5}]", {42}, "[42   ]"},
        FormatCase{"{{0}} is {0}", {7}, "{0} is 7"},
        FormatCase{"{0}{0}", {"ab"}, "abab"}));

// Whatever the content writes, Format hands back text: a malformed placeholder stays as typed.
INSTANTIATE_TEST_SUITE_P(
    Malformed, FormatTable,
    ::testing::Values(
        FormatCase{"{0", {1}, "{0"},
        FormatCase{"{0:N0", {1}, "{0:N0"},
        FormatCase{"{x}", {1}, "{x}"},
        FormatCase{"{}", {1}, "{}"},
        FormatCase{"{1}", {1}, "{1}"},
        FormatCase{"{-1}", {1}, "{-1}"},
        FormatCase{"a } b", {1}, "a } b"},
        FormatCase{"end {", {1}, "end {"},
        FormatCase{"{99999999999999999999}", {1}, "{99999999999999999999}"},
        FormatCase{"{0,100000000}", {1}, "{0,100000000}"},
        FormatCase{"{0:N{1}}", {1, 2}, "{0:N2}"},
        FormatCase{"ok {0} then {5}", {3}, "ok 3 then {5}"}));

// With no arguments the placeholder pass must not run, so {0} survives unchanged.
TEST(LocalizationService, WithoutArgumentsTheTextIsOnlyTranslated) {
    EXPECT_EQ(LocalizationService::Format("{0} km/h"), "{0} km/h");
    EXPECT_EQ(LocalizationService::Format("Open Door"), "Open Door");
    EXPECT_EQ(LocalizationService::Translate(""), "");
}

TEST(LocalizationService, VariadicFormatTakesMixedArguments) {
    EXPECT_EQ(LocalizationService::Format("{0} has {1:N0} (x{2})", std::string("Cop"), 12450, 1.5f), "Cop has 12,450 (x1.5)");
}

TEST(LocalizationService, MalformedFormatIsReportedOncePerText) {
    engine::LogCapture log;
    // An argument is passed so that the template is really parsed. The text appears in no other
    // test here, so an earlier report cannot use up the single log line expected from three calls.
    for (int i = 0; i < 3; ++i) LocalizationService::Format("broken {0 placeholder", 1);
    EXPECT_EQ(log.CountContaining("broken {0 placeholder"), 1);
}

}  // namespace
