#pragma once
// Numbers read from and written as text the same way on every platform: the rules of
// std::from_chars and shortest round-trip output, without needing a standard library that has
// them for floating point (phones' libc++ does not), and never touched by the C locale.
#include <string>
#include <string_view>

namespace engine {

enum class NumberParse { Ok, Invalid, OutOfRange };

// The whole word as a number: an optional minus sign, then digits with an optional point and
// exponent ("2", "-0.5", ".5", "1e3"), or "inf", "infinity", "nan" in any case. No plus sign, no
// blanks, no hexadecimal. A value beyond the type's range (or a nonzero one that would read as
// zero) is OutOfRange. `out` is written only on Ok.
NumberParse ParseNumber(std::string_view word, double& out);
NumberParse ParseNumber(std::string_view word, float& out);

// The fewest decimal digits that read back as |v| (as a float when `single`), and where the
// point goes: |v| = 0.digits x 10^point. Zero gives "0" and point 1. `v` must be finite.
void ShortestDigits(double v, bool single, std::string& digits, int& point);

// |v| as the shortest text that reads back as the same value, in the form JSON and C accept:
// "0.1", "-0", "123.25", "1e-07", "1.5e+21" (exponent form below 1e-6 and from 1e21). Infinity
// and NaN give "inf", "-inf", "nan".
std::string ShortestNumberText(double v, bool single);

}  // namespace engine
