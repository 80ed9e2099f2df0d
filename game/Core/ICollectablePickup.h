#pragma once
// Something a driving player collects by driving over it (money pickups): the car's pickup box
// overlaps it and asks it to be taken by the driver's PlayerState. Returns whether it was.
namespace game {

class PlayerState;

class ICollectablePickup {
public:
    virtual ~ICollectablePickup() = default;
    virtual bool TryCollect(PlayerState& player) = 0;
};

}  // namespace game
