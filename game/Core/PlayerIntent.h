#pragma once
// What the player wants this frame, as one record. The intent sampler fills it once per frame,
// before the per-frame calls, from the action map (keyboard and mouse, gamepad) and the touch
// hub; gameplay components read only this record, never keys, mouse or the hub themselves, so
// keyboard, gamepad, touch, scripts and an autopilot all drive the same game.
//
// Units and invariants:
// - Levels (move, look, the held flags, throttle, steer) describe this frame only and are
//   rewritten by every sample. move and vehicleLook are never longer than 1; throttle and steer
//   are in [-1, 1]; every value is finite (non-finite input reads as zero).
// - look is in mouse-equivalent units (InputState::MouseAxisScale per mouse count, y up
//   positive): the sampler scales the touch look area and the right stick into it, so the
//   camera applies one sensitivity.
// - Presses are latches: a press from any source sets its latch and it stays set until its one
//   reader consumes it (or the intent is cleared). Keyboard, mouse and gamepad presses are
//   dropped at the next sample when nobody consumed them, as a key press this frame always
//   was; touch presses stay latched until consumed, as the touch hub's latches do.
// - While the developer console is open nothing reaches the intent.
#include <array>
#include <cstdint>

#include "engine/Core/Math.h"

namespace game {

enum class IntentPress : uint8_t {
    Jump,
    Crouch,  // the crouch key going down (the slide starts on it while sprinting)
    Fire,
    Reload,
    WeaponNext,
    WeaponPrev,
    Interact,
    EnterExit,
    Horn,
    Pause,      // Escape or the touch main-menu button
    MapToggle,  // the map key or the touch map button
    Count
};
inline constexpr int IntentPressCount = static_cast<int>(IntentPress::Count);

struct PlayerIntent {
    // ---- on foot ----
    engine::Vec2 move{0.0f};  // x right, y forward
    engine::Vec2 look{0.0f};  // mouse-equivalent units this frame
    // The mouse's share of look: a distance this frame, where the stick and the touch pad are
    // rates (the vehicle camera scales the two differently).
    engine::Vec2 mouseLook{0.0f};
    bool lookFromTouch = false;  // look came from the touch look area this frame
    bool sprint = false;
    bool crouch = false;
    bool fire = false;  // held
    bool aim = false;   // held (touch aim is a toggle on the hub; it arrives here as held)
    int pickWeapon = -1;  // a number key's slot (0 = first) pressed this frame, else -1
    float weaponScroll = 0.0f;  // mouse wheel this frame, positive away from the player

    // ---- driving ----
    float throttle = 0.0f;  // forward positive, reverse negative
    float steer = 0.0f;     // right positive
    bool brake = false;
    bool handbrake = false;
    bool hornHeld = false;
    bool rearView = false;
    engine::Vec2 vehicleLook{0.0f};  // the vehicle look stick (touch or right stick), per second

    // True when this frame's input came from the touch controls (readers that show prompts or
    // scale differently ask this, never the hub).
    bool touchActive = false;
    bool gamepadActive = false;

    std::array<bool, IntentPressCount> presses{};

    bool Pressed(IntentPress p) const { return presses[static_cast<int>(p)]; }
    // Returns the latch and clears it: each press has one reader.
    bool Consume(IntentPress p) {
        bool& latch = presses[static_cast<int>(p)];
        const bool v = latch;
        latch = false;
        return v;
    }
    // Clears every level and latch (dialogs, death and arrest, the console opening).
    void Clear() { *this = PlayerIntent{}; }

    // The process-wide record the sampler fills and gameplay reads.
    static PlayerIntent& Current();
};

}  // namespace game
