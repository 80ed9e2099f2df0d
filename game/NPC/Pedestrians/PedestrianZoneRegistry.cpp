/*
 * Keeps one process-wide list of raw zone pointers; Register skips null and repeated zones, and
 * Unregister does nothing for unknown ones.
 */
#include "game/NPC/Pedestrians/PedestrianZoneRegistry.h"

#include <algorithm>

namespace game {

namespace {
std::vector<ZoneAnchor*>& Zones() {
    static std::vector<ZoneAnchor*> zones;
    return zones;
}
}  // namespace

void PedestrianZoneRegistry::Register(ZoneAnchor* zone) {
    if (!zone) return;
    auto& z = Zones();
    if (std::find(z.begin(), z.end(), zone) == z.end()) z.push_back(zone);
}

void PedestrianZoneRegistry::Unregister(ZoneAnchor* zone) {
    auto& z = Zones();
    z.erase(std::remove(z.begin(), z.end(), zone), z.end());
}

// Hands out the list itself, so registering or unregistering a zone while iterating over it can
// invalidate the iteration.
const std::vector<ZoneAnchor*>& PedestrianZoneRegistry::All() { return Zones(); }

void PedestrianZoneRegistry::ResetDomainState() { Zones().clear(); }

}  // namespace game
