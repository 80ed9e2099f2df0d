#pragma once
// The stick that swings the chase camera while driving: a VirtualJoystick whose value goes to
// the hub's vehicle look input. It resets when the finger lifts and also when it is hidden (a
// finger still on it when the player leaves the car must not keep swinging the view).
#include "game/UI/Mobile/VirtualJoystick.h"

namespace game {

class VirtualLookJoystick : public VirtualJoystick {
protected:
    void Write(MobileInputState& hub, engine::Vec2 value) override;
};

}  // namespace game
