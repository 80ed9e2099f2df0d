#pragma once
// Every enabled traffic zone, in the order the zones were enabled, without duplicates. The
// traffic system visits them in this order.
#include <vector>

namespace game {

class TrafficZoneAnchor;

class TrafficZoneRegistry {
public:
    static void Register(TrafficZoneAnchor* zone);
    static void Unregister(TrafficZoneAnchor* zone);
    static const std::vector<TrafficZoneAnchor*>& All();
    static void ResetDomainState();
};

}  // namespace game
