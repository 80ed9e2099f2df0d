#pragma once
// One message on its way to the screen: its kind and its already translated text.
#include <string>

#include "game/UI/Notifications/UserNotificationType.h"

namespace game {

struct UserNotificationRequest {
    UserNotificationType Type = UserNotificationType::Generic;
    std::string Message;
};

}  // namespace game
