/*
 * Converts between UTF-8 bytes and code points. Validation and whole-text decoding both step
 * through the text with DecodeUtf8At, advancing by the length it reports; that length is at least
 * 1 even for bad input, so the loops always end. Encoding is separate and appends to the caller's
 * string.
 */
#include "engine/Core/Utf8.h"

namespace engine {

Utf8Char DecodeUtf8At(std::string_view text, size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) return {c, 1, true};
    size_t extra;
    char32_t code;
    char32_t minimum;
    if ((c & 0xE0) == 0xC0) {
        // The lead byte gives the count of following bytes and the top bits of the code. For C3 A9
        // the code starts at 3, and (3 << 6) | 0x29 gives U+00E9.
        extra = 1, code = c & 0x1Fu, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, code = c & 0x0Fu, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, code = c & 0x07u, minimum = 0x10000;
    } else {
        return {};
    }
    // Checked before the loop reads ahead: E2 82 at the end of the text has 2 bytes left but needs
    // 3.
    if (text.size() - at <= extra) return {};
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char cc = static_cast<unsigned char>(text[at + k]);
        if ((cc & 0xC0) != 0x80) return {};
        code = (code << 6) | (cc & 0x3Fu);
    }
    // The minimum rejects overlong forms, such as C0 80, which decodes to 0.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {code, extra + 1, true};
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        Utf8Char ch = DecodeUtf8At(text, i);
        if (!ch.valid) return false;
        i += ch.length;
    }
    return true;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // Each character takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        Utf8Char ch = DecodeUtf8At(text, i);
        out.push_back(ch.codepoint);
        i += ch.length;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = Utf8Replacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC splits into 2, 2 and 0x2C, written as E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace engine
