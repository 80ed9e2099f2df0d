/*
 * Cleans up the text settings on every read, leaving the stored fields as they are, and falls back
 * to the defaults when nothing usable remains.
 */
#include "game/Systems/SaveGameConfig.h"

namespace game {

// The two ends move inward until they meet, so an all-blank text gives an empty string. Inner
// blanks stay.
std::string SaveGameConfig::Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

// Two dots in a row are refused anywhere, so "a..b" fails although each character is allowed.
bool SaveGameConfig::IsPlainBaseName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string SaveGameConfig::FileName() const {
    std::string name = Trim(fileName);
    return IsPlainBaseName(name) ? name : std::string(DefaultFileName);
}

std::string SaveGameConfig::PromptLabel() const {
    std::string label = Trim(promptLabel);
    return label.empty() ? std::string(DefaultPromptLabel) : label;
}

}  // namespace game
