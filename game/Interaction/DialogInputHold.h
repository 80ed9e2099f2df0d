#pragma once
// What a world object's dialog takes from the player while it is up, and gives back once: the
// ControlArbiter's hold (time stopped, control and pointer taken), the touch inputs reset, the
// interactor and the weapons off (their earlier enabled states remembered) and the crosshair
// hidden. Releasing restores them; the crosshair shows again only on foot. Taking it twice or
// releasing it without taking it changes nothing.
#include "engine/Core/Ref.h"
#include "game/Player/ControlArbiter.h"

namespace engine {
class Object;
}

namespace game {

class FirstPersonController;
class HUDController;
class PlayerInteractor;
class PlayerState;
class PlayerWeaponController;

class DialogInputHold {
public:
    explicit DialogInputHold(ControlHold reason) : reason_(reason) {}

    // The player's parts are found on the interactor or its parents, the HUD in its scene.
    void Take(engine::Object& interactor);
    void Release();
    bool IsHeld() const { return held_; }

private:
    ControlHold reason_;
    bool held_ = false;
    engine::Ref<PlayerState> state_;
    engine::Ref<FirstPersonController> controller_;
    engine::Ref<PlayerWeaponController> weapons_;
    engine::Ref<PlayerInteractor> interactor_;
    engine::Ref<HUDController> hud_;
    bool weaponsWereEnabled_ = false;
    bool interactorWasEnabled_ = false;
};

}  // namespace game
