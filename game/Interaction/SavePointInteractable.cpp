/*
 * Lets the player save at a fixed place, for money if the config sets a price. Interact first
 * checks that the user has a player state and an inventory and is not wanted, then takes the
 * money, then calls the gateway. That order means the early refusals cost nothing, and only a
 * failed save needs a refund.
 */
#include "game/Interaction/SavePointInteractable.h"

#include "engine/Core/Object.h"
#include "game/Core/IWantedLevels.h"
#include "game/Localization/LocalizationService.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Systems/SaveGameGateway.h"
#include "game/UI/Notifications/UserNotificationBus.h"

namespace game {
namespace {

bool Blank(const std::string& s) { return UserNotificationBus::IsBlank(s); }

}  // namespace

int SavePointInteractable::Price() const { return saveConfig ? saveConfig->SavePrice() : 0; }

std::string SavePointInteractable::GetPrompt() {
    std::string label = saveConfig ? saveConfig->PromptLabel() : std::string();
    // The config's label comes first, then this object's prompt, then the built-in default; blank
    // text counts as not set.
    if (Blank(label)) label = Blank(prompt) ? std::string(SaveGameConfig::DefaultPromptLabel) : prompt;
    label = LocalizationService::Translate(label);
    const int price = Price();
    if (price > 0 && saveConfig && saveConfig->ShowPriceInPrompt()) {
        const FormatArg args[] = {FormatArg(std::string_view(label)), FormatArg(price)};
        return LocalizationService::FillPlaceholders("{0} (${1:N0})", args);
    }
    return label;
}

void SavePointInteractable::Interact(engine::Object& interactor) {
    PlayerState* player = interactor.GetComponentInParent<PlayerState>();
    PlayerWeaponInventory* inventory = interactor.GetComponentInParent<PlayerWeaponInventory>();
    if (!player || !inventory) {
        UserNotificationBus::RaiseSaveError(saveErrorMessage);
        return;
    }
    if (IWantedLevels* wanted = IWantedLevels::Current();
        wanted && wanted->GetWantedLevelFor(&player->GetObject()) != WantedLevel::None) {
        UserNotificationBus::RaiseSaveError(wantedErrorMessage);
        return;
    }
    const int price = Price();
    // Paid before the save, so the player object handed to TrySave already holds the reduced
    // balance.
    if (price > 0 && !player->TrySpendMoney(price)) {
        UserNotificationBus::RaiseNotEnoughCash(price, player->Dollars());
        return;
    }
    std::string error;
    if (SaveGameGateway::Current().TrySave(player->GetObject(), inventory->GetObject(), saveConfig, error)) {
        // The spending notice waits for success, so a refunded attempt does not announce a
        // payment.
        if (price > 0) UserNotificationBus::RaiseMoneySpend(price);
        UserNotificationBus::RaiseSaveSuccess(saveSuccessMessage);
        return;
    }
    if (price > 0) player->AddMoney(price);
    UserNotificationBus::RaiseSaveError(Blank(error) ? saveErrorMessage : error);
}

}  // namespace game
