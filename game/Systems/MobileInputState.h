#pragma once
// The input hub of the touch controls. On-screen widgets write into it (levels while a finger
// holds a control, latches when a control is pressed), and every input reader of the game asks
// MobileInputState::Active() first: with a hub in use it reads the hub, otherwise the keyboard
// and mouse.
//
// Invariants: fields ending in Held are levels; fields ending in Down are latches, set by a press
// and cleared only by the one reader that consumes them (or by ResetAllInputs), so a press made
// at any point of a frame survives until its reader runs. Move and vehicle-look vectors are never
// longer than 1; non-finite vectors are stored as zero. A look delta lives for the frame it was
// set in and, when not consumed, until the next end of frame. One hub per scene: a second one
// removes its own object.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace game {

class MobileInputState : public engine::Component {
public:
    // The scene's hub, or null.
    static MobileInputState* Instance() { return instance_.Get(); }
    // The hub when touch input is in use (hub present, enabled and switched on), else null.
    static MobileInputState* Active();

    bool UseMobileInput() const { return useMobileInput && IsActiveAndEnabled(); }

    // --- writers (touch widgets) ---
    void SetMoveInput(engine::Vec2 v);
    void SetVehicleLookInput(engine::Vec2 v);
    void SetLookDelta(engine::Vec2 v);
    void SetFireHeld(bool held);
    void SetVehicleHornHeld(bool held);
    void SetAimHeld(bool held) { aimHeld = held; }
    void SetSprintHeld(bool held) { sprintHeld = held; }
    void SetVehicleGasHeld(bool held) { vehicleGasHeld = held; }
    void SetVehicleBrakeHeld(bool held) { vehicleBrakeHeld = held; }
    void SetVehicleLeftHeld(bool held) { vehicleLeftHeld = held; }
    void SetVehicleRightHeld(bool held) { vehicleRightHeld = held; }
    void SetVehicleReverseHeld(bool held) { vehicleReverseHeld = held; }
    void SetVehicleRearViewHeld(bool held) { vehicleRearViewHeld = held; }
    void ToggleAim() { aimHeld = !aimHeld; }

    void PressReload() { reloadDown = true; }
    void PressJump() { jumpDown = true; }
    void PressInteract() { interactDown = true; }
    void PressEnterExit() { enterExitDown = true; }
    void PressWeaponNext() { weaponNextDown = true; }
    void PressWeaponPrev() { weaponPrevDown = true; }
    void PressEnterToMainMenu() { enterToMainMenuDown = true; }
    void PressMapToggle() { mapToggleDown = true; }
    void PressVehicleHorn() { vehicleHornDown = true; }

    // --- readers: each latch has one consumer ---
    engine::Vec2 ConsumeLookDelta();
    bool ConsumeFireDown() { return Take(fireDown); }
    bool ConsumeReloadDown() { return Take(reloadDown); }
    bool ConsumeJumpDown() { return Take(jumpDown); }
    bool ConsumeInteractDown() { return Take(interactDown); }
    bool ConsumeEnterExitDown() { return Take(enterExitDown); }
    bool ConsumeWeaponNextDown() { return Take(weaponNextDown); }
    bool ConsumeWeaponPrevDown() { return Take(weaponPrevDown); }
    bool ConsumeEnterToMainMenuDown() { return Take(enterToMainMenuDown); }
    bool ConsumeMapToggleDown() { return Take(mapToggleDown); }
    bool ConsumeVehicleHornDown() { return Take(vehicleHornDown); }

    engine::Vec2 MoveInput() const { return moveInput; }
    engine::Vec2 LookDelta() const { return lookDelta; }
    bool LookUpdatedThisFrame() const { return lookUpdatedThisFrame; }
    bool FireHeld() const { return fireHeld; }
    bool AimHeld() const { return aimHeld; }
    bool SprintHeld() const { return sprintHeld; }
    bool VehicleBrake() const { return vehicleBrakeHeld; }
    bool VehicleReverseHeld() const { return vehicleReverseHeld; }
    bool VehicleRearViewHeld() const { return vehicleRearViewHeld; }
    engine::Vec2 VehicleLookInput() const { return vehicleLookInput; }
    bool VehicleHornHeld() const { return vehicleHornHeld; }
    // -1 while reverse is held, else 1 while gas is held, else 0.
    float VehicleThrottle() const;
    // (right ? 1 : 0) - (left ? 1 : 0).
    float VehicleSteer() const;

    // Clears fire (level and latch) and aim.
    void ResetCombatInputs();
    // Clears every level, latch and vector (dialogs, death and arrest).
    void ResetAllInputs();

    // End-of-frame housekeeping: drops a look delta that was not refreshed this frame.
    void EndOfFrame();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Fields in declaration order; all false or zero at start except useMobileInput.
    bool useMobileInput = true;
    engine::Vec2 moveInput{0.0f};
    engine::Vec2 lookDelta{0.0f};
    bool lookUpdatedThisFrame = false;
    bool fireHeld = false;
    bool fireDown = false;
    bool aimHeld = false;
    bool reloadDown = false;
    bool jumpDown = false;
    bool interactDown = false;
    bool enterExitDown = false;
    bool sprintHeld = false;
    bool vehicleGasHeld = false;
    bool vehicleBrakeHeld = false;
    bool vehicleLeftHeld = false;
    bool vehicleRightHeld = false;
    bool vehicleReverseHeld = false;
    bool vehicleRearViewHeld = false;
    engine::Vec2 vehicleLookInput{0.0f};
    bool vehicleHornHeld = false;
    bool vehicleHornDown = false;
    bool weaponNextDown = false;
    bool weaponPrevDown = false;
    bool enterToMainMenuDown = false;
    bool mapToggleDown = false;

private:
    static bool Take(bool& latch) {
        bool v = latch;
        latch = false;
        return v;
    }

    bool duplicate_ = false;
    static inline engine::Ref<MobileInputState> instance_{};
};

}  // namespace game
