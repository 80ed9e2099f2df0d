#pragma once
// A text label above a police car, headed "PursuitCar", showing what its driver does: state,
// speed, distance to the player, route length, start, goal and next waypoint, aim point,
// whether it sees the player and reported a sighting, and the age of the last report. It shows
// while the brain's showDebug is on and changes nothing.
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {
class WorldLabel;
}

namespace game {

class PursuitVehicleBrain;

class PursuitVehicleDebugDisplay : public engine::Component {
public:
    engine::Ref<PursuitVehicleBrain> brain;  // found on the car when unset
    float height = 2.8f;                     // metres above the car's origin

    static std::string Describe(const PursuitVehicleBrain& b);

    void Awake() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::WorldLabel> label_;
};

}  // namespace game
