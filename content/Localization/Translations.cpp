/*
 * Holds the game's Russian texts, keyed by their English originals, and connects them to the
 * localization service, the console and the state dump. RegisterLocalization is the way in: it
 * hands the table from GameTranslations to LocalizationService, then registers the `language`
 * command and the dump section. The current language lives in the service, not here; the command
 * changes it there, and both the command's reply and the dump read it back. The table is built
 * once and is read-only afterwards, so its users can share a single copy.
 */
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

// Gives the word used for a language in the command's reply and in the dump. Any value other than
// Russian reads as "english", so a further language needs its own branch here as well as in
// LanguageCommand. Both words are also accepted as arguments by the command, so a reported name
// can be typed back to restore that language.
const char* LanguageName(GameLanguage language) {
    return language == GameLanguage::Russian ? "russian" : "english";
}

// With no argument it only reports the language; with one it sets it first and then reports.
// Errors come back as the usage text, and in those cases nothing is changed.
std::string LanguageCommand(const std::vector<std::string>& args) {
    if (args.size() > 1) return "usage: language [english | russian]";
    // An empty argument list skips this block and goes straight to the report at the end.
    if (args.size() == 1) {
        const std::string& want = args[0];
        // The comparison is exact and case-sensitive: "en" and "english" match, while "EN" or
        // "English" falls through to the usage text. The short forms work although the usage text
        // lists only the long ones.
        if (want == "english" || want == "en") {
            // The `true` goes with the "(and store)" of the help text: a language picked from the
            // console is meant to be kept, not just tried out. The Russian branch passes the same
            // flag, and the two should stay alike.
            LocalizationService::SetLanguage(GameLanguage::English, true);
        } else if (want == "russian" || want == "ru") {
            LocalizationService::SetLanguage(GameLanguage::Russian, true);
        } else {
            // Returns before the report, so an unknown word is never answered with a language name
            // that could be mistaken for success.
            return "usage: language [english | russian]";
        }
    }
    // Asks the service again instead of echoing the argument, so the reply shows the language in
    // force after the call. The std::string on the left is needed because C++ cannot add two
    // character pointers.
    return std::string("language ") + LanguageName(LocalizationService::CurrentLanguage());
}

}  // namespace

