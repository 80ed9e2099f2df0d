#include "content/Localization/Translations.h"

#include <string>
#include <vector>

#include "engine/Core/Console.h"
#include "engine/Core/StateDump.h"
#include "game/Localization/LocalizationConfig.h"
#include "game/Localization/LocalizationService.h"

namespace content {

namespace {

using game::GameLanguage;
using game::LocalizationService;

const char* LanguageName(GameLanguage language) {
    return language == GameLanguage::Russian ? "russian" : "english";
}

std::string LanguageCommand(const std::vector<std::string>& args) {
    if (args.size() > 1) return "usage: language [english | russian]";
    if (args.size() == 1) {
        const std::string& want = args[0];
        if (want == "english" || want == "en") {
            LocalizationService::SetLanguage(GameLanguage::English, true);
        } else if (want == "russian" || want == "ru") {
            LocalizationService::SetLanguage(GameLanguage::Russian, true);
        } else {
            return "usage: language [english | russian]";
        }
    }
    return std::string("language ") + LanguageName(LocalizationService::CurrentLanguage());
}

}  // namespace

std::shared_ptr<const game::LocalizationConfig> GameTranslations() {
    static const std::shared_ptr<const game::LocalizationConfig> table = [] {
        auto config = std::make_shared<game::LocalizationConfig>();
        config->entries = {
            // Doors.
            {"Open Door", "Открыть дверь"},
            {"Close Door", "Закрыть дверь"},
            // Signs on the city's buildings.
            {"Police", "Полиция"},
            {"Hospital", "Больница"},
            {"Clinic", "Клиника"},
            {"Gun Shop", "Оружейный магазин"},
            {"Pharmacy", "Аптека"},
            {"Armor Shop", "Бронежилеты"},
            {"Gang Hangout", "Логово банды"},
            // Money, shops and pickups.
            {"Not enough cash", "Не хватает денег"},
            {"Not enough cash (-${0:N0})", "Не хватает денег (-${0:N0})"},
            {"Buy", "Купить"},
            {"Pick up", "Подобрать"},
            {"Pick up {0}", "Подобрать: {0}"},
            {"{0} purchased", "Куплено: {0}"},
            {"{0} is full", "{0}: уже полностью"},
            {"Already owned", "Уже есть"},
            {"Requires {0}", "Нужно оружие: {0}"},
            {"Ammo ({0}) +{1}", "Патроны ({0}) +{1}"},
            {"Armor +{0}", "Броня +{0}"},
            {"Heal +{0}", "Лечение +{0}"},
            {"Health", "Здоровье"},
            {"Armor", "Броня"},
            {"Item", "Предмет"},
            {"Weapon", "Оружие"},
            {"Fists", "Кулаки"},
            {"Bat", "Бита"},
            {"Pistol", "Пистолет"},
            {"Shotgun", "Дробовик"},
            {"Tommy Gun", "Автомат"},
            {"TommyGun", "Автомат"},
            {"Pistol Ammo", "Патроны для пистолета"},
            {"Shotgun Shells", "Патроны для дробовика"},
            {"Tommy Gun Ammo", "Патроны для автомата"},
            {"Bandage", "Бинт"},
            {"Health Kit", "Аптечка"},
            {"Armor Plate", "Бронепластина"},
            {"Armor Vest", "Бронежилет"},
        };
        return std::shared_ptr<const game::LocalizationConfig>(std::move(config));
    }();
    return table;
}

void RegisterLocalization() {
    LocalizationService::Initialize(GameTranslations());
    engine::Console::Register("language", "language [english | russian]: show or set (and store) the language of texts",
                              LanguageCommand);
    static int provider = 0;
    if (provider) engine::StateDump::RemoveProvider(provider);
    provider = engine::StateDump::AddProvider("localization", [](engine::DumpValue& root) {
        auto& d = root["localization"];
        d["language"] = std::string(LanguageName(LocalizationService::CurrentLanguage()));
        const game::LocalizationConfig* config = LocalizationService::Config();
        d["entries"] = config ? config->Count() : 0;
    });
}

}  // namespace content
