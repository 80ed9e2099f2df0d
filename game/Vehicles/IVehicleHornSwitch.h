#pragma once
// A car's horn as an AI driver works it: held down and let go, and whether it is a plain horn
// at all (a police car's horn runs its siren, which drivers never sound for obstacles).
namespace game {

class IVehicleHornSwitch {
public:
    virtual ~IVehicleHornSwitch() = default;
    virtual void SetHornHeld(bool held) = 0;
    // True in the plain horn mode; false while the horn works as a siren.
    virtual bool IsHornMode() const = 0;
};

}  // namespace game