// Returns the one translation table, building it on the first call. The pointer is to const, so
// callers can read and share the table but cannot add or change entries through it; new texts
// belong in the list below.
std::shared_ptr<const game::LocalizationConfig> GameTranslations() {
    // A function-local static is initialised once, on the first call, and C++ makes other threads
    // arriving meanwhile wait for it. The lambda lets the table be filled in several steps and
    // still end up in a const variable.
    static const std::shared_ptr<const game::LocalizationConfig> table = [] {
        // Non-const only while it is being filled; the pointer that leaves the lambda is to const.
        auto config = std::make_shared<game::LocalizationConfig>();
        // Each pair is the English text, then its Russian. Rewording an English text elsewhere
        // means changing its key here too. Texts that differ in case or spacing have entries of
        // their own, such as "Close" and "CLOSE" or "Tommy Gun" and "TommyGun". Placeholders must
        // be carried over with number and format intact: "Ammo ({0}) +{1}" keeps both, and {0:N0}
        // keeps its N0. Adjacent string literals in the long briefings are joined with nothing
        // between them, so the space before a closing quote is what separates the words.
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
            // The boot logo and the loading screen.
            {"the city never sleeps", "город никогда не спит"},
            {"Loading Harbor City", "Загрузка города"},
            // The main menu and the pause menu.
            {"PLAY", "ИГРАТЬ"},
            {"RESUME", "ПРОДОЛЖИТЬ"},
            {"Load Last Save", "Загрузить сохранение"},
            {"Settings", "Настройки"},
            {"Controls", "Управление"},
            {"Guide", "Справка"},
            {"Reset Progress", "Сбросить прогресс"},
            {"Quit", "Выход"},
            {"Click PLAY or press Enter to start", "Нажмите ИГРАТЬ или клавишу ввода, чтобы начать"},
            {"Tap PLAY to start", "Коснитесь ИГРАТЬ, чтобы начать"},
            // The menu's dialogs.
            {"No last save found. Start a new game?", "Сохранение не найдено. Начать новую игру?"},
            {"Yes", "Да"},
            {"No", "Нет"},
            {"Back", "Назад"},
            {"Reset Game Progress", "Сброс прогресса"},
            {"No save found", "Нет сохранения"},
            {"Are you sure?", "Вы уверены?"},
            {"Progress deleted", "Прогресс удалён"},
            {"Save delete failed", "Не удалось удалить сохранение"},
            {"Save is corrupted", "Сохранение повреждено"},
            // The settings screen.
            {"Look sensitivity", "Чувствительность обзора"},
            {"Sound volume", "Громкость звука"},
            {"Music volume", "Громкость музыки"},
            {"Frame rate", "Частота кадров"},
            {"Unlimited", "Без ограничения"},
            {"60 FPS", "60 к/с"},
            {"30 FPS", "30 к/с"},
            {"Frame counter", "Счётчик кадров"},
            {"Show FPS", "Показывать частоту"},
            {"Blood", "Кровь"},
            {"Disable blood", "Отключить кровь"},
            {"Language", "Язык"},
            {"Close", "Закрыть"},
            {"FPS {0}", "Кадров/с: {0}"},
            // The controls screen.
            {"Reset to defaults", "Сбросить по умолчанию"},
            {"Press a key or a pad button", "Нажмите клавишу или кнопку геймпада"},
            {"Already in use", "Уже занято"},
            {"Keyboard and mouse", "Клавиатура и мышь"},
            {"Gamepad", "Геймпад"},
            {"{0} is already bound to {1}", "{0}: уже назначено на «{1}»"},
            // The actions of the controls screen.
            {"Move forward", "Движение вперёд"},
            {"Move back", "Движение назад"},
            {"Move left", "Шаг влево"},
            {"Move right", "Шаг вправо"},
            {"Sprint", "Бег"},
            {"Crouch / slide", "Присесть / подкат"},
            {"Jump", "Прыжок"},
            {"Fire", "Огонь"},
            {"Aim", "Прицел"},
            {"Reload", "Перезарядка"},
            {"Next weapon", "Следующее оружие"},
            {"Previous weapon", "Предыдущее оружие"},
            {"Weapon 1", "Оружие 1"},
            {"Weapon 2", "Оружие 2"},
            {"Weapon 3", "Оружие 3"},
            {"Weapon 4", "Оружие 4"},
            {"Weapon 5", "Оружие 5"},
            {"Interact", "Действие"},
            {"Accelerate", "Газ"},
            {"Brake / reverse", "Тормоз / задний ход"},
            {"Steer left", "Руль влево"},
            {"Steer right", "Руль вправо"},
            {"Brake", "Тормоз"},
            {"Handbrake", "Ручной тормоз"},
            {"Horn", "Гудок"},
            {"Rear view", "Вид назад"},
            {"Enter / exit vehicle", "Посадка / высадка"},
            {"Look left", "Взгляд влево"},
            {"Look right", "Взгляд вправо"},
            {"Look up", "Взгляд вверх"},
            {"Look down", "Взгляд вниз"},
            {"Pause", "Пауза"},
            {"Map", "Карта"},
            // Mouse and pad inputs as the controls screen names them (keys keep their caps).
            {"Mouse Left", "Левая кнопка мыши"},
            {"Mouse Right", "Правая кнопка мыши"},
            {"Mouse Middle", "Средняя кнопка мыши"},
            {"Wheel Up", "Колесо вверх"},
            {"Wheel Down", "Колесо вниз"},
            {"Pad South", "Геймпад: нижняя"},
            {"Pad East", "Геймпад: правая"},
            {"Pad West", "Геймпад: левая"},
            {"Pad North", "Геймпад: верхняя"},
            {"Pad Left Shoulder", "Левый бампер"},
            {"Pad Right Shoulder", "Правый бампер"},
            {"Left Stick Press", "Нажатие левого стика"},
            {"Right Stick Press", "Нажатие правого стика"},
            {"Pad Start", "Геймпад: старт"},
            {"Pad Back", "Геймпад: назад"},
            {"Pad Guide", "Геймпад: меню"},
            {"Pad DPad Up", "Крестовина вверх"},
            {"Pad DPad Down", "Крестовина вниз"},
            {"Pad DPad Left", "Крестовина влево"},
            {"Pad DPad Right", "Крестовина вправо"},
            {"Left Stick Up", "Левый стик вверх"},
            {"Left Stick Down", "Левый стик вниз"},
            {"Left Stick Left", "Левый стик влево"},
            {"Left Stick Right", "Левый стик вправо"},
            {"Right Stick Up", "Правый стик вверх"},
            {"Right Stick Down", "Правый стик вниз"},
            {"Right Stick Left", "Правый стик влево"},
            {"Right Stick Right", "Правый стик вправо"},
            {"Left Trigger", "Левый курок"},
            {"Right Trigger", "Правый курок"},
            // The guides.
            {"Read guide", "Прочитать справку"},
            {"Next", "Далее"},
            {"Skip", "Пропустить"},
            {"Done", "Готово"},
            {"Welcome to Harbor City", "Добро пожаловать в город"},
            {"Walk with W A S D, look with the mouse, sprint with Shift and jump with Space.",
             "Ходите клавишами движения, смотрите мышью, бегите с клавишей ускорения и прыгайте пробелом."},
            {"Walk with the left stick, look by dragging on the right half of the screen.",
             "Ходите левым джойстиком, смотрите, проводя пальцем по правой половине экрана."},
            {"Weapons", "Оружие"},
            {"Fire with the left mouse button, reload with R and switch weapons with the wheel or 1 to 5.",
             "Стреляйте левой кнопкой мыши, перезаряжайте клавишей перезарядки, меняйте оружие колесом или цифрами от 1 до 5."},
            {"Fire with the fire button, reload and switch weapons with the buttons beside it.",
             "Стреляйте кнопкой огня, перезаряжайте и меняйте оружие кнопками рядом с ней."},
            {"The law", "Закон"},
            {"Crimes seen by the police raise your wanted level. Get out of sight to lose them.",
             "Преступления на глазах у полиции повышают уровень розыска. Скройтесь из виду, чтобы оторваться."},
            {"Money", "Деньги"},
            {"Pick up money, buy weapons, health and armor in the shops, and save at save points.",
             "Подбирайте деньги, покупайте оружие, здоровье и броню в магазинах и сохраняйтесь в точках сохранения."},
            // The HUD.
            {"ARRESTING", "АРЕСТ"},
            {"SPEED", "СКОРОСТЬ"},
            // The touch controls and the map.
            {"RUN", "БЕГ"},
            {"FIRE", "ОГОНЬ"},
            {"AIM", "ПРИЦЕЛ"},
            {"JUMP", "ПРЫЖОК"},
            {"USE", "ИСП."},
            {"GAS", "ГАЗ"},
            {"BRAKE", "ТОРМОЗ"},
            {"REV", "ЗАДНИЙ"},
            {"HORN", "СИГНАЛ"},
            {"BACK", "НАЗАД"},
            {"EXIT", "ВЫЙТИ"},
            {"MAP", "КАРТА"},
            {"CLOSE", "ЗАКРЫТЬ"},
            {"{0} km/h", "{0} км/ч"},
            {"Cop", "Полицейский"},
            {"Gangster", "Бандит"},
            {"Patrol the city", "Патрулируйте город"},
            {"Defend your territory", "Защищайте свою территорию"},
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
            // Death, arrest and the way back.
            {"WASTED", "ВЫ ПОГИБЛИ"},
            {"BUSTED", "АРЕСТОВАН"},
            {"Respawn in Hospital", "Очнуться в больнице"},
            {"Release from Custody", "Выйти из-под стражи"},
            {"Watch Ad - Free Respawn", "Реклама - бесплатно"},
            {"Respawned in hospital", "Вы очнулись в больнице"},
            {"Respawned for free", "Вы вернулись бесплатно"},
            {"Released from custody", "Вы освобождены"},
            {"Released from custody for free", "Вы освобождены бесплатно"},
            // Factions: the join points, hiring and the briefings.
            {"Join the Police", "Вступить в полицию"},
            {"Join the Gang", "Вступить в банду"},
            {"Hire Cop", "Нанять полицейского"},
            {"Hire Gangster", "Нанять бандита"},
            {"Companion hired", "Напарник нанят"},
            {"Cop hired", "Полицейский нанят"},
            {"Gangster hired", "Бандит нанят"},
            {"Companion limit reached", "Больше напарников нельзя"},
            {"Recruitment is unavailable", "Набор сейчас не ведётся"},
            {"Recruitment failed", "Нанять не удалось"},
            {"Could not hire now", "Сейчас нанять не получится"},
            {"Clear wanted level before joining the Police", "Сначала избавьтесь от розыска, потом вступайте в полицию"},
            {"Police Briefing", "Инструктаж полиции"},
            {"Gang Briefing", "Инструктаж банды"},
            {"Understood", "Понятно"},
            {"You joined the Police. Patrol the city and stop armed criminals.",
             "Вы вступили в полицию. Патрулируйте город и останавливайте вооружённых преступников."},
            {"You joined the Gang. Defend your territory and stay ahead of the police.",
             "Вы вступили в банду. Защищайте свою территорию и не попадайтесь полиции."},
            {"You joined the Police. Patrol the city and stop armed criminals. Officers leave you alone now; the gang "
             "shoots on sight. Come back to this desk to hire officers who follow you.",
             "Вы вступили в полицию. Патрулируйте город и останавливайте вооружённых преступников. Полицейские вас больше "
             "не трогают, бандиты стреляют сразу. Возвращайтесь к этой стойке, чтобы нанять полицейских, которые пойдут "
             "за вами."},
            {"You joined the Gang. Defend your territory and stay ahead of the police. The gang fights the officers "
             "near you; the police hunt you. Come back here to hire gang members who follow you.",
             "Вы вступили в банду. Защищайте свою территорию и не попадайтесь полиции. Банда бьётся с полицейскими рядом "
             "с вами, полиция охотится за вами. Возвращайтесь сюда, чтобы нанять бандитов, которые пойдут за вами."},
            // Combat rewards.
            {"Cop neutralized", "Полицейский нейтрализован"},
            {"Gangster neutralized", "Бандит нейтрализован"},
            {"Cop vehicle destroyed", "Полицейская машина уничтожена"},
            {"Gang vehicle destroyed", "Машина банды уничтожена"},
            // Notifications.
            {"Game saved", "Игра сохранена"},
            {"Save failed", "Не удалось сохранить игру"},
            {"Cannot save while wanted", "Нельзя сохраниться в розыске"},
            {"Save Game", "Сохранить игру"},
        };
        // Converts to a pointer to const, which also makes the lambda's return type match the
        // static. Moving hands over the ownership `config` holds, so no writable pointer to the
        // table remains once the lambda ends.
        return std::shared_ptr<const game::LocalizationConfig>(std::move(config));
    }();
    // Returns a copy of the pointer, not of the table. The static keeps its own share, so the
    // entries stay alive even after callers have dropped theirs.
    return table;
}

