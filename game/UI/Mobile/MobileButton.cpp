/*
 * Follows the finger that pressed the button and turns its events into writes on the touch input
 * hub. A press writes a level or a latch depending on isHold, drags of the same finger set the
 * look delta, and release or disabling drops the level. The two write tables map an action to its
 * hub call and ignore actions they do not list. The hub is fetched anew for each event and may be
 * null, in which case nothing is written.
 */
#include "game/UI/Mobile/MobileButton.h"

#include <algorithm>

#include "game/Systems/MobileInputState.h"

namespace game {

using A = MobileButton::ActionType;

// The isHold flag has to suit the action: Reload has no level here, so a Reload button left on
// hold does nothing. Aim and VehicleHorn appear in both tables, and for Aim the flag chooses
// between holding and toggling.
bool MobileButton::WriteHeld(MobileInputState& hub, ActionType action, bool held) {
    switch (action) {
        case A::Fire: hub.SetFireHeld(held); return true;
        case A::Sprint: hub.SetSprintHeld(held); return true;
        case A::VehicleGas: hub.SetVehicleGasHeld(held); return true;
        case A::VehicleBrake: hub.SetVehicleBrakeHeld(held); return true;
        case A::VehicleLeft: hub.SetVehicleLeftHeld(held); return true;
        case A::VehicleRight: hub.SetVehicleRightHeld(held); return true;
        case A::Aim: hub.SetAimHeld(held); return true;
        case A::VehicleReverse: hub.SetVehicleReverseHeld(held); return true;
        case A::VehicleRearView: hub.SetVehicleRearViewHeld(held); return true;
        case A::VehicleHorn: hub.SetVehicleHornHeld(held); return true;
        default: return false;
    }
}

bool MobileButton::WritePress(MobileInputState& hub, ActionType action) {
    switch (action) {
        case A::Reload: hub.PressReload(); return true;
        case A::Jump: hub.PressJump(); return true;
        case A::Interact: hub.PressInteract(); return true;
        case A::EnterExit: hub.PressEnterExit(); return true;
        case A::Aim: hub.ToggleAim(); return true;
        case A::VehicleHorn: hub.PressVehicleHorn(); return true;
        case A::WeaponNext: hub.PressWeaponNext(); return true;
        case A::WeaponPrev: hub.PressWeaponPrev(); return true;
        case A::EnterToMainMenu: hub.PressEnterToMainMenu(); return true;
        case A::ToggleMap: hub.PressMapToggle(); return true;
        default: return false;
    }
}

// Actions not listed here feed the look, so a new driving action must be added to the list.
bool MobileButton::FeedsLook(ActionType action) {
    switch (action) {
        case A::EnterExit:
        case A::VehicleGas:
        case A::VehicleBrake:
        case A::VehicleLeft:
        case A::VehicleRight:
        case A::VehicleReverse:
        case A::VehicleRearView:
        case A::VehicleHorn: return false;
        default: return true;
    }
}

const char* MobileButton::Name(ActionType action) {
    // Indexed by the enum's number, so the order must follow ActionType: Aim is 10 and reads
    // names[10].
    static constexpr const char* names[ActionCount] = {
        "Fire",      "Reload",         "Jump",         "Sprint",          "Interact",    "EnterExit",
        "VehicleGas", "VehicleBrake",  "VehicleLeft",  "VehicleRight",    "Aim",         "VehicleReverse",
        "VehicleRearView", "VehicleHorn", "WeaponNext", "WeaponPrev",     "EnterToMainMenu", "ToggleMap"};
    const int i = static_cast<int>(action);
    return i >= 0 && i < ActionCount ? names[i] : "Unknown";
}

void MobileButton::OnPointerDown(engine::PointerEventData& eventData) {
    // Recorded even without a hub. A second finger that lands here takes over the tracking, and
    // drags of the first are then ignored.
    activePointerId_ = eventData.pointerId;
    lastPointerPosition_ = eventData.position;
    MobileInputState* hub = MobileInputState::Instance();
    if (!hub) return;
    if (isHold) {
        WriteHeld(*hub, action, true);
    } else {
        WritePress(*hub, action);
    }
}

void MobileButton::OnDrag(engine::PointerEventData& eventData) {
    if (eventData.pointerId != activePointerId_) return;
    const engine::Vec2 delta = eventData.position - lastPointerPosition_;
    // Updated before the checks below, so movement skipped by them does not come back later as one
    // large jump.
    lastPointerPosition_ = eventData.position;
    if (!feedLookOnDrag || !FeedsLook(action) || !engine::IsFinite(delta)) return;
    if (delta.x == 0.0f && delta.y == 0.0f) return;
    MobileInputState* hub = MobileInputState::Active();
    if (!hub) return;
    // At the default 0.15 a slide of 20 pixels gives 3. A negative setting becomes 0, so it cannot
    // reverse the view.
    const float sensitivity = std::clamp(lookDragSensitivity, 0.0f, 10.0f);
    hub->SetLookDelta(delta * sensitivity);
}

void MobileButton::OnPointerUp(engine::PointerEventData& eventData) {
    if (eventData.pointerId == activePointerId_) activePointerId_ = NoPointer;
    // Any finger's release lets a hold go: a level never outlives the finger that could end it.
    if (isHold) {
        if (MobileInputState* hub = MobileInputState::Instance()) WriteHeld(*hub, action, false);
    }
}

// A button hidden under a finger may get no release event, and without this its level would stay
// true in the hub.
void MobileButton::OnDisable() {
    activePointerId_ = NoPointer;
    if (isHold) {
        if (MobileInputState* hub = MobileInputState::Instance()) WriteHeld(*hub, action, false);
    }
}

}  // namespace game
