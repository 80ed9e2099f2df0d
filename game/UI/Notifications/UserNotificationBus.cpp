/*
 * Turns game events into message requests and hands them to whoever subscribed to Raised. The
 * other Raise functions build their text and end in Raise, which drops blanks, translates and
 * fires the event; no state is kept between calls.
 */
#include "game/UI/Notifications/UserNotificationBus.h"

#include <algorithm>
#include <cstdint>

#include "game/Localization/LocalizationService.h"

namespace game {

// Compares against fixed characters, so neither the locale nor a negative char value plays a part.
bool UserNotificationBus::IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

void UserNotificationBus::Raise(UserNotificationType type, std::string_view message) {
    // Tests the text before translation; the notification centre tests the translated text again.
    if (IsBlank(message)) return;
    UserNotificationRequest request;
    request.Type = type;
    request.Message = LocalizationService::Translate(message);
    Raised.Raise(request);
}

void UserNotificationBus::RaiseMoneyGain(int amount) {
    // The sign is part of the pattern, so a zero or negative amount is dropped here.
    if (amount <= 0) return;
    const FormatArg args[] = {amount};
    Raise(UserNotificationType::MoneyGain, LocalizationService::FillPlaceholders("+${0:N0}", args));
}

void UserNotificationBus::RaiseMoneySpend(int amount) {
    if (amount <= 0) return;
    const FormatArg args[] = {amount};
    Raise(UserNotificationType::MoneySpend, LocalizationService::FillPlaceholders("-${0:N0}", args));
}

void UserNotificationBus::RaiseNotEnoughCash(int required, int current) {
    // In 64 bits: a large requirement against a negative balance must not wrap round.
    std::int64_t shortfall = std::max<std::int64_t>(0, static_cast<std::int64_t>(required) - current);
    // With 100 required and 60 in hand the shortfall is 40, shown as "(-$40)"; with enough cash it
    // is 0 and the amount is left out.
    if (shortfall == 0) {
        Raise(UserNotificationType::NotEnoughCash, LocalizationService::Translate("Not enough cash"));
    } else {
        Raise(UserNotificationType::NotEnoughCash, LocalizationService::Format("Not enough cash (-${0:N0})", shortfall));
    }
}

void UserNotificationBus::RaiseSaveSuccess(std::string_view message) {
    Raise(UserNotificationType::SaveSuccess, LocalizationService::Translate(message));
}

void UserNotificationBus::RaiseSaveError(std::string_view message) {
    Raise(UserNotificationType::SaveError, LocalizationService::Translate(message));
}

void UserNotificationBus::RaiseDefaultError(std::string_view message) {
    Raise(UserNotificationType::DefaultError, message);
}

}  // namespace game
