#pragma once
// What a car asks of the parts that live on it but belong to other systems: the traffic driver
// that lets go of it when the player takes it, its damage state (can it still drive, how much
// health the HUD shows) and its horn. The car finds each on its own object or below it; a car
// without one skips the matching step.
namespace game {

class IVehicleTrafficDriver {
public:
    virtual ~IVehicleTrafficDriver() = default;
    // The driver stops, leaves its zone and switches itself off: the car is the player's now.
    virtual void DetachFromTraffic() = 0;
};

class IVehicleCondition {
public:
    virtual ~IVehicleCondition() = default;
    // False for a wreck, a burning car or one damaged past its stop-drive threshold.
    virtual bool CanDrive() const = 0;
    virtual float CurrentHealth() const = 0;
    virtual float MaxHealth() const = 0;
};

class IVehicleHorn {
public:
    virtual ~IVehicleHorn() = default;
    virtual void HandleHornInput(bool held, bool pressed) = 0;
    virtual void StopAll() = 0;
};

}  // namespace game
