#pragma once
// The engine's one UTF-8 decoder and encoder. Text that comes from outside (typed text, script
// files, content) is checked here; text shown on screen is decoded here, and so is text that
// goes into files that must hold valid UTF-8 (the state dump).
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t Utf8Replacement = 0xFFFD;

// One character read from UTF-8 bytes. A malformed byte reads as U+FFFD, one byte long.
struct Utf8Char {
    char32_t codepoint = Utf8Replacement;
    size_t length = 1;
    bool valid = false;
};

// The character whose first byte is text[at] (at < text.size()). Well-formed means: the right
// number of continuation bytes, no overlong form, no surrogate, nothing above U+10FFFF.
Utf8Char DecodeUtf8At(std::string_view text, size_t at);

// True when every byte belongs to a well-formed character.
bool IsValidUtf8(std::string_view text);

// Every character of the text, each malformed byte as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// Appends the character's bytes; a surrogate or a value above U+10FFFF is written as U+FFFD.
void AppendUtf8(std::string& out, char32_t codepoint);

// A byte of the form 10xxxxxx, which never starts a character.
inline bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace engine
