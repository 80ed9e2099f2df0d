#pragma once
// What the player's death and arrest need from the vehicle he sits in: a way out. The vehicle
// component implements it and is found among the player's parents while he drives. An exit made
// during a death leaves the player Dead (PlayerState refuses to leave Dead outside recovery) and
// any exit damage is ignored, so the vehicle's own exit code needs no special case.
namespace engine {
class Object;
}

namespace game {

class IPlayerVehicle {
public:
    virtual ~IPlayerVehicle() = default;
    // Puts the player back on foot beside the vehicle (unparented, capsule and controls back).
    virtual void ExitVehicle() = 0;
    // Who sits at the wheel (what a driven vehicle does, its driver did), or null.
    virtual engine::Object* Driver() const { return nullptr; }
};

}  // namespace game
