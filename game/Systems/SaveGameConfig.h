#pragma once
// The save game's tuning: the file's name in the data folder, the save point's label and price,
// and the weapons a load can find by id. Shared by the menu, the save points and the save
// service, which keeps the config of a prepared load across the scene change, so it is held as
// a shared, const asset.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct WeaponData;

struct SaveGameConfig {
    static constexpr const char* DefaultFileName = "last_save.json";
    static constexpr const char* DefaultPromptLabel = "Save Game";

    std::string fileName = DefaultFileName;
    std::string promptLabel = DefaultPromptLabel;
    int savePrice = 0;
    bool showPriceInPrompt = true;
    std::vector<std::shared_ptr<const WeaponData>> weaponCatalog;

    // The trimmed name when it is a plain base name (letters, digits, '.', '_', '-', and not
    // "." or ".."), else the default: a name from content can never point outside the folder.
    std::string FileName() const;
    // The trimmed label, "Save Game" when blank.
    std::string PromptLabel() const;
    int SavePrice() const { return savePrice > 0 ? savePrice : 0; }
    bool ShowPriceInPrompt() const { return showPriceInPrompt; }
    const std::vector<std::shared_ptr<const WeaponData>>& WeaponCatalog() const { return weaponCatalog; }

    static bool IsPlainBaseName(std::string_view name);
    static std::string Trim(std::string_view text);
};

using SaveGameConfigPtr = std::shared_ptr<const SaveGameConfig>;

}  // namespace game
