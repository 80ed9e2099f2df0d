#pragma once
// Removes the touch layer where there is no touch screen: at creation, on a platform that is not
// a phone (engine::Application::IsPhone, which HARBOR_IS_PHONE=1 or --phone override), it
// deactivates its own object, and with it every touch widget and the input hub below it, so the
// keyboard, mouse and gamepad drive the player.
#include "engine/Core/Component.h"

namespace game {

class MobileControlsPlatformToggle : public engine::Component {
public:
    void Awake() override;
};

}  // namespace game