// Puts the table in place first, so the service already has it by the time the command or the dump
// section can be used. Calling this again passes the same table and replaces the dump provider
// instead of adding a second one.
void RegisterLocalization() {
    LocalizationService::Initialize(GameTranslations());
    // The words in this help text also appear in the two usage replies of LanguageCommand; a
    // change to the accepted languages has to be made in those places as well.
    engine::Console::Register("language", "language [english | russian]: show or set (and store) the language of texts",
                              LanguageCommand);
    // Remembers the provider's id between calls. Zero stands for "none registered yet", so the
    // first call skips the removal.
    static int provider = 0;
    // Removes the provider of an earlier call before adding the new one, so that at most one
    // provider from here fills the `localization` section.
    if (provider) engine::StateDump::RemoveProvider(provider);
    // The lambda captures nothing and asks the service each time it runs, so a dump shows the
    // language and texts of that moment, not those at registration.
    provider = engine::StateDump::AddProvider("localization", [](engine::DumpValue& root) {
        // Has to be a reference: with a copy, the fields set below would be lost when the lambda
        // returns instead of landing in the dump.
        auto& d = root["localization"];
        // Wrapped in a std::string to make the type explicit. Where a class accepts both bool and
        // string, C++ would rather turn a bare character pointer into bool, and the dump would
        // show true instead of a name.
        d["language"] = std::string(LanguageName(LocalizationService::CurrentLanguage()));
        const game::LocalizationConfig* config = LocalizationService::Config();
        // The config pointer can be null, and then the section reports 0 entries instead of
        // failing. A 0 here therefore means either no table or an empty one.
        d["entries"] = config ? config->Count() : 0;
        // Collected in an array of its own, so that with nothing to report `untranslated` is still
        // written, as an empty list. The texts keep the order in which the service returns them.
        engine::DumpValue::Array missing;
        for (const std::string& text : LocalizationService::UntranslatedTexts()) missing.emplace_back(text);
        // Moves the finished array into the dump, which avoids copying the strings a second time;
        // `missing` is not used after this.
        d["untranslated"] = engine::DumpValue(std::move(missing));
    });
}

}  // namespace content
