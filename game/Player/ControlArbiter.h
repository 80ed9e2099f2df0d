#pragma once
// The one owner of the game clock's time scale, the player's control and the pointer while
// something takes the screen: the pause menu, the world map, a guide, a dialog. Each of them
// holds its reason while it is up; the first hold remembers the time scale and stops time,
// takes control from the first-person controller and frees the pointer; releasing the last
// hold gives the remembered time scale back, reloads the stored look sensitivity and returns
// control and the locked pointer, unless the player is not on foot or his death or arrest
// flow is showing its choice (that flow keeps the pointer and control itself).
// Invariant: while any reason is held the time scale is 0 and the controller has no control.
#include <cstdint>

namespace game {

enum class ControlHold : std::uint8_t { PauseMenu, WorldMap, Guidance, Dialog, Count };

class ControlArbiter {
public:
    // Holding a reason again, or releasing one not held, changes nothing.
    static void Acquire(ControlHold reason);
    static void Release(ControlHold reason);
    static bool IsHeld(ControlHold reason);
    static bool AnyHeld();
    // The time scale the last release gives back.
    static float RememberedTimeScale();
    // Drops every hold without touching the clock (a new scene sets its own time scale).
    static void ResetRuntimeState();
    static const char* Name(ControlHold reason);
};

}  // namespace game
