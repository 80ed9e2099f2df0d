/*
 * Turns the argument list into AppOptions in one pass from left to right, and holds the help text.
 * ParseCommandLine() matches an argument against the known options, ParseUnsigned() or ParseReal()
 * turns its value into a number, and their NumberFault ends up as the reason in the error text.
 * The first bad argument ends the parse with earlier options already written, so the result is for
 * use only after a return of true. Where a required value is given twice the last one wins:
 * "--seed 1 --seed 2" leaves 2.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/Core/Log.h"

namespace app {
namespace {

// Why a number was refused. Why() turns the last two into words, while Malformed adds none because
// the message already says what was expected.
enum class NumberFault { None, Malformed, NotFinite, OutOfRange };

// Digits only: no blanks, no sign, no base prefix, which strtoull would otherwise take (and
// wrap " -1" to 18446744073709551615).
NumberFault ParseUnsigned(const std::string& s, std::uint64_t& out) {
    // The empty check is needed on its own, since all_of is true for an empty string.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return NumberFault::Malformed;
    std::uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    // A run of digits too long for 64 bits, such as 18446744073709551616, ends here and is told
    // apart from text that is no number. `out` is written only on success.
    if (ec == std::errc::result_out_of_range) return NumberFault::OutOfRange;
    if (ec != std::errc() || ptr != s.data() + s.size()) return NumberFault::Malformed;
    out = v;
    return NumberFault::None;
}

// A decimal number without blanks around it; `limit` is the largest magnitude its field holds.
NumberFault ParseReal(const std::string& s, double limit, double& out) {
    // strtod skips leading blanks by itself, so " 5" has to be caught before the call.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s.front())) ||
        std::isspace(static_cast<unsigned char>(s.back())))
        return NumberFault::Malformed;
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it on success, so an old ERANGE would
    // mislead the test below.
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // The whole text must be used up: "1.5x" stops at the x and is refused.
    if (end != s.c_str() + s.size()) return NumberFault::Malformed;
    if (std::isnan(v)) return NumberFault::NotFinite;
    // Both "1e999" and "inf" come back infinite. Only the first sets ERANGE, so it is reported as
    // out of range and the second as not finite.
    if (std::isinf(v)) return errno == ERANGE ? NumberFault::OutOfRange : NumberFault::NotFinite;
    // With FloatMax as the limit, "1e39" is refused here while it is still a double, before a
    // caller narrows it to float.
    if (std::fabs(v) > limit) return NumberFault::OutOfRange;
    out = v;
    return NumberFault::None;
}

std::string Why(NumberFault f) {
    switch (f) {
        case NumberFault::NotFinite: return " (not finite)";
        case NumberFault::OutOfRange: return " (out of range)";
        default: return "";
    }
}

constexpr double FloatMax = std::numeric_limits<float>::max();
constexpr double DoubleMax = std::numeric_limits<double>::max();

}  // namespace

std::string HelpText() {
    return "Usage: harbor [options]\n"
           "\n"
           "  --headless            run without window and sound, at a fixed 1/60 s frame time\n"
           "  --fixed-step          advance every rendered frame by 1/60 s, like --headless\n"
           "  --seconds S           stop after S seconds\n"
           "  --frames N            stop after N frames\n"
           "  --seed N              seed of the game's random numbers (default 1)\n"
           "  --autopilot [S]       a reckless autopilot plays (for S seconds when given); see\n"
           "                        docs/automation.md\n"
           "  --scene NAME          start in this scene instead of the boot scene\n"
           "  --data-dir DIR        keep settings and saves in DIR\n"
           "  --script FILE         play timed input and console commands from FILE\n"
           "  --exec \"CMD; CMD\"     run console commands after the first frame (repeatable, in order)\n"
           "  --dump-state FILE     write a JSON snapshot of the game to FILE on exit\n"
           "  --screenshot T:FILE   write a PNG of the frame at game time T (repeatable)\n"
           "  --record-audio FILE   write the run's sound mix to FILE (16-bit stereo WAV, 22,050 Hz,\n"
           "                        at most the last 60 s); the run is rendered, not heard\n"
           "  --size WxH            window size (default: as last time, else 1280x720)\n"
           "  --fullscreen          start full screen\n"
           "  --windowed            start in a window\n"
           "  --developer           enable developer console commands (crash) and per-frame GL error checks\n"
           "  --phone               play as on a phone: the touch controls are shown\n"
           "  --version             print the version and build, and exit\n"
           "  --help                show this text\n"
           "\n"
           "In the game the backquote key opens the developer console; 'help' lists its commands.\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& o, std::string& error) {
    using engine::QuoteInput;
    // An empty value is an error, not "not given": `--scene ""` would otherwise start the boot scene.
    auto value = [&](size_t& i, std::string& out) {
        // A following word that starts with "--" counts as the next option, so "--scene
        // --headless" reports a missing value. A single dash passes, which lets "--seconds -1"
        // reach the range check and its clearer message.
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
            error = "option " + args[i] + " needs a value";
            return false;
        }
        if (args[i + 1].empty()) {
            error = "option " + args[i] + " needs a value, not an empty one";
            return false;
        }
        // Moves the caller's index on to the value, so the loop does not read it again as an
        // option.
        out = args[++i];
        return true;
    };
    // Builds "what was expected, not what was given", with the fault added, and returns false so
    // that a caller can return it directly. A negative number parses without a fault, so it gets
    // no bracketed reason.
    auto fail = [&](const std::string& what, const std::string& v, NumberFault f) {
        error = what + ", not " + QuoteInput(v) + Why(f);
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        NumberFault f = NumberFault::None;
        if (a == "--help" || a == "-h") {
            // Only sets a flag, and the rest of the line is still checked: "--help --nope" is an
            // error.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--developer") {
            o.developer = true;
        } else if (a == "--phone") {
            o.phone = true;
        } else if (a == "--fullscreen" || a == "--windowed") {
            bool full = a == "--fullscreen";
            // Repeating the same option is accepted. Only the opposite one is refused, in either
            // order.
            if (o.fullscreen && *o.fullscreen != full) {
                error = "--fullscreen and --windowed cannot both be given";
                return false;
            }
            o.fullscreen = full;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fixed-step") {
            o.fixedStep = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(i, v)) return false;
            if ((f = ParseReal(v, DoubleMax, s)) != NumberFault::None || s < 0)
                return fail("--seconds takes a number of seconds >= 0", v, f);
            o.seconds = s;
        } else if (a == "--autopilot") {
            o.autopilot = true;
            // The value is optional, so the next word is taken unless it starts with "--". Once
            // taken it must be a number: "--autopilot fast" is an error, not an autopilot without
            // a limit.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                double s = 0;
                v = args[++i];
                if ((f = ParseReal(v, DoubleMax, s)) != NumberFault::None || s < 0)
                    return fail("--autopilot takes a number of seconds >= 0", v, f);
                o.autopilotSeconds = s;
            }
        } else if (a == "--frames") {
            std::uint64_t n = 0;
            if (!value(i, v)) return false;
            // ParseUnsigned() accepts up to 64 unsigned bits but the field is a signed long long,
            // so the upper half is refused before the cast could turn it negative.
            if ((f = ParseUnsigned(v, n)) == NumberFault::None &&
                n > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()))
                f = NumberFault::OutOfRange;
            if (f != NumberFault::None) return fail("--frames takes a whole number >= 0", v, f);
            o.frames = static_cast<long long>(n);
        } else if (a == "--seed") {
            if (!value(i, v)) return false;
            // Parsing straight into the option is fine because ParseUnsigned() leaves it alone on
            // a fault.
            if ((f = ParseUnsigned(v, o.seed)) != NumberFault::None)
                return fail("--seed takes a whole number from 0 to 18446744073709551615", v, f);
        } else if (a == "--scene") {
            if (!value(i, o.scene)) return false;
        } else if (a == "--data-dir") {
            if (!value(i, o.dataDir)) return false;
        } else if (a == "--script") {
            if (!value(i, o.scriptPath)) return false;
        } else if (a == "--exec") {
            if (!value(i, v)) return false;
            o.exec.push_back(v);
        } else if (a == "--dump-state") {
            if (!value(i, o.dumpStatePath)) return false;
        } else if (a == "--record-audio") {
            if (!value(i, o.recordAudioPath)) return false;
        } else if (a == "--screenshot") {
            if (!value(i, v)) return false;
            // The first colon splits the value, so the file name may hold more of them:
            // "2:a:b.png" is time 2 and file "a:b.png".
            size_t colon = v.find(':');
            double t = 0;
            if (colon != std::string::npos) f = ParseReal(v.substr(0, colon), FloatMax, t);
            // The second test refuses an empty file name, as in "1.5:".
            if (colon == std::string::npos || colon + 1 >= v.size() || f != NumberFault::None || t < 0)
                return fail("--screenshot takes TIME:FILE (for example 1.5:shot.png)", v, f);
            o.screenshots.push_back({static_cast<float>(t), v.substr(colon + 1)});
        } else if (a == "--size") {
            if (!value(i, v)) return false;
            size_t x = v.find('x');
            std::uint64_t w = 0, h = 0;
            // Both halves must be digits only, so "1280x720x2" fails on "720x2". The limits are
            // tested on the 64-bit values, before the casts to int.
            if (x == std::string::npos || ParseUnsigned(v.substr(0, x), w) != NumberFault::None ||
                ParseUnsigned(v.substr(x + 1), h) != NumberFault::None || w < 160 || h < 120 || w > 8192 ||
                h > 8192)
                return fail("--size takes WIDTHxHEIGHT between 160x120 and 8192x8192", v, f);
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
            o.sizeGiven = true;
        } else {
            error = "unknown option " + QuoteInput(a) + " (see --help)";
            return false;
        }
    }
    // Done after the loop so that the order of the options does not matter: "--autopilot 30
    // --seconds 10" stops after 10 s, "--autopilot 30" alone after 30 s.
    if (o.autopilotSeconds && !o.seconds) o.seconds = o.autopilotSeconds;
    return true;
}

}  // namespace app
