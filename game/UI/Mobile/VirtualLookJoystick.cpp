/*
 * Sends the inherited stick's value to the hub's vehicle look input.
 */
#include "game/UI/Mobile/VirtualLookJoystick.h"

#include "game/Systems/MobileInputState.h"

namespace game {

void VirtualLookJoystick::Write(MobileInputState& hub, engine::Vec2 value) { hub.SetVehicleLookInput(value); }

}  // namespace game
