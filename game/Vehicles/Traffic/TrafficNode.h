#pragma once
// A waypoint of the traffic road network: where a car drives towards, how fast, and which
// waypoints may follow it, each with a whole-number weight. Links with a weight of 0 or less, or
// whose waypoint is gone, are never taken. Speeds in km/h, times in seconds. This component is
// data: the drivers and spawners that read it live elsewhere.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace game {

class TrafficNode : public engine::Component {
public:
    struct NextLink {
        engine::Ref<TrafficNode> node;
        int weight = 1;
    };

    // Speed towards this waypoint; 0 or less means the route's default.
    float speedLimitKmh = 40;
    // Seconds a spawn here blocks further spawns here.
    float spawnCooldown = 2;
    std::vector<NextLink> next;

    float SpeedLimitKmh() const { return speedLimitKmh; }
    float SpawnCooldown() const { return spawnCooldown; }
    const std::vector<NextLink>& Next() const { return next; }
};

}  // namespace game
