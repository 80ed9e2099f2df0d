/*
 * Plays a timed text script back as input events. Parse turns a line made of a time, a verb and
 * arguments into a step: ParseVerb builds the event, LineParser hands it the arguments and keeps
 * the first fault, and one bad line rejects the whole script. The steps are sorted by time, which
 * Poll depends on, because it only moves an index forward and pushes the steps that have come due.
 * A press becomes a down event plus a release queued for the following Poll.
 */
#include "engine/Input/ScriptedInputBackend.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/Core/Log.h"
#include "engine/Core/NumberText.h"
#include "engine/Core/Utf8.h"
#include "engine/Platform/FileSystem.h"

namespace engine {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    return s;
}

// Takes the next whitespace-separated token off the front of `rest`.
std::string_view NextToken(std::string_view& rest) {
    rest = TrimLeft(rest);
    size_t end = 0;
    while (end < rest.size() && !IsSpace(rest[end])) ++end;
    std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end);
    return token;
}

// Reads one line's event. Failures throw nothing: they fill `fault` and return false.
class LineParser {
public:
    explicit LineParser(std::string_view rest) : rest_(rest) {}

    std::string fault;

    bool Token(std::string_view& out, std::string_view what) {
        out = NextToken(rest_);
        // A '#' where an argument belongs starts a comment, so "key down # W" fails with a missing
        // key name.
        if (out.empty() || out.front() == '#') return Fail(Str("missing {}", what));
        return true;
    }

    bool Number(float& out) {
        std::string_view token;
        if (!Token(token, "number")) return false;
        double value = 0.0;
        if (ParseNumber(token, value) != NumberParse::Ok) return Fail(Str("bad number '{}'", token));
        // NaN has to be caught here, because it would pass the range comparison below.
        if (!std::isfinite(value)) return Fail(Str("number '{}' is not finite", token));
        // 1e39 fits a double but not a float, whose largest value is about 3.4e38, and converting
        // it would be undefined behaviour.
        if (std::fabs(value) > std::numeric_limits<float>::max()) {
            return Fail(Str("number '{}' is out of range", token));
        }
        out = static_cast<float>(value);
        return true;
    }

    bool Integer(int64_t& out, std::string_view what) {
        std::string_view token;
        if (!Token(token, what)) return false;
        auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
        // from_chars stops at the first character it cannot use, so "3x" reads as 3 with ptr left
        // on the x; comparing ptr with the end rejects it. A value too big for 64 bits sets ec.
        if (ec != std::errc() || ptr != token.data() + token.size()) {
            return Fail(Str("bad {} '{}'", what, token));
        }
        return true;
    }

    // The rest of the line after the verb, verbatim (one run of separating blanks dropped).
    std::string_view RestOfLine() {
        std::string_view text = TrimLeft(rest_);
        // The text takes the whole line, '#' included, so "text a # b" types "a # b". Emptying
        // rest_ lets the End check in ParseVerb pass.
        rest_ = {};
        return text;
    }

    // Nothing but blanks or a trailing "# comment" may follow the arguments.
    bool End() {
        std::string_view token = NextToken(rest_);
        if (token.empty() || token.front() == '#') return true;
        return Fail(Str("unexpected '{}'", token));
    }

    bool Fail(std::string message) {
        if (fault.empty()) fault = std::move(message);
        return false;
    }

private:
    // A view into the text given to Parse, valid only while that text lives; event strings are
    // therefore copied out.
    std::string_view rest_;
};

struct ParsedLine {
    InputEvent event;
    bool releaseNextFrame = false;
};

