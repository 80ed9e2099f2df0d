/*
 * Turns an English text into the text to show in two stages: Translate looks the whole template
 * up, then FillPlaceholders walks the result and writes the arguments through FormatValue. For
 * fixed-decimal formats, real numbers pass through RoundReal and integers through FromInteger into
 * a Decimal, which Compose turns into text. Lookups share one process-wide state holding the
 * table, the reverse map and the language. Initialize must supply a table before Russian lookups
 * can succeed; a language change updates that state, raises LanguageChanged and then retranslates
 * the labels.
 */
#include "game/Localization/LocalizationService.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <memory>
#include <unordered_map>
#include <set>
#include <unordered_set>

#include "engine/Core/Log.h"
#include "engine/Core/NumberText.h"
#include "engine/Platform/SettingsStore.h"
#include "game/Localization/LocalizationConfig.h"
#include "game/Localization/LocalizationTextAutoTranslator.h"

namespace game {
namespace {

// Placeholder limits: larger values are treated as malformed rather than allocating huge texts.
constexpr int MaxIndex = 999999;
constexpr int MaxAlignment = 1000;
constexpr int MaxPrecision = 99;
constexpr size_t MaxWarnedTexts = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Inserts "," between groups of three digits of a run of digits.
std::string Group(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    out.reserve(n + n / 3);
    for (size_t i = 0; i < n; ++i) {
        // n - i digits are still to be written, so a comma goes in when that count is a multiple
        // of three: 1234567 gets one before the 2 and one before the 5. The i > 0 test keeps
        // 123456 from starting with a comma.
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// A non-negative decimal number as an integer part and a fraction part (digits only).
struct Decimal {
    std::string whole = "0";
    std::string fraction;
};

// |value| rounded half away from zero to `decimals` places. The digits come from the shortest
// text that reads back as the same number, so 1.15 rounds like the 1.15 the player sees.
Decimal RoundReal(const FormatArg& arg, int decimals) {
    std::string digits;
    int point = 0;
    // point is where the decimal point falls relative to the first digit: 12.5 is digits 125 with
    // point 2, and 0.05 is digits 5 with point -1.
    engine::ShortestDigits(arg.Real(), arg.IsSingle(), digits, point);
    // Lay the digits out with the decimal point after `q` of them.
    std::string laid;
    size_t q = 0;
    if (point <= 0) {
        // Zeros right after the decimal point become ordinary digits, so 0.05 is laid out as 05
        // with q = 0 and the cut below needs no special case.
        laid = std::string(static_cast<size_t>(-point), '0') + digits;
    } else {
        laid = digits;
        q = static_cast<size_t>(point);
        if (laid.size() < q) laid.append(q - laid.size(), '0');
    }
    const size_t keep = q + static_cast<size_t>(decimals);
    std::string kept = laid.substr(0, std::min(keep, laid.size()));
    if (kept.size() < keep) kept.append(keep - kept.size(), '0');
    // Only the first dropped digit decides. 9.96 to one place keeps 99 and drops 6; the carry
    // turns both nines into zeros and runs off the front, so a 1 is inserted and 100 splits into
    // 10 and 0.
    if (keep < laid.size() && laid[keep] >= '5') {
        size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i > 0) {
            ++kept[i - 1];
        } else {
            kept.insert(0, 1, '1');
        }
    }
    Decimal d;
    // Counting back from the end instead of using q keeps the split right when the carry added a
    // digit: 0.95 to one place has q = 0 yet yields 10, split into 1 and 0.
    const size_t wholeCount = kept.size() - static_cast<size_t>(decimals);
    d.whole = kept.substr(0, wholeCount);
    d.fraction = kept.substr(wholeCount);
    size_t nz = d.whole.find_first_not_of('0');
    d.whole = nz == std::string::npos ? "0" : d.whole.substr(nz);
    return d;
}

bool IsZero(const Decimal& d) {
    return d.whole == "0" && d.fraction.find_first_not_of('0') == std::string::npos;
}

std::string Compose(bool negative, const Decimal& d, bool grouped, int minWholeDigits) {
    std::string whole = d.whole;
    if (static_cast<int>(whole.size()) < minWholeDigits) {
        whole.insert(0, static_cast<size_t>(minWholeDigits - static_cast<int>(whole.size())), '0');
    }
    // A pattern without a 0 before the point asks for no whole digit, so 0.5 under "#.0" prints as
    // .5. Without a fraction the 0 stays, so the result is never empty.
    if (minWholeDigits == 0 && whole == "0" && !d.fraction.empty()) whole.clear();
    // The sign depends on the rounded digits: -0.04 to one place prints 0.0, not -0.0.
    std::string out = (negative && !IsZero(d)) ? "-" : "";
    out += grouped ? Group(whole) : whole;
    if (!d.fraction.empty()) out += "." + d.fraction;
    return out;
}

Decimal FromInteger(std::int64_t value, int decimals) {
    // The magnitude of INT64_MIN does not fit an int64: go through unsigned.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    Decimal d;
    d.whole = std::to_string(magnitude);
    d.fraction.assign(static_cast<size_t>(decimals), '0');
    return d;
}

// The plain text of a real number: every digit needed to read it back, positional notation
// for everyday magnitudes, "E+XX" beyond them.
std::string PlainReal(const FormatArg& arg) {
    double v = arg.Real();
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    std::string digits;
    int point = 0;
    engine::ShortestDigits(v, arg.IsSingle(), digits, point);
    // exponent is the power of ten of the first digit: 1.5e15 has digits 15 and point 16, so
    // exponent 15, and prints as 1.5E+15, while 1.5e14 has exponent 14 and stays positional.
    const int exponent = point - 1;
    std::string sign = std::signbit(v) && v != 0.0 ? "-" : "";
    if (exponent >= 15 || exponent < -5) {
        std::string mantissa = digits.substr(0, 1);
        if (digits.size() > 1) mantissa += "." + digits.substr(1);
        std::string expDigits = std::to_string(std::abs(exponent));
        if (expDigits.size() < 2) expDigits.insert(0, "0");
        return sign + mantissa + (exponent < 0 ? "E-" : "E+") + expDigits;
    }
    std::string out;
    if (point <= 0) {
        out = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (point >= static_cast<int>(digits.size())) {
        out = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    }
    return sign + out;
}

// A format of the "letter plus up to two digits" kind; false for anything else.
bool ParseStandard(std::string_view format, char& letter, int& precision) {
    // A letter and at most two digits fit, which caps precision at 99. A precision of -1 tells
    // FormatValue that no digits were given, so N means two decimals while N0 means none.
    if (format.empty() || format.size() > 3) return false;
    char c = Upper(format[0]);
    if (c < 'A' || c > 'Z') return false;
    precision = -1;
    if (format.size() > 1) {
        precision = 0;
        for (size_t i = 1; i < format.size(); ++i) {
            if (!IsDigit(format[i])) return false;
            precision = precision * 10 + (format[i] - '0');
        }
    }
    letter = c;
    return true;
}

// Patterns made of 0 # , . only ("0.0", "#,0", "0.00").
bool ParsePattern(std::string_view format, bool& grouped, int& minWhole, int& decimals) {
    if (format.empty()) return false;
    grouped = false;
    minWhole = 0;
    decimals = 0;
    bool afterPoint = false;
    for (char c : format) {
        if (c == '.') {
            if (afterPoint) return false;
            afterPoint = true;
        } else if (c == ',') {
            if (!afterPoint) grouped = true;
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                ++decimals;
            } else if (c == '0') {
                ++minWhole;
            }
        } else {
            return false;
        }
    }
    decimals = std::min(decimals, MaxPrecision);
    minWhole = std::min(minWhole, MaxPrecision);
    return true;
}

void WarnMalformed(std::string_view text) {
    static std::unordered_set<std::string> warned;
    // The size test comes first because insert would add the text. Each distinct text is logged
    // once, and when the set is full nothing more is logged or stored.
    if (warned.size() >= MaxWarnedTexts || !warned.insert(std::string(text)).second) return;
    engine::Log::Warning("Localization", engine::Str("malformed placeholder left as text in '{}'", text));
}

}  // namespace

std::string LocalizationService::FormatValue(const FormatArg& value, std::string_view format) {
    if (value.GetKind() == FormatArg::Kind::Text) return value.Text();
    const bool real = value.GetKind() == FormatArg::Kind::Real;
    // RoundReal works on digits, which NaN and the infinities lack, so they leave here whatever
    // the format.
    if (real && !std::isfinite(value.Real())) return PlainReal(value);

    char letter = 0;
    int precision = -1;
    if (ParseStandard(format, letter, precision)) {
        switch (letter) {
            case 'N':
            case 'F': {
                int decimals = precision < 0 ? 2 : precision;
                bool grouped = letter == 'N';
                if (real) return Compose(std::signbit(value.Real()), RoundReal(value, decimals), grouped, 1);
                return Compose(value.Integer() < 0, FromInteger(value.Integer(), decimals), grouped, 1);
            }
            case 'D':
                if (!real) {
                    // A bare D arrives with precision -1, which max raises to one digit. The
                    // padding excludes the sign: D3 turns -7 into -007.
                    return Compose(value.Integer() < 0, FromInteger(value.Integer(), 0), false, std::max(precision, 1));
                }
                break;
            default: break;
        }
        return real ? PlainReal(value) : std::to_string(value.Integer());
    }
    bool grouped = false;
    int minWhole = 0;
    int decimals = 0;
    if (ParsePattern(format, grouped, minWhole, decimals)) {
        if (real) return Compose(std::signbit(value.Real()), RoundReal(value, decimals), grouped, minWhole);
        return Compose(value.Integer() < 0, FromInteger(value.Integer(), decimals), grouped, minWhole);
    }
    return real ? PlainReal(value) : std::to_string(value.Integer());
}

// Scans once from left to right, copying plain text and replacing placeholders. Inserted values go
// straight to the output and are not scanned, so braces inside an argument stay literal. With
// 1234.56, "{0,8:N1}" formats to 1,234.6, seven characters, and gets one leading space.
std::string LocalizationService::FillPlaceholders(std::string_view text, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(text.size() + 16);
    bool malformed = false;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        char c = text[i];
        if (c == '}') {
            // "}}" is one brace; a lone one stays as it is.
            out.push_back('}');
            if (i + 1 < n && text[i + 1] == '}') {
                ++i;
            } else {
                malformed = true;
            }
            ++i;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && text[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // {index[,alignment][:format]}
        size_t j = i + 1;
        bool ok = j < n && IsDigit(text[j]);
        int index = 0;
        while (ok && j < n && IsDigit(text[j])) {
            index = index * 10 + (text[j] - '0');
            // Testing the limit after each digit ends the loop early: the value can reach 9999999
            // at most, so a long run of digits cannot overflow the int.
            if (index > MaxIndex) ok = false;
            ++j;
        }
        while (ok && j < n && text[j] == ' ') ++j;
        int alignment = 0;
        if (ok && j < n && text[j] == ',') {
            ++j;
            while (j < n && text[j] == ' ') ++j;
            bool left = j < n && text[j] == '-';
            if (left) ++j;
            ok = j < n && IsDigit(text[j]);
            while (ok && j < n && IsDigit(text[j])) {
                alignment = alignment * 10 + (text[j] - '0');
                if (alignment > MaxAlignment) ok = false;
                ++j;
            }
            if (left) alignment = -alignment;
            while (ok && j < n && text[j] == ' ') ++j;
        }
        std::string_view format;
        if (ok && j < n && text[j] == ':') {
            // The scan also stops at an opening brace, so an unclosed placeholder fails the check
            // below and does not swallow the one after it.
            size_t start = ++j;
            while (j < n && text[j] != '}' && text[j] != '{') ++j;
            format = text.substr(start, j - start);
        }
        // The steps above leave j on the first character they did not accept, so stray letters or
        // a missing closing brace all fail in this one test. It also guards the access to args
        // below.
        ok = ok && j < n && text[j] == '}' && static_cast<size_t>(index) < args.size();
        if (!ok) {
            // Keep the brace and go on: the rest of the placeholder is copied as plain text.
            malformed = true;
            // Only the brace is consumed. In "{x} {0}" the first placeholder is copied character
            // by character as plain text, and {0} is still filled.
            out.push_back('{');
            ++i;
            continue;
        }
        std::string value = FormatValue(args[static_cast<size_t>(index)], format);
        size_t width = static_cast<size_t>(std::abs(alignment));
        if (value.size() < width) {
            if (alignment > 0) {
                value.insert(0, width - value.size(), ' ');
            } else {
                value.append(width - value.size(), ' ');
            }
        }
        out += value;
        i = j + 1;
    }
    if (malformed) WarnMalformed(text);
    return out;
}

namespace {

constexpr size_t MaxUntranslated = 256;

struct LocalizationState {
    std::shared_ptr<const LocalizationConfig> config;
    std::set<std::string> untranslated;
    std::unordered_map<std::string, std::string> russianToEnglish;
    bool initialized = false;
    GameLanguage language = GameLanguage::English;
};

LocalizationState& State() {
    static LocalizationState state;
    return state;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The whole text in the current language, or false when the table has nothing for it.
bool LookUp(std::string_view text, std::string& out) {
    const LocalizationState& s = State();
    if (s.language == GameLanguage::Russian) return s.config && s.config->TryGetRussian(text, out);
    auto it = s.russianToEnglish.find(std::string(text));
    if (it == s.russianToEnglish.end() || it->second.empty()) return false;
    out = it->second;
    return true;
}

}  // namespace

void LocalizationService::Initialize(std::shared_ptr<const LocalizationConfig> config) {
    LocalizationState& s = State();
    // Tables are compared by pointer, so passing the same object again after editing its entries
    // leaves the reverse map as it was. A null config keeps the active table.
    if (config && config != s.config) {
        s.config = std::move(config);
        s.russianToEnglish.clear();
        for (int i = 0; i < s.config->Count(); ++i) {
            const LocalizationConfig::Entry* e = s.config->GetEntry(i);
            if (e->key.empty() || e->russian.empty()) continue;
            s.russianToEnglish.try_emplace(e->russian, e->key);  // the first entry wins
        }
    }
    // The translator must exist before the labels are walked, as ApplyNow does nothing without
    // one.
    LocalizationTextAutoTranslator::EnsureExists();
    // SetLanguage also sets this flag, so a language chosen before the first Initialize is kept
    // and the stored one is not read.
    if (s.initialized) {
        ApplyLocalizationToSceneTexts();
        return;
    }
    s.initialized = true;
    ApplySavedLanguage();
}

void LocalizationService::ApplyLocalizationToSceneTexts() { LocalizationTextAutoTranslator::ApplyNow(); }

void LocalizationService::ApplySavedLanguage() {
    const int stored = engine::SettingsStore::Instance().GetInt(LanguagePrefKey, 0);
    SetLanguage(stored == 1 ? GameLanguage::Russian : GameLanguage::English, false);
}

void LocalizationService::SetLanguage(GameLanguage language, bool store) {
    if (language != GameLanguage::Russian) language = GameLanguage::English;
    if (store) {
        engine::SettingsStore& settings = engine::SettingsStore::Instance();
        settings.SetInt(LanguagePrefKey, static_cast<int>(language));
        settings.Flush();
    }
    LocalizationState& s = State();
    s.initialized = true;
    // The new language is in place before the event is raised, so listeners that call Translate
    // get the new texts. Setting the same language again raises nothing but still walks the
    // labels.
    if (s.language != language) {
        s.language = language;
        LanguageChanged.Raise(language);
    }
    ApplyLocalizationToSceneTexts();
}

GameLanguage LocalizationService::CurrentLanguage() { return State().language; }

// The pointer is borrowed: a later Initialize with another table, or ResetDomainState, drops the
// reference held here and may end the table's life.
const LocalizationConfig* LocalizationService::Config() { return State().config.get(); }

void LocalizationService::ResetDomainState() {
    // With the initialized flag cleared too, the next Initialize applies the stored language
    // again.
    State() = LocalizationState{};
    LanguageChanged.Clear();
}

namespace {

bool& Recording() {
    static bool recording = true;
    return recording;
}

// Notes a text shown in Russian that has no entry (and carries English letters), so a missing
// translation shows up in the state dump and the tests instead of on a player's screen.
std::string Untranslated(std::string_view text) {
    LocalizationState& s = State();
    if (Recording() && s.language == GameLanguage::Russian && s.config && s.untranslated.size() < MaxUntranslated &&
        LocalizationService::HasEnglishLetters(text)) {
        s.untranslated.emplace(text);
    }
    return std::string(text);
}

}  // namespace

std::string LocalizationService::Translate(std::string_view text) {
    if (text.empty()) return {};
    std::string out;
    // The exact text goes first, so an entry whose key has its own outer white space wins over the
    // trimmed form.
    if (LookUp(text, out)) return out;
    size_t first = 0, last = text.size();
    while (first < last && IsSpace(text[first])) ++first;
    while (last > first && IsSpace(text[last - 1])) --last;
    if (first == last) return std::string(text);
    if (first == 0 && last == text.size()) return Untranslated(text);
    if (!LookUp(text.substr(first, last - first), out)) return Untranslated(text);
    return std::string(text.substr(0, first)) + out + std::string(text.substr(last));
}

std::string LocalizationService::TranslateLabel(std::string_view text) {
    Recording() = false;
    std::string out = Translate(text);
    Recording() = true;
    return out;
}

bool LocalizationService::HasEnglishLetters(std::string_view text) {
    int depth = 0;
    for (char c : text) {
        // Braces are counted before the letter test, so the N in "{0:N0}" is skipped at depth 1;
        // in "{0} kg" the depth is back to 0 at the k and the answer is true.
        if (c == '{') ++depth;
        if (c == '}' && depth > 0) --depth;
        if (depth == 0 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return true;
    }
    return false;
}

const std::set<std::string>& LocalizationService::UntranslatedTexts() { return State().untranslated; }

void LocalizationService::ClearUntranslatedTexts() { State().untranslated.clear(); }

std::string LocalizationService::FormatArgs(std::string_view text, std::span<const FormatArg> args) {
    std::string translated = Translate(text);
    // Without arguments the text is not scanned at all, so doubled braces stay doubled.
    // Translation comes first because the lookup needs the template with its placeholders still
    // unfilled.
    if (args.empty()) return translated;
    return FillPlaceholders(translated, args);
}

}  // namespace game
