/*
 * Holds plain pointers to the enabled zones without owning them, so a zone must unregister before
 * it is freed.
 */
#include "game/Vehicles/Traffic/TrafficZoneRegistry.h"

#include <algorithm>

namespace game {

namespace {
// A function-local static is built on first use, so registration does not depend on static
// initialisation order.
std::vector<TrafficZoneAnchor*>& Zones() {
    static std::vector<TrafficZoneAnchor*> zones;
    return zones;
}
}  // namespace

void TrafficZoneRegistry::Register(TrafficZoneAnchor* zone) {
    if (!zone) return;
    auto& z = Zones();
    if (std::find(z.begin(), z.end(), zone) == z.end()) z.push_back(zone);
}

void TrafficZoneRegistry::Unregister(TrafficZoneAnchor* zone) {
    auto& z = Zones();
    z.erase(std::remove(z.begin(), z.end(), zone), z.end());
}

const std::vector<TrafficZoneAnchor*>& TrafficZoneRegistry::All() { return Zones(); }

void TrafficZoneRegistry::ResetDomainState() { Zones().clear(); }

}  // namespace game
