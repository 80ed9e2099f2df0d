#pragma once
// Texts shown to the player go through Translate at the moment they are shown; the English text
// is its own key. Until the language tables land every text translates to itself.
#include <string>
#include <string_view>

namespace game {

class LocalizationService {
public:
    static std::string Translate(std::string_view text) { return std::string(text); }
};

}  // namespace game
