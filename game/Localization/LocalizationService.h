#pragma once
// Texts shown to the player go through Translate at the moment they are shown; the English text
// is its own key. The active table (Initialize) gives the Russian text of a key; in English a
// text that is the Russian text of some entry comes back as its key, so a label that shows
// Russian returns to English. Without a table every text translates to itself. The language is
// stored under "GameLanguage" (0 English, 1 Russian) when asked to.
//
// Format translates a text and fills its composite placeholders with arguments:
// "{index[,alignment][:format]}", "{{" and "}}" for literal braces. Numbers use the invariant
// culture: "," groups thousands, "." separates decimals. Formats: N[n] (grouped, n decimals,
// default 2), F[n] (fixed, default 2), D[n] (whole number with at least n digits), G or none
// (plain), and simple patterns such as "0.0" or "#,0". A malformed placeholder (unclosed,
// not a number, an index without argument, a lone brace) is left in the text as it stands;
// Format never throws.
#include <concepts>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "engine/Core/Event.h"

namespace game {

enum class GameLanguage : std::int32_t { English = 0, Russian = 1 };

// One argument of Format: a whole number, a real number or a text.
class FormatArg {
public:
    enum class Kind { Integer, Real, Text };

    template <std::integral T>
    FormatArg(T value) : kind_(Kind::Integer), integer_(static_cast<std::int64_t>(value)) {}
    FormatArg(double value) : kind_(Kind::Real), real_(value) {}
    FormatArg(float value) : kind_(Kind::Real), real_(value), single_(true) {}
    FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
    FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}

    Kind GetKind() const { return kind_; }
    std::int64_t Integer() const { return integer_; }
    double Real() const { return real_; }
    bool IsSingle() const { return single_; }
    const std::string& Text() const { return text_; }

private:
    Kind kind_;
    std::int64_t integer_ = 0;
    double real_ = 0.0;
    bool single_ = false;
    std::string text_;
};

class LocalizationConfig;

class LocalizationService {
public:
    static constexpr const char* LanguagePrefKey = "GameLanguage";

    // Makes `config` the active table when it is given and differs from the active one, and
    // makes sure the label translator exists. The first call applies the stored language,
    // later ones translate the labels on screen again.
    static void Initialize(std::shared_ptr<const LocalizationConfig> config);
    // Sets the language from the stored "GameLanguage" (1 Russian, anything else English).
    static void ApplySavedLanguage();
    // Sets the language (writing and flushing the store when `store`); raises LanguageChanged
    // when it changed; then translates the labels on screen.
    static void SetLanguage(GameLanguage language, bool store);
    static void ApplyLocalizationToSceneTexts();
    static const LocalizationConfig* Config();
    // No table, English, not initialised, no listeners.
    static void ResetDomainState();

    // The text in the current language; a text without an entry comes back unchanged, white
    // space around a known text is kept around its translation.
    static std::string Translate(std::string_view text);
    // Translate for the label walk: a label's current text may be a value its owner composed,
    // so a miss there is not noted.
    static std::string TranslateLabel(std::string_view text);
    // Texts looked up in Russian with a table active that had no entry and hold English
    // letters (at most 256 are kept), for the state dump and the tests.
    static const std::set<std::string>& UntranslatedTexts();
    static void ClearUntranslatedTexts();
    // Whether a text holds English letters outside its placeholders ("{0:N0}" holds none).
    static bool HasEnglishLetters(std::string_view text);

    // Translates `text`, then fills its placeholders when there are arguments.
    static std::string FormatArgs(std::string_view text, std::span<const FormatArg> args);
    template <typename... A>
    static std::string Format(std::string_view text, const A&... args) {
        if constexpr (sizeof...(A) == 0) {
            return FormatArgs(text, {});
        } else {
            const FormatArg list[] = {FormatArg(args)...};
            return FormatArgs(text, std::span<const FormatArg>(list));
        }
    }
    // The placeholder filling alone, without translating.
    static std::string FillPlaceholders(std::string_view text, std::span<const FormatArg> args);
    // One value as a format string would show it ("N0", "F1", ...).
    static std::string FormatValue(const FormatArg& value, std::string_view format);

    static GameLanguage CurrentLanguage();
    // Raised when the language changes; texts on screen translate themselves again.
    static inline engine::Event<GameLanguage> LanguageChanged;
};

}  // namespace game
