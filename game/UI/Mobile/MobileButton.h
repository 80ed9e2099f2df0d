#pragma once
// An on-screen button of the touch controls. A press writes its action into the input hub:
// hold buttons write a level (true while the finger is down, false on release or when the
// button is hidden), press buttons set the action's latch once per press. Most on-foot buttons
// also turn the view while the finger that holds them slides (aim while firing); the driving
// buttons never do. Positions are screen pixels.
#include <cstdint>
#include <limits>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/UI/EventInterfaces.h"

namespace game {

class MobileInputState;

class MobileButton : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IDragHandler,
                     public engine::IPointerUpHandler {
public:
    enum class ActionType : std::int32_t {
        Fire = 0,
        Reload = 1,
        Jump = 2,
        Sprint = 3,
        Interact = 4,
        EnterExit = 5,
        VehicleGas = 6,
        VehicleBrake = 7,
        VehicleLeft = 8,
        VehicleRight = 9,
        Aim = 10,
        VehicleReverse = 11,
        VehicleRearView = 12,
        VehicleHorn = 13,
        WeaponNext = 14,
        WeaponPrev = 15,
        EnterToMainMenu = 16,
        ToggleMap = 17,
    };
    static constexpr int ActionCount = 18;
    static constexpr int NoPointer = std::numeric_limits<std::int32_t>::min();

    // Writes the held level of a hold action; false (nothing written) for actions without one.
    static bool WriteHeld(MobileInputState& hub, ActionType action, bool held);
    // Sets the latch of a press action; false (nothing set) for actions without one.
    static bool WritePress(MobileInputState& hub, ActionType action);
    // Whether sliding a finger on this action's button turns the view.
    static bool FeedsLook(ActionType action);
    static const char* Name(ActionType action);

    ActionType action = ActionType::Fire;
    bool isHold = true;
    bool feedLookOnDrag = true;
    float lookDragSensitivity = 0.15f;  // clamped to 0..10 where read

    int ActivePointerId() const { return activePointerId_; }
    bool IsPressed() const { return activePointerId_ != NoPointer; }

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnDisable() override;

private:
    int activePointerId_ = NoPointer;
    engine::Vec2 lastPointerPosition_{0.0f};
};

}  // namespace game
