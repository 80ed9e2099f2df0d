#pragma once
// The process-wide road of short on-screen messages ("+$1,234", "Game saved"). Anyone raises
// one; the notification centre on the HUD listens and shows it. The bus keeps nothing: a message
// raised while no centre listens is lost. Messages are translated here, once, as they are raised.
#include <string_view>

#include "engine/Core/Event.h"
#include "game/Core/GameEvents.h"
#include "game/UI/Notifications/UserNotificationRequest.h"

namespace game {

class UserNotificationBus {
public:
    // The world's notification event (events::Notifications).
    static inline engine::Event<const UserNotificationRequest&>& Raised = events::Notifications();

    // A blank message is ignored; otherwise Raised hears the type and the translated message.
    static void Raise(UserNotificationType type, std::string_view message);
    // "+$1,234" for amounts above 0, nothing otherwise.
    static void RaiseMoneyGain(int amount);
    // "-$1,234" for amounts above 0, nothing otherwise.
    static void RaiseMoneySpend(int amount);
    // "Not enough cash", with the missing amount "(-$40)" when current is short of required.
    static void RaiseNotEnoughCash(int required, int current);
    static void RaiseSaveSuccess(std::string_view message);
    static void RaiseSaveError(std::string_view message);
    static void RaiseDefaultError(std::string_view message);

    // True for an empty text or one made only of white space.
    static bool IsBlank(std::string_view text);
};

}  // namespace game
