#pragma once
// A route of the traffic network: an ordered list of waypoints with a default speed (km/h) for
// waypoints that set none. Data only; the route queries come with the traffic drivers.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Vehicles/Traffic/TrafficNode.h"

namespace game {

class TrafficPath : public engine::Component {
public:
    // After the last waypoint comes the first.
    bool loop = true;
    float defaultSpeedKmh = 35;
    std::vector<engine::Ref<TrafficNode>> nodes;

    float DefaultSpeedKmh() const { return defaultSpeedKmh; }
    const std::vector<engine::Ref<TrafficNode>>& Nodes() const { return nodes; }
};

}  // namespace game
