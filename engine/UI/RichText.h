#pragma once
// Turns a label's UTF-8 text into styled characters. Malformed UTF-8 becomes U+FFFD, one per
// bad byte, so text from anywhere is safe to show.
//
// With rich text on, these tags are understood (anything else, including a malformed tag, is
// shown as written): <b>...</b>, <color=#RGB|#RRGGBB|#RRGGBBAA|name>...</color> (the value may
// be quoted; names: white, black, red, green, blue, yellow, cyan, magenta, grey/gray, orange),
// and <link="id">...</link> (or <link=id>), which marks the characters so a click can find the
// id. Tags nest; closing a tag that is not open is shown as text. Labels that show values from
// the game keep rich text off, so a name or number can never smuggle in a tag.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Core/Utf8.h"

namespace engine {

struct RichChar {
    char32_t codepoint = 0;
    bool bold = false;
    bool hasColor = false;  // false: the label's own colour
    Color color = Color::White;
    int link = -1;  // index into RichTextResult::links, -1 for none
};

struct RichTextResult {
    std::vector<RichChar> chars;
    std::vector<std::string> links;
};

RichTextResult ParseRichText(std::string_view utf8, bool richText);

// "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name; false for anything else.
bool ParseUiColor(std::string_view text, Color& out);

}  // namespace engine
