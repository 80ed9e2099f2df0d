/*
 * Converts between floating-point values and text in both directions. Reading goes through Parse,
 * which tells malformed words from values the type cannot hold. Writing searches for the fewest
 * digits by printing at growing precision and reading each attempt back through the same Parse,
 * then lays those digits out in plain or exponent form.
 */
#include "engine/Core/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fast_float/fast_float.h>

namespace engine {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// fast_float reads like std::from_chars but gives infinity or zero for values out of range
// where std::from_chars reports an error: report it the same way.
template <typename T>
NumberParse Parse(std::string_view word, T& out) {
    const char* first = word.data();
    const char* last = first + word.size();
    T value{};
    auto [ptr, ec] = fast_float::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || word.empty()) return NumberParse::Invalid;
    std::string_view body = word.front() == '-' ? word.substr(1) : word;
    // A spelled-out infinity is a legitimate value, while digits that produce infinity are a range
    // error, so the two are told apart by the first character after the sign.
    const bool spelled = !body.empty() && !IsDigit(body.front()) && body.front() != '.';  // inf, nan
    if (!spelled) {
        if (std::isinf(value)) return NumberParse::OutOfRange;
        // A zero result is genuine only if the digits before the exponent are all zero: "0e5" is
        // Ok, "1e-400" is OutOfRange.
        if (value == T(0)) {
            for (char c : body) {
                if (c == 'e' || c == 'E') break;
                if (c >= '1' && c <= '9') return NumberParse::OutOfRange;
            }
        }
    }
    out = value;
    return NumberParse::Ok;
}

bool ReadsBack(const char* text, size_t size, double v, bool single) {
    if (single) {
        float f = 0.0f;
        return Parse(std::string_view(text, size), f) == NumberParse::Ok && f == static_cast<float>(v);
    }
    double d = 0.0;
    return Parse(std::string_view(text, size), d) == NumberParse::Ok && d == v;
}

}  // namespace

NumberParse ParseNumber(std::string_view word, double& out) { return Parse(word, out); }
NumberParse ParseNumber(std::string_view word, float& out) { return Parse(word, out); }

void ShortestDigits(double v, bool single, std::string& digits, int& point) {
    // Narrowing to float first makes the printed digits describe the float, not the double it came
    // from.
    const double magnitude = single ? std::fabs(static_cast<double>(static_cast<float>(v))) : std::fabs(v);
    // "%.*e" rounds correctly at each length: the first length that reads back is the shortest.
    // Only the digits and the exponent are taken, so the locale's decimal point does not matter.
    char buf[64];
    // One digit precedes the point, so these allow 9 and 17 significant digits, enough for any
    // float or double to read back.
    const int most = single ? 8 : 16;
    int n = 0;
    for (int precision = 0; precision <= most; ++precision) {
        n = std::snprintf(buf, sizeof buf, "%.*e", precision, magnitude);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) break;
        // Checked with a '.' in place of whatever the locale put there.
        std::string check(buf, static_cast<size_t>(n));
        for (char& c : check) {
            if (!IsDigit(c) && c != 'e' && c != '-' && c != '+') c = '.';
        }
        // Stopping here leaves the shortest text in buf. A text rounded up past the range, such as
        // "2e+308" for the largest double, fails to parse and the search goes on.
        if (ReadsBack(check.data(), check.size(), magnitude, single)) break;
    }
    std::string_view text(buf, n > 0 ? static_cast<size_t>(n) : 0);
    size_t e = text.find('e');
    digits.clear();
    for (size_t i = 0; i < e && i < text.size(); ++i) {
        if (IsDigit(text[i])) digits.push_back(text[i]);
    }
    if (digits.empty()) digits = "0";
    // Moves the point from after the first digit to before it: 123.25 prints as "1.2325e+02",
    // giving digits "12325" and point 3.
    point = (e == std::string_view::npos ? 0 : std::atoi(buf + e + 1)) + 1;
}

std::string ShortestNumberText(double v, bool single) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    std::string digits;
    int point = 0;
    ShortestDigits(v, single, digits, point);
    // signbit also catches negative zero, which v < 0 would miss.
    std::string out = std::signbit(v) ? "-" : "";
    const int exponent = digits == "0" ? 0 : point - 1;
    if (exponent < -6 || exponent >= 21) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + exp;
    }
    // Three layouts: "123" with point -2 gives "0.00123", "1" with point 3 gives "100", and
    // "12325" with point 3 gives "123.25".
    if (point <= 0) {
        out += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (point >= static_cast<int>(digits.size())) {
        out += digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    }
    return out;
}

}  // namespace engine
