/*
 * Turns UTF-8 text into a flat list of characters, each carrying its own bold flag, optional
 * colour and link index. The text is decoded first, so the scan steps through code points, not
 * bytes. At a '<' the scan passes the text up to the next '>' to ApplyTag, which either updates
 * the running Style for the characters that follow or refuses, leaving the '<' to be emitted as
 * ordinary text. Tags still open at the end apply to the rest of the text.
 */
#include "engine/UI/RichText.h"

#include <cctype>

namespace engine {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the unsigned cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::u32string_view Trim(std::u32string_view s) {
    while (!s.empty() && s.front() == U' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == U' ') s.remove_suffix(1);
    return s;
}

// Tag text is ASCII; anything else makes the tag unknown.
bool ToAscii(std::u32string_view s, std::string& out) {
    out.clear();
    for (char32_t c : s) {
        if (c >= 0x80) return false;
        out.push_back(static_cast<char>(c));
    }
    return true;
}

std::string Unquote(std::string_view v) {
    // The size check stops a single quote character from matching as both its own opening and
    // closing quote.
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\''))) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
}

// Open tags at the current position. Each kind nests separately, so tags of different kinds may
// overlap: in <b><color=red></b> the bold ends and the red goes on.
struct Style {
    int bold = 0;
    std::vector<Color> colors;
    std::vector<int> links;
};

constexpr size_t MaxTagLength = 256;

// Applies the tag between '<' and '>' (exclusive); false when it is not a tag we know, in which
// case the caller shows it as text.
bool ApplyTag(std::u32string_view inner, Style& style, std::vector<std::string>& links) {
    std::string tag;
    if (!ToAscii(Trim(inner), tag) || tag.empty()) return false;
    std::string lower = Lower(tag);
    if (lower == "b") {
        ++style.bold;
        return true;
    }
    if (lower == "/b") {
        // A closing tag with nothing open is refused, so it shows as text.
        if (style.bold == 0) return false;
        --style.bold;
        return true;
    }
    if (lower == "/color") {
        if (style.colors.empty()) return false;
        style.colors.pop_back();
        return true;
    }
    if (lower == "/link") {
        if (style.links.empty()) return false;
        style.links.pop_back();
        return true;
    }
    // Splits at the first '=', so a link value may itself contain '='. Only the name is
    // lowercased; the value keeps its case.
    size_t eq = tag.find('=');
    if (eq == std::string::npos) return false;
    std::string name = Lower(tag.substr(0, eq));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::string value = tag.substr(eq + 1);
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    value = Unquote(value);
    if (name == "color") {
        Color c;
        if (!ParseUiColor(value, c)) return false;
        style.colors.push_back(c);
        return true;
    }
    if (name == "link") {
        // Entries are never removed from links, so an index stored in a character stays valid
        // after the tag closes.
        links.push_back(value);
        style.links.push_back(static_cast<int>(links.size() - 1));
        return true;
    }
    return false;
}

}  // namespace

// Leaves `out` untouched when it returns false.
bool ParseUiColor(std::string_view text, Color& out) {
    if (text.empty()) return false;
    if (text[0] == '#') {
        std::string_view hex = text.substr(1);
        int digits[8];
        // Checked before the loop so that `digits` cannot overflow.
        if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return false;
        for (size_t i = 0; i < hex.size(); ++i) {
            digits[i] = HexValue(hex[i]);
            if (digits[i] < 0) return false;
        }
        auto pair = [&](int i) { return static_cast<float>(digits[i] * 16 + digits[i + 1]) / 255.0f; };
        if (hex.size() == 3) {
            // Multiplying by 17 repeats the digit: 8 becomes 136, which is 0x88, and f becomes
            // 255.
            out = {digits[0] * 17 / 255.0f, digits[1] * 17 / 255.0f, digits[2] * 17 / 255.0f, 1.0f};
        } else {
            out = {pair(0), pair(2), pair(4), hex.size() == 8 ? pair(6) : 1.0f};
        }
        return true;
    }
    std::string name = Lower(text);
    struct Named {
        const char* name;
        Color color;
    };
    static const Named named[] = {
        {"white", Color::White},
        {"black", Color::Black},
        {"red", Color::Red},
        {"green", Color::Green},
        {"blue", Color::Blue},
        {"yellow", Color::Yellow},
        {"cyan", Color::Cyan},
        {"magenta", Color::Magenta},
        {"grey", Color::Gray},
        {"gray", Color::Gray},
        {"orange", {1.0f, 0.647f, 0.0f, 1.0f}},
    };
    for (const Named& n : named) {
        if (name == n.name) {
            out = n.color;
            return true;
        }
    }
    return false;
}

RichTextResult ParseRichText(std::string_view utf8, bool richText) {
    RichTextResult result;
    std::u32string text = DecodeUtf8(utf8);
    result.chars.reserve(text.size());
    Style style;
    auto emit = [&](char32_t cp) {
        RichChar rc;
        rc.codepoint = cp;
        rc.bold = style.bold > 0;
        if (!style.colors.empty()) {
            rc.hasColor = true;
            rc.color = style.colors.back();
        }
        rc.link = style.links.empty() ? -1 : style.links.back();
        result.chars.push_back(rc);
    };
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = text[i];
        if (richText && c == U'<') {
            size_t close = text.find(U'>', i + 1);
            if (close != std::u32string::npos && close - i - 1 <= MaxTagLength) {
                std::u32string_view inner(text.data() + i + 1, close - i - 1);
                if (ApplyTag(inner, style, result.links)) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // After a refused tag only the '<' is consumed, so in "a < <b>x" the first '<' is text and
        // <b> still takes effect.
        emit(c);
        ++i;
    }
    return result;
}

}  // namespace engine
