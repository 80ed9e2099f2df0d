#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace app {
namespace {

bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseInteger(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

bool ParseUnsigned(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

}  // namespace

std::string HelpText() {
    return "Usage: harbor [options]\n"
           "\n"
           "  --headless            run without window and sound, at a fixed 1/60 s frame time\n"
           "  --fixed-step          advance every rendered frame by 1/60 s, like --headless\n"
           "  --seconds S           stop after S seconds\n"
           "  --frames N            stop after N frames\n"
           "  --seed N              seed of the game's random numbers (default 1)\n"
           "  --scene NAME          start in this scene instead of the boot scene\n"
           "  --data-dir DIR        keep settings and saves in DIR\n"
           "  --script FILE         play timed input and console commands from FILE\n"
           "  --exec \"CMD; CMD\"     run console commands after the first frame\n"
           "  --dump-state FILE     write a JSON snapshot of the game to FILE on exit\n"
           "  --screenshot T:FILE   write a PNG of the frame at game time T (repeatable)\n"
           "  --size WxH            window size (default 1280x720)\n"
           "  --help                show this text\n"
           "\n"
           "In the game the backquote key opens the developer console; 'help' lists its commands.\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& o, std::string& error) {
    auto value = [&](size_t& i, std::string& out) {
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
            error = "option " + args[i] + " needs a value";
            return false;
        }
        out = args[++i];
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fixed-step") {
            o.fixedStep = true;
        } else if (a == "--seconds") {
            double s;
            if (!value(i, v)) return false;
            if (!ParseDouble(v, s) || s < 0) {
                error = "--seconds takes a number of seconds >= 0, not '" + v + "'";
                return false;
            }
            o.seconds = s;
        } else if (a == "--frames") {
            long long n;
            if (!value(i, v)) return false;
            if (!ParseInteger(v, n) || n < 0) {
                error = "--frames takes a whole number >= 0, not '" + v + "'";
                return false;
            }
            o.frames = n;
        } else if (a == "--seed") {
            if (!value(i, v)) return false;
            if (!ParseUnsigned(v, o.seed)) {
                error = "--seed takes a whole number >= 0, not '" + v + "'";
                return false;
            }
        } else if (a == "--scene") {
            if (!value(i, o.scene)) return false;
        } else if (a == "--data-dir") {
            if (!value(i, o.dataDir)) return false;
        } else if (a == "--script") {
            if (!value(i, o.scriptPath)) return false;
        } else if (a == "--exec") {
            if (!value(i, o.exec)) return false;
        } else if (a == "--dump-state") {
            if (!value(i, o.dumpStatePath)) return false;
        } else if (a == "--screenshot") {
            if (!value(i, v)) return false;
            size_t colon = v.find(':');
            double t;
            if (colon == std::string::npos || colon + 1 >= v.size() || !ParseDouble(v.substr(0, colon), t) || t < 0) {
                error = "--screenshot takes TIME:FILE (for example 1.5:shot.png), not '" + v + "'";
                return false;
            }
            o.screenshots.push_back({static_cast<float>(t), v.substr(colon + 1)});
        } else if (a == "--size") {
            if (!value(i, v)) return false;
            size_t x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !ParseInteger(v.substr(0, x), w) || !ParseInteger(v.substr(x + 1), h) ||
                w < 160 || h < 120 || w > 8192 || h > 8192) {
                error = "--size takes WIDTHxHEIGHT between 160x120 and 8192x8192, not '" + v + "'";
                return false;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    return true;
}

}  // namespace app
