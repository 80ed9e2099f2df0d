#pragma once
// A route of the traffic network: an ordered list of waypoints with a default speed (km/h) for
// waypoints that set none. The route answers the questions drivers and spawners ask of it: the
// closest waypoint, a random one, the one that follows a given waypoint (a weighted draw over
// its links, else route order) and the heading there. A route left empty by its content takes
// every waypoint below it (inactive ones too) in hierarchy order when it is created.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Vehicles/Traffic/TrafficNode.h"

namespace engine {
class Random;
}

namespace game {

class TrafficPath : public engine::Component {
public:
    // After the last waypoint comes the first.
    bool loop = true;
    float defaultSpeedKmh = 35;
    std::vector<engine::Ref<TrafficNode>> nodes;

    float DefaultSpeedKmh() const { return defaultSpeedKmh; }
    const std::vector<engine::Ref<TrafficNode>>& Nodes() const { return nodes; }

    // Nearest waypoint in 3D (the earliest on a tie); null for an empty route.
    TrafficNode* GetClosestNode(const engine::Vec3& position) const;
    // A uniformly drawn waypoint; null for an empty route.
    TrafficNode* GetRandomNode(engine::Random& rng) const;
    TrafficNode* GetRandomNode() const;
    // What follows `current`: a weighted draw over its usable links; else the next waypoint in
    // route order (after the last: the first when looping, else `current` itself); else, for
    // no waypoint or one off this route, a random waypoint of the route.
    TrafficNode* GetNextNode(const TrafficNode* current, engine::Random& rng) const;
    TrafficNode* GetNextNode(const TrafficNode* current) const;
    // Horizontal unit direction from the waypoint towards a drawn successor; the waypoint's own
    // forward when there is none or it lies on top of it (the route's forward without a waypoint).
    engine::Vec3 GetForwardForNode(const TrafficNode* node, engine::Random& rng) const;
    engine::Vec3 GetForwardForNode(const TrafficNode* node) const;

    // The weighted link draw alone: null when no link is usable.
    static TrafficNode* DrawLink(const TrafficNode& node, engine::Random& rng);

    void Awake() override;
};

}  // namespace game
