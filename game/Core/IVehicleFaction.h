#pragma once
// What characters need to know of a car to pick a fight with it, without knowing cars: the side
// it belongs to (the faction marker implements it) and, for a pursuing car, whom it hunts (the
// pursuit brain implements it). Both are found among the parents of a struck collider.
#include "game/Core/NpcFaction.h"

namespace engine {
class Transform;
}

namespace game {

class IVehicleFaction {
public:
    virtual ~IVehicleFaction() = default;
    virtual NpcFaction Faction() const = 0;
};

class IVehiclePursuer {
public:
    virtual ~IVehiclePursuer() = default;
    // The transform the car is chasing now; null without an active target.
    virtual engine::Transform* PursuitTarget() const = 0;
};

}  // namespace game