// Returns nullopt only after p.fault has been filled, which Parse relies on for its message. A
// result means the arguments were used up to the end of the line or a trailing comment.
std::optional<ParsedLine> ParseVerb(std::string_view verb, LineParser& p) {
    ParsedLine out{input_event::QuitRequest{}, false};
    if (verb == "key") {
        std::string_view action, name;
        if (!p.Token(action, "key action (down, up or press)")) return std::nullopt;
        if (action != "down" && action != "up" && action != "press") {
            p.Fail(Str("unknown key action '{}' (down, up or press)", action));
            return std::nullopt;
        }
        if (!p.Token(name, "key name")) return std::nullopt;
        std::optional<Key> key = KeyFromName(name);
        if (!key) {
            p.Fail(Str("unknown key '{}'", name));
            return std::nullopt;
        }
        if (action == "up") {
            out.event = input_event::KeyUp{*key};
        } else {
            out.event = input_event::KeyDown{*key, false};
            // "key press W" is sent as a key-down now, and the flag makes Poll queue the matching
            // key-up; "key down W" needs its own up line.
            out.releaseNextFrame = action == "press";
        }
    } else if (verb == "text" || verb == "console") {
        std::string_view text = p.RestOfLine();
        if (text.empty()) {
            p.Fail(verb == "text" ? "'text' needs some text" : "'console' needs a command line");
            return std::nullopt;
        }
        // InputState drops broken text silently and does not check console lines, so the fault is
        // reported here, where the line number is known.
        if (!IsValidUtf8(text)) {
            p.Fail(Str("{} is not valid UTF-8", verb));
            return std::nullopt;
        }
        if (verb == "text") {
            out.event = input_event::Text{std::string(text)};
        } else {
            out.event = input_event::Console{std::string(text)};
        }
    } else if (verb == "mouse") {
        std::string_view action;
        if (!p.Token(action, "mouse action (move, pos, down or up)")) return std::nullopt;
        if (action == "move" || action == "pos") {
            float x = 0.0f, y = 0.0f;
            if (!p.Number(x) || !p.Number(y)) return std::nullopt;
            if (action == "move") {
                out.event = input_event::MouseMove{x, y};
            } else {
                out.event = input_event::MousePosition{x, y};
            }
        } else if (action == "down" || action == "up") {
            std::string_view name;
            if (!p.Token(name, "mouse button")) return std::nullopt;
            std::optional<MouseButton> button = MouseButtonFromName(name);
            if (!button) {
                p.Fail(Str("unknown mouse button '{}'", name));
                return std::nullopt;
            }
            // The mouse has no press action: a click takes a down line and an up line, which may
            // share a time because InputState keeps both edges.
            if (action == "down") {
                out.event = input_event::MouseDown{*button};
            } else {
                out.event = input_event::MouseUp{*button};
            }
        } else {
            p.Fail(Str("unknown mouse action '{}' (move, pos, down or up)", action));
            return std::nullopt;
        }
    } else if (verb == "wheel") {
        float dx = 0.0f, dy = 0.0f;
        if (!p.Number(dx) || !p.Number(dy)) return std::nullopt;
        out.event = input_event::Wheel{dx, dy};
    } else if (verb == "touch") {
        std::string_view action;
        if (!p.Token(action, "touch phase (down, move, up or cancel)")) return std::nullopt;
        TouchPhase phase;
        if (action == "down") {
            phase = TouchPhase::Down;
        } else if (action == "move") {
            phase = TouchPhase::Move;
        } else if (action == "up") {
            phase = TouchPhase::Up;
        } else if (action == "cancel") {
            phase = TouchPhase::Cancel;
        } else {
            p.Fail(Str("unknown touch phase '{}' (down, move, up or cancel)", action));
            return std::nullopt;
        }
        int64_t finger = 0;
        float x = 0.0f, y = 0.0f;
        if (!p.Integer(finger, "finger id") || !p.Number(x) || !p.Number(y)) return std::nullopt;
        out.event = input_event::Touch{finger, phase, x, y};
    } else if (verb == "pad") {
        std::string_view action;
        if (!p.Token(action, "pad action (connect, disconnect, down, up, press or axis)")) return std::nullopt;
        if (action == "connect" || action == "disconnect") {
            out.event = input_event::GamepadConnection{action == "connect"};
        } else if (action == "down" || action == "up" || action == "press") {
            std::string_view name;
            if (!p.Token(name, "pad button")) return std::nullopt;
            std::optional<GamepadButton> button = GamepadButtonFromName(name);
            if (!button) {
                p.Fail(Str("unknown pad button '{}'", name));
                return std::nullopt;
            }
            if (action == "up") {
                out.event = input_event::GamepadButtonUp{*button};
            } else {
                out.event = input_event::GamepadButtonDown{*button};
                out.releaseNextFrame = action == "press";
            }
        } else if (action == "axis") {
            std::string_view name;
            if (!p.Token(name, "pad axis")) return std::nullopt;
            std::optional<GamepadAxis> axis = GamepadAxisFromName(name);
            if (!axis) {
                p.Fail(Str("unknown pad axis '{}'", name));
                return std::nullopt;
            }
            float value = 0.0f;
            if (!p.Number(value)) return std::nullopt;
            const bool trigger = *axis == GamepadAxis::LeftTrigger || *axis == GamepadAxis::RightTrigger;
            // InputState would clamp 1.5 to 1 without a message; here the script is refused. A
            // value of -0.5 is refused for a trigger but accepted for a stick.
            if (value < (trigger ? 0.0f : -1.0f) || value > 1.0f) {
                p.Fail(Str("pad axis value '{}' is outside {}", value, trigger ? "0..1" : "-1..1"));
                return std::nullopt;
            }
            out.event = input_event::GamepadAxisValue{*axis, value};
        } else {
            p.Fail(Str("unknown pad action '{}' (connect, disconnect, down, up, press or axis)", action));
            return std::nullopt;
        }
    } else if (verb == "quit") {
        out.event = input_event::QuitRequest{};
    } else {
        p.Fail(Str("unknown verb '{}'", verb));
        return std::nullopt;
    }
    // Catches leftovers for all verbs, quit included: "key down W x" fails with unexpected 'x'.
    if (!p.End()) return std::nullopt;
    return out;
}

}  // namespace

