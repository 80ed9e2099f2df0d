#pragma once
// Every enabled population zone, in the order the zones were enabled, without duplicates. The
// pedestrian system visits them in this order.
#include <vector>

namespace game {

class ZoneAnchor;

class PedestrianZoneRegistry {
public:
    static void Register(ZoneAnchor* zone);
    static void Unregister(ZoneAnchor* zone);
    static const std::vector<ZoneAnchor*>& All();
    static void ResetDomainState();
};

}  // namespace game
