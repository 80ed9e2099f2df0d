#pragma once
// The game's English-to-Russian table and the language controls of a run: the `language`
// console command and the `localization` section of the state dump.
#include <memory>

namespace game {
class LocalizationConfig;
}

namespace content {

// The table of every translated text (built once, shared).
std::shared_ptr<const game::LocalizationConfig> GameTranslations();

// Makes the table active (applying the stored language the first time), registers
// `language [english | russian]` and the dump section.
void RegisterLocalization();

}  // namespace content