std::optional<ScriptedInputBackend> ScriptedInputBackend::Parse(std::string_view text,
                                                                std::string& error) {
    error.clear();
    // An empty text, or one of blank lines and comments, parses to a script with no steps, not to
    // an error.
    ScriptedInputBackend script;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t newline = text.find('\n', start);
        size_t end = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(start, end - start);
        // Without a final newline end is text.size(), so start goes one past it and the loop ends;
        // with one, no extra empty line is counted.
        start = end + 1;
        ++lineNumber;
        // CRLF endings leave the carriage return here, where it would otherwise stick to the last
        // argument, such as a key name.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::string_view rest = TrimLeft(line);
        if (rest.empty() || rest.front() == '#') continue;
        auto fail = [&](const std::string& fault) {
            error = Str("line {}: {}", lineNumber, fault);
            return std::nullopt;
        };

        std::string_view timeToken = NextToken(rest);
        double time = 0.0;
        if (ParseNumber(timeToken, time) != NumberParse::Ok) return fail(Str("bad time '{}'", timeToken));
        if (!std::isfinite(time) || time < 0.0) {
            return fail(Str("time '{}' must be a finite number of seconds, not negative",
                            timeToken));
        }
        std::string_view verb = NextToken(rest);
        if (verb.empty() || verb.front() == '#') return fail("missing verb");

        LineParser parser(rest);
        std::optional<ParsedLine> parsed = ParseVerb(verb, parser);
        if (!parsed) return fail(parser.fault);
        script.steps_.push_back(Step{time, std::move(parsed->event), parsed->releaseNextFrame});
    }
    // Lines may be written in any time order. The sort must be stable: a down and an up with the
    // same time could otherwise swap and leave the key held. Times 2, 1, 1 play as the two 1s in
    // file order, then 2.
    std::stable_sort(script.steps_.begin(), script.steps_.end(),
                     [](const Step& a, const Step& b) { return a.time < b.time; });
    return script;
}

std::optional<ScriptedInputBackend> ScriptedInputBackend::Load(const std::string& path,
                                                               std::string& error) {
    error.clear();
    // Read as the settings are: only a regular file, never blocking on a FIFO, capped, and
    // with the system's reason when it cannot be read.
    std::string text;
    if (!FileSystem::ReadAll(path, MaxFileBytes, text, &error)) return std::nullopt;
    std::optional<ScriptedInputBackend> script = Parse(text, error);
    if (!script) error = Str("{}: {}", path, error);
    return script;
}

void ScriptedInputBackend::Poll(InputFrame& frame, double gameTime) {
    // Releases go before the new steps and do not depend on the time. If the same key is pressed
    // again in this frame, InputState sees up then down and counts a new press; in the other order
    // the down would be ignored.
    for (const InputEvent& release : pendingReleases_) frame.Push(release);
    pendingReleases_.clear();
    // With infinity, the loop below would play the whole remaining script in one frame.
    if (!std::isfinite(gameTime)) return;
    // A step at time 0 plays on a first poll at 0. After a long frame several steps arrive
    // together: polls at 0 and 0.5 put steps at 0.1 and 0.3 both in the second frame.
    while (next_ < steps_.size() && steps_[next_].time <= gameTime) {
        const Step& step = steps_[next_++];
        frame.Push(step.event);
        if (!step.releaseNextFrame) continue;
        // ParseVerb sets the flag for these two events only. The release waits in pendingReleases_
        // for the next Poll, so the input reads held for one frame.
        if (const auto* key = std::get_if<input_event::KeyDown>(&step.event)) {
            pendingReleases_.push_back(input_event::KeyUp{key->key});
        } else if (const auto* pad = std::get_if<input_event::GamepadButtonDown>(&step.event)) {
            pendingReleases_.push_back(input_event::GamepadButtonUp{pad->button});
        }
    }
}

}  // namespace engine
