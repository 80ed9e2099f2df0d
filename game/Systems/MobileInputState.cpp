/*
 * Stores what the touch widgets write and hands it to the readers, through one hub registered in
 * the static instance_. Awake claims that slot and adds a scene system, whose end-of-frame call
 * comes back to the hub to drop an old look delta. The fire and horn setters also turn the start
 * of a press into a latch.
 */
#include "game/Systems/MobileInputState.h"

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"

namespace game {

namespace {

// Runs the hub's end-of-frame housekeeping after everything else of the frame.
class MobileInputFrameEnd : public engine::SceneSystem {
public:
    void EndOfFrame() override {
        // The hub is looked up on each call because it may be gone while the scene's system still
        // runs.
        if (MobileInputState* hub = MobileInputState::Instance()) hub->EndOfFrame();
    }
};

engine::Vec2 ClampedInput(engine::Vec2 v) {
    // Clamping cannot repair NaN, so this test comes first. A finite (3, 4) is then shortened to
    // (0.6, 0.8).
    if (!engine::IsFinite(v)) return engine::Vec2(0.0f);
    return engine::ClampMagnitude(v, 1.0f);
}

}  // namespace

MobileInputState* MobileInputState::Active() {
    MobileInputState* hub = instance_.Get();
    return hub && hub->UseMobileInput() ? hub : nullptr;
}

void MobileInputState::Awake() {
    if (MobileInputState* other = instance_.Get(); other && other != this) {
        // Tells OnEnable to leave this hub alone while its object awaits removal.
        duplicate_ = true;
        engine::Log::Warning("MobileInputState", "A second input hub removes its own object.");
        engine::Destroy(&GetObject());
        return;
    }
    instance_ = this;
    GetScene().GetOrAddSystem<MobileInputFrameEnd>();
}

void MobileInputState::OnEnable() {
    if (duplicate_) return;
    useMobileInput = true;
}

void MobileInputState::OnDestroy() {
    // A duplicate being destroyed must not empty the slot held by the first hub.
    if (instance_.Get() == this) instance_.Reset();
}

void MobileInputState::SetMoveInput(engine::Vec2 v) { moveInput = ClampedInput(v); }

void MobileInputState::SetVehicleLookInput(engine::Vec2 v) { vehicleLookInput = ClampedInput(v); }

void MobileInputState::SetLookDelta(engine::Vec2 v) {
    lookDelta = engine::IsFinite(v) ? v : engine::Vec2(0.0f);
    lookUpdatedThisFrame = true;
}

engine::Vec2 MobileInputState::ConsumeLookDelta() {
    engine::Vec2 v = lookDelta;
    lookDelta = engine::Vec2(0.0f);
    return v;
}

void MobileInputState::SetFireHeld(bool held) {
    // Only the change from up to down sets the latch, so repeated calls with true do not fire
    // again. Release leaves it set, so a short tap is not lost.
    if (held && !fireHeld) fireDown = true;
    fireHeld = held;
}

void MobileInputState::SetVehicleHornHeld(bool held) {
    if (held && !vehicleHornHeld) vehicleHornDown = true;
    vehicleHornHeld = held;
}

float MobileInputState::VehicleThrottle() const {
    if (vehicleReverseHeld) return -1.0f;
    return vehicleGasHeld ? 1.0f : 0.0f;
}

float MobileInputState::VehicleSteer() const {
    // Holding both sides gives 1 - 1 = 0.
    return (vehicleRightHeld ? 1.0f : 0.0f) - (vehicleLeftHeld ? 1.0f : 0.0f);
}

void MobileInputState::ResetCombatInputs() {
    fireHeld = false;
    fireDown = false;
    aimHeld = false;
}

void MobileInputState::ResetAllInputs() {
    // useMobileInput is not touched, so the hub stays in use after a reset.
    moveInput = engine::Vec2(0.0f);
    lookDelta = engine::Vec2(0.0f);
    lookUpdatedThisFrame = false;
    fireHeld = fireDown = aimHeld = false;
    reloadDown = jumpDown = interactDown = enterExitDown = false;
    sprintHeld = false;
    vehicleGasHeld = vehicleBrakeHeld = vehicleLeftHeld = vehicleRightHeld = false;
    vehicleReverseHeld = vehicleRearViewHeld = false;
    vehicleLookInput = engine::Vec2(0.0f);
    vehicleHornHeld = vehicleHornDown = false;
    weaponNextDown = weaponPrevDown = false;
    enterToMainMenuDown = mapToggleDown = false;
}

void MobileInputState::EndOfFrame() {
    // A delta set in frame 1 survives that frame's end, which only clears the flag; without a new
    // one, the end of frame 2 zeroes it.
    if (!lookUpdatedThisFrame) lookDelta = engine::Vec2(0.0f);
    lookUpdatedThisFrame = false;
}

}  // namespace game
