/*
 * Switches its own object off in Awake unless the application reports a phone.
 */
#include "game/UI/Mobile/MobileControlsPlatformToggle.h"

#include "engine/Core/Object.h"
#include "engine/Platform/Application.h"

namespace game {

void MobileControlsPlatformToggle::Awake() {
    if (!engine::Application::IsPhone()) GetObject().SetActive(false);
}

}  // namespace game
