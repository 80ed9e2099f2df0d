#pragma once
// The notification styles of the game: the default profile (per-message colours, sizes, times
// and sounds), registered as the named resource the notification centre loads.
#include <memory>

namespace game {
class UserNotificationProfile;
}

namespace content {

std::shared_ptr<game::UserNotificationProfile> CreateDefaultNotificationProfile();
// Registers the UI's named resources ("Notifications/UserNotificationProfile_Default"). Safe to
// call again: a name already registered is left as it is.
void RegisterUiResources();

}  // namespace content
