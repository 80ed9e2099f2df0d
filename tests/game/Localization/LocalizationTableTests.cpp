// Looking texts up in the English-to-Russian table and switching the language.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Platform/SettingsStore.h"
#include "game/Localization/LocalizationConfig.h"
#include "game/Localization/LocalizationService.h"

namespace {

using game::GameLanguage;
using game::LocalizationConfig;
using game::LocalizationService;

// Each test gets a settings store in a temporary directory and a service reset to its initial
// state. The table is built here, but a test has to pass it to Initialize itself.
class LocalizationTable : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("harbor-l10n-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(dir);
        engine::SettingsStore::SetInstanceForTests(std::make_unique<engine::SettingsStore>(dir / "settings.json"));
        LocalizationService::ResetDomainState();
        auto c = std::make_shared<LocalizationConfig>();
        // Order matters in this list: for a repeated English key the last row counts, so Buy gives
        // Покупка, while for a repeated Russian text the first row does, so Магазин gives Shop.
        // Rows with an empty side translate nothing: Empty is shown as it is, and an empty text
        // does not turn into Пусто.
        c->entries = {{"Buy", "Купить"},
                      {"Open Door", "Открыть дверь"},
                      {"Shop", "Магазин"},
                      {"Store", "Магазин"},  // the same Russian again: English keeps the first key
                      {"Empty", ""},
                      {"", "Пусто"},
                      {"Buy", "Покупка"}};  // a later entry replaces an earlier one
        config = c;
    }
    void TearDown() override {
        LocalizationService::ResetDomainState();
        engine::SettingsStore::ResetInstanceForTests();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::shared_ptr<const LocalizationConfig> config;
};

struct LookUpCase {
    GameLanguage language;
    const char* text;
    const char* shown;
};

TEST_F(LocalizationTable, TextsTranslateBothWaysAndKeepTheirSurroundingSpace) {
    LocalizationService::Initialize(config);
    // A text is looked up without its surrounding white space, which is then put back: two spaces,
    // Buy and two spaces keep both pairs around Покупка. A text with no entry comes back
    // unchanged, so one already in the current language is left alone.
    const LookUpCase cases[] = {
        {GameLanguage::Russian, "Open Door", "Открыть дверь"},
        {GameLanguage::Russian, "  Buy  ", "  Покупка  "},
        {GameLanguage::Russian, "buy", "buy"},  // keys are case-sensitive
        {GameLanguage::Russian, "Nothing here", "Nothing here"},
        {GameLanguage::Russian, "Empty", "Empty"},
        {GameLanguage::Russian, "", ""},
        {GameLanguage::Russian, "   ", "   "},
        {GameLanguage::English, "Открыть дверь", "Open Door"},
        {GameLanguage::English, "Магазин", "Shop"},
        {GameLanguage::English, "Open Door", "Open Door"},
        {GameLanguage::English, "\tМагазин\n", "\tShop\n"},
    };
    for (const LookUpCase& c : cases) {
        // The false keeps the choice out of the settings. One initialised table serves both
        // directions, so the rows can switch languages freely.
        LocalizationService::SetLanguage(c.language, false);
        EXPECT_EQ(LocalizationService::Translate(c.text), c.shown) << c.text;
    }
    LocalizationService::SetLanguage(GameLanguage::Russian, false);
    // Buy has an entry of its own, but as an argument it is not looked up separately and stays
    // English.
    EXPECT_EQ(LocalizationService::Format("{0} x{1}", 3, "Buy"), "3 xBuy");  // the whole text has no entry
}

TEST_F(LocalizationTable, TheLanguageIsStoredOnRequestAndAppliedAtTheFirstInitialisation) {
    std::vector<GameLanguage> heard;
    LocalizationService::LanguageChanged.Subscribe([&](GameLanguage l) { heard.push_back(l); });
    // The language can be set, announced and stored before any table has been given to the
    // service.
    LocalizationService::SetLanguage(GameLanguage::Russian, true);
    LocalizationService::SetLanguage(GameLanguage::Russian, true);  // no change, no event
    EXPECT_EQ(heard, std::vector<GameLanguage>{GameLanguage::Russian});
    // Russian is stored as 1. The default of -1 is neither language's result, so a missing entry
    // cannot pass for a stored one.
    EXPECT_EQ(engine::SettingsStore::Instance().GetInt(LocalizationService::LanguagePrefKey, -1), 1);

    // Acts as a restart of the game: the language held in memory falls back to English while the
    // settings store keeps the choice.
    LocalizationService::ResetDomainState();
    EXPECT_EQ(LocalizationService::CurrentLanguage(), GameLanguage::English);
    LocalizationService::Initialize(config);  // the stored choice comes back
    EXPECT_EQ(LocalizationService::CurrentLanguage(), GameLanguage::Russian);
    EXPECT_EQ(LocalizationService::Translate("Shop"), "Магазин");

    // Any stored value but 1 means English.
    engine::SettingsStore::Instance().SetInt(LocalizationService::LanguagePrefKey, 7);
    // Reads the store again without another Initialize. The current language is Russian here, so
    // the change to English shows that the 7 was really read and turned down.
    LocalizationService::ApplySavedLanguage();
    EXPECT_EQ(LocalizationService::CurrentLanguage(), GameLanguage::English);
}

}  // namespace
