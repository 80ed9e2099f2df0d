// The localisation's composite formatting ("{0:N0}", "{1,-8}", "{{"), as every text shown with
// values goes through it. The input is a format text, then a NUL, then the argument bytes: each
// argument is a kind byte followed by eight bytes of value (a whole number, a real number or a
// short text). Formatting never fails, and a text without braces comes back as it stands.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game/Localization/LocalizationService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::ScratchDir();  // quiets the log
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t nul = all.find('\0');
    const std::string_view text = all.substr(0, nul);
    std::string_view rest = nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);

    std::vector<game::FormatArg> args;
    std::vector<std::string> texts;
    texts.reserve(8);
    while (rest.size() >= 9 && args.size() < 8) {
        const unsigned kind = static_cast<unsigned char>(rest[0]) % 4;
        uint64_t bits = 0;
        std::memcpy(&bits, rest.data() + 1, 8);
        rest.remove_prefix(9);
        if (kind == 0) {
            args.emplace_back(static_cast<int64_t>(bits));
        } else if (kind == 1) {
            double v;
            std::memcpy(&v, &bits, 8);
            args.emplace_back(v);
        } else if (kind == 2) {
            float v;
            std::memcpy(&v, &bits, 4);
            args.emplace_back(v);
        } else {
            texts.emplace_back(reinterpret_cast<const char*>(&bits), 8);
            args.emplace_back(texts.back());
        }
    }

    const std::string out = game::LocalizationService::FillPlaceholders(text, args);
    if (text.find('{') == std::string_view::npos && text.find('}') == std::string_view::npos) {
        FUZZ_CHECK(out == text, std::string(text));
    }
    // The format part of a placeholder alone, on every argument.
    for (const auto& a : args) (void)game::LocalizationService::FormatValue(a, text.substr(0, 16));
    return 0;
}
