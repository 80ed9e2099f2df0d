// The engine's one UTF-8 decoder and encoder, which typed text, script files, the rich-text
// parser, the console and the state dump all go through.
#include <gtest/gtest.h>

#include <string>

#include "engine/Core/Utf8.h"

namespace {

constexpr char32_t Bad = engine::Utf8Replacement;

struct DecodeCase {
    const char* bytes;
    std::u32string chars;  // each malformed byte as U+FFFD
};

TEST(Utf8, DecodesWellFormedTextAndReplacesEachMalformedByte) {
    const DecodeCase cases[] = {
        {"A~", U"A~"},
        {"Жё", U"Жё"},
        {"\xE2\x82\xAC", U"€"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"\x80", {Bad}},                                  // a continuation byte alone
        {"\xC0\xAF", {Bad, Bad}},                         // overlong '/'
        {"\xE0\x80\xAF", {Bad, Bad, Bad}},                // overlong '/'
        {"\xED\xA0\x80", {Bad, Bad, Bad}},                // a surrogate
        {"\xF4\x90\x80\x80", {Bad, Bad, Bad, Bad}},       // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", {Bad, Bad, Bad, Bad, Bad}},
        {"\xE2\x82", {Bad, Bad}},                         // cut short at the end
        {"\xD0z", {Bad, U'z'}},                           // cut short by an ASCII byte
        {"a\xFF\xD0\x96", {U'a', Bad, U'Ж'}},
    };
    for (const DecodeCase& c : cases) {
        std::string bytes = c.bytes;
        EXPECT_EQ(engine::DecodeUtf8(bytes), c.chars) << bytes;
        const bool wellFormed = c.chars.find(Bad) == std::u32string::npos;
        EXPECT_EQ(engine::IsValidUtf8(bytes), wellFormed) << bytes;
    }
}

TEST(Utf8, EncodesEveryLengthAndReplacesWhatIsNotACharacter) {
    for (char32_t c : {U'\0', char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0xFFFF},
                       char32_t{0x10000}, char32_t{0x10FFFF}}) {
        std::string bytes;
        engine::AppendUtf8(bytes, c);
        ASSERT_EQ(engine::DecodeUtf8(bytes), std::u32string(1, c)) << static_cast<unsigned>(c);
        engine::Utf8Char first = engine::DecodeUtf8At(bytes, 0);
        EXPECT_TRUE(first.valid);
        EXPECT_EQ(first.length, bytes.size());
    }
    for (char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string bytes;
        engine::AppendUtf8(bytes, c);
        EXPECT_EQ(bytes, "\xEF\xBF\xBD") << static_cast<unsigned>(c);
    }
}

}  // namespace
